/*
 * Runs the library screen: a toolbar with search, refresh and download status above an area that
 * shows one child screen at a time. Text being typed starts a title search that fills the
 * drop-down, while a submitted text starts a content and a title search together and shows the
 * results screen once both have answered. Subscriptions are grouped in dispose bags by lifetime,
 * and replacing a bag is how late answers are dropped. Work posted to a later main-thread turn
 * checks a QPointer first, because the controller or a child screen may be gone by then.
 */
#include "library/views/LibraryViewController.h"
#include "library/views/TypeAheadKeyboard.h"
#include "library/views/WindowActivation.h"

#include "library/model/BookNotifications.h"
#include "library/views/TrackingHelpers.h"

#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/Storyboard.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/TrackingArea.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <any>

namespace library {

using platform::Accessibility;
using platform::AccessibilityRole;
using platform::localized;
using platform::localizedFormat;
using toolkit::colorFromHexString;

namespace {

// Also the top of the content area and of the overlay, which layOut() places right below the
// toolbar.
constexpr int toolbarHeight = 56;
constexpr int searchWidth = 420;
// What a type-ahead row needs besides its title: a title measured at 17 gives a row of 45.
constexpr int rowBaseHeight = 28;

// Covers of the type-ahead rows, fitted into 26 x 32 points, by book.
QHash<QString, QImage>& typeAheadCoverCache()
{
    // Created on first use and shared by every controller in the process. It has no lock, so it
    // must be used on the main thread only, as showTypeAheadRow() and its cover subscription do.
    static QHash<QString, QImage> cache;
    return cache;
}

// Runs the work on the main thread: at once there, else on its next turn.
void onMain(QObject* guard, std::function<void()> work)
{
    // On the main thread the work is done when this returns, and the guard is not consulted. From
    // another thread the work is dropped if the guard has been destroyed before its turn comes.
    if (platform::isMainThread()) {
        work();
        return;
    }
    const QPointer<QObject> alive(guard);
    platform::mainAsync([alive, work] {
        if (alive)
            work();
    });
}

// The title with every occurrence of the query in bold, as rich text.
QString highlighted(const QString& text, const QString& query, int size)
{
    // For "Sea and sea" and the query "sea", the first pass bolds "Sea" and moves from to 3; the
    // second finds 8, adds " and " and a bold "sea", and moves from to 11, which leaves an empty
    // tail. The bold part is cut from the text, so its own capitals stay. Each piece is escaped by
    // itself, since the labels read rich text and a "<" in a title would otherwise count as
    // markup.
    QString html;
    int from = 0;
    // An empty query must not enter the loop: it would match at every position without moving from
    // forward, and the loop would not end.
    while (!query.isEmpty()) {
        const int at = static_cast<int>(text.indexOf(query, from, Qt::CaseInsensitive));
        if (at < 0)
            break;
        html += text.mid(from, at - from).toHtmlEscaped();
        html += QStringLiteral("<b>") + text.mid(at, query.size()).toHtmlEscaped() + QStringLiteral("</b>");
        from = at + static_cast<int>(query.size());
    }
    html += text.mid(from).toHtmlEscaped();
    // The text is filled in last, so a title that contains something like "%1" is not taken for a
    // placeholder.
    return QStringLiteral("<span style=\"font-size:%1pt\">%2</span>").arg(size).arg(html);
}

} // namespace

LibraryViewController::LibraryViewController()
    : color6A_(colorFromHexString(QStringLiteral("#007fad")))
{
    setIdentifier(QStringLiteral("LibraryViewController"));
}

LibraryViewController::~LibraryViewController()
{
    // The animator and the observers are let go before the members are destroyed, so that no frame
    // or notification reaches a half-destroyed controller.
    dropDownAnimator_.stop();
    observations_.clear();
}

void LibraryViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName("libraryView");
    toolbar_ = new toolkit::ColorView(root);
    toolbar_->setObjectName("libraryToolbar");
    searchField_ = new toolkit::ClosePanelSearchField(toolbar_);
    searchField_->setObjectName("librarySearch");
    searchHistoryButton_ = new toolkit::BasicButton(toolbar_);
    searchHistoryButton_->setObjectName("searchHistoryButton");
    searchHistoryButton_->setFlat(true);
    cancelSearchButton_ = new toolkit::BasicButton(toolbar_);
    cancelSearchButton_->setObjectName("cancelSearchButton");
    cancelSearchButton_->setFlat(true);
    status_ = new QLabel(toolbar_);
    status_->setObjectName("searchStatus");
    status_->setStyleSheet(QStringLiteral("color: #B00020;"));
    status_->hide();
    refreshView_ = new toolkit::ColorView(toolbar_);
    refreshView_->setObjectName("refreshView");
    refreshButton_ = new toolkit::DownloadProgressButton(refreshView_);
    refreshButton_->setObjectName("updateLibrary");
    downloadDetailsButton_ = new QPushButton(toolbar_);
    downloadDetailsButton_->setObjectName("downloads");
    downloadDetailsButton_->setFlat(true);
    downloadProgressBar_ = new QProgressBar(toolbar_);
    downloadProgressBar_->setObjectName("downloadProgressBar");
    downloadProgressBar_->setTextVisible(false);
    additionalView_ = new QWidget(root);
    additionalView_->setObjectName("additionalView");
    overlay_ = new OverlayView(root);
    overlay_->installEventFilter(this);
    dropDown_ = new toolkit::ColorView(root);
    dropDown_->setObjectName("searchFieldDropDownResults");
    showAll_ = new toolkit::ButtonWithImageSpace(dropDown_);
    showAll_->setObjectName("showAllSearchResultsButton");
    for (int i = 0; i < typeAheadRows; ++i) {
        auto& row = rows_.at(static_cast<std::size_t>(i));
        row.view = new toolkit::BasicView(dropDown_);
        row.view->setObjectName(QStringLiteral("searchResultsView%1").arg(i + 1));
        row.button = new toolkit::BasicButton(row.view);
        row.button->setObjectName(QStringLiteral("searchResults%1Button").arg(i + 1));
        row.button->setFlat(true);
        row.title = new QLabel(row.view);
        row.title->setObjectName(QStringLiteral("searchResults%1BookTitle").arg(i + 1));
        row.title->setTextFormat(Qt::RichText);
        row.title->setWordWrap(true);
        row.author = new QLabel(row.view);
        row.author->setObjectName(QStringLiteral("searchResults%1BookAuthor").arg(i + 1));
        row.author->setTextFormat(Qt::RichText);
    }
    // Down, Up and Escape walk the type-ahead rows from the field.
    auto* keys = new TypeAheadKeyboard(
        searchField_,
        [this] {
            // Rows in top-to-bottom order. isHidden() looks at the row's own flag, whereas
            // isVisible() would also be false while a parent is not showing.
            std::vector<QWidget*> shown;
            for (const auto& row : rows_)
                if (row.view && !row.view->isHidden())
                    shown.push_back(row.view);
            return shown;
        },
        [this] {
            // Read before the list is hidden, because hideTypeAheadResults() clears the query. The
            // result tells the keyboard helper whether there was a list or a pending title search
            // to close.
            const bool open = searchBoxHeight_ != searchCollapseHeight || !titleSearchQuery_.isEmpty();
            hideTypeAheadResults();
            return open;
        },
        this);
    for (const auto& row : rows_)
        keys->watch(row.view);
    typeAheadKeys_ = keys;
    root->installEventFilter(this);
    // Set last: the event filter on root lays out only once the view counts as loaded, and
    // layOut() uses all of the widgets made above.
    setView(root);
}

