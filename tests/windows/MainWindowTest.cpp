/*
 * Drives the main window's code: saving and restoring the window frame, sign-out, the log attached
 * to a crash report, full screen options, menu validation and the transitions between screens. The
 * window tests build a Harness, start its WindowManager and read the outcome from the store, the
 * menus or the widgets. Time-based tests create a VirtualTime and move its clock by hand, so a
 * five-second saving period or a fade passes without waiting. Screen layouts and user defaults go
 * through static accessors that outlive a single test, so tests set the values they depend on.
 */
#include "WindowsTestSupport.h"

#include "platform/Screen.h"
#include "shell/logging/MyCustomFormatter.h"
#include "windows/TabContentViewController.h"
#include "windows/TransitionViewController.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace windowstest;
using windows::WindowManager;

namespace {

// The user's storage entity, with a log of the frame writes (time in virtual
// milliseconds and left edge) that pass through it.
class RecordingEntity : public StorageEntityProtocol {
public:
    // The clock is held by reference, not copied, so each recorded write carries the virtual time
    // at which it happened.
    RecordingEntity(std::shared_ptr<StorageEntityProtocol> inner, const rx::TestScheduler& clock)
        : inner_(std::move(inner))
        , clock_(clock)
    {
    }

    std::vector<std::pair<rx::Tick, double>> frameWrites;

    QString name() const override { return inner_->name(); }
    std::int64_t childCount() const override { return inner_->childCount(); }
    bool setText(const QString& value, const QString& key) override { return inner_->setText(value, key); }
    bool setInt(std::int64_t value, const QString& key) override { return inner_->setInt(value, key); }
    bool setFloat(double value, const QString& key) override
    {
        // A frame save writes several keys, so logging the left edge alone gives one entry per
        // save. The value is still passed on below, and the getters therefore read what was
        // stored.
        if (key == "window-pos-minX")
            frameWrites.emplace_back(clock_.clock(), value);
        return inner_->setFloat(value, key);
    }
    bool setBool(bool value, const QString& key) override { return inner_->setBool(value, key); }
    QString getText(const QString& key) const override { return inner_->getText(key); }
    std::int64_t getInt(const QString& key) const override { return inner_->getInt(key); }
    double getFloat(const QString& key) const override { return inner_->getFloat(key); }
    bool getBool(const QString& key) const override { return inner_->getBool(key); }
    bool removeAttribute(const QString& key) override { return inner_->removeAttribute(key); }
    bool hasAttribute(const QString& key) const override { return inner_->hasAttribute(key); }
    std::shared_ptr<StorageEntityProtocol> getOrCreateChild(const QString& name) override
    {
        return inner_->getOrCreateChild(name);
    }
    std::shared_ptr<StorageEntityProtocol> getChildByIndex(std::int64_t index) const override
    {
        return inner_->getChildByIndex(index);
    }
    bool removeChildByName(const QString& name) override { return inner_->removeChildByName(name); }
    void clear() override { inner_->clear(); }

private:
    // Shared ownership: the wrapper keeps the real store alive after the manager's own pointer has
    // been replaced by the wrapper.
    std::shared_ptr<StorageEntityProtocol> inner_;
    const rx::TestScheduler& clock_;
};

// Installs a single fake screen for the length of a scope. The destructor puts the real screens
// back even when a failed ASSERT returns from the test early.
class OneScreen {
public:
    OneScreen()
    {
        // The second rectangle is 23 shorter than the first (900 - 877). The centred frame
        // expected below comes from the full 900: 90% is 810, and (900 - 810) / 2 gives the top or
        // bottom margin of 45.
        platform::Screen::setScreensForTesting(
            std::vector<platform::Screen> { { { 0, 0, 1440, 900 }, { 0, 0, 1440, 877 } } });
    }
    ~OneScreen() { platform::Screen::setScreensForTesting(std::nullopt); }
};

// Flattens a menu into comparable text. Separators become "-", so a list comparison also checks
// where they stand, not just the titles.
QStringList titles(const QMenu* menu)
{
    QStringList result;
    for (const QAction* item : menu->actions())
        result << (item->isSeparator() ? QString("-") : item->text());
    return result;
}

} // namespace

