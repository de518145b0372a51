#pragma once

#include "assignments/model/AssignmentListViewModel.h"
#include "library/model/BookViewModel.h"
#include "reader/flashcards/model/FlashcardDeckViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/BookProtocol.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace windows {

// The library's shared book view models, as the windows layer names them.
using BookViewModel = library::BookViewModel;
using BookViewModelList = library::BookViewModelList;

// The assignment types live with the assignment list's model.
using AssignmentReadingViewModel = assignments::AssignmentReadingViewModel;
using AssignmentViewModel = assignments::AssignmentViewModel;
using AssignmentList = assignments::AssignmentList;
using AssignmentListViewModel = assignments::AssignmentListViewModel;

// A flashcard deck of a book; its title names the review tab.
using FlashcardDeckViewModel = flashcards::FlashcardDeckViewModel;

} // namespace windows