void LibraryViewController::viewDidLoad()
{
    // Holds as long as loadView() sets a ColorView as the root; change both together.
    auto* root = static_cast<toolkit::ColorView*>(view());
    searchField_->setPlaceholderText(localized(QStringLiteral("Search library and downloaded titles")));
    // A screen reader names the field by what its placeholder says.
    Accessibility::setLabel(searchField_, searchField_->placeholderText());
    // The strip's cancel button takes the place of the field's own.
    searchField_->setClearButtonEnabled(false);
    overlay_->titleLabel()->setText(localized(QStringLiteral("Searching your books,")));
    overlay_->detailsLabel()->setText(localized(QStringLiteral("this may take a moment!")));
    overlay_->setStyleSheet(QStringLiteral(
        "#overlay { background-color: rgba(0, 0, 0, 230); } QLabel { color: #FFFFFF; font-size: 18pt; }"));
    overlay_->setAttribute(Qt::WA_StyledBackground);
    overlay_->hide();
    Accessibility::setHelp(searchField_,
        localized(QStringLiteral("Search library and downloaded titles, you can also press 'alt down arrow' "
                                 "to access recent searches.")));
    root->setBackgroundColor(colorFromHexString(QStringLiteral("#FAFAFA")));
    root->setWantsLayer(true);
    root->layer()->setBackgroundColor(colorFromHexString(QStringLiteral("#FAFAFA")));
    toolbar_->setBackgroundColor(colorFromHexString(QStringLiteral("#FAFAFA")));
    toolbar_->setWantsLayer(true);
    downloadDetailsButton_->hide();
    downloadProgressBar_->hide();
    refreshButton_->stopProgress();
    refreshButton_->setTitle(localized(QStringLiteral("Update Library")),
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("refresh_icon")), color6A_),
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("download_retry_icon")), color6A_),
        refreshView_);
    refreshButton_->setToolTip(localized(QStringLiteral("Refresh the library")));
    Accessibility::setHelp(refreshButton_, localized(QStringLiteral("Refresh the library")));
    // The field then reports text while it is being typed as well as when it is submitted;
    // searchFieldAction() tells the two cases apart.
    searchField_->setSendsSearchStringImmediately(true);
    searchField_->setSendsWholeSearchString(false);
    searchField_->setMaximumRecents(10);
    searchField_->setRecentsAutosaveName(QStringLiteral("LibraryToolbarSearch"));
    searchField_->setSearchMenuTemplate({
        { localized(QStringLiteral("Recent Searches")), toolkit::SearchField::recentsTitleTag },
        { QString(), toolkit::SearchField::recentsTag },
        { localized(QStringLiteral("No Recent Searches")), toolkit::SearchField::noRecentsTag },
        { QString(), std::nullopt, true },
        { localized(QStringLiteral("Clear Recent Searches")), toolkit::SearchField::clearRecentsTag },
    });
    Accessibility::setLabel(dropDown_, localized(QStringLiteral("Library Search")));
    dropDown_->setBackgroundColor(colorFromHexString(QStringLiteral("#FFFFFF")));
    dropDown_->setWantsLayer(true);
    dropDown_->layer()->setCornerRadius(4);
    dropDown_->hide();
    showAll_->setImage(toolkit::resizedImage(
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("search_icon")),
            colorFromHexString(QStringLiteral("#757575"))),
        14, 14));
    // These attributes must be set before the first title search answers, because
    // showTypeAheadResults() dereferences them without a check.
    toolkit::TextAttributes showAllText;
    showAllText.font = toolkit::systemFont(14);
    showAllText.foregroundColor = colorFromHexString(QStringLiteral("#1C1C1C"));
    showAll_->textAttributes = showAllText;
    showAll_->offset = 20;
    showAll_->trailing = false;
    showAll_->centered = false;
    showAll_->hide();
    for (int i = 0; i < typeAheadRows; ++i) {
        auto& row = rows_.at(static_cast<std::size_t>(i));
        Accessibility::setLabel(row.title, localized(QStringLiteral("Book Title")));
        Accessibility::setLabel(row.author, localized(QStringLiteral("Book Author")));
        row.view->hide();
        row.view->mouseClickDelegate = static_cast<toolkit::MouseClickProtocol*>(this);
        row.view->keyboardPressedDelegate = static_cast<toolkit::KeyboardPressedProtocol*>(this);
        // The row number comes back as the context of onSingleClick(), which casts it to int. A
        // context of another type would make clicks on the row do nothing.
        row.view->context = i;
        row.view->setBackgroundColor(colorFromHexString(QStringLiteral("#FFFFFF")));
    }
    searchHistoryButton_->setToolTip(localized(QStringLiteral("Show Search History")));
    Accessibility::setLabel(searchHistoryButton_, searchHistoryButton_->toolTip());
    searchHistoryButton_->setImage(toolkit::tintedImage(
        platform::AssetCatalog::image(QStringLiteral("search_history")), QColor(Qt::gray)));
    cancelSearchButton_->setToolTip(localized(QStringLiteral("Cancel Search")));
    Accessibility::setLabel(cancelSearchButton_, cancelSearchButton_->toolTip());
    cancelSearchButton_->setImage(platform::AssetCatalog::image(QStringLiteral("search_cancel")));
    cancelSearchButton_->hide();
    // The layout runs last because additionalView_ has no proper size before it; the home screen
    // just put there then gets its final geometry.
    bindButtons();
    setSubViewToBooksAndAssignments();
    layOut();
}

void LibraryViewController::viewDidLayout()
{
    if (auto coordinator = delegate.lock())
        coordinator->libraryViewDidLayout();
}

bool LibraryViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The event's type is read first: the view tree sends child events while
    // its widgets are half destroyed, and comparing against a guarded pointer
    // casts to the widget's own class.
    if (event->type() == QEvent::MouseButtonRelease && watched == overlay_) {
        // A click on the overlay cancels the running search.
        cancelLibrarySearch();
        hideTypeAheadResults();
        return true;
    }
    // Kept in a local because the layout has to wait until the base filter has run.
    const bool resized = event->type() == QEvent::Resize && isViewLoaded() && watched == view();
    // The layout callbacks run first: the first one restores the window's
    // frame, and a view still being shown loses the resize that this brings
    // (its pending resize is marked as sent once this one returns). The
    // views are then placed at the size the view has in the end.
    const bool handled = platform::ViewController::eventFilter(watched, event);
    if (resized)
        layOut();
    return handled;
}

// Places every widget by hand, as no Qt layout is used here, so it must run after each change of
// the view's size, the drop-down height or the rows. With a view 1000 wide and 700 high, refresh
// sits at x 580, the downloads button at 740, and the content area is 644 high. The lower bound of
// 0 keeps positions and heights from going negative in a small window.
void LibraryViewController::layOut()
{
    QWidget* root = view();
    const int w = root->width();
    const int h = root->height();
    toolbar_->setGeometry(0, 0, w, toolbarHeight);
    searchField_->setGeometry(44, 12, searchWidth, 30);
    searchHistoryButton_->setGeometry(12, 14, 26, 26);
    cancelSearchButton_->setGeometry(44 + searchWidth + 4, 14, 26, 26);
    status_->setGeometry(44 + searchWidth + 36, 14, 260, 26);
    refreshView_->setGeometry(std::max(0, w - 420), 12, 150, 30);
    refreshButton_->setGeometry(0, 0, 150, 30);
    downloadDetailsButton_->setGeometry(std::max(0, w - 260), 8, 240, 22);
    downloadProgressBar_->setGeometry(std::max(0, w - 255), 34, 230, 8);
    additionalView_->setGeometry(0, toolbarHeight, w, std::max(0, h - toolbarHeight));
    overlay_->setGeometry(0, toolbarHeight, w, std::max(0, h - toolbarHeight));
    // The animator changes only searchBoxHeight_, and the drop-down follows from it here: at
    // searchCollapseHeight or below it has no height and is hidden. Showing or hiding it elsewhere
    // would be undone by the next layout.
    const int dropHeight = std::max(0, searchBoxHeight_ - searchCollapseHeight);
    dropDown_->setGeometry(44, 44, searchWidth, dropHeight);
    dropDown_->setVisible(dropHeight > 0);
    dropDown_->raise();
    // The show-all button takes y 4 to 39 and the rows start at 47; after a first row of 45 the
    // next one starts at 96.
    int y = 4;
    showAll_->setGeometry(8, y, searchWidth - 16, 35);
    y += 43;
    for (auto& row : rows_) {
        // A hidden row takes no space, so the shown ones stay together without gaps.
        if (row.view->isHidden())
            continue;
        row.view->setGeometry(4, y, searchWidth - 8, row.height);
        row.button->setGeometry(6, 4, 26, 32);
        row.title->setGeometry(40, 2, searchWidth - 56, std::max(20, row.height - 24));
        row.author->setGeometry(40, row.height - 22, searchWidth - 56, 18);
        y += row.height + 4;
    }
    // Only the current screen is resized; the others get the area's size when
    // showSubViewController() brings them back.
    if (current_ && current_->isViewLoaded())
        current_->view()->setGeometry(QRect(QPoint(0, 0), additionalView_->size()));
}