TEST(FrameSaving, AtMostOncePerFiveSecondsAndTheLatestWins)
{
    // Declared before the Harness and so destroyed after it: the fake screen is still in place
    // while the Harness is torn down.
    OneScreen screen;
    Harness h;
    platform::UserDefaults::standard().setBool("AppDirtyExit", false);
    VirtualTime time;
    rx::TestScheduler& clock = time.clock;
    std::shared_ptr<RecordingEntity> entity;
    // The recorder replaces the manager's entity but wraps the same store, so whatever the manager
    // writes through it afterwards is logged and also really kept.
    h.startManager(false, [&](WindowManager& manager) {
        entity = std::make_shared<RecordingEntity>(manager.userStorageEntity, clock);
        manager.userStorageEntity = entity;
    });
    ASSERT_TRUE(h.manager->windowSizeRestored);
    // Only the left edge changes, so the recorded value alone identifies a position. Running the
    // event loop delivers events posted by the move before the clock is advanced.
    const auto moveTo = [&](double x) {
        h.window.setFrame({ x, 45, 1296, 810 });
        QCoreApplication::processEvents();
    };

    // The first start's centred frame reaches the store within 5 seconds.
    clock.advanceBy(5000);
    // An ASSERT, not an EXPECT: back() on an empty vector is undefined, so the test has to stop
    // here if nothing was written.
    ASSERT_EQ(entity->frameWrites.size(), 1u);
    // On the 1440 wide screen 90% is 1296, which leaves (1440 - 1296) / 2 = 72 on the left.
    EXPECT_EQ(entity->frameWrites.back().second, 72);
    EXPECT_EQ(entity->getFloat("window-pos-width"), 1296);
    EXPECT_EQ(entity->getFloat("window-pos-height"), 810);
    EXPECT_EQ(entity->getInt("window-pos-screen"), 0);

    // Ten moves in a row: one write, of the last position.
    for (int i = 0; i < 10; ++i)
        moveTo(100 + i);
    clock.advanceBy(5000);
    ASSERT_EQ(entity->frameWrites.size(), 2u);
    // The loop ends at i = 9, so the last position is 100 + 9 = 109. The nine positions before it
    // must not appear in the log.
    EXPECT_EQ(entity->frameWrites.back().second, 109);
    // The stamps are virtual milliseconds. The second save may not come sooner than a full period
    // after the first, however soon the moves began.
    EXPECT_GE(entity->frameWrites[1].first - entity->frameWrites[0].first, 5000);

    // Away and back again within one period: the same value is not stored twice.
    moveTo(300);
    // 109 is what the store already holds. The detour to 300 is over before the period ends, so
    // there is nothing new to write even after two whole periods.
    moveTo(109);
    clock.advanceBy(10000);
    EXPECT_EQ(entity->frameWrites.size(), 2u);

    // Signed out, moves are no longer saved.
    h.main->onSignOut();
    // A move to a position that was never stored: if saving were still active, 400 would show up
    // as a third entry.
    moveTo(400);
    clock.advanceBy(10000);
    EXPECT_EQ(entity->frameWrites.size(), 2u);
}

// One start of the window manager. An empty saved frame stands for a user who has no stored window
// position; expected is in the coordinates shared by both screens.
struct MainScreenCase {
    const char* name;
    std::optional<platform::Rect> saved;
    platform::Rect expected;
};

