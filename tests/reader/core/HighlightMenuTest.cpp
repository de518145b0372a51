/*
 * Drives a real reader coordinator through a scripted page view and checks the menus, alerts and
 * links that come of it. The fixture joins a highlight store, a recording book and a link session.
 * Each test then opens the reader, pushes selection, highlight, image or URL events into the
 * page's streams, and looks at what was registered, shown, asked or opened. Delays run on a
 * virtual clock that the tests advance by hand, while widget work needs the Qt event queue to be
 * processed as well. The later tests grab the figure menu's pixels and measure whether its text
 * can be read in each content mode.
 */
#include "reader/core/ReaderCoreTestSupport.h"

#include "engine/highlights/HighlightStore.h"
#include "engine/session/KRLink.h"
#include "popups/EscapableWindow.h"
#include "popups/LayoutHelpers.h"
#include "popups/Popups.h"
#include "reader/figures/FigureContextMenuCoordinator.h"
#include "reader/notebook/NotebookCells.h"
#include "reader/notebook/NotebookHighlightMenuCoordinator.h"
#include "support/Contrast.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <map>

using namespace reader;
using namespace readertest;

namespace {

// The highlight store and the coordinator's arguments must name the same user, or the reader would
// look for highlights under another user than the one the tests create them for.
const QString userId = QStringLiteral("menu-user");

// Where a menu belongs, as the page view would describe it: records the
// reader's registration and release.
class FakeMenuLocation : public KRPopupMenuLocation {
public:
    explicit FakeMenuLocation(QWidget* view, QRect rect = QRect(40, 60, 120, 20))
        : view_(view)
        , rect_(rect)
    {
    }
    QRect rect() const override { return rect_; }
    QWidget* view() const override { return view_; }
    bool mayMove() const override { return true; }
    void setMenuInteractionDelegate(std::weak_ptr<KRMenuInteractionDelegate> delegate) override
    {
        // Held weakly, so a location that a test still holds does not keep the reader's delegate
        // alive after the coordinator is gone.
        delegate_ = std::move(delegate);
        // Counts calls, whatever delegate is passed. The tests read it as "the reader has offered
        // a menu here", which is distinct from the menu being on the screen.
        ++registrations;
    }
    void release() override { ++releases; }
    // The page view's request to show the menu at the location's rectangle.
    void showMenu()
    {
        // Before a registration, or once the delegate has been destroyed, lock() gives null and
        // the request does nothing.
        if (auto d = delegate_.lock())
            d->showMenu(rect_.x(), rect_.y(), rect_.width(), rect_.height());
    }

