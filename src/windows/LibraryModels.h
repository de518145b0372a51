#pragma once

#include "library/model/BookViewModel.h"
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

// One reading of an assignment, passed through to the reader unchanged.
struct AssignmentReadingViewModel {
    QString title;
};

// A course assignment of the user.
class AssignmentViewModel {
public:
    AssignmentViewModel(QString identifier, QString title)
        : identifier(std::move(identifier))
        , title(std::move(title))
    {
    }
    const QString identifier;
    QString title;
};

using AssignmentList = std::vector<std::shared_ptr<AssignmentViewModel>>;

// The user's assignment list; the assignments screens are not built yet, so
// it holds whatever list it is given (none at first).
class AssignmentListViewModel {
public:
    rx::BehaviorRelay<AssignmentList> assignments { AssignmentList() };
    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }

private:
    bool active_ = false;
};

// A flashcard deck of a book; its title names the review tab.
class FlashcardDeckViewModel {
public:
    explicit FlashcardDeckViewModel(QString title)
        : title(std::move(title))
    {
    }
    QString title;
};

} // namespace windows