// The main screen stands right of and above the primary one: a first start
// centres the window on it from its own origin, and a frame saved off every
// screen comes back on it.
TEST(FrameRestoreOnMainScreen, PlacesOnTheMainScreensOwnFrame)
{
    // First start: 90% of 1920 x 1000 is 1728 x 900, with margins of 96 and 50, so the origin is
    // (1440 + 96, 900 + 50) = (1536, 950). Without the screen's own origin it would be (96, 50),
    // on the other screen. The stray frame keeps its 800 x 600 size and moves to the main screen's
    // origin.
    const MainScreenCase cases[] = {
        { "first start", std::nullopt, platform::Rect(1536, 950, 1728, 900) },
        { "off every screen", platform::Rect(-5000, -5000, 800, 600), platform::Rect(1440, 900, 800, 600) },
    };
    for (const MainScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The trailing 1 makes the second screen the main one. The layout is set before the
        // Harness is built, so the start already sees it.
        platform::Screen::setScreensForTesting(
            std::vector<platform::Screen> { { { 0, 0, 1440, 900 }, { 0, 0, 1440, 877 } },
                { { 1440, 900, 1920, 1000 }, { 1440, 900, 1920, 1000 } } },
            1);
        Harness h;
        if (c.saved) {
            auto entity = h.user->userStorageEntity();
            // The stored index names screen 0, yet the expected result is screen 1: for a frame
            // that lies off both screens the saved index does not decide where the window goes.
            entity->setInt(0, "window-pos-screen");
            entity->setFloat(c.saved->minX(), "window-pos-minX");
            entity->setFloat(c.saved->minY(), "window-pos-minY");
            entity->setFloat(c.saved->width(), "window-pos-width");
            entity->setFloat(c.saved->height(), "window-pos-height");
        }
        // Holds the first published value that has a frame. Declared before the bag, so the bag is
        // destroyed first and the subscription ends while the captured variable still exists.
        std::optional<WindowManager::ScreenAndFrame> pushed;
        rx::DisposeBag bag;
        h.startManager(false, [&](WindowManager& manager) {
            manager._windowScreenAndFrame.asObservable()
                .subscribe([&](const WindowManager::ScreenAndFrame& value) {
                    // Values without a frame are skipped, and later ones are ignored once a frame
                    // has been seen, so the checks apply to the initial placement alone.
                    if (!pushed && value.second)
                        pushed = value;
                })
                .disposed(bag);
        });
        // Reset before the ASSERT below: its early return would otherwise leave the fake screens
        // in place for the tests that follow.
        platform::Screen::setScreensForTesting(std::nullopt);
        ASSERT_TRUE(pushed.has_value());
        EXPECT_EQ(pushed->first, 1);
        EXPECT_EQ(*pushed->second, c.expected);
    }
}

// Fills both menus first, then signs out once and compares. The lists taken before and after show
// what was removed and what had to stay.
TEST(SignOut, LeavesACleanExitAndTrimsTheMenus)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.addBook("B", "Beta");
    h.startManager();
    h.publish();
    h.manager->reopenBooks(h.manager->currentBookList());
    h.manager->openBook(h.model("A"));
    h.manager->openBook(h.model("B"));
    QMenu* windowMenu = windows::WindowMenu::windowsMenu();
    // The signal is emitted by hand because the menu is never opened on screen; code that fills it
    // on opening runs now. The figure entry is added afterwards so that it stands behind the
    // regular items.
    emit windowMenu->aboutToShow();
    windowMenu->addAction("Figure 3.2");
    const QStringList before = titles(windowMenu);
    ASSERT_TRUE(before.contains("Alpha"));
    // Two books plus the three fixed items "-", "Open All" and "Clear Menu" make 5. After sign-out
    // the fixed three are left.
    ASSERT_EQ(h.main->recentMenu()->actions().size(), 5);
    // Another window in front of the main one.
    platform::Window about;
    about.setTitle("About Reading Desk");
    about.orderFront();

    h.main->onSignOut();

    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("AppDirtyExit"));
    EXPECT_EQ(titles(h.main->recentMenu()), (QStringList { "-", "Open All", "Clear Menu" }));
    const QStringList after = titles(windowMenu);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.back(), "Reading Desk");
    // Everything up to and including the main window's title stays, and what follows it goes. Had
    // the title been missing before, indexOf would give -1 and mid(0, 0) an empty list, which
    // cannot equal the non-empty list checked above.
    EXPECT_EQ(after, before.mid(0, before.indexOf("Reading Desk") + 1));
    EXPECT_TRUE(h.main->windowManagerInternalDelegate.expired());
    EXPECT_FALSE(h.manager->signedIn);
    EXPECT_TRUE(h.manager->bookOpenHistory->entryIdentifiers().isEmpty());
}