    int registrations = 0;
    int releases = 0;

private:
    // A QPointer turns null when the widget is destroyed, so view() then returns null and not a
    // dangling pointer.
    QPointer<QWidget> view_;
    QRect rect_;
    std::weak_ptr<KRMenuInteractionDelegate> delegate_;
};

// A session that makes the links the test names.
class LinkSession : public SessionProtocol {
public:
    // Keyed by the URL's exact text: a test must register a link under the same string that the
    // reader will pass to createLink.
    std::map<QString, std::shared_ptr<KRLink>> links;
    std::shared_ptr<UserProtocol> currentUser() const override { return nullptr; }
    rx::Observable<std::optional<KRNetworkLocations>> getLocations() const override
    {
        return rx::empty<std::optional<KRNetworkLocations>>();
    }
    std::shared_ptr<StorageEntityProtocol> appStorageRoot() const override { return nullptr; }
    void applicationStartup() override { }
    void applicationWillResignActive() override { }
    void applicationShutdown() override { }
    std::shared_ptr<KRLink> createLink(const QString& url) const override
    {
        // find() and not operator[], which would insert an empty entry for an unknown URL and
        // cannot be called in a const method. An unknown URL yields null, and the links test
        // relies on that for its mail, file and script URLs.
        const auto found = links.find(url);
        return found == links.end() ? nullptr : found->second;
    }
};

// SetUp prepares all but the reader itself: coordinator and window stay null until a test calls
// open(). That leaves a test room to add highlights or links before the reader exists.
class HighlightMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
        book = std::make_shared<RecordingBook>(openBook(true));
        highlights = engine::HighlightStore::create(storage.store->database(), userId);
        // Makes sure that the fresh store has one highlighter before any test creates a highlight.
        highlights->ensureDefaultHighlighters({ QStringLiteral("Yellow") }, { 0 });
        time.settle();
        // The book's highlights come from the same store that makeHighlight() writes to, so the
        // reader and the assertions look at the same data.
        book->highlights = highlights->observeHighlights(book->identifier(), {});
        bookViewModel = library::BookViewModel::make(
            book, nullptr, nullptr, nullptr, nullptr, rx::just(library::HighlighterList {}));
        page = std::make_shared<ScriptedPageView>();
        session = std::make_shared<LinkSession>();
    }
    void TearDown() override
    {
        // The coordinator goes before the window that shows its view. Left to the destructors the
        // order would be the reverse, because window is declared after coordinator.
        coordinator.reset();
        window.reset();
    }

    // Builds the reader over the fixture's book and shows it. With kind 1 a selection's menu is
    // registered at once; with kind 0 it waits until the selection has been still for a while. It
    // returns void because ASSERT_TRUE can only be used in such a function.
    void open(int kind)
    {
        // Set before the coordinator is made, so that the reader finds the right kind from its
        // first look at the book.
        book->kind = kind;
        ReaderCoordinator::Arguments args;
        args.bookViewModel = bookViewModel;
        args.userIdentifier = userId;
        args.appStorageRoot = storage.root;
        args.userStorageEntity = storage.root->getOrCreateChild(userId);
        args.appConfig = std::make_shared<shell::AppConfiguration>();
        args.session = session;
        args.followBookLink = [this](const std::shared_ptr<KRLink>& link) { followed.push_back(link); };
        args.makePageView
            = [this](const std::shared_ptr<BookProtocol>&) -> std::shared_ptr<KRBookReaderProtocol> {
            // The same scripted page is handed out whichever book is asked for, so the events that
            // tests push through `page` reach this coordinator.
            return page;
        };
        coordinator = ReaderCoordinator::make(args);
        ASSERT_TRUE(coordinator);
        // Replaced before start(), so that URLs meant for the browser end up in a list and no real
        // browser opens during a test.
        coordinator->openInBrowser = [this](const QUrl& url) { browsed.push_back(url); };
        coordinator->start();
        window = showReaderTab(*coordinator, 900, 600);
    }
    std::shared_ptr<FakeMenuLocation> location(QRect rect = QRect(40, 60, 120, 20))
    {
        return std::make_shared<FakeMenuLocation>(page->viewController()->view(), rect);
    }
    // Reports a selection change as the page view would. The text range is the same at each call,
    // so tests tell selections apart by their location objects. The menu is wanted only when both
    // flags are true; any other pair withdraws it.
    void select(const std::shared_ptr<FakeMenuLocation>& at, bool hasSelection = true, bool menuWanted = true)
    {
        page->selectionEvents.onNext(
            { hasSelection, menuWanted, at, KRBookTextRange(KRBookLocation(1, 0), KRBookLocation(1, 5)) });
    }
    // A click on the page's figure, as the page view tells it.
    void clickTheFigure()
    {
        KRImageSelectedEvent event;
        event.imagePath = QStringLiteral("images/figure.png");
        event.menuLocation = location(QRect(100, 80, 300, 200));
        page->imageEvents.onNext(event);
        // Lets Qt deliver what the click has queued before the caller looks at the menu.
        QApplication::processEvents();
    }
    void readerViewModelOpen(SplitViewControllerMasterVCType type)
    {
        // Sets the split view's state directly, in place of a click on a toolbar button, to open
        // the side pane of the given type.
        coordinator->readerViewModel()->_splitVCStatus.accept(SplitViewControllerStatus::open(type));
        QApplication::processEvents();
    }
    // Creates a highlight in the store and returns its token. An empty note is not written at all,
    // so the highlight then counts as having none and is deleted without a question. The time is
    // settled last, so the caller starts from a quiet clock.
    KRHighlightToken makeHighlight(const QString& note = QString())
    {
        const auto token = *highlights->createHighlight(book->identifier(),
            KRBookTextRange(KRBookLocation(1, 0), KRBookLocation(1, 8)), QStringLiteral("words"));
        if (!note.isEmpty())
            highlights->highlights(book->identifier(), {}).setNoteText(token, note);
        time.settle();
        return token;
    }

    // Declared first, so the virtual time is in place before the other members are built and
    // outlasts them when they are destroyed. Storage follows for the same reason: the highlight
    // store works on its database.
    VirtualTime time;
    Storage storage;
    std::shared_ptr<engine::HighlightStore> highlights;
    std::shared_ptr<RecordingBook> book;
    std::shared_ptr<windows::BookViewModel> bookViewModel;
    std::shared_ptr<ScriptedPageView> page;
    std::shared_ptr<LinkSession> session;
    std::shared_ptr<ReaderCoordinator> coordinator;
    std::unique_ptr<QWidget> window;
    // Filled by the callbacks that open() installs. Both lists are declared after the coordinator
    // and would be destroyed before it, which is one more reason for TearDown to reset it first.
    std::vector<std::shared_ptr<KRLink>> followed;
    std::vector<QUrl> browsed;
};

} // namespace