// May be called before the view is loaded: the colour is then only stored, and viewDidLoad() uses
// it for the refresh icons. A null configuration keeps the earlier colour. Child screens read
// appConfig_ when they are created, so it belongs before they are first shown.
void LibraryViewController::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig_ = std::move(config);
    if (!appConfig_)
        return;
    color6A_ = appConfig_->themeColorA(6);
    if (!refreshButton_)
        return;
    refreshButton_->setTitle(localized(QStringLiteral("Update Library")),
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("refresh_icon")), color6A_),
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("download_retry_icon")), color6A_),
        refreshView_);
}

// --- sub-screens ---------------------------------------------------------------

void LibraryViewController::showSubViewController(toolkit::AccessibilityHiddenViewController* controller)
{
    if (!controller)
        return;
    // A screen that comes back is a child already and must not be added twice.
    if (!childControllers().contains(controller))
        addChild(controller);
    // Asking for the screen that already shows ends here, before it could be hidden and placed
    // again.
    if (current_ == controller)
        return;
    // The screens stay children: they are kept until dropped.
    if (current_ && current_->isViewLoaded())
        current_->view()->hide();
    // The first call for a controller loads its view. Making it a child of additionalView_ keeps
    // it below the toolbar and ties its visibility to that area.
    QWidget* screen = controller->view();
    screen->setParent(additionalView_);
    screen->setGeometry(QRect(QPoint(0, 0), additionalView_->size()));
    screen->setMinimumSize(100, 100);
    screen->show();
    current_ = controller;
    // Raised in this order, the drop-down ends up above the overlay, and both stay above the
    // screens.
    overlay_->raise();
    dropDown_->raise();
}

void LibraryViewController::viewWillAppear()
{
    // This list has to match the one in viewWillDisappear(), or a widget would stay registered
    // with the rotors after the screen has gone.
    for (QWidget* view : std::initializer_list<QWidget*> {
             searchField_, searchHistoryButton_, cancelSearchButton_, showAll_, refreshButton_ })
        rotors.add(view);
}

void LibraryViewController::viewWillDisappear()
{
    for (QWidget* view : std::initializer_list<QWidget*> {
             searchField_, searchHistoryButton_, cancelSearchButton_, showAll_, refreshButton_ })
        rotors.remove(view);
}

// Does nothing without a coordinator. As viewDidLoad() calls this, the delegate must be set before
// the view loads for the home screen to show from the start.
void LibraryViewController::setSubViewToBooksAndAssignments()
{
    if (delegate.expired())
        return;
    LOG_DEBUG("setSubViewToBooksAndAssignments()");
    // The home screen is made once and kept, unlike the drill-downs, which are dropped on the way
    // back and built again.
    if (!home_) {
        // The screen registered under its identifier (the full home screen
        // when the application has one), else the plain one.
        home_ = platform::Storyboard::named(QStringLiteral("Library"))
                    .instantiateController<BooksAndAssignmentsViewController>(
                        QStringLiteral("BooksAndAssignmentsViewController"));
        if (!home_)
            home_ = new BooksAndAssignmentsViewController;
        home_->setParent(this);
        // The configuration, the rotors and the coordinator are handed over before view() below
        // loads the screen, so its loading code can already use them.
        home_->appConfig = appConfig_;
        home_->rotors = rotors;
        home_->libraryCoordinatorDelegate = delegate;
        home_->view();
        const QPointer<LibraryViewController> self(this);
        home_->onMyBooks = [self] {
            if (self)
                self->setSubViewToDrillDownViewController();
        };
        home_->onAssignments = [self] {
            if (self)
                self->setSubViewToAssignmentsDrillDownViewController();
        };
        // Serves a library and assignments that arrived before the screen existed;
        // setLibraryViewModel() and bindAssignments() serve those that come later.
        if (library_)
            home_->setUp(library_);
        home_->setAssignments(assignments_);
    }
    // Remembers the kind of screen behind a search, for cancelLibrarySearch() to read and restore.
    isDrilledDown_ = false;
    showSubViewController(home_);
}

void LibraryViewController::setSubViewToDrillDownViewController()
{
    if (delegate.expired())
        return;
    LOG_DEBUG("setSubViewToDrillDownViewController()");
    if (!drillDown_) {
        drillDown_ = new DrillDownViewController;
        drillDown_->setParent(this);
        drillDown_->rotors = rotors;
        drillDown_->view();
        if (appConfig_)
            drillDown_->setAppConfig(appConfig_);
        if (library_) {
            drillDown_->libraryViewControllerDelegate = this;
            drillDown_->libraryCoordinatorDelegate = delegate;
            drillDown_->libraryViewModel = library_;
            drillDown_->assignments = assignments_;
            drillDown_->bindButtons();
            // The grid is switched on the next main-thread turn, when showSubViewController()
            // below has given the view its parent and size. The guarded pointer covers a
            // drill-down that has been dropped by then.
            const QPointer<DrillDownViewController> drill = drillDown_;
            platform::mainAsync([drill] {
                if (drill)
                    drill->showGridView(false);
            });
        }
        const QPointer<LibraryViewController> self(this);
        drillDown_->onLeave = [self] {
            if (!self)
                return;
            // The home screen is shown first, so that current_ no longer points at the drill-down
            // when that goes away.
            self->setSubViewToBooksAndAssignments();
            auto* old = self->drillDown_.data();
            self->drillDown_ = nullptr;
            self->assignmentsDrillDown_ = nullptr;
            // Deleted later because this callback is stored in the drill-down itself and is still
            // running; deleting at once would destroy the lambda and its captured self under it.
            if (old)
                old->deleteLater();
            if (self->home_)
                self->home_->focusContinueReadingButton();
        };
    }
    isDrilledDown_ = true;
    showSubViewController(drillDown_);
    // The header button clicked on the home screen went with it: the keys go
    // to the drill-down's own header, "My Books (n)", rather than to the
    // next button of the window.
    const QPointer<DrillDownViewController> drill = drillDown_;
    platform::mainAsync([drill] {
        // Checked when the turn comes, since another screen may have replaced the drill-down in
        // the meantime.
        if (drill && drill->headerLeftButton() && drill->headerLeftButton()->isVisible())
            drill->headerLeftButton()->setFocus(Qt::OtherFocusReason);
    });
}