// startManager is not called here, so sign-out has to reset the flag and the recent menu without
// relying on a manager.
TEST(SignOut, WithoutAWindowManagerStillCleansUp)
{
    Harness h;
    // Set to true first, so that false afterwards proves sign-out wrote it; a flag that was never
    // set could read as false too.
    platform::UserDefaults::standard().setBool("AppDirtyExit", true);
    h.main->onSignOut();
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("AppDirtyExit"));
    EXPECT_EQ(titles(h.main->recentMenu()), (QStringList { "-", "Open All", "Clear Menu" }));
}

// A crash report is sent at the next start, which has written on into the
// same log file by then: the report's log ends where the crashed run's did.
TEST(CrashReportLog, EndsWithTheLastLineWrittenBeforeTheCrash)
{
    windows::MainViewController main;
    main.fileLogger->setFormatter(std::make_shared<shell::MyCustomFormatter>());
    // Later than anything other tests of this program have logged.
    const auto crash = std::chrono::system_clock::now() + std::chrono::hours(1);
    // Writes straight to the file logger with a chosen timestamp, so lines from two runs can be
    // laid around the crash time without waiting.
    auto line = [&](std::chrono::seconds offset, std::string text) {
        logging::Message message;
        message.flag = logging::FlagInfo;
        message.timestamp = crash + offset;
        message.file = "Test";
        message.line = 1;
        message.text = std::move(text);
        main.fileLogger->write(message);
    };
    // The second half of this message stands on a line of its own in the text. The cut must keep
    // it together with the first half.
    line(std::chrono::seconds(-5), "crashed run: opening a book\nwith a second line");
    // Stamped exactly at the crash time, which makes the limit inclusive: offset 0 is kept, while
    // offsets 40 and 41 are left out.
    line(std::chrono::seconds(0), "crashed run: the last line");
    line(std::chrono::seconds(40), "next run: app: started");
    line(std::chrono::seconds(41), "next run: sending crash reports");

    crash::ErrorReport report;
    report.crashTime = crash;
    const auto attachments = main.attachmentsWithCrashes(report);
    ASSERT_EQ(attachments.size(), 1u);
    EXPECT_EQ(attachments[0].fileName(), "Logfile");
    const std::string& text = attachments[0].data();
    EXPECT_NE(text.find("crashed run: opening a book"), std::string::npos);
    EXPECT_NE(text.find("with a second line"), std::string::npos);
    // Guards back() at the end of the test, which needs a non-empty string.
    ASSERT_GE(text.size(), 1u);
    EXPECT_NE(text.find("crashed run: the last line"), std::string::npos);
    EXPECT_EQ(text.find("next run"), std::string::npos) << text;
    // The text ends on a line break, so the cut falls between lines and not inside one.
    EXPECT_EQ(text.back(), '\n');
}

TEST(FullScreen, ThePresentationOptionsAreFixed)
{
    windows::MainViewController main;
    platform::Window window;
    // Proposing 0 shows that the result does not depend on the proposal's bits, and 0xffff that
    // extra bits are not passed through.
    for (unsigned proposed : { 0u, 1u, 2u, 3077u, 0xffffu })
        EXPECT_EQ(main.windowWillUseFullScreenPresentationOptions(&window, proposed), 3077u) << proposed;
}

// Menu validation per kind of selected tab. Each cell is "+" (enabled) or
// "-" (disabled), then "[x]" or "[ ]" for a check mark, then a title.
struct ValidationRow {
    const char* selector;
    const char* onLibrary;
    const char* onBook;
    const char* onReview;
    const char* onAssignment;
};