TEST_F(HighlightMenuTest, AReflowableBookOffersTheMenuAtOnceAndShowsItWhenThePageAsks)
{
    open(1);
    auto at = location();
    select(at);
    EXPECT_EQ(at->registrations, 1) << "registered at once";
    auto* popover = coordinator->highlightViewController();
    EXPECT_FALSE(popover->highlightPopupShowing()) << "shown only when the page view asks";
    // This reaches the popover only through the delegate that the selection registered a moment
    // ago.
    at->showMenu();
    EXPECT_TRUE(popover->highlightPopupShowing());

    // A selection change without both flags closes it and forgets it.
    select(at, true, false);
    EXPECT_FALSE(popover->highlightPopupShowing());
    EXPECT_EQ(at->releases, 1);
}

TEST_F(HighlightMenuTest, OtherBooksShowOneMenuHalfASecondAfterTheLastChange)
{
    // The selections come at 0, 200 and 400, and each restarts the wait of 500. The first check is
    // at 850, when the waits of the first two would have ended (500 and 700) but the third's, due
    // at 900, has not. The second check, at 950, finds the third alone.
    open(0);
    auto first = location();
    auto second = location();
    auto third = location();
    select(first);
    time.clock.advanceBy(200);
    select(second);
    time.clock.advanceBy(200);
    select(third);
    time.clock.advanceBy(450);
    EXPECT_EQ(first->registrations + second->registrations + third->registrations, 0);
    time.clock.advanceBy(100);
    EXPECT_EQ(first->registrations, 0);
    EXPECT_EQ(second->registrations, 0);
    EXPECT_EQ(third->registrations, 1) << "the last selection's menu";
}

TEST_F(HighlightMenuTest, ASelectionClearedOrANavigationWithinTheDelayShowsNothing)
{
    open(0);
    auto cleared = location();
    select(cleared);
    time.clock.advanceBy(200);
    // The same location is reported again with both flags off, 200 into the wait. The 1000 that
    // follow are far more than what was left of it, so a menu that was merely late would be
    // caught.
    select(cleared, false, false);
    time.clock.advanceBy(1000);
    EXPECT_EQ(cleared->registrations, 0);

    auto navigated = location();
    select(navigated);
    time.clock.advanceBy(200);
    // Here the selection is never withdrawn; the move to another location alone has to cancel the
    // waiting menu.
    page->navigateAndReport(KRBookLocation(2, 0));
    time.clock.advanceBy(1000);
    EXPECT_EQ(navigated->registrations, 0);
    // Checks that the wait itself was dropped, not just that its menu has failed to appear so far.
    EXPECT_FALSE(coordinator->highlightMenuPending());
}

TEST_F(HighlightMenuTest, AClickOnAHighlightShowsItsMenuAtOnceInEveryBook)
{
    // Kind 0 is the one that delays a selection's menu. As the clock is not advanced after the
    // click below, a registration proves that clicks on highlights skip the delay.
    open(0);
    const auto token = makeHighlight();
    auto at = location();
    page->highlightSelectedEvents.onNext({ token, at, false });
    EXPECT_EQ(at->registrations, 1);

    // A token the notebook does not know shows nothing.
    auto unknown = location();
    page->highlightSelectedEvents.onNext({ KRHighlightToken { 999999 }, unknown, false });
    EXPECT_EQ(unknown->registrations, 0);
}