void LibraryViewController::setSubViewToAssignmentsDrillDownViewController()
{
    if (delegate.expired())
        return;
    LOG_DEBUG("setSubViewToAssignmentsDrillDownViewController()");
    if (!assignmentsDrillDown_) {
        // The screen registered under its identifier (the full drill-down
        // when the application has one), else the plain one.
        assignmentsDrillDown_ = platform::Storyboard::named(QStringLiteral("Library"))
                                    .instantiateController<AssignmentsDrillDownViewController>(
                                        QStringLiteral("AssignmentsDrillDownViewController"));
        if (!assignmentsDrillDown_)
            assignmentsDrillDown_ = new AssignmentsDrillDownViewController;
        assignmentsDrillDown_->setParent(this);
        assignmentsDrillDown_->appConfig = appConfig_;
        assignmentsDrillDown_->libraryCoordinatorDelegate = delegate;
        assignmentsDrillDown_->view();
        const QPointer<LibraryViewController> self(this);
        // Back: the home screen with its Continue Reading focused; the
        // drill-down is made afresh next time.
        assignmentsDrillDown_->onBack = [self] {
            if (self)
                self->returnToBooksAndAssignments(true);
        };
    }
    // Runs on every call and not just after creation, so the screen opens with the latest lists.
    // While it exists, later changes reach it through bindAssignments() and the subscription to
    // the books.
    assignmentsDrillDown_->update(assignments_, books_);
    isDrilledDown_ = true;
    showSubViewController(assignmentsDrillDown_);
}

// Leaves isDrilledDown_ alone, so a cancelled search can still tell whether it began on a
// drill-down. The results screen is created once and filled anew for each search.
void LibraryViewController::setSubViewToLibrarySearchResultsViewController(const QString& query,
    const ContentSearchResultList& contentResults, const BookViewModelList& titleResults)
{
    if (delegate.expired())
        return;
    LOG_DEBUG("setSubViewToLibrarySearchResultsViewController()");
    if (!results_) {
        results_ = new LibrarySearchResultsViewController;
        results_->setParent(this);
        auto cards = std::make_unique<TitleMatchCards>();
        cards->appConfig = appConfig_;
        results_->setTitleCards(std::move(cards));
        results_->view();
        results_->setAppConfig(appConfig_);
        const QPointer<LibraryViewController> self(this);
        results_->cancelLibrarySearch = [self] {
            if (self)
                self->cancelLibrarySearch();
        };
        results_->hideTypeAheadResults = [self] {
            if (self)
                self->hideTypeAheadResults();
        };
    }
    LOG_DEBUG("library search for {} content results: {} title results {}", query.size(),
        contentResults.size(), titleResults.size());
    // The cast holds because the only cards given to this screen are the TitleMatchCards made
    // above. The assignments may have changed since the last search and must be in place before
    // the cards' setup() copies them.
    if (auto* cards = static_cast<TitleMatchCards*>(results_->titleCards()))
        cards->assignments = assignments_;
    results_->populate(query, contentResults, titleResults, delegate);
    showSubViewController(results_);
}

// Drops both drill-downs, so the next visit builds them afresh from the current data. The keys go
// to the home screen when focusHome is true, otherwise to the search field.
void LibraryViewController::returnToBooksAndAssignments(bool focusHome)
{
    view();
    setSubViewToBooksAndAssignments();
    // deleteLater() is needed because this may run inside onBack, which belongs to one of these
    // controllers. The casts give the two pointers the common type that the list requires.
    for (platform::ViewController* old : { static_cast<platform::ViewController*>(drillDown_),
             static_cast<platform::ViewController*>(assignmentsDrillDown_) })
        if (old)
            old->deleteLater();
    drillDown_ = nullptr;
    assignmentsDrillDown_ = nullptr;
    if (focusHome) {
        if (home_)
            home_->focusContinueReadingButton();
        return;
    }
    searchField_->setFocus(Qt::OtherFocusReason);
}

void LibraryViewController::focusOnBook(const std::shared_ptr<BookViewModel>& book)
{
    // The work is always put off, even on the main thread, so the screen that takes the focus is
    // the one showing when the turn comes. The lambda holds its own reference to the book, which
    // lets the caller reset its pointer right away.
    const QPointer<LibraryViewController> self(this);
    platform::mainAsync([self, book] {
        // While another tab shows, the hidden library takes no focus: the
        // keys belong to what shows (an opened book's page).
        if (!self || !self->isViewLoaded() || !self->view()->isVisible())
            return;
        if (book) {
            if (self->current_)
                self->current_->focusBook(book);
            return;
        }
        // Each new list comes here: a window of the program that shows over
        // the library (the download-complete popup) keeps the keys.
        if (self->searchField_ && mayActivateWindow(self->searchField_->window()))
            self->searchField_->window()->activateWindow();
    });
}

// Undone by restoreContentAccessibility(). Both act on the screen that is current at the time of
// the call, so switching screens in between would leave the first one hidden from the screen
// reader.
void LibraryViewController::hideContentFromAccessibility()
{
    if (current_)
        current_->setHideFromAccessibility(true);
    Accessibility::setRole(refreshButton_, AccessibilityRole::None);
}

void LibraryViewController::restoreContentAccessibility()
{
    if (current_)
        current_->setHideFromAccessibility(false);
    Accessibility::setRole(refreshButton_, AccessibilityRole::Button);
}

// Lists the cards of the screen that shows now; the other screens are left out even though they
// still exist. On the home screen the recent book comes before the strip.
std::vector<BookCardViewItem*> LibraryViewController::cards() const
{
    std::vector<BookCardWrapperViewItem*> wrappers;
    auto collect = [&](CardCollectionView* grid) {
        if (!grid || grid->isHidden())
            return;
        // Brings the layout up to date, so that the cards asked for next match the grid's present
        // content.
        grid->layoutItems();
        for (auto* card : grid->visibleCards())
            wrappers.push_back(card);
    };
    // Each branch tests the pointer as well: with no screen shown, current_ would equal a null
    // home_, and the block would then call through null.
    if (current_ == home_ && home_) {
        if (home_->recentBookCard() && !home_->recentBookCard()->isHidden())
            wrappers.push_back(home_->recentBookCard());
        collect(home_->booksStrip());
    } else if (current_ == drillDown_ && drillDown_)
        collect(drillDown_->cardsCollectionView());
    else if (current_ == assignmentsDrillDown_ && assignmentsDrillDown_)
        collect(assignmentsDrillDown_->grid());
    else if (current_ == results_ && results_)
        collect(static_cast<TitleMatchCards*>(results_->titleCards())->collectionView());
    std::vector<BookCardViewItem*> out;
    for (auto* wrapper : wrappers)
        out.push_back(wrapper->card());
    return out;
}

// --- bindings --------------------------------------------------------------------

void LibraryViewController::setLibraryViewModel(std::shared_ptr<LibraryViewModel_V2> library)
{
    // The bindings below write to the search field, the refresh button and the progress bar, so
    // the view must be loaded first.
    view();
    library_ = std::move(library);
    // Focusing the field closes the book information panel.
    searchField_->libraryCoordDelegate
        = std::dynamic_pointer_cast<toolkit::LibraryCoordinatorProtocol>(delegate.lock());
    bindLibraryViewModel();
    if (home_ && library_)
        home_->setUp(library_);
}

void LibraryViewController::bindAssignments(rx::Observable<AssignmentList> assignments)
{
    // Ends the subscription to an earlier stream, so two sources cannot take turns writing
    // assignments_.
    assignmentsBag_ = rx::DisposeBag();
    const QPointer<LibraryViewController> self(this);
    assignments.observeOn(rx::MainScheduler::instance())
        .subscribe([self](const AssignmentList& list) {
            if (!self)
                return;
            // Stored before it is passed on, because screens created later take their assignments
            // from this member.
            self->assignments_ = list;
            if (self->home_)
                self->home_->setAssignments(list);
            if (self->drillDown_)
                self->drillDown_->assignments = list;
            if (self->assignmentsDrillDown_)
                self->assignmentsDrillDown_->update(list, self->books_);
        })
        .disposed(assignmentsBag_);
}

