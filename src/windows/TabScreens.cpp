/*
 * Supplies a reader tab's screens, making each on first request and keeping it for later ones, and
 * records the requests made of the reader. Requests also update the state that the menus read back
 * through menuState, so opening an assignment or a panel changes which items are enabled. A
 * separate lookup finds the figure viewer inside a window.
 */
#include "windows/TabScreens.h"

#include "popups/EscapableWindow.h"

#include "engine/pageview/ViewerBookViewController.h"
#include "log/Log.h"
#include "platform/MainClock.h"
#include "platform/menu/Responder.h"
#include "popups/Popups.h"
#include "shell/adapters/BookProtocol.h"
#include "windows/WindowManager.h"

#include <QLabel>
#include <QVBoxLayout>

namespace windows {
namespace {

// The controller is made without a parent, so the caller must see to its deletion.
platform::ViewController* makeTitleScreen(const QString& title, const QString& accessibleName)
{
    auto* controller = new platform::ViewController;
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    auto* label = new QLabel(title, view);
    label->setObjectName("title");
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(accessibleName);
    layout->addWidget(label);
    controller->setView(view);
    controller->setTitle(title);
    return controller;
}

} // namespace

ReaderCoordinator::ReaderCoordinator(std::shared_ptr<BookViewModel> bookViewModel)
    : bookViewModel(std::move(bookViewModel))
{
    // The parameter has the member's name and has been moved from by now, so this-> is needed to
    // reach the pointer that was kept.
    if (this->bookViewModel && this->bookViewModel->book)
        state.isSideLoaded = this->bookViewModel->book->isSideLoaded();
    if (this->bookViewModel && this->bookViewModel->book)
        state.contentKind = this->bookViewModel->book->contentKind();
}

ReaderCoordinator::~ReaderCoordinator()
{
    // The tab view owns the views; the controllers go with the reader.
    delete contents_.data();
    delete review_.data();
}

// The QPointer becomes null if the controller is deleted elsewhere, and the next call then builds
// a new one.
platform::ViewController* ReaderCoordinator::bookTabContentsViewController()
{
    if (contents_)
        return contents_;
    // The book's pages, when the engine can open it; else its title.
    const auto* adapter
        = bookViewModel ? dynamic_cast<const KRBookAdapter*>(bookViewModel->book.get()) : nullptr;
    // The cast gives null for a missing book or another kind of book, and both lead to the title
    // screen.
    if (adapter && adapter->krBook()) {
        try {
            contents_ = new ViewerBookViewController(adapter->krBook());
            return contents_;
        } catch (const std::exception& e) {
            // A throwing constructor leaves contents_ unset, so control falls through to the title
            // screen and the tab still has content.
            LOG_WARN("The page view cannot open {}: {}", bookViewModel->title(), e.what());
        }
    }
    contents_ = makeTitleScreen(bookViewModel ? bookViewModel->title() : QString(), "Book");
    return contents_;
}

platform::ViewController* ReaderCoordinator::flashcardReviewViewController()
{
    if (!review_)
        review_ = makeTitleScreen(bookViewModel ? bookViewModel->title() : QString(), "Flashcard review");
    return review_;
}

// The first target present names the call, and search text is appended whichever it was: a lone
// query "cell" records "navigate search cell", a link with that query "navigate link cell".
void ReaderCoordinator::navigate(std::shared_ptr<KRLink> link, std::optional<KRBookLocation> location,
    std::optional<QString> searchQuery, std::optional<PanelType> panel)
{
    QString call = "navigate";
    if (link)
        call += " link";
    else if (location)
        call += " location";
    else if (searchQuery)
        call += " search";
    if (searchQuery)
        call += " " + *searchQuery;
    // No panel value leaves the open panel as it is; PanelType::none closes it.
    if (panel)
        state.openedPanel = *panel;
    calls << call;
}

void ReaderCoordinator::openAssignment(std::shared_ptr<AssignmentViewModel> newAssignment,
    std::optional<AssignmentReadingViewModel>, std::optional<int>)
{
    assignment = std::move(newAssignment);
    // A null assignment clears the flag, and the next and previous page items then depend on the
    // page state again.
    state.assignmentOpen = assignment != nullptr;
    calls << "openAssignment";
}

void ReaderCoordinator::configureFlashcardReview(std::shared_ptr<FlashcardDeckViewModel> newDeck)
{
    deck = std::move(newDeck);
    calls << "configureFlashcardReview";
}

void ReaderCoordinator::performMenuAction(const QString& selector, QObject*)
{
    calls << selector;
}

// Looks at the window's own content first, then at the content inside a popup window. The result
// still belongs to its window, and null means no figure viewer.
FigureViewerViewController* figureViewerOf(const platform::Window* window)
{
    if (!window)
        return nullptr;
    if (auto* viewer = dynamic_cast<FigureViewerViewController*>(window->contentViewController()))
        return viewer;
    if (const auto* popup = qobject_cast<const popups::EscapableWindow*>(window))
        return dynamic_cast<FigureViewerViewController*>(popup->popupContentController());
    return nullptr;
}

} // namespace windows