TEST_F(HighlightMenuTest, ThePopoverSitsBelowTheSelectionOrAboveItNearTheScreensBottom)
{
    open(1);
    auto* view = page->viewController()->view();
    const QRect screen = view->screen()->geometry();
    const QPoint viewOrigin = view->mapToGlobal(QPoint(0, 0));
    auto* popover = coordinator->highlightViewController();
    // The estimate, or the menu's real height when that is more.
    const int height = std::max(popover->buttonAreaHeight() + 155 + popover->highlightersViewHeight(),
        popups::preferredViewSize(popover->view()).height());

    // The selection spans y 40 to 60 in the view, so the menu's corner is expected at the view's
    // origin plus (30, 60).
    const QRect high(30, 40, 100, 20);
    const QPoint below = coordinator->highlightMenuOrigin(*location(high), high);
    EXPECT_EQ(below, QPoint(viewOrigin.x() + 30, viewOrigin.y() + 60)) << "top meets the selection's bottom";

    // A selection whose bottom is 100 points above the screen's bottom.
    const int bottom = screen.bottom() + 1 - 100 - viewOrigin.y();
    // Suppose a screen of 800 at y 0 and a view at y 50. QRect::bottom() is the last row inside,
    // 799, so `bottom` is 799 + 1 - 100 - 50 = 650 and the selection's top is 630. The 100 left
    // below cannot hold a menu whose estimate has 155 in it, so the menu must go above: with a
    // height of 300, at 50 + 630 - 300 = 380.
    const QRect low(30, bottom - 20, 100, 20);
    const QPoint above = coordinator->highlightMenuOrigin(*location(low), low);
    EXPECT_EQ(above, QPoint(viewOrigin.x() + 30, viewOrigin.y() + low.top() - height))
        << "the popover's bottom meets the selection's top";
}

TEST_F(HighlightMenuTest, TheMenuWindowOpensBelowTheSelectionWhenItFitsElseAbove)
{
    open(1);
    auto* view = page->viewController()->view();
    const QRect screen = view->screen()->geometry();
    const QPoint viewOrigin = view->mapToGlobal(QPoint(0, 0));
    auto* popover = coordinator->highlightViewController();
    struct Case {
        const char* name;
        int top; // the selection's top in the view
        bool below;
    };
    // The top of a selection 20 high whose lower edge lies 100 above the screen's bottom, in the
    // view's own coordinates.
    const int nearBottom = screen.bottom() + 1 - 100 - viewOrigin.y() - 20;
    for (const Case& c :
        { Case { "upper half", 40, true }, Case { "100 points above the bottom", nearBottom, false } }) {
        const QRect selection(30, c.top, 100, 20);
        auto at = location(selection);
        select(at);
        at->showMenu();
        ASSERT_TRUE(popover->highlightPopupShowing()) << c.name;
        QWidget* window = popover->highlightPopup()->window();
        ASSERT_TRUE(window && window->isVisible()) << c.name;
        // The window's geometry is in screen coordinates, so the selection is mapped there before
        // the two are compared.
        const QRect onScreen(view->mapToGlobal(selection.topLeft()), selection.size());
        const QRect frame = window->geometry();
        EXPECT_EQ(frame.left(), onScreen.left()) << c.name;
        // Below, the position is exact: a selection at 40 with height 20 has bottom() 59, and the
        // menu starts at 60. Above, only a limit is checked, because the menu is placed by a
        // height that may be an estimate larger than the window, which leaves a gap.
        if (c.below)
            EXPECT_EQ(frame.top(), onScreen.bottom() + 1) << c.name << " top meets the selection's bottom";
        else
            EXPECT_LE(frame.bottom(), onScreen.top() - 1)
                << c.name << " bottom at or above the selection's top";
        EXPECT_FALSE(frame.intersects(onScreen)) << c.name << " the menu never covers the selection";
        // Closes the menu, so that the next case has to open it anew and cannot pass on the window
        // left from this one.
        select(at, true, false);
    }
}