// The review column equals the book column in each row, and the assignment column differs in two:
// the next tab item, disabled because that tab is the last, and the previous page item. The
// previous tab item is disabled on the library, the first tab.
const ValidationRow validationRows[] = {
    { "closeBook:", "-", "+", "+", "+" },
    { "closeAll:", "+", "+", "+", "+" },
    { "selectNextTab:", "+", "+", "+", "-" },
    { "selectPreviousTab:", "-", "+", "+", "+" },
    { "toggleTabBar:", "+ Hide Tab Bar", "+ Hide Tab Bar", "+ Hide Tab Bar", "+ Hide Tab Bar" },
    { "showShopWithSender:", "+", "+", "+", "+" },
    { "find:", "+", "+", "+", "+" },
    { "librarySearchWithSender:", "+", "-", "-", "-" },
    { "copyURLWithSender:", "-", "-", "-", "-" },
    { "downloadOrOpenBookWithSender:", "-", "-", "-", "-" },
    { "createBookmark:", "-", "+", "+", "+" },
    { "showNotebookPanel:", "-", "+", "+", "+" },
    { "showFiguresPanel:", "-", "-", "-", "-" },
    { "closePanels:", "-", "+", "+", "+" },
    { "jumpBack:", "-", "+ Jump to: 12", "+ Jump to: 12", "+ Jump to: 12" },
    { "jumpForward:", "-", "- Forward", "- Forward", "- Forward" },
    { "nextChapterWithSender:", "-", "+ Next Page", "+ Next Page", "+ Next Page" },
    { "previousChapterWithSender:", "-", "- Previous Page", "- Previous Page", "+ Previous Page" },
    { "bookHomeWithSender:", "-", "-", "-", "-" },
    { "bookHome:", "-", "-", "-", "-" },
    { "toggleFitWidth:", "-", "+[x]", "+[x]", "+[x]" },
    { "toggleFitHeight:", "-", "-[ ]", "-[ ]", "-[ ]" },
    { "toggleContinuousScrolling:", "-", "+[x]", "+[x]", "+[x]" },
    { "toggleFastHighlights:", "-", "+[ ]", "+[ ]", "+[ ]" },
    { "increaseTextSizeOrZoom:", "-", "+ Make page larger", "+ Make page larger", "+ Make page larger" },
    { "stopReadAloud:", "-", "-", "-", "-" },
    { "skipReadAloudForward:", "-", "-", "-", "-" },
    { "increaseReadingSpeed:", "-", "+", "+", "+" },
    { "decreaseReadingSpeed:", "-", "+", "+", "+" },
    { "showAbout:", "+", "+", "+", "+" },
    { "clearRecent:", "+", "+", "+", "+" },
    { "signOutWithSender:", "+", "+", "+", "+" },
    { "cascadeFigureViewers:", "-", "-", "-", "-" },
    { "selectTabMenuItem:", "+", "+", "+", "+" },
};

