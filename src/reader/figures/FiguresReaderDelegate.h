#pragma once

#include "engine/books/KRBookLocation.h"

#include <QString>

#include <memory>
#include <optional>

class KRBookReaderProtocol;

namespace flashcards {
class FlashcardDeckViewModel;
}

namespace figures {

class FigureViewerViewController;

// What the figures panel, the viewers and the page-image menu ask of the
// book tab's reader.
class FiguresReaderDelegate {
public:
    virtual ~FiguresReaderDelegate() = default;
    // The tab's page view; none when the book could not be opened.
    virtual std::shared_ptr<KRBookReaderProtocol> figuresPageView() = 0;
    // A new viewer, populated for the book; the caller shows it.
    virtual FigureViewerViewController* makeFigureViewer() = 0;
    // Takes the book's own tab to a location (View in Book); false when no
    // window manager is there to do it.
    virtual bool canViewInBook() const = 0;
    virtual void viewInBook(const KRBookLocation& location) = 0;
    // The page image clicked last: opens it in a viewer, or hands it to the
    // flashcards panel with a deck (none: a new deck).
    virtual void showPendingImage() = 0;
    virtual void addPendingImageToFlashcards(const std::shared_ptr<flashcards::FlashcardDeckViewModel>& deck)
        = 0;
};

} // namespace figures
