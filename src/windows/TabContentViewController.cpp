/*
 * Builds the widget tree of the main content and turns menu selectors into calls on the window
 * manager, the library or the current reader. Geometry goes through layoutBar, which runs after
 * loading, on each resize and whenever the bar is shown or hidden, and which places the tab view
 * at the top offset that showTabBar chose. For commands, validateMenuItem sets an item's text,
 * check mark and enabled state, and performSelector carries the command out. Both look up the
 * current reader afresh on each call. The library and window manager are held weakly and locked
 * per call, so a command whose target is gone does nothing.
 */
#include "windows/TabContentViewController.h"

#include "platform/Localization.h"
#include "shell/config/AppConfiguration.h"
#include "windows/TabScreens.h"
#include "windows/WindowManager.h"

#include <QFrame>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>

namespace windows {
namespace {

// Lays the bar, the line and the tab view out from the top down; the tab
// view moves up when the bar is hidden.
class TabContentView final : public QWidget {
public:
    // Empty until loadView sets it, so resizeEvent tests it before calling.
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
    }
};

// Compares whole strings, case and trailing colon included: "find" does not match "find:".
bool contains(std::initializer_list<const char*> list, const QString& selector)
{
    for (const char* name : list)
        if (selector == QLatin1String(name))
            return true;
    return false;
}

} // namespace

TabContentViewController::TabContentViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

// respondsToSelector answers from this list alone. A new command needs its selector here, and also
// a branch in validateMenuItem, which ends by disabling what it does not know.
const QStringList& TabContentViewController::commands()
{
    static const QStringList list = { "showShopWithSender:", "selectNextTab:", "selectPreviousTab:",
        "toggleTabBar:", "nextChapterWithSender:", "previousChapterWithSender:",
        "checkForBookUpdateWithSender:", "gotoPageWithSender:", "bookHomeWithSender:", "bookHome:",
        "printBookWithSender:", "copyURLWithSender:", "removeDownloadWithSender:",
        "downloadOrOpenBookWithSender:", "librarySearchWithSender:", "find:", "showSearchPanel:",
        "showTOCPanel:", "handleTOCTopLevel:", "handleTOCSubLevel:", "showNotebookPanel:",
        "showBookmarksPanel:", "showFlashcardsPanel:", "showFiguresPanel:", "showFigureViewerWithSender:",
        "closePanels:", "jumpBack:", "jumpForward:", "increaseTextSizeOrZoom:", "decreaseTextSizeOrZoom:",
        "toggleFitWidth:", "toggleFitHeight:", "toggleFacingPages:", "toggleFastHighlights:",
        "toggleContinuousScrolling:", "showCitations:", "showCopyURL:", "createBookmark:", "toggleReadAloud:",
        "stopReadAloud:", "skipReadAloudForward:", "skipReadAloudBack:", "recenterReadAloud:",
        "increaseReadingSpeed:", "decreaseReadingSpeed:", "changeReadingVoice:", "toggleReadAltText:" };
    return list;
}

// The box and the Shop Now button are children of tabContainer_, so hiding the container hides
// both. Qt's parent ownership deletes the widgets with the view, and the QPointer members then
// become null.
void TabContentViewController::loadView()
{
    auto* view = new TabContentView;
    view->setMinimumSize(100, 100);
    tabContainer_ = new QWidget(view);
    tabContainerBox_ = new QFrame(tabContainer_);
    tabContainerBox_->setFrameShape(QFrame::NoFrame);
    tabContainerBox_->setAccessibleName("Tab bar");
    lineUnderTabBar_ = new QFrame(view);
    lineUnderTabBar_->setStyleSheet("background-color: #DADADA;");
    tabView_ = new QStackedWidget(view);
    shopNowButton_ = new QPushButton(tr("Shop Now"), tabContainer_);
    shopNowButton_->setVisible(shopNowEnabled);
    // The library is locked at the click, not when the button is made, so the delegate may be set
    // or replaced after the view has loaded.
    QObject::connect(shopNowButton_, &QPushButton::clicked, this, [this] {
        if (auto library = libraryCoordinatorDelegate.lock())
            library->showShop();
    });
    view->onResize = [this] { layoutBar(); };
    setView(view);
    // Must follow setView, because layoutBar returns early while no view is loaded.
    layoutBar();
}