TEST(MenuValidation, PerKindOfSelectedTab)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    h.manager->openBook(h.model("A"));
    h.manager->openBook(h.model("A"), std::make_shared<windows::AssignmentViewModel>("as-1", "Week 1"),
        std::nullopt, std::nullopt);
    h.manager->openFlashcardReview(h.model("A"), windowstest::deckTitled("Deck"));
    // The deck was opened last but stands next to its book, ahead of the assignment. The tab
    // numbers used below rest on this order.
    ASSERT_EQ(h.tabTitles(), (QStringList { "Library", "Alpha", "Deck", "Week 1" }));
    // A PDF page that can grow by zooming only, one step back in its history,
    // in the book's reader and in the assignment's own.
    for (int tab : { 1, 3 }) {
        auto reader
            = std::dynamic_pointer_cast<windows::ReaderCoordinator>(h.manager->tabs[tab].tabType.reader);
        // The cast gives null for another kind of reader; stopping here keeps the state writes
        // below from going through a null pointer.
        ASSERT_NE(reader, nullptr);
        // These values show up in the table: zooming without text growth gives an enabled "Make
        // page larger", the fit width state a check mark, and the open panel an enabled
        // closePanels: item. No state is set on the deck's tab, though its cells expect the same.
        reader->state.contentKind = 2;
        reader->state.canIncreaseTextSize = false;
        reader->state.canZoomIn = true;
        reader->state.jumpBackTitle = QString("Jump to: 12");
        reader->state.fitWidthState = true;
        reader->state.savedContinuousScrolling = true;
        reader->state.openedPanel = windows::PanelType::toc;
    }

    // Ties a tab index to its column of the table through a pointer to member, so one loop can
    // read whichever cell belongs to the selected tab.
    struct Column {
        const char* name;
        int tab;
        const char* ValidationRow::*cell;
    };
    const Column columns[] = { { "Library", 0, &ValidationRow::onLibrary },
        { "Book", 1, &ValidationRow::onBook }, { "FlashcardReview", 2, &ValidationRow::onReview },
        { "Assignment", 3, &ValidationRow::onAssignment } };
    // With the focus inside the tab content and with it elsewhere in the
    // window, the same rules apply.
    QWidget* const starts[] = { h.main->view(), h.manager->tabContentViewController->tabView() };
    for (const Column& column : columns) {
        h.manager->selectTab(column.tab);
        for (QWidget* start : starts)
            for (const ValidationRow& row : validationRows) {
                const QString cell = QString::fromLatin1(row.*column.cell);
                // A new item for each row, so a title or check mark set for one selector cannot
                // carry over to the next.
                QAction item("?");
                platform::setSelector(&item, row.selector);
                const bool enabled = platform::ResponderChain::validate(&item, start);
                const QString where = QString("%1 on %2 from %3")
                                          .arg(row.selector, column.name,
                                              start == h.main->view() ? "the window" : "the tab content");
                EXPECT_EQ(enabled, cell.startsWith('+')) << where.toStdString();
                // Parses the cell from the left. "+[x]" leaves "[x]", which is checked and cut off
                // by mid(3), so no title is compared. "+ Hide Tab Bar" has no bracket, and its
                // title is compared without the leading space.
                QString rest = cell.mid(1);
                if (rest.startsWith('[')) {
                    EXPECT_TRUE(item.isCheckable()) << where.toStdString();
                    EXPECT_EQ(item.isChecked(), rest.startsWith("[x]")) << where.toStdString();
                    rest = rest.mid(3);
                }
                if (!rest.isEmpty()) {
                    EXPECT_EQ(item.text(), rest.trimmed()) << where.toStdString();
                }
            }
    }
}

TEST(MenuValidation, TheTabBarItemNamesWhatItWillDo)
{
    Harness h;
    h.startManager();
    windows::TabContentViewController* content = h.manager->tabContentViewController;
    content->shopNowEnabled = true;
    content->showTabBar(true);
    // Taken while the bar shows, as the reference for the shift: hiding the bar must move the tab
    // content up by exactly the bar's height.
    const int shownTop = content->tabView()->y();
    QAction item("?");
    platform::setSelector(&item, "toggleTabBar:");
    EXPECT_TRUE(platform::ResponderChain::sendAction("toggleTabBar:", &item, h.main->view()));
    EXPECT_TRUE(platform::ResponderChain::validate(&item, h.main->view()));
    EXPECT_EQ(item.text(), "Show Tab Bar");
    // isVisibleTo ignores whether the window itself is shown, so this tests the button's own
    // state. The shop is enabled above, so the hidden bar must be the cause.
    EXPECT_FALSE(content->shopNowButton()->isVisibleTo(content->view()));
    EXPECT_EQ(content->tabView()->y(), shownTop - windows::TabContentViewController::tabBarHeight);
    // Without a storage entity the bar still toggles; the choice is not kept.
    h.manager->userStorageEntity = nullptr;
    h.manager->toggleTabBar();
    EXPECT_TRUE(platform::ResponderChain::validate(&item, h.main->view()));
    EXPECT_EQ(item.text(), "Hide Tab Bar");
    // Still true from the first toggle, made while the entity was there. The second toggle changed
    // the bar on screen but left the stored value alone.
    EXPECT_TRUE(h.user->userStorageEntity()->getBool(WindowManager::hideTabBarEntityName));
}

namespace {

class Screen : public platform::ViewController {
public:
    using platform::ViewController::ViewController;
};

// A view without an opacity effect is drawn fully opaque, hence 1.0. A fade may therefore either
// remove its effect at the end or leave it at full opacity.
double opacityOf(QWidget* view)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

} // namespace