void LibraryViewController::bindLibraryViewModel()
{
    // Dropping the old subscriptions and observers first lets this run again for another library
    // without handling an event twice.
    libraryDisposeBag_ = rx::DisposeBag();
    observations_.clear();
    const QPointer<LibraryViewController> self(this);
    // With a null library only this block is skipped; the notifications and the download progress
    // are bound all the same.
    if (library_) {
        library_->_libraryTerms.asObservable()
            .catchErrorJustReturn(QString())
            .observeOn(rx::MainScheduler::instance())
            .subscribe([self](const QString& terms) {
                // Empty terms ask for nothing. A failure of the stream is turned into an empty
                // string above, so it ends here too and leaves the user's text alone.
                if (!self || terms.isEmpty())
                    return;
                self->searchField_->setText(terms);
                if (self->showLibraryTab)
                    self->showLibraryTab();
            })
            .disposed(libraryDisposeBag_);
        library_->_books.asObservable()
            .catchErrorJustReturn(BookViewModelList {})
            .observeOn(rx::MainScheduler::instance())
            .subscribe([self](const std::optional<BookViewModelList>& books) {
                if (!self)
                    return;
                self->books_ = books;
                // A list not read yet counts as empty here, just like one without books; books_
                // keeps the difference.
                self->isLibraryEmpty_ = !books || books->empty();
                // A finished download leaves its book in bookToFocusOnUpdate_, and the next list
                // focuses it once, after which the member is reset. Without such a book the call
                // passes null and only brings the window forward.
                self->focusOnBook(self->bookToFocusOnUpdate_);
                self->bookToFocusOnUpdate_.reset();
                if (self->assignmentsDrillDown_)
                    self->assignmentsDrillDown_->update(self->assignments_, books);
            })
            .disposed(libraryDisposeBag_);
        library_->_errors.asObservable()
            .observeOn(rx::MainScheduler::instance())
            .subscribe([self](const ErrorMessage&) {
                if (self)
                    self->stopRefresh();
            })
            .disposed(libraryDisposeBag_);
        library_->updateAction()
            .executing()
            .catchErrorJustReturn(false)
            .observeOn(rx::MainScheduler::instance())
            .subscribe([self](bool executing) {
                if (!self)
                    return;
                // The action tells only whether it is running, so the button shows one constant
                // value until it ends.
                if (executing)
                    self->refreshButton_->setProgress(50);
                else
                    self->stopRefresh();
            })
            .disposed(libraryDisposeBag_);
    }
    observeBookNotifications();
    currentDownloadsVC()
        ->_currentProgress.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const std::optional<double>& progress) {
            // The bar counts in thousandths: a progress of 1.5 sets 1500, on a range that
            // updateBanner() makes 2000 for two downloads. No value counts as 0.
            if (self)
                self->downloadProgressBar_->setValue(static_cast<int>(progress.value_or(0) * 1000));
        })
        .disposed(libraryDisposeBag_);
    // Comes after the bag was replaced, because its subscriptions go into libraryDisposeBag_ as
    // well.
    bindTitleSearch();
}

void LibraryViewController::stopRefresh()
{
    refreshButton_->stopProgress();
}

void LibraryViewController::bindButtons()
{
    // Replacing the bag disconnects the earlier handlers, so binding twice does not run an action
    // twice per click.
    uiDisposeBag_ = rx::DisposeBag();
    auto connectClick = [this](QAbstractButton* button, std::function<void()> action) {
        auto connection = connect(button, &QAbstractButton::clicked, this, [action](bool) { action(); });
        rx::Disposable([connection] { QObject::disconnect(connection); }).disposed(uiDisposeBag_);
    };
    const QPointer<LibraryViewController> self(this);
    connectClick(refreshButton_, [self] {
        if (!self)
            return;
        if (auto coordinator = self->delegate.lock())
            coordinator->updateLibrary();
    });
    connectClick(showAll_, [self] {
        if (!self)
            return;
        self->searchField_->addRecentSearch(self->searchField_->text());
        self->performSearch();
    });
    connectClick(cancelSearchButton_, [self] {
        if (!self)
            return;
        self->searchField_->clear();
        // With the text now empty, this hides the cancel button, closes the list and gives the
        // focus back to the field.
        self->searchFieldAction();
    });
    connectClick(searchHistoryButton_, [self] {
        if (!self)
            return;
        QMenu* menu = self->searchField_->searchMenu();
        if (!menu)
            return;
        // The menu takes the keys at its first search, so that a screen
        // reader follows into it.
        QAction* first = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isEnabled() && !action->isSeparator() && action->isVisible()) {
                first = action;
                break;
            }
        }
        // popup() returns while the menu is open, which is why the active entry can be set
        // afterwards; exec() would block until the menu closed.
        menu->popup(self->searchHistoryButton_->mapToGlobal(QPoint(13, 19)));
        if (first)
            menu->setActiveAction(first);
    });
    connectClick(downloadDetailsButton_, [self] {
        if (self)
            self->showDownloadsPopover();
    });
    auto connection
        = connect(searchField_, &toolkit::SearchField::searchAction, this, [this] { searchFieldAction(); });
    rx::Disposable([connection] { QObject::disconnect(connection); }).disposed(uiDisposeBag_);
}

// --- downloads -------------------------------------------------------------------

CurrentDownloadsViewController* LibraryViewController::currentDownloadsVC()
{
    // Made on first use and then kept, so the list of downloads lasts while its popover is closed.
    // updateBanner() calls back into this method, which is fine because the member is set before
    // onChange can fire.
    if (!currentDownloads_) {
        currentDownloads_ = std::make_unique<CurrentDownloadsViewController>();
        currentDownloads_->view();
        const QPointer<LibraryViewController> self(this);
        currentDownloads_->onChange = [self] {
            if (self)
                self->updateBanner(true);
        };
    }
    return currentDownloads_.get();
}

void LibraryViewController::observeBookNotifications()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const QPointer<LibraryViewController> self(this);
    // Registers one handler for a notification name. The handler gets the controller as an
    // argument and runs only if it still exists, so the lambdas below need no pointer of their
    // own.
    auto observe
        = [&](const QString& name, std::function<void(LibraryViewController&, const std::any&)> handler) {
              observations_.emplace_back(
                  center, center.addObserver(name, [self, handler](const platform::Notification& n) {
                      // Posted on any thread; the views change on the main thread only.
                      const std::any object = n.object;
                      // The object was copied out first, because this work may run after the
                      // notification n has gone.
                      onMain(self, [self, handler, object] {
                          if (self)
                              handler(*self, object);
                      });
                  }));
          };
    // The pointer form of any_cast gives null for an object of another type instead of throwing,
    // so such a notification is ignored.
    auto modelOf = [](const std::any& object) {
        const auto* model = std::any_cast<std::shared_ptr<BookViewModel>>(&object);
        return model ? *model : nullptr;
    };
    // This notification carries a BookProtocol and the others a BookViewModel. any_cast needs the
    // exact type, so a shared pointer to a derived book class would not be recognised.
    observe(BookDownloadWasRequestedNotification, [](LibraryViewController& view, const std::any& object) {
        if (const auto* book = std::any_cast<std::shared_ptr<BookProtocol>>(&object); book && *book)
            view.bookDownloadRequested(*book);
    });
    observe(BookDownloadedNotification, [modelOf](LibraryViewController& view, const std::any& object) {
        if (auto model = modelOf(object)) {
            LOG_DEBUG("*** LibraryViewController-BookDownloaded {}", model->identifier());
            view.removeFromDownloads(model);
            // Kept for the next list of books, which is when the focus moves. If two downloads
            // finish before that list arrives, the later one gets the focus.
            view.bookToFocusOnUpdate_ = model;
        }
    });
    observe(BookUpdatedNotification, [modelOf](LibraryViewController& view, const std::any& object) {
        if (auto model = modelOf(object))
            view.removeFromDownloads(model);
    });
    observe(BookDownloadFailedNotification, [modelOf](LibraryViewController& view, const std::any& object) {
        if (auto model = modelOf(object)) {
            LOG_DEBUG("BookDownloadFailed {}", model->identifier());
            view.removeFromDownloads(model);
        }
    });
    // A failed update leaves the list too: nothing arrives any more.
    observe(BookUpdateFailedNotification, [modelOf](LibraryViewController& view, const std::any& object) {
        if (auto model = modelOf(object))
            view.removeFromDownloads(model);
    });
}