TEST_F(HighlightMenuTest, DeletingAHighlightWithANoteAsksFirst)
{
    open(1);
    const QString id = book->identifier();
    const auto plain = makeHighlight();
    {
        // The presenter lives for this block only, so its list of alerts holds nothing but what
        // this one deletion asked.
        platform::ScriptedAlertPresenter alerts;
        coordinator->deleteHighlight(plain, highlights->highlights(id, {}));
        EXPECT_TRUE(alerts.shown().empty()) << "no note, no question";
        EXPECT_FALSE(highlights->highlights(id, {}).contains(plain));
    }
    const auto noted = makeHighlight(QStringLiteral("keep me"));
    // The refusal has to come first: it leaves the highlight in place for the second pass, which
    // deletes it. The other way round there would be nothing left to refuse.
    for (const bool sure : { false, true }) {
        platform::ScriptedAlertPresenter alerts;
        // The answer is queued before the call, since deleteHighlight asks and acts on the reply
        // before it returns. The first button is "Delete", as checked below.
        alerts.queueAnswer(sure ? platform::Alert::FirstButtonReturn : platform::Alert::SecondButtonReturn);
        coordinator->deleteHighlight(noted, highlights->highlights(id, {}));
        ASSERT_EQ(alerts.shown().size(), 1u);
        EXPECT_EQ(alerts.shown()[0].alert.messageText, "This highlight has a note associated with it.");
        EXPECT_EQ(alerts.shown()[0].alert.buttons.at(0).title, "Delete");
        EXPECT_EQ(highlights->highlights(id, {}).contains(noted), !sure);
    }
}

TEST_F(HighlightMenuTest, LinksGoToTheLibraryTheBrowserOrNowhere)
{
    // The session knows just these two links. For the other URLs createLink returns null, and the
    // reader must decide by the URL alone.
    const auto bookLink = std::make_shared<KRLink>(KRLink::Kind::book, QStringLiteral("qzk://book/1"));
    const auto systemLink
        = std::make_shared<KRLink>(KRLink::Kind::system, QStringLiteral("https://example.org/a"));
    session->links[bookLink->url()] = bookLink;
    session->links[systemLink->url()] = systemLink;
    open(1);
    page->urlEvents.onNext(QUrl(bookLink->url()));
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0], bookLink);
    EXPECT_TRUE(browsed.empty());

    page->urlEvents.onNext(QUrl(systemLink->url()));
    page->urlEvents.onNext(QUrl(QStringLiteral("mailto:someone@example.org")));
    page->urlEvents.onNext(QUrl(QStringLiteral("file:///etc/passwd")));
    page->urlEvents.onNext(QUrl(QStringLiteral("javascript:alert(1)")));
    // Still one: neither the system link nor the URLs without a link were passed to the library.
    EXPECT_EQ(followed.size(), 1u);
    ASSERT_EQ(browsed.size(), 2u) << "only web and mail links leave the book";
    EXPECT_EQ(browsed[0], QUrl(systemLink->url()));
    EXPECT_EQ(browsed[1].scheme(), "mailto");
}

TEST_F(HighlightMenuTest, LeavingTheTabClosesThePopover)
{
    open(1);
    auto at = location();
    select(at);
    at->showMenu();
    ASSERT_TRUE(coordinator->highlightViewController()->highlightPopupShowing());
    // Calls the hook for leaving the tab directly; the window itself stays open, so the popover
    // cannot have closed along with it.
    coordinator->readerViewWillDisappear();
    EXPECT_FALSE(coordinator->highlightViewController()->highlightPopupShowing());
}

TEST_F(HighlightMenuTest, TheNotebooksDeleteAsksTheSameQuestion)
{
    // Made before the reader opens, so the notebook has to list a highlight that was already
    // there.
    const auto noted = makeHighlight(QStringLiteral("keep me"));
    open(1);
    readerViewModelOpen(SplitViewControllerMasterVCType::notebook);
    notebook::NotebookItemCellView* row = nullptr;
    // Filling the list may need both the virtual clock and Qt's events, so each turn runs the two.
    // Twenty turns of 250 make 5000 at most; after that the test fails and does not hang.
    for (int turn = 0; turn < 20 && !row; ++turn) {
        time.clock.advanceBy(250);
        QApplication::processEvents();
        const auto rows = coordinator->tabContents()->view()->findChildren<notebook::NotebookItemCellView*>();
        if (!rows.isEmpty())
            row = rows.front();
    }
    ASSERT_TRUE(row) << "the notebook lists the highlight";

    // The row found above is used in both passes, so the refusal comes first here too: it must
    // leave the highlight, and with it the row, in place.
    for (const bool sure : { false, true }) {
        platform::ScriptedAlertPresenter alerts;
        alerts.queueAnswer(sure ? platform::Alert::FirstButtonReturn : platform::Alert::SecondButtonReturn);
        // The menu is opened again in each pass, and only then is its coordinator asked for.
        QTest::mouseClick(row->optionsButton(), Qt::LeftButton);
        ASSERT_TRUE(row->menuCoordinator());
        row->menuCoordinator()->rowSelected(1); // "Delete highlight"
        ASSERT_EQ(alerts.shown().size(), 1u);
        EXPECT_EQ(alerts.shown()[0].alert.messageText, "This highlight has a note associated with it.");
        EXPECT_EQ(alerts.shown()[0].alert.informativeText,
            "Deleting the highlight will also delete the note. Are you sure you want to continue?");
        EXPECT_EQ(highlights->highlights(book->identifier(), {}).contains(noted), !sure);
    }
}