void TabContentViewController::viewDidLayout()
{
    layoutBar();
}

void TabContentViewController::layoutBar()
{
    if (!isViewLoaded())
        return;
    const QRect bounds = view()->rect();
    tabContainer_->setGeometry(0, 0, bounds.width(), tabBarHeight);
    // isVisibleTo asks whether the button would show if the container did, so the width is right
    // even before the window is on screen. With a view 800 wide and the button shown, the button
    // starts at x = 700 and the box is 700 wide; with the button hidden the box takes all 800.
    const int shopWidth = shopNowButton_->isVisibleTo(tabContainer_) ? 100 : 0;
    shopNowButton_->setGeometry(bounds.width() - shopWidth, 10, shopWidth, tabBarHeight - 20);
    tabContainerBox_->setGeometry(0, 0, bounds.width() - shopWidth, tabBarHeight);
    lineUnderTabBar_->setGeometry(0, tabBarHeight, bounds.width(), 1);
    // tabViewTop_ is 50 with the bar and 0 without it, so a view 600 high gives the tab view 550
    // or 600.
    tabView_->setGeometry(0, tabViewTop_, bounds.width(), bounds.height() - tabViewTop_);
}

void TabContentViewController::showTabBar(bool show)
{
    // Called for its side effect: it loads the view if needed, so that the widgets used below
    // exist.
    view();
    // shopNowEnabled is read only here and in loadView; after changing it on a loaded view, call
    // showTabBar again for the button to follow.
    shopNowButton_->setVisible(show && shopNowEnabled);
    tabViewTop_ = show ? tabBarHeight : 0;
    tabContainer_->setVisible(show);
    lineUnderTabBar_->setVisible(show);
    layoutBar();
}

void TabContentViewController::focusLibrarySearch()
{
    if (auto library = libraryCoordinatorDelegate.lock())
        library->focusLibrarySearch();
}

bool TabContentViewController::respondsToSelector(const QString& selector) const
{
    return commands().contains(selector);
}

// Tests run from the commands that need no reader to those that do; whatever no branch claims goes
// to the current reader under its own selector, and is dropped when there is none.
void TabContentViewController::performSelector(const QString& selector, QObject* sender)
{
    auto manager = windowManagerInternalDelegate.lock();
    if (selector == "showShopWithSender:") {
        if (auto library = libraryCoordinatorDelegate.lock())
            library->showShop();
        return;
    }
    if (selector == "selectNextTab:" || selector == "selectPreviousTab:" || selector == "toggleTabBar:") {
        if (!manager)
            return;
        const int selected = manager->selectedTabNumber;
        // With 3 tabs and tab 2 selected, 2 < 2 fails and the selection stays: neither direction
        // wraps around.
        const int count = static_cast<int>(manager->tabs.size());
        if (selector == "selectNextTab:" && selected < count - 1)
            manager->selectTab(selected + 1);
        else if (selector == "selectPreviousTab:" && selected > 0)
            manager->selectTab(selected - 1);
        else if (selector == "toggleTabBar:")
            manager->toggleTabBar();
        return;
    }
    const auto library = libraryCoordinatorDelegate.lock();
    if (contains({ "copyURLWithSender:", "removeDownloadWithSender:", "downloadOrOpenBookWithSender:" },
            selector)) {
        // A missing library gives a null book, so past the check below both the library and the
        // book are known to exist.
        const auto selected = library ? library->selectedBook() : nullptr;
        if (!selected)
            return;
        if (selector == "copyURLWithSender:")
            library->copyURL(selected);
        else if (selector == "removeDownloadWithSender:")
            library->removeDownload(selected);
        else
            library->downloadOrOpenBook(selected, false);
        return;
    }
    if (selector == "librarySearchWithSender:") {
        focusLibrarySearch();
        return;
    }
    auto reader = manager ? manager->currentReaderCoordinator() : nullptr;
    // One command with two targets: the reader gets it as "showSearchPanel:", and without a reader
    // the library search takes the focus. A sender that is not a QAction, null included, is
    // ignored.
    if (selector == "find:") {
        if (!qobject_cast<QAction*>(sender))
            return;
        if (reader)
            reader->performMenuAction("showSearchPanel:", sender);
        else
            focusLibrarySearch();
        return;
    }
    if (selector == "handleTOCSubLevel:" && !qobject_cast<QAction*>(sender))
        return;
    if (reader)
        reader->performMenuAction(selector, sender);
}