void LibraryViewController::bookDownloadRequested(const std::shared_ptr<BookProtocol>& book)
{
    LOG_DEBUG("*** LibraryViewController-BookDownloadWasRequestedNotificationName {}", book->identifier());
    auto coordinator = delegate.lock();
    if (!coordinator)
        return;
    // The downloads list works with view models, while the notification brings only the book. A
    // book the coordinator does not know is neither announced nor listed.
    auto model = coordinator->findBookViewModel(book->identifier());
    if (!model)
        return;
    const auto metadata = book->metadata();
    Accessibility::announce(
        localizedFormat(QStringLiteral("Downloading, %@"), metadata ? metadata->getTitle() : QString()));
    currentDownloadsVC()->addPendingDownload(model);
    const QPointer<LibraryViewController> self(this);
    platform::mainAsync([self] {
        // With false, a count that has dropped to zero by this turn leaves the banner's visibility
        // as it is.
        if (self)
            self->updateBanner(false);
    });
}

void LibraryViewController::removeFromDownloads(const std::shared_ptr<BookViewModel>& book)
{
    if (!book)
        return;
    // The entry goes first, so the count that updateBanner() reads no longer includes this book.
    currentDownloadsVC()->removePendingDownload(book->identifier());
    updateBanner(true);
}

void LibraryViewController::updateBanner(bool hideWhenNone)
{
    view();
    // Two downloads give a range of 0 to 2000. With none the range stays at 0 to 1000, because
    // QProgressBar shows a range of 0 to 0 as a busy bar.
    const int n = currentDownloadsVC()->unfinishedCount();
    // The text first: the banner that shows has its count in its name for
    // the screen reader from its first moment.
    downloadProgressBar_->setRange(0, std::max(1, n) * 1000);
    downloadDetailsButton_->setText(n == 1
            ? localizedFormat(QStringLiteral("%d download in progress..."), QString::number(n))
            : localizedFormat(QStringLiteral("%d downloads in progress..."), QString::number(n)));
    downloadDetailsButton_->setStyleSheet(QStringLiteral("color: #000000; font-size: 13pt;"));
    // One or more downloads show the banner. With none it is hidden if hideWhenNone is true and
    // left alone if not.
    if (n > 0 || hideWhenNone) {
        downloadDetailsButton_->setVisible(n > 0);
        downloadProgressBar_->setVisible(n > 0);
    }
}

void LibraryViewController::showDownloadsPopover()
{
    // Closed by hand, because the new popover is constructed before the assignment below destroys
    // the old one, and both use the same downloads controller.
    if (currentPopup_)
        currentPopup_->close();
    popups::PopupsOptions options;
    options.sourceView = downloadDetailsButton_;
    options.preferredEdge = platform::RectEdge::MaxX;
    // The controller is passed as a plain pointer and stays owned by currentDownloads_.
    currentPopup_ = std::make_unique<popups::Popups>(popups::PopupStyle::transient, currentDownloadsVC(),
        localized(QStringLiteral("Download Details")), options);
    currentPopup_->show();
}

// --- search ----------------------------------------------------------------------

void LibraryViewController::searchFieldAction()
{
    const QString text = searchField_->text();
    // The cancel button shows exactly while the field has text.
    cancelSearchButton_->setHidden(text.isEmpty());
    if (text.isEmpty()) {
        // Nothing left to match: the list closes, and an answer still on its
        // way for an earlier text is dropped.
        if (searchBoxHeight_ != searchCollapseHeight || !titleSearchQuery_.isEmpty())
            hideTypeAheadResults();
        searchField_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Text still being edited looks up titles for the drop-down; a submitted text starts the full
    // search.
    if (searchField_->isBeingEdited())
        performTitleSearch();
    else
        performSearch();
}

void LibraryViewController::bindTitleSearch()
{
    // No query means that no title search is pending, so an answer to a search made before the
    // rebinding is ignored.
    titleSearchQuery_.clear();
    if (!library_)
        return;
    const QPointer<LibraryViewController> self(this);
    // The relay hands its current value to a new subscriber; skipping it keeps an old list from
    // opening the drop-down when the library is bound.
    libraryTitlesSearchResults_.asObservable()
        .skip(1)
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const std::optional<BookViewModelList>& books) {
            if (self && !self->titleSearchQuery_.isEmpty())
                self->showTypeAheadResults(books, self->searchField_->text());
        })
        .disposed(libraryDisposeBag_);
    library_->searchActionWithQuery()
        .elements()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const LibraryViewModel_V2::TitleMatches& matches) {
            if (!self || self->titleSearchQuery_.isEmpty())
                return;
            // Suppose "se" was searched and the field now holds "sea": the answer for "se" does
            // not match and is not shown, and "sea" is searched again. This repeats until an
            // answer fits the current query or the query is cleared.
            if (matches.first == self->titleSearchQuery_) {
                self->libraryTitlesSearchResults_.accept(matches.second);
                return;
            }
            // An answer for an older text: the current text is searched.
            platform::mainAsync([self] {
                // Started on a later turn rather than from within the action's own answer, so the
                // query is checked again.
                if (self && self->library_ && !self->titleSearchQuery_.isEmpty())
                    self->library_->searchActionWithQuery().execute(self->titleSearchQuery_);
            });
        })
        .disposed(libraryDisposeBag_);
}

void LibraryViewController::performTitleSearch()
{
    LOG_DEBUG("Searching Library Titles ({} characters)", searchField_->text().size());
    // Must come before the query is set, because it clears titleSearchQuery_; the other way round,
    // every answer would be taken for a cancelled search. Only the length of the text is logged,
    // not the text.
    hideTypeAheadResults();
    titleSearchQuery_ = searchField_->text();
    if (library_)
        library_->searchActionWithQuery().execute(titleSearchQuery_);
}