TEST(Transition, CrossFadesAndLetsTheOldChildGoAtTheEnd)
{
    VirtualTime time;
    rx::TestScheduler& clock = time.clock;
    windows::TransitionViewController container;
    container.view()->resize(600, 400);
    auto* first = new Screen;
    auto* second = new Screen;
    container.transition(first);
    EXPECT_EQ(container.currentViewController(), first);
    EXPECT_TRUE(first->view()->isVisibleTo(container.view()));
    EXPECT_EQ(opacityOf(first->view()), 1.0);

    container.transition(second);
    // The new child counts at once; the old one stays until the fade ends,
    // and both views show meanwhile.
    EXPECT_EQ(container.currentViewController(), second);
    // No virtual time has passed since the transition, so this is the state at the very start of
    // the fade.
    EXPECT_TRUE(container.childControllers().contains(first));
    EXPECT_TRUE(container.childControllers().contains(second));
    EXPECT_TRUE(first->view()->isVisibleTo(container.view()));
    EXPECT_TRUE(second->view()->isVisibleTo(container.view()));

    // The duration is in seconds and ticks are milliseconds. The extra tick takes the clock past
    // the end instead of stopping exactly on it.
    clock.advanceBy(static_cast<rx::Tick>(windows::TransitionViewController::crossFadeDuration * 1000) + 1);
    EXPECT_FALSE(container.childControllers().contains(first));
    EXPECT_EQ(container.childControllers().count(second), 1);
    EXPECT_FALSE(first->view()->isVisibleTo(container.view()));
    EXPECT_TRUE(second->view()->isVisibleTo(container.view()));
    EXPECT_EQ(opacityOf(second->view()), 1.0);
    EXPECT_GE(second->view()->minimumWidth(), 100);
    EXPECT_GE(second->view()->minimumHeight(), 100);

    // A screen shown before comes back as a child again, at full opacity.
    container.transition(first);
    // The repeated call asks for the screen that is already current. It must not add it a second
    // time, which the count of 1 below checks.
    container.transition(first);
    clock.advanceBy(1000);
    EXPECT_EQ(container.currentViewController(), first);
    EXPECT_EQ(container.childControllers().count(first), 1);
    EXPECT_FALSE(container.childControllers().contains(second));
    EXPECT_TRUE(first->view()->isVisibleTo(container.view()));
    EXPECT_FALSE(second->view()->isVisibleTo(container.view()));
    EXPECT_EQ(opacityOf(first->view()), 1.0);
    // This screen has left the container's children, so the test deletes it itself.
    delete second;
}

namespace {

// A screen of one colour that notes the regions it is asked to paint, with
// a small badge inside it.
class PaintedView : public QWidget {
public:
    explicit PaintedView(QColor colour)
        : colour_(colour)
    {
        // The badge does not paint an opaque background of its own, so Qt repaints the parent
        // beneath it when the badge is updated. That puts the badge's area into the region
        // recorded below.
        badge = new QWidget(this);
        badge->setGeometry(10, 10, 20, 20);
    }
    QRegion painted;
    QWidget* badge = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Regions are united over successive paints until a test clears them, so nothing repainted
        // in between is lost.
        painted += event->region();
        QPainter(this).fillRect(rect(), colour_);
    }

private:
    QColor colour_;
};

class PaintedScreen : public platform::ViewController {
public:
    explicit PaintedScreen(QColor colour)
        : colour_(colour)
    {
    }
    // The static cast holds because loadView installs a PaintedView as this controller's view.
    PaintedView* painted() { return static_cast<PaintedView*>(view()); }

protected:
    void loadView() override { setView(new PaintedView(colour_)); }

private:
    QColor colour_;
};

QColor colourAt(QWidget* view, QPoint point)
{
    // grab() renders the widget with its children and so triggers paint events itself. Recorded
    // regions have to be cleared after calling this, not before.
    return view->grab().toImage().pixelColor(point);
}

} // namespace