namespace {

// One content mode: `mode` is the number given to setContentMode, `dark` tells whether the menu's
// ground must then be dark, and `name` ends up in test names, messages and screenshot names.
struct FigureMenuMode {
    const char* name;
    int mode;
    bool dark;
};

// Adds the parameter to the existing fixture by way of WithParamInterface, which does not bring in
// a second ::testing::Test base. The plain TEST_F tests keep using HighlightMenuTest without a
// parameter.
class FigureMenuModeTest : public HighlightMenuTest, public ::testing::WithParamInterface<FigureMenuMode> { };

// The grab of a row: its most frequent colour is the ground, its ink the
// text drawn on it.
std::pair<QColor, QColor> groundAndInk(QWidget* widget)
{
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor ground = testsupport::groundOf(shot);
    // The ink is looked for relative to the ground, so the ground has to be found first.
    return { ground, testsupport::inkOf(shot, ground) };
}

} // namespace

TEST_P(FigureMenuModeTest, TheFigureMenuOfThePageIsDrawnInTheBooksReadingMode)
{
    open(0);
    // The mode is set before the click, so the menu has to take it over when it appears.
    coordinator->tabContents()->setContentMode(GetParam().mode);
    QApplication::processEvents();
    clickTheFigure();
    auto menu = coordinator->figureMenu();
    ASSERT_TRUE(menu && menu->currentPopup());
    QWidget* popup = menu->panelViewController()->view()->window();
    ASSERT_TRUE(popup->isVisible());
    std::vector<QWidget*> rows { menu->viewImageRow()->theButton() };
    // The flashcard row may be absent, and then only the image row is measured.
    if (menu->addToFlashcardRow())
        rows.push_back(menu->addToFlashcardRow()->mainTextField());
    for (QWidget* row : rows) {
        const auto [ground, ink] = groundAndInk(row);
        // Comparing two booleans checks both directions: a dark mode needs a luminance under 0.2,
        // and a light mode fails if its ground is that dark.
        EXPECT_EQ(testsupport::luminance(ground) < 0.2, GetParam().dark)
            << GetParam().name << ": the ground " << ground.name().toStdString();
        EXPECT_GE(testsupport::contrast(ink, ground), 4.5)
            << GetParam().name << ": " << ink.name().toStdString() << " on " << ground.name().toStdString();
    }
    const QImage shot = popup->grab().toImage();
    // Samples the middle of the width, 8 pixels up from the lower edge: (100, 92) in a shot of 200
    // by 100. The shot's own size is used because on a scaled display it has more pixels than the
    // widget has points.
    const QColor panelGround = shot.pixelColor(shot.width() / 2, shot.height() - 8);
    EXPECT_EQ(testsupport::luminance(panelGround) < 0.2, GetParam().dark)
        << GetParam().name << ": the window's ground " << panelGround.name().toStdString();
    testsupport::saveScreenshot(popup, QStringLiteral("figure-menu-%1").arg(QLatin1String(GetParam().name)));
}

// The menu's deck page ("Add to Flashcard"): its "Back" reads on the page's
// ground in every mode.
TEST_P(FigureMenuModeTest, TheDeckPagesBackReadsInTheBooksReadingMode)
{
    open(0);
    coordinator->tabContents()->setContentMode(GetParam().mode);
    QApplication::processEvents();
    clickTheFigure();
    auto menu = coordinator->figureMenu();
    ASSERT_TRUE(menu && menu->currentPopup());
    // Switches the open menu to its deck page; the header checked next belongs to that page.
    menu->showDeckChooser();
    QApplication::processEvents();
    ASSERT_TRUE(menu->deckHeader());
    QWidget* back = menu->deckHeader()->headerLeadingButton();
    ASSERT_TRUE(back && back->isVisible());
    const auto [ground, ink] = groundAndInk(back);
    EXPECT_EQ(testsupport::luminance(ground) < 0.2, GetParam().dark)
        << GetParam().name << ": the ground " << ground.name().toStdString();
    EXPECT_GE(testsupport::contrast(ink, ground), 4.5)
        << GetParam().name << ": \"Back\" " << ink.name().toStdString() << " on "
        << ground.name().toStdString();
    testsupport::saveScreenshot(back->window(), QStringLiteral("figure-menu-decks-%1").arg(GetParam().name));
}