void LibraryViewController::showTypeAheadResults(
    const std::optional<BookViewModelList>& books, const QString& query)
{
    // None is what hideTypeAheadResults() sends and means no answer; an empty list is an answer
    // and still opens the drop-down with the show-all button.
    if (!books)
        return;
    showAll_->setText(query);
    showAll_->setAttributedTitle(toolkit::AttributedString { query, *showAll_->textAttributes });
    Accessibility::setLabel(showAll_, localizedFormat(QStringLiteral("View All Results for '%@'"), query));
    showAll_->setToolTip(
        localizedFormat(QStringLiteral("View all content and title search results for '%@'"), query));
    Accessibility::setHelp(showAll_, showAll_->toolTip());
    showAll_->show();
    // Adds up the height of the open box, from which layOut() subtracts searchCollapseHeight. One
    // row of 45 gives 51 + 49 + 43 = 143, and no match gives a flat 80 for the show-all button
    // alone.
    int height = 51;
    typeAheadBooks_.clear();
    // The row widgets are used again for each answer. Dropping the old bag removes the former
    // click handlers and cover subscriptions, which would otherwise choose a row twice or paint
    // another book's cover.
    typeAheadDisposeBag_ = rx::DisposeBag();
    for (int i = 0; i < typeAheadRows; ++i) {
        auto& row = rows_.at(static_cast<std::size_t>(i));
        if (i < static_cast<int>(books->size())) {
            // The book has to be in the list before showTypeAheadRow() looks it up by index, and
            // that call sets the row height added next.
            typeAheadBooks_.push_back(books->at(static_cast<std::size_t>(i)));
            showTypeAheadRow(i, query);
            height += row.height + 4;
        } else {
            row.view->hide();
        }
    }
    height = books->empty() ? 80 : height + 43;
    const QPointer<LibraryViewController> self(this);
    // Only a collapsed box opens with an animation. One that is open or still closing jumps to the
    // new height, so the list does not start over with each letter.
    const bool open = searchBoxHeight_ != searchCollapseHeight;
    setSearchBoxHeight(height, !open, [self] {
        if (!self)
            return;
        // Done when the box has its final height, because the tracking rectangle is taken from the
        // drop-down's size. The earlier area is removed first, so that leaving the list is not
        // reported twice.
        toolkit::TrackingAreas::removeAll(self->dropDown_);
        toolkit::TrackingArea area;
        area.rect = QRectF(self->dropDown_->rect());
        area.userInfo.insert(QStringLiteral("trackingDelegate"),
            toolkit::trackingDelegateValue(static_cast<toolkit::TrackingProtocol*>(self.data())));
        toolkit::TrackingAreas::add(self->dropDown_, area);
    });
    // The announcement counts the rows on screen: with more matches than typeAheadRows it names
    // typeAheadRows.
    const int shown = static_cast<int>(std::min<std::size_t>(books->size(), typeAheadRows));
    Accessibility::announce(books->size() == 1
            ? localizedFormat(QStringLiteral("Showing 1 title match for %@"), query)
            : localizedFormat(
                QStringLiteral("Showing %d title matches for %@"), QString::number(shown), query));
}

void LibraryViewController::showTypeAheadRow(int index, const QString& query)
{
    auto& row = rows_.at(static_cast<std::size_t>(index));
    const auto& book = typeAheadBooks_.at(static_cast<std::size_t>(index));
    row.view->show();
    book->setActive(true);
    // A book without metadata still gets its row, with an empty title and no cover.
    const auto metadata = book->book ? book->book->metadata() : std::nullopt;
    const QString title = metadata ? metadata->getTitle() : QString();
    const QString label = book->_downloadState.value() == DownloadState::bookOnDevice
        ? localizedFormat(QStringLiteral("Open book %@"), title)
        : localizedFormat(QStringLiteral("Download book %@"), title);
    // Clears the cover of the book this row showed before, which would otherwise stay until a new
    // one arrives, or for good if none does.
    row.button->setImage(QImage());
    row.button->setToolTip(label);
    Accessibility::setLabel(row.button, label);
    row.button->setAccessibleName(title);
    row.button->setAcceptsFirst(false);
    const QString identifier = metadata ? metadata->getBookIdentifier() : QString();
    if (!identifier.isEmpty() && typeAheadCoverCache().contains(identifier)) {
        row.button->setImage(typeAheadCoverCache().value(identifier));
    } else if (!identifier.isEmpty()) {
        // The cover is requested only if the book has no data yet. The subscription below handles
        // both cases, as the relay also delivers data that is already there.
        if (!book->_coverImageData.value())
            book->coverImageAction().execute();
        const QPointer<toolkit::BasicButton> button = row.button;
        book->_coverImageData.asObservable()
            .observeOn(rx::MainScheduler::instance())
            .subscribe([button, identifier](const std::optional<QByteArray>& data) {
                QImage image;
                // Missing or undecodable data leaves the button without an image; a later value
                // can still fill it.
                if (!data || !image.loadFromData(*data))
                    return;
                const QImage fitted = toolkit::aspectFitImage(image, 26, 32);
                // Cached before the button is checked, so the fitted cover is kept even if the
                // button has gone.
                typeAheadCoverCache().insert(identifier, fitted);
                if (button)
                    button->setImage(fitted);
            })
            .disposed(typeAheadDisposeBag_);
    }
    const QFontMetrics metrics(toolkit::systemFont(14));
    // Measured at the width layOut() gives the title label, 420 - 56 = 364; the two must change
    // together. The height is capped at two lines: with a line spacing of 17, a title of three
    // lines counts as 34 and the row becomes 62 high.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, searchWidth - 56, 1000), Qt::TextWordWrap, title);
    const int titleHeight = std::min(bounds.height(), metrics.lineSpacing() * 2);
    row.height = titleHeight + rowBaseHeight;
    row.title->setText(highlighted(title, query, 14));
    const QString author = metadata ? metadata->getAuthor() : QString();
    row.author->setVisible(!author.isEmpty());
    row.author->setText(highlighted(author, query, 12));
    row.author->setStyleSheet(QStringLiteral("color: #525252;"));
    row.title->setStyleSheet(QStringLiteral("color: #1C1C1C;"));
    // The button's label already speaks the title, so the two text labels are taken out of the
    // screen reader's way.
    Accessibility::setRole(row.title, AccessibilityRole::None);
    Accessibility::setRole(row.author, AccessibilityRole::None);
    const QPointer<LibraryViewController> self(this);
    // Choosing a row hides the very button that was clicked, so it waits until the click has been
    // handled. Only the index is kept, and the list may be shorter by then, which is why
    // chooseTypeAheadRow() checks its range.
    auto connection = connect(row.button, &QPushButton::clicked, this, [self, index](bool) {
        platform::mainAsync([self, index] {
            if (self)
                self->chooseTypeAheadRow(index);
        });
    });
    // Ties the connection to this answer's bag, so the next answer removes it before the button is
    // connected again.
    rx::Disposable([connection] { QObject::disconnect(connection); }).disposed(typeAheadDisposeBag_);
}

void LibraryViewController::chooseTypeAheadRow(int row)
{
    if (row < 0 || row >= static_cast<int>(typeAheadBooks_.size()))
        return;
    // A copy of the shared pointer, so the book lives on whatever happens to the list while it
    // closes and the coordinator works.
    const auto book = typeAheadBooks_.at(static_cast<std::size_t>(row));
    hideTypeAheadResults();
    if (auto coordinator = delegate.lock())
        coordinator->downloadOrOpenBook(book, true);
}

void LibraryViewController::hideTypeAheadResults()
{
    // Clearing the query is what cancels a title search: answers still on their way find it empty
    // and are dropped.
    titleSearchQuery_.clear();
    libraryTitlesSearchResults_.accept(std::nullopt);
    showAll_->hide();
    for (auto& row : rows_)
        row.view->hide();
    // Without the tracking area, the mouse leaving the closing list no longer triggers another
    // hide.
    toolkit::TrackingAreas::removeAll(dropDown_);
    setSearchBoxHeight(searchCollapseHeight, true);
}

void LibraryViewController::setSearchBoxHeight(int height, bool animated, std::function<void()> done)
{
    // A running animation must stop first, or it would go on writing its own heights over the new
    // one.
    dropDownAnimator_.stop();
    if (!animated) {
        searchBoxHeight_ = height;
        layOut();
        if (done)
            done();
        return;
    }
    // Starts from the present height, so a box that is half closed turns round from there without
    // a jump.
    const int from = searchBoxHeight_;
    const QPointer<LibraryViewController> self(this);
    dropDownAnimator_.run(
        this, dropDownSeconds,
        [self, from, height](double fraction) {
            if (!self)
                return;
            // Going from 40 to 140, a fraction of 0.25 gives 65. The cast drops the decimals, and
            // each frame lays out the whole view.
            self->searchBoxHeight_ = static_cast<int>(from + (height - from) * fraction);
            self->layOut();
        },
        [self, height, done] {
            if (!self)
                return;
            // Sets the exact target, so that later comparisons with searchCollapseHeight do not
            // depend on rounding.
            self->searchBoxHeight_ = height;
            self->layOut();
            if (done)
                done();
        });
}

