#pragma once

#include "engine/books/KRBookLocation.h"
#include "platform/ViewController.h"
#include "windows/LibraryModels.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class KRLink;
class QAction;

#include "popups/Popups.h"
namespace popups {
class Popups;
}

namespace account {
class UserViewModel;
}

namespace shell {
class AppConfiguration;
}

namespace windows {

class WindowManager;
class MainViewController;

// The side panels of a reader tab.
enum class PanelType { none, toc, bookmarks, notebook, figures, flashcards, search, oem };

// What the reader tells the menu about its state, read at validation time.
struct ReaderMenuState {
    bool hasPageView = true;
    bool isSideLoaded = false;
    int contentKind = 1;
    bool tocEnabled = true;
    bool hasFigures = false;
    PanelType openedPanel = PanelType::none;
    std::optional<QString> jumpBackTitle;
    std::optional<QString> jumpForwardTitle;
    bool canIncreaseTextSize = true;
    bool canZoomIn = false;
    bool canDecreaseTextSize = true;
    bool canZoomOut = false;
    std::optional<bool> fitWidthState;
    std::optional<bool> fitHeightState;
    std::optional<bool> facingPagesState;
    std::optional<bool> savedFastHighlighting;
    bool canScrollContinuously = true;
    bool savedContinuousScrolling = false;
    bool readAloudOn = false;
    bool readAloudPaused = false;
    bool canSkipReadAloud = false;
    bool readAloudAutoScroll = true;
    bool assignmentOpen = false;
    bool hasNextPage = true;
    bool hasPreviousPage = false;
    double locationSliderMinimum = 0;
    double locationSliderValue = 0;
    double speedSliderMinimum = 0;
    double speedSliderValue = 1;
    double speedSliderMaximum = 2;
    bool readAltText = false;
};

// The reader of one book tab as the window manager and the menus hold it.
class ReaderCoordinatorProtocol {
public:
    virtual ~ReaderCoordinatorProtocol() = default;
    // The window manager of the tab, while there is one.
    virtual std::shared_ptr<WindowManager> windowManagerDelegate() const { return nullptr; }
    // The content of the book's Book or Assignment tab.
    virtual platform::ViewController* bookTabContentsViewController() = 0;
    // The content of the book's FlashcardReview tab.
    virtual platform::ViewController* flashcardReviewViewController() = 0;
    // Follows the link, else goes to the location, else runs the search;
    // then opens or closes the panel.
    virtual void navigate(std::shared_ptr<KRLink> link, std::optional<KRBookLocation> location,
        std::optional<QString> searchQuery, std::optional<PanelType> panel)
        = 0;
    virtual void openAssignment(std::shared_ptr<AssignmentViewModel> assignment,
        std::optional<AssignmentReadingViewModel> reading, std::optional<int> readingIndex)
        = 0;
    virtual void configureFlashcardReview(std::shared_ptr<FlashcardDeckViewModel> deck) = 0;
    virtual ReaderMenuState menuState() const = 0;
    // Runs the reader operation behind a menu action (such as
    // "createBookmark:"); the sender is the menu item.
    virtual void performMenuAction(const QString& selector, QObject* sender) = 0;
    // A new tab's reader: shows its page view and applies the book's saved
    // fit and scale.
    virtual void embedReaderView() { }
    virtual void restorePageView() { }
    // The Table of Contents menu: fills the item's submenu with the top-level
    // chapters (handleTOCTopLevel:) or a chapter's submenu with its sections
    // (handleTOCSubLevel:); answers whether the item is enabled.
    virtual bool buildTOCMenu(QAction* item)
    {
        (void)item;
        return menuState().tocEnabled;
    }
    virtual bool fillTOCSubmenu(QAction* item)
    {
        (void)item;
        return menuState().tocEnabled;
    }
};

// The book's flashcard review screen as the tab set-up configures it: each
// time the book's review tab opens or is given another deck.
class FlashcardReviewScreenProtocol {
public:
    virtual ~FlashcardReviewScreenProtocol() = default;
    virtual void configure(std::weak_ptr<ReaderCoordinatorProtocol> delegate,
        std::shared_ptr<shell::AppConfiguration> appConfig,
        std::shared_ptr<FlashcardDeckViewModel> flashcardDeckViewModel,
        std::shared_ptr<account::UserViewModel> userViewModel, std::shared_ptr<BookViewModel> bookViewModel)
        = 0;
};

// The reader tab until the reader screens take its place: the book's title
// and what was asked of it.
class ReaderCoordinator : public ReaderCoordinatorProtocol {
public:
    explicit ReaderCoordinator(std::shared_ptr<BookViewModel> bookViewModel);
    ~ReaderCoordinator() override;

    platform::ViewController* bookTabContentsViewController() override;
    platform::ViewController* flashcardReviewViewController() override;
    void navigate(std::shared_ptr<KRLink> link, std::optional<KRBookLocation> location,
        std::optional<QString> searchQuery, std::optional<PanelType> panel) override;
    void openAssignment(std::shared_ptr<AssignmentViewModel> assignment,
        std::optional<AssignmentReadingViewModel> reading, std::optional<int> readingIndex) override;
    void configureFlashcardReview(std::shared_ptr<FlashcardDeckViewModel> deck) override;
    ReaderMenuState menuState() const override { return state; }
    void performMenuAction(const QString& selector, QObject* sender) override;

    const std::shared_ptr<BookViewModel> bookViewModel;
    ReaderMenuState state;
    // What was asked, in order ("navigate", "openAssignment", actions).
    QStringList calls;
    std::shared_ptr<AssignmentViewModel> assignment;
    std::shared_ptr<FlashcardDeckViewModel> deck;

private:
    QPointer<platform::ViewController> contents_;
    QPointer<platform::ViewController> review_;
};

// The content controller of a figure viewer window; the window manager and
// the arrangement commands recognise figure viewers by it.
class FigureViewerViewController : public platform::ViewController {
    Q_OBJECT
public:
    using platform::ViewController::ViewController;
    // The presenter of its window; closing it closes the window.
    QPointer<popups::Popups> popup;
};

// The figure viewer a window shows (as its content, or as the content of a
// popup window), or none.
FigureViewerViewController* figureViewerOf(const platform::Window* window);

} // namespace windows