// While the screens cross-fade, a change within the new screen repaints
// that change alone: neither screen is drawn whole again at every paint.
TEST(Transition, ACrossFadeRepaintsOnlyWhatChanges)
{
    VirtualTime time;
    windows::TransitionViewController container;
    container.view()->resize(600, 400);
    container.view()->show();
    // Paint events are delivered to an exposed window, so the measurements below would mean
    // nothing before this point.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(container.view()));
    auto* launch = new PaintedScreen(Qt::red);
    auto* library = new PaintedScreen(Qt::blue);
    container.embed(launch);
    QCoreApplication::processEvents();
    container.transition(library);
    // The fade starts from the old screen as it was.
    EXPECT_EQ(colourAt(container.view(), QPoint(300, 200)), QColor(Qt::red));
    QCoreApplication::processEvents();

    // Cleared once the pending paints have run. The virtual clock stands still from here on, so
    // the fade does not advance and the badge's update is the one change left to cause a repaint.
    library->painted()->painted = QRegion();
    launch->painted()->painted = QRegion();
    library->painted()->badge->update();
    QCoreApplication::processEvents();
    const QRect badge = library->painted()->badge->geometry();
    EXPECT_EQ(library->painted()->painted, QRegion(badge))
        << "the new screen repainted " << library->painted()->painted.boundingRect().width() << "x"
        << library->painted()->painted.boundingRect().height();
    // Unlike the new screen, the old one need not repaint at all: an empty region passes, and so
    // does one that stays within the badge's area.
    EXPECT_TRUE((launch->painted()->painted - QRegion(badge)).isEmpty())
        << "the old screen repainted " << launch->painted()->painted.boundingRect().width() << "x"
        << launch->painted()->painted.boundingRect().height();

    time.clock.advanceBy(
        static_cast<rx::Tick>(windows::TransitionViewController::crossFadeDuration * 1000) + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(colourAt(container.view(), QPoint(300, 200)), QColor(Qt::blue));
    // Only the screen is left in the container: nothing lies over it.
    EXPECT_EQ(container.view()->childAt(300, 200), library->view());
}

// The launch, sign-in and terms screens follow each other in a shown window:
// at every step only the current screen is on screen, whichever of the two
// ways it came (at once, or with the cross-fade).
TEST(Transition, OnlyTheCurrentScreenShowsInTheWindow)
{
    VirtualTime time;
    windows::TransitionViewController container;
    container.view()->resize(600, 400);
    container.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(container.view()));
    auto* launch = new Screen;
    auto* signIn = new Screen;
    auto* terms = new Screen;
    auto* library = new Screen;
    const auto shownScreens = [&] {
        std::vector<Screen*> shown;
        // isViewLoaded is asked first so that the check does not itself load the view of a screen
        // that has not been used yet. isVisible is enough here because the container's window is
        // shown.
        for (Screen* screen : { launch, signIn, terms, library })
            if (screen->isViewLoaded() && screen->view()->isVisible())
                shown.push_back(screen);
        return shown;
    };
    // embed switches at once: the checks after it pass without advancing the clock, unlike those
    // after transition.
    container.embed(launch);
    EXPECT_EQ(shownScreens(), std::vector<Screen*> { launch });
    container.embed(signIn);
    EXPECT_EQ(shownScreens(), std::vector<Screen*> { signIn });
    EXPECT_FALSE(container.childControllers().contains(launch));
    container.transition(terms);
    time.clock.advanceBy(
        static_cast<rx::Tick>(windows::TransitionViewController::crossFadeDuration * 1000) + 1);
    EXPECT_EQ(shownScreens(), std::vector<Screen*> { terms });
    // Two transitions within one fade: both earlier screens leave.
    container.transition(library);
    // The clock does not move between these four calls, so each arrives while the first fade is
    // still open. Embedding the screen that is already fading in must not add it twice, and signIn
    // must leave again although its own fade never ran.
    container.embed(library);
    container.transition(signIn);
    container.transition(library);
    time.clock.advanceBy(1000);
    EXPECT_EQ(shownScreens(), std::vector<Screen*> { library });
    EXPECT_EQ(container.childControllers(), QList<platform::ViewController*> { library });
    // What is drawn is the current screen over the whole container.
    EXPECT_EQ(library->view()->geometry(), container.view()->rect());
}