int LibraryViewController::visibleTypeAheadRows() const
{
    // Counts by each row's own flag, so rows are counted even while the drop-down around them is
    // not visible.
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const auto& row) { return !row.view->isHidden(); }));
}

QString LibraryViewController::typeAheadTitle(int row) const
{
    if (row < 0 || row >= typeAheadRows)
        return {};
    // This is the label's rich text, with the span and the bold marks around each match, not the
    // plain title.
    return rows_.at(static_cast<std::size_t>(row)).title->text();
}

toolkit::BasicView* LibraryViewController::typeAheadRow(int row) const
{
    return row >= 0 && row < typeAheadRows ? rows_.at(static_cast<std::size_t>(row)).view.data() : nullptr;
}

toolkit::BasicButton* LibraryViewController::typeAheadButton(int row) const
{
    return row >= 0 && row < typeAheadRows ? rows_.at(static_cast<std::size_t>(row)).button.data() : nullptr;
}

// Starts the full search of contents and titles. A search begun on the home screen stores that
// screen; a second one begun from the results keeps it, so cancelling still leads home. An empty
// field cancels instead of searching.
void LibraryViewController::performSearch()
{
    hideTypeAheadResults();
    const QString query = searchField_->text();
    if (query.isEmpty()) {
        cancelLibrarySearch();
        return;
    }
    // Cancelling comes back to the screen the first search started from.
    if (current_ != results_ || !searchStartedFrom_)
        searchStartedFrom_ = current_;
    // Ends the subscriptions of an earlier search, so its late answers cannot mix with this one.
    // Both relays then go back to none, which makes the pair below wait for two new answers.
    searchDisposeBag_ = rx::DisposeBag();
    libraryContentSearchResults_.accept(std::nullopt);
    libraryTitlesSearchResults2_.accept(std::nullopt);
    status_->hide();
    setOverlay(QString(), QString());
    setOverlay(localized(QStringLiteral("Searching your books,")),
        localized(QStringLiteral("this may take a moment!")));
    const QPointer<LibraryViewController> self(this);
    rx::combineLatest(
        libraryContentSearchResults_.asObservable(), libraryTitlesSearchResults2_.asObservable())
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self, query](const std::tuple<std::optional<ContentSearchResultList>,
                       std::optional<BookViewModelList>>& values) {
            // combineLatest fires whenever either side changes, so this waits until both have a
            // value. An empty list is a value, and a search without matches still opens the
            // results screen.
            if (!self || !std::get<0>(values) || !std::get<1>(values))
                return;
            self->setOverlay(QString(), QString());
            self->setSubViewToLibrarySearchResultsViewController(
                query, *std::get<0>(values), *std::get<1>(values));
        })
        .disposed(searchDisposeBag_);
    if (!library_)
        return;
    // Results may arrive on any thread; the relays are read on the main one.
    library_->contentSearchAction()
        .elements()
        .subscribe([self](const ContentSearchResultList& results) {
            onMain(self, [self, results] {
                if (self)
                    self->libraryContentSearchResults_.accept(results);
            });
        })
        .disposed(searchDisposeBag_);
    library_->searchAndExecuteAction()
        .elements()
        .subscribe([self](const BookViewModelList& results) {
            onMain(self, [self, results] {
                if (self)
                    self->libraryTitlesSearchResults2_.accept(results);
            });
        })
        .disposed(searchDisposeBag_);
    // Either search failing ends both, because searchFailed() replaces the bag that holds all of
    // these subscriptions.
    for (const auto& errors :
        { library_->contentSearchAction().errors(), library_->searchAndExecuteAction().errors() })
        errors
            .subscribe([self](const rx::Error&) {
                onMain(self, [self] {
                    if (self)
                        self->searchFailed();
                });
            })
            .disposed(searchDisposeBag_);
    LOG_DEBUG("Searching Library Content ({} characters)", query.size());
    // Started only after everything is subscribed; an answer given at once would otherwise be
    // missed.
    library_->contentSearchAction().execute(query);
    library_->searchAndExecuteAction().execute(query);
}

void LibraryViewController::searchFailed()
{
    // Drops the other search with whatever it had found, so no half result appears. The screen
    // stays as it was, and searchStartedFrom_ is kept for a later cancel.
    searchDisposeBag_ = rx::DisposeBag();
    libraryContentSearchResults_.accept(std::nullopt);
    libraryTitlesSearchResults2_.accept(std::nullopt);
    setOverlay(QString(), QString());
    status_->setText(localized(QStringLiteral("The search could not be completed.")));
    status_->show();
    Accessibility::announce(status_->text());
}

void LibraryViewController::cancelLibrarySearch()
{
    searchDisposeBag_ = rx::DisposeBag();
    libraryContentSearchResults_.accept(std::nullopt);
    libraryTitlesSearchResults2_.accept(std::nullopt);
    setOverlay(QString(), QString());
    status_->hide();
    // Taken into a local and cleared, so the next search records its own starting screen. Being a
    // guarded pointer, it is null if that screen was deleted in the meantime.
    const QPointer<toolkit::AccessibilityHiddenViewController> from = searchStartedFrom_;
    searchStartedFrom_ = nullptr;
    if (from && from != results_) {
        // The flag is set to suit the screen being restored, since this path bypasses the methods
        // that normally set it.
        if (from == drillDown_)
            isDrilledDown_ = true;
        else if (from == assignmentsDrillDown_)
            isDrilledDown_ = true;
        else
            isDrilledDown_ = false;
        showSubViewController(from);
    } else if (isDrilledDown_ && drillDown_) {
        // Reached when the starting screen is unknown or gone but a drill-down is still open.
        // Failing that, home replaces the results screen or an empty area, and another current
        // screen is left as it is.
        setSubViewToDrillDownViewController();
    } else if (current_ == results_ || !current_) {
        setSubViewToBooksAndAssignments();
    }
    if (searchField_)
        searchField_->setFocus(Qt::OtherFocusReason);
}

void LibraryViewController::setOverlay(const QString& title, const QString& details)
{
    view();
    // Callers pass two empty strings to take the overlay down. It is raised only when it has a
    // title, so that it then covers the drop-down as well.
    overlay_->setOverlay(title, details);
    if (!title.isEmpty())
        overlay_->raise();
}

// --- rows and overlay input ----------------------------------------------------------

void LibraryViewController::onSingleClick(QWidget* sender, const toolkit::Context& context)
{
    (void)sender;
    // While a search is running, a click or Space cancels it and does not choose a row.
    if (overlay_->isVisible()) {
        cancelLibrarySearch();
        hideTypeAheadResults();
        return;
    }
    // Only the rows carry an int context; with another context the click has no effect.
    if (const auto* row = std::any_cast<int>(&context))
        chooseTypeAheadRow(*row);
}

bool LibraryViewController::onSpace(QWidget* sender, const toolkit::Context& context)
{
    onSingleClick(sender, context);
    // Reports the key as handled, whether or not a row was chosen.
    return true;
}

void LibraryViewController::onMouseEntered(QWidget*) { }

void LibraryViewController::onMouseExited(QWidget* view, bool)
{
    // Leaving the drop-down closes the list; the same event from another view is ignored.
    if (view == dropDown_)
        hideTypeAheadResults();
}

} // namespace library