// Without decks the deck page holds one hint row; its text, longer than the
// row is wide, shows whole on the lines it wraps to.
TEST_F(HighlightMenuTest, TheDeckPagesHintWithoutDecksShowsWhole)
{
    open(0);
    clickTheFigure();
    auto menu = coordinator->figureMenu();
    ASSERT_TRUE(menu && menu->currentPopup());
    menu->showDeckChooser();
    QApplication::processEvents();
    ASSERT_EQ(menu->deckRows().size(), 1u);
    auto row = menu->deckRows().front();
    ASSERT_TRUE(row);
    QAbstractButton* button = row->theButton();
    ASSERT_TRUE(button && button->isVisible());
    const QString hint = QStringLiteral("Go to your flashcards panel to create a new deck!");
    // The button's text carries its own line breaks. Joining the lines with spaces must give back
    // the sentence, so a word lost or cut in wrapping fails here, while the accessible name has to
    // stay in one piece.
    EXPECT_EQ(button->text().split(QLatin1Char('\n')).join(QLatin1Char(' ')), hint);
    EXPECT_EQ(button->accessibleName(), hint);
    const QFontMetrics metrics(button->font());
    const QStringList lines = button->text().split(QLatin1Char('\n'));
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), button->width()) << line.toStdString();
    // Height is checked as well as width: three lines with a spacing of 16 need a button at least
    // 48 high, or the last would be cut off.
    EXPECT_LE(metrics.lineSpacing() * lines.size(), button->height());
}

// Runs each TEST_P above once per mode, eight runs in all. The lambda ends each test's name with
// the mode's, as in ".../Night"; GoogleTest requires these names to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Modes, FigureMenuModeTest,
    ::testing::Values(FigureMenuMode { "Day", 0, false }, FigureMenuMode { "Night", 1, true },
        FigureMenuMode { "Sepia", 2, false }, FigureMenuMode { "Cyan", 3, false }),
    [](const ::testing::TestParamInfo<FigureMenuMode>& info) { return std::string(info.param.name); });

// The menu is made once per tab and shown again at each click on a figure:
// after a change of mode each showing is drawn, in the mode then in force.
TEST_F(HighlightMenuTest, TheFigureMenuShownAgainAfterAModeChangeIsDrawnInTheNewMode)
{
    open(0);
    // Mode 1 stands at both ends, so the change into the dark mode is also tested on a menu that
    // has already been shown in light ones.
    const struct {
        int mode;
        bool dark;
    } steps[] = { { 1, true }, { 2, false }, { 3, false }, { 0, false }, { 1, true } };
    for (const auto& step : steps) {
        coordinator->tabContents()->setContentMode(step.mode);
        QApplication::processEvents();
        clickTheFigure();
        auto menu = coordinator->figureMenu();
        ASSERT_TRUE(menu && menu->currentPopup()) << step.mode;
        QWidget* popup = menu->panelViewController()->view()->window();
        ASSERT_TRUE(popup->isVisible()) << step.mode;
        EXPECT_TRUE(menu->viewImageRow()->theButton()->isVisible()) << step.mode;
        const auto [ground, ink] = groundAndInk(menu->viewImageRow()->theButton());
        EXPECT_EQ(testsupport::luminance(ground) < 0.2, step.dark)
            << step.mode << " " << ground.name().toStdString();
        EXPECT_GE(testsupport::contrast(ink, ground), 4.5) << step.mode;
        // Escape closes it, as the user does; the closed window goes.
        QTest::keyClick(popup, Qt::Key_Escape);
        QApplication::processEvents();
        // processEvents() does not carry out a deleteLater() that was called at this level,
        // outside a running event loop. Sending the DeferredDelete events by hand destroys the
        // closed window now, so the next round shows whether the menu copes without it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}