// The order of the tests matters: tab and shop commands are settled first, then the library
// decides if there is no reader, and only the rest may use the reader's state.
bool TabContentViewController::validateMenuItem(QAction* item)
{
    const QString selector = platform::selectorOf(item);
    auto manager = windowManagerInternalDelegate.lock();
    if (selector == "selectPreviousTab:")
        return manager && manager->selectedTabNumber > 0;
    // The size is cast to int before 1 is taken off, so an empty list gives -1 instead of wrapping
    // round to a huge unsigned number.
    if (selector == "selectNextTab:")
        return manager && manager->selectedTabNumber < static_cast<int>(manager->tabs.size()) - 1;
    if (selector == "showShopWithSender:")
        return true;
    if (selector == "toggleTabBar:") {
        if (!manager)
            return false;
        // isHidden reads the container's own flag, so a bar in a window that is off screen still
        // counts as shown. Without a content controller or a container the bar also counts as
        // shown.
        const bool shown = !manager->tabContentViewController || !tabContainer_ || !tabContainer_->isHidden();
        item->setText(shown ? tr("Hide Tab Bar") : tr("Show Tab Bar"));
        return true;
    }
    auto reader = manager ? manager->currentReaderCoordinator() : nullptr;
    // Without a reader the library answers for every remaining item, "find:" included.
    if (auto library = libraryCoordinatorDelegate.lock(); !reader && library)
        return library->validateLibraryMenuItem(item);
    if (selector == "find:")
        return true;
    if (!reader)
        return false;

    // Taken by value once, so every answer below rests on the same moment of the reader's state.
    const ReaderMenuState s = reader->menuState();
    const bool flashcardsEnabled
        = manager && manager->appConfig() && manager->appConfig()->flashcardsEnabled();
    const auto setState = [item](bool on) {
        item->setCheckable(true);
        item->setChecked(on);
    };
    // The optional carries two answers: no value means unchecked and disabled, false means
    // unchecked but enabled, true means checked and enabled.
    const auto toggle = [&](const std::optional<bool>& state) {
        setState(state.value_or(false));
        return state.has_value();
    };
    if (contains({ "checkForBookUpdateWithSender:", "gotoPageWithSender:", "printBookWithSender:",
                     "showSearchPanel:", "changeReadingVoice:" },
            selector))
        return true;
    if (selector == "nextChapterWithSender:") {
        item->setText(s.contentKind == 1 ? tr("Next Chapter") : tr("Next Page"));
        // An open assignment keeps this enabled even on the last page.
        return s.assignmentOpen || s.hasNextPage;
    }
    if (selector == "previousChapterWithSender:") {
        item->setText(s.contentKind == 1 ? tr("Previous Chapter") : tr("Previous Page"));
        return s.assignmentOpen || s.hasPreviousPage;
    }
    // Enabled only when the position is past the start: with minimum 0, value 0 disables it and 3
    // enables it.
    if (selector == "bookHomeWithSender:")
        return s.locationSliderMinimum < s.locationSliderValue;
    // The item itself is passed because the reader may fill its submenu during validation.
    if (selector == "handleTOCTopLevel:")
        return reader->buildTOCMenu(item);
    if (selector == "handleTOCSubLevel:")
        return reader->fillTOCSubmenu(item);
    if (contains({ "showTOCPanel:", "handleTOCTopLevel:", "handleTOCSubLevel:" }, selector))
        return s.tocEnabled;
    if (contains({ "showNotebookPanel:", "showBookmarksPanel:", "showCitations:", "showCopyURL:",
                     "createBookmark:" },
            selector))
        return !s.isSideLoaded;
    if (selector == "showFlashcardsPanel:")
        return !s.isSideLoaded && s.hasPageView && flashcardsEnabled;
    if (selector == "showFiguresPanel:" || selector == "showFigureViewerWithSender:")
        return s.hasPageView && s.hasFigures;
    if (selector == "closePanels:")
        return s.openedPanel != PanelType::oem && s.openedPanel != PanelType::none;
    // The title doubles as the enabled flag: without one the item falls back to its plain name and
    // is disabled.
    if (selector == "jumpBack:") {
        item->setText(s.jumpBackTitle.value_or(tr("Back")));
        return s.jumpBackTitle.has_value();
    }
    if (selector == "jumpForward:") {
        item->setText(s.jumpForwardTitle.value_or(tr("Forward")));
        return s.jumpForwardTitle.has_value();
    }
    // Text size wins over zoom when both are possible. When neither is, the item is disabled and
    // keeps its last text.
    if (selector == "increaseTextSizeOrZoom:") {
        if (s.canIncreaseTextSize)
            item->setText(tr("Increase text size"));
        else if (s.canZoomIn)
            item->setText(tr("Make page larger"));
        return s.canIncreaseTextSize || s.canZoomIn;
    }
    if (selector == "decreaseTextSizeOrZoom:") {
        if (s.canDecreaseTextSize)
            item->setText(tr("Decrease text size"));
        else if (s.canZoomOut)
            item->setText(tr("Make page smaller"));
        return s.canDecreaseTextSize || s.canZoomOut;
    }
    if (selector == "toggleFitWidth:")
        return toggle(s.fitWidthState);
    if (selector == "toggleFitHeight:")
        return toggle(s.fitHeightState);
    if (selector == "toggleFacingPages:")
        return toggle(s.facingPagesState);
    // Unlike the fit toggles, a preference that was never saved shows as unchecked without
    // disabling the item.
    if (selector == "toggleFastHighlights:") {
        setState(s.savedFastHighlighting.value_or(false));
        return !s.isSideLoaded;
    }
    if (selector == "toggleContinuousScrolling:") {
        setState(s.savedContinuousScrolling);
        return s.canScrollContinuously;
    }
    if (selector == "toggleReadAloud:") {
        item->setText(platform::localized(
            s.readAloudOn && s.readAloudPaused ? "pause_read_aloud_label" : "play_read_aloud_hint"));
        return true;
    }
    if (selector == "stopReadAloud:")
        return s.readAloudOn;
    if (selector == "skipReadAloudForward:" || selector == "skipReadAloudBack:")
        return s.readAloudOn && s.canSkipReadAloud;
    if (selector == "recenterReadAloud:")
        return s.readAloudOn && !s.readAloudAutoScroll;
    // Strict comparison disables the item at the limit: in a range of 0 to 2, speed 1 allows both
    // directions and speed 2 only the decrease.
    if (selector == "increaseReadingSpeed:")
        return s.speedSliderMaximum > s.speedSliderValue;
    if (selector == "decreaseReadingSpeed:")
        return s.speedSliderValue > s.speedSliderMinimum;
    if (selector == "toggleReadAltText:") {
        setState(s.readAltText);
        return true;
    }
    // Library commands such as "copyURLWithSender:" end here while a reader is current, which
    // disables them beside an open book.
    return false;
}

} // namespace windows
