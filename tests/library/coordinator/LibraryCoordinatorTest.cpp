/*
 * Exercises the library coordinator through a test harness and checks the views, alerts,
 * notifications and book states that result. Fixture tests build scripted books, publish them as
 * the library's list, fetch the matching view model by id, act on it, and then advance a virtual
 * clock so that delayed work runs. Answers to alerts are queued before the call that raises the
 * alert, because the alert is answered while it is being shown. The tests outside the fixture
 * start the harness with the engine's own library instead and pump time until a condition holds.
 * The reachability override, the pasteboard and the delivered notifications outlive a single step,
 * so tests set or clear them around the part that depends on them.
 */
#include "CoordinatorTestSupport.h"

#include "library/model/BookNotifications.h"

#include "engine/net/Reachability.h"
#include "platform/Pasteboard.h"
#include "platform/menu/Responder.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace librarytest;
using library::DownloadState;

namespace {

// Holds one started harness per test, together with the scripted books it has published. Members
// are destroyed in reverse order of declaration, so the books and the clock go before the harness
// they were used with.
class LibraryCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.start(true);
        // The virtual clock is created only after the harness has started, and TearDown drops it
        // before the harness is destroyed, so it covers just the test's body.
        time.emplace();
    }
    void TearDown() override
    {
        time.reset();
        // The override belongs to a shared object, so a connection state forced by one test would
        // otherwise still be in force in the next.
        Reachability::shared().setOverride(std::nullopt);
    }

    // Only appends to the local list; the coordinator learns of the book at the next publish().
    // The order of the calls matters, because the first book published becomes the home screen's
    // recent book and gets no card in the strip.
    std::shared_ptr<ScriptedBook> add(const QString& id, const QString& title, bool onDevice = false)
    {
        books.push_back(std::make_shared<ScriptedBook>(id, title, onDevice));
        return books.back();
    }
    void publish() { h.publish(books); }
    // With the default of 0 the clock stays where it is, and the call serves to run work that is
    // already due, such as updates queued by a publish.
    void turn(double seconds = 0) { time->advance(seconds); }

    CoordinatorHarness h;
    std::optional<VirtualTime> time;
    std::vector<std::shared_ptr<ScriptedBook>> books;
};

// Builds a menu action the way validation reads it, with the selector in a dynamic property. The
// fixed text "item" shows afterwards whether validation rewrote the title or left it alone. The
// parent owns the action.
QAction* item(const QString& selector, QObject* parent)
{
    auto* action = new QAction("item", parent);
    action->setProperty("selector", selector);
    return action;
}

} // namespace

// Walks one coordinator through 0, 1 and 2 books in turn, so each case also checks the change from
// the view before it. The library view appears only from two books on; below that the null library
// view is used.
TEST_F(LibraryCoordinatorTest, TheViewFollowsTheNumberOfBooksWithItsLoadingTexts)
{
    auto& c = *h.coordinator;
    ASSERT_TRUE(c.container());
    EXPECT_EQ(c.container()->current(), c.loadingViewController());

    struct Case {
        int books;
        QString details;
        bool libraryView;
    };
    // The empty list has a text of its own without a number, while one book gives "Processing 1
    // books...", with the plural kept.
    const std::vector<Case> cases { { 0, "Processing books...", false },
        { 1, "Processing 1 books...", false }, { 2, "Processing 2 books...", true } };
    for (const auto& k : cases) {
        // Each case publishes a complete new list, not an addition to the last one. For the case
        // of 2, "b-0" is therefore made again as a new object before "b-1" is added.
        books.clear();
        for (int i = 0; i < k.books; ++i)
            add(QString("b-%1").arg(i), QString("Book %1").arg(i));
        publish();
        EXPECT_EQ(c.loadingViewController()->detailsLabel()->text(), k.details);
        if (k.libraryView) {
            ASSERT_TRUE(c.libraryViewController());
            EXPECT_EQ(c.container()->current(), c.libraryViewController());
            // The first book is the home screen's recent book; the strip
            // has the other.
            EXPECT_EQ(c.libraryViewController()->cards().size(), 1u);
            for (auto* card : c.libraryViewController()->cards())
                EXPECT_EQ(card->width(), 236);
        } else {
            ASSERT_TRUE(c.nullLibraryViewController());
            // An empty library with web pages opens on one of them.
            const bool web = k.books == 0 && (c.hasClasses() || c.hasExplore());
            // The test leaves the account's flags as the harness set them, so with web pages
            // available either page or the null view is accepted. With one book the condition is
            // false and the null view is required.
            if (web) {
                EXPECT_TRUE(c.container()->current() == c.exploreViewController()
                    || c.container()->current() == c.classesViewController()
                    || c.container()->current() == c.nullLibraryViewController());
            } else {
                EXPECT_EQ(c.container()->current(), c.nullLibraryViewController());
            }
            // The null view's card stands for the single book, so it must be hidden for an empty
            // list and visible for exactly one.
            EXPECT_EQ(!c.nullLibraryViewController()->card()->isHidden(), k.books == 1);
        }
    }
    // Checked after the loop, so it sees the list of the last case, in the order in which it was
    // published.
    EXPECT_EQ(c.bookTitles(), (QStringList { "Book 0", "Book 1" }));
}

// Separates "no list yet" from "a list that is empty": only the second may create a web page.
// Nothing is published until the first group of checks is over.
TEST_F(LibraryCoordinatorTest, AnAccountWithClassesOpensNoWebPageBeforeItsFirstList)
{
    auto& c = *h.coordinator;
    Reachability::shared().setOverride(Reachability::Connection::wifi);
    // The flags and the list's "not read yet" arrive; no page is made.
    h.user->_hasClasses.accept(true);
    // Virtual time and Qt's event queue are run alternately, since work in one can queue work in
    // the other. Without this the checks for missing pages could pass merely because a page had
    // not been made yet.
    turn();
    QCoreApplication::processEvents();
    turn();
    EXPECT_TRUE(c.hasClasses());
    EXPECT_FALSE(c.classesViewController());
    EXPECT_FALSE(c.exploreViewController());

    // A list that is read and empty makes the Classes page; one with books
    // shows them.
    publish();
    turn();
    EXPECT_TRUE(c.classesViewController());
    add("a", "A");
    add("b", "B");
    publish();
    turn();
    EXPECT_EQ(c.container()->current(), c.libraryViewController());
}

// Checks enabled state and title for combinations of selector and selected book. The three books
// differ in what they allow: a cloud book has no download to remove, and a side-loaded one has no
// URL to copy.
TEST_F(LibraryCoordinatorTest, MenuItemsFollowTheSelectedBook)
{
    auto& c = *h.coordinator;
    auto cloud = add("c", "Cloud");
    auto device = add("d", "Device", true);
    auto side = add("s", "Side", true);
    side->sideLoaded = true;
    publish();
    // Parent of the actions made in the loop, so they are deleted together when the test ends.
    QObject owner;
    struct Case {
        QString selected;
        QString selector;
        bool enabled;
        QString title;
    };
    // An empty first column means no selection. Search and find stay enabled then, an unknown
    // selector is disabled, and the title changes only for the download-or-open item with a book
    // selected: "Download Book" for "c", "Open book" for "d".
    const std::vector<Case> cases {
        { "", "copyURLWithSender:", false, "item" },
        { "", "removeDownloadWithSender:", false, "item" },
        { "", "downloadOrOpenBookWithSender:", false, "item" },
        { "", "librarySearchWithSender:", true, "item" },
        { "", "find:", true, "item" },
        { "", "somethingElse:", false, "item" },
        { "c", "copyURLWithSender:", true, "item" },
        { "s", "copyURLWithSender:", false, "item" },
        { "c", "removeDownloadWithSender:", false, "item" },
        { "d", "removeDownloadWithSender:", true, "item" },
        { "c", "downloadOrOpenBookWithSender:", true, "Download Book" },
        { "d", "downloadOrOpenBookWithSender:", true, "Open book" },
    };
    for (const auto& k : cases) {
        c.selectedBookViewModel = k.selected.isEmpty() ? nullptr : h.model(k.selected);
        auto* action = item(k.selector, &owner);
        EXPECT_EQ(c.validateLibraryMenuItem(action), k.enabled) << k.selector.toStdString();
        EXPECT_EQ(action->text(), k.title) << k.selector.toStdString();
    }
}

// Follows one book from a click through pending, progress and completion to its open tab. Three
// books are needed to have two cards, and "a", the second published, is the front one.
TEST_F(LibraryCoordinatorTest, TheCardsButtonDownloadsWithProgressAndThePopup)
{
    auto& c = *h.coordinator;
    // The first book is the home screen's recent book, not a card.
    add("r", "Recent");
    auto a = add("a", "Atoms");
    add("b", "Botany");
    publish();
    auto* card = c.libraryViewController()->cards().front();
    ASSERT_EQ(card->viewModel(), h.model("a"));
    EXPECT_TRUE(card->downloadButton()->isHidden());
    // A click on the card's body, confirmed after the double-click interval.
    QTest::mouseClick(card->bookView(), Qt::LeftButton, {}, QPoint(20, 260));
    turn(1.0);
    // Exactly one download shows that the click was not also counted as a second request once the
    // wait had passed.
    EXPECT_EQ(a->downloads, 1);
    EXPECT_EQ(h.model("a")->_downloadState.value(), DownloadState::downloadPending);
    EXPECT_FALSE(card->downloadButton()->isHidden());
    // The card's button reacts at once, but the count of running downloads is read only after
    // another turn.
    turn();
    EXPECT_FALSE(c.libraryViewController()->downloadsLabel()->isHidden());
    EXPECT_EQ(c.libraryViewController()->downloadsLabel()->text(), "1 download in progress...");
    a->progress(0.4f);
    turn();
    // The progress is given as a float, and 0.4f differs from the double 0.4 by about 6e-9, so the
    // comparison needs a tolerance.
    EXPECT_NEAR(card->downloadButton()->progressLayer->strokeEnd(), 0.4, 1e-6);
    a->finish();
    turn();
    EXPECT_TRUE(card->bookIsOnDevice());
    EXPECT_FALSE(card->downloadedImage()->isHidden());
    EXPECT_TRUE(c.libraryViewController()->downloadsLabel()->isHidden());
    auto* popup = c.downloadCompletedVC();
    ASSERT_TRUE(popup->currentPopup());
    EXPECT_EQ(popup->bookViewModel, h.model("a"));
    EXPECT_TRUE(popup->messageLabel()->text().contains("Atoms"));
    // The popup closes by itself; ten virtual seconds are enough for it to have gone.
    turn(10.0);
    EXPECT_FALSE(popup->currentPopup());

    // Open: the book's tab, through the window manager.
    card->open();
    EXPECT_TRUE(h.manager->indexOfBookTab(h.model("a")).has_value());
}

// Covers refusing to cancel a running download, then removing books with both answers. The
// side-loaded book gets a different warning because it cannot be downloaded again.
TEST_F(LibraryCoordinatorTest, CancellingAskedAndRemovingAsked)
{
    auto& c = *h.coordinator;
    auto a = add("a", "Atoms");
    auto side = add("s", "Side", true);
    side->sideLoaded = true;
    auto d = add("d", "Device", true);
    publish();
    auto model = h.model("a");
    model->download(false);

    // No: the download goes on.
    h.alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    EXPECT_FALSE(c.confirmCancelDownload(model));
    EXPECT_EQ(
        h.alerts.shown().back().alert.informativeText, "Are you sure you want to cancel downloading Atoms ?");
    EXPECT_EQ(model->_downloadState.value(), DownloadState::downloadPending);

    struct Case {
        QString id;
        int answer;
        QString text;
        bool removed;
    };
    // The order matters for "d": the refusal must leave it on the device so that the third case
    // still has something to remove.
    const std::vector<Case> cases {
        { "s", platform::Alert::FirstButtonReturn,
            "Are you sure you want to remove Side from your device?  It cannot be downloaded again.", true },
        { "d", platform::Alert::SecondButtonReturn,
            "Are you sure you want to remove Device from your device?  It will still be available for "
            "download "
            "from your library.",
            false },
        { "d", platform::Alert::FirstButtonReturn,
            "Are you sure you want to remove Device from your device?  It will still be available for "
            "download "
            "from your library.",
            true },
    };
    // The tab is opened before any removal, so that the check after the loop can tell that
    // removing the book closed it.
    h.manager->openBook(h.model("d"));
    ASSERT_TRUE(h.manager->indexOfBookTab(h.model("d")));
    for (const auto& k : cases) {
        h.alerts.queueAnswer(k.answer);
        c.removeDownload(h.model(k.id));
        EXPECT_EQ(h.alerts.shown().back().alert.messageText, "Remove book from device");
        EXPECT_EQ(h.alerts.shown().back().alert.informativeText, k.text);
        // Compares two truth values: the book must be in the cloud exactly when the case expects
        // removal. For the refused "d" both sides are false.
        EXPECT_EQ(h.model(k.id)->_downloadState.value() == DownloadState::bookInCloud, k.removed)
            << k.id.toStdString();
    }
    // The removed book's tab closed.
    EXPECT_FALSE(h.manager->indexOfBookTab(h.model("d")));
    // Two questions were asked about this book but only one was accepted, so there is one
    // deletion.
    EXPECT_EQ(d->deletions, 1);
}

// The first half declines and then accepts the question; the second half repeats the requests
// while that download is running.
TEST_F(LibraryCoordinatorTest, DownloadQuestionsAndADownloadRunningIsLeftAlone)
{
    auto& c = *h.coordinator;
    auto a = add("a", "Atoms");
    add("b", "Botany");
    publish();
    auto model = h.model("a");

    h.alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    c.downloadOrOpenBook(model, true);
    EXPECT_EQ(h.alerts.shown().back().alert.messageText, "Book Title: Atoms");
    EXPECT_EQ(a->downloads, 0);

    h.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    c.openBook(model, windows::PanelType::notebook);
    EXPECT_EQ(a->downloads, 1);
    // The next three calls have no queued answers. The number of alerts and the number of
    // downloads must both stay the same, so a running download is neither asked about nor started
    // twice.
    const auto asked = h.alerts.shown().size();
    c.downloadOrOpenBook(model, true);
    c.downloadOrOpenBook(model, false);
    c.openBook(model, windows::PanelType::notebook);
    EXPECT_EQ(h.alerts.shown().size(), asked);
    EXPECT_EQ(a->downloads, 1);
}

// A failure raises an alert whose first button starts the download again after a short delay
// instead of at once.
TEST_F(LibraryCoordinatorTest, AFailedDownloadIsOfferedAgain)
{
    auto& c = *h.coordinator;
    auto a = add("a", "Atoms");
    add("b", "Botany");
    publish();
    auto model = h.model("a");
    model->setActive(true);
    c.downloadOrOpenBook(model, false);
    // Queued before fail(), because the alert is shown and answered inside that call; the checks
    // that follow do not advance the clock.
    h.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    a->fail(1011, "The disk is full.");
    ASSERT_FALSE(h.alerts.shown().empty());
    EXPECT_EQ(h.alerts.shown().back().alert.messageText, "Atoms failed to download.");
    EXPECT_EQ(model->_downloadState.value(), DownloadState::bookInCloud);
    EXPECT_EQ(a->downloads, 1);
    // The two steps bracket the retry: at 0.1 s the count is still 1, and at 0.2 s it is 2.
    turn(0.1);
    EXPECT_EQ(a->downloads, 1);
    turn(0.1);
    EXPECT_EQ(a->downloads, 2);
    // The card's own error line does not become an alert of the library.
    turn(0);
    for (const auto& shown : h.alerts.shown())
        EXPECT_NE(shown.alert.messageText, "Download Failed");
}

// Brackets the delay from below and at its end: after 1.1 s there is no tab, and 0.1 s later, at
// 1.2 s, there is.
TEST_F(LibraryCoordinatorTest, ASelectedBookOpens1Point2SecondsLater)
{
    add("a", "Atoms", true);
    add("b", "Botany");
    publish();
    auto model = h.model("a");
    model->openRequests.accept(rx::Unit {});
    turn(1.1);
    EXPECT_FALSE(h.manager->indexOfBookTab(model));
    turn(0.1);
    EXPECT_TRUE(h.manager->indexOfBookTab(model));
}

// Goes through no update, an accepted update that fails, and two checks at once. The second
// argument of the check decides whether a result without an update is reported; an available
// update is asked about even when it is false.
TEST_F(LibraryCoordinatorTest, UpdateChecksAskThenDownloadBesideTheOldCopy)
{
    auto& c = *h.coordinator;
    auto a = add("a", "Atoms", true);
    auto b = add("b", "Botany", true);
    publish();
    auto model = h.model("a");
    model->setActive(true);
    h.manager->openBook(model);
    ASSERT_TRUE(h.manager->indexOfBookTab(model));

    // No update: silent without errors shown, a message with.
    c.checkForBookUpdate(model, false);
    turn(0);
    EXPECT_TRUE(h.alerts.shown().empty());
    c.checkForBookUpdate(model, true);
    turn(0);
    ASSERT_EQ(h.alertTitles(), QStringList { "Check for Book Updates" });
    EXPECT_EQ(h.alerts.shown().back().alert.informativeText, "No book update available at this time.");

    a->remoteIsNewer = true;
    h.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    c.checkForBookUpdate(model, false);
    turn(0);
    EXPECT_EQ(h.alerts.shown().back().alert.messageText, "Update available");
    // The tab closed, the old copy kept while the new one arrives.
    EXPECT_FALSE(h.manager->indexOfBookTab(model));
    // Zero deletions is what makes the failure below recoverable: the old copy must still be there
    // when the new download breaks off.
    EXPECT_EQ(a->deletions, 0);
    EXPECT_TRUE(model->isUpdating);
    EXPECT_EQ(a->downloads, 1);
    // The log must exist before the failure, since it is to record the notification sent because
    // of it.
    BookNotificationLog log({ library::BookUpdatedNotification, library::BookUpdateFailedNotification });
    a->fail(1002, "Offline.");
    turn(0);
    EXPECT_EQ(log.names(), QStringList { library::BookUpdateFailedNotification });
    EXPECT_TRUE(a->isOnDevice());
    EXPECT_EQ(model->_downloadState.value(), DownloadState::bookOnDevice);
    EXPECT_FALSE(model->isUpdating);
    EXPECT_EQ(h.alerts.shown().back().alert.messageText, "Check for Book Updates");

    // Checks of two books: both answers are handled.
    b->remoteIsNewer = true;
    h.alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    // One answer for each book. "a" still counts as having a newer version, because its update
    // failed, so both checks raise a question.
    h.alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    const auto before = h.alerts.shown().size();
    c.checkForBookUpdate(model, false);
    c.checkForBookUpdate(h.model("b"), false);
    turn(0);
    EXPECT_EQ(h.alerts.shown().size(), before + 2);
    // Four checks for "a": one silent, one reported, one accepted, and one beside the check of
    // "b".
    EXPECT_EQ(a->versionChecks, 4);
    EXPECT_EQ(b->versionChecks, 1);
    // The time of the check was stored for each book.
    auto entity = h.user->userStorageEntity()->getOrCreateChild("LastCheckForUpdatedBookKey");
    EXPECT_GT(entity->getFloat("LastCheckForUpdatedBookKeya"), 0);
    EXPECT_GT(entity->getFloat("LastCheckForUpdatedBookKeyb"), 0);
}

// Offline, the check stops before the book is asked for its version, and says so only when the
// second argument is true. Online, a failing version check offers another try.
TEST_F(LibraryCoordinatorTest, AnUpdateCheckOfflineOrFailingSaysSoWhenAsked)
{
    auto& c = *h.coordinator;
    auto a = add("a", "Atoms", true);
    publish();
    auto model = h.model("a");
    Reachability::shared().setOverride(Reachability::Connection::none);
    c.checkForBookUpdate(model, false);
    turn(0);
    EXPECT_TRUE(h.alerts.shown().empty());
    c.checkForBookUpdate(model, true);
    turn(0);
    ASSERT_EQ(h.alerts.shown().size(), 1u);
    EXPECT_EQ(h.alerts.shown().back().alert.informativeText,
        "You need to be online to check for updates. Please connect to a network and try again");
    EXPECT_EQ(a->versionChecks, 0);
    // Must be lifted before the second half, otherwise the check would end at the offline message
    // and versionError would not be reached.
    Reachability::shared().setOverride(std::nullopt);

    a->versionError = ReactiveTessalyError(1002, "Offline.");
    h.alerts.queueAnswer(platform::Alert::FirstButtonReturn); // Try Again
    h.alerts.queueAnswer(platform::Alert::SecondButtonReturn); // Close
    c.checkForBookUpdate(model, true);
    turn(0);
    // The first check fails and is tried again, the second fails and is closed, which makes two.
    EXPECT_EQ(a->versionChecks, 2);
    EXPECT_EQ(h.alerts.shown().back().alert.informativeText, "Book update error.");
}

TEST_F(LibraryCoordinatorTest, CopyURLFillsThePasteboardOrSaysWhyNot)
{
    auto& c = *h.coordinator;
    add("a", "Atoms");
    publish();
    // A known earlier text, so that a failed copy can be shown to leave the pasteboard as it was.
    platform::Pasteboard::general().setString("before");
    c.copyURL(h.model("a"));
    turn(0);
    // A scripted book has no address of the store.
    ASSERT_EQ(h.alertTitles(), QStringList { "Copy URL" });
    EXPECT_EQ(h.alerts.shown().back().alert.informativeText, "Can't get book URL!");
    EXPECT_EQ(platform::Pasteboard::general().string(), "before");

    c.copyCitationToClipboard("Lindqvist, M. Cells.");
    EXPECT_EQ(platform::Pasteboard::general().string(), "Lindqvist, M. Cells.");
    EXPECT_EQ(h.notificationTitles().back(), "Copy Citation");
}

// The second button leaves the signed-in state alone and the first one ends it, so the refusal has
// to be tried first.
TEST_F(LibraryCoordinatorTest, SignOutAsksFirst)
{
    auto& c = *h.coordinator;
    h.user->_signedIn.accept(true);
    h.alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    c.signOut();
    EXPECT_EQ(h.alerts.shown().back().alert.messageText, "Sign Out");
    EXPECT_TRUE(h.user->_signedIn.value());
    h.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    c.signOut();
    EXPECT_FALSE(h.user->_signedIn.value());
}

// Showing the panel also sets the selected book. The second call comes while the panel is open and
// must move the selection to "b" without a close in between.
TEST_F(LibraryCoordinatorTest, APanelFromAContentMatchSelectsItsBook)
{
    auto& c = *h.coordinator;
    add("a", "Atoms", true);
    add("b", "Botany", true);
    publish();
    c.showInfoPanel(h.model("a"), "Details", nullptr, QString(), nullptr);
    // The panel slides in for half a second.
    turn(0.6);
    EXPECT_EQ(c.selectedBookViewModel, h.model("a"));
    EXPECT_TRUE(c.infoPanelShowing);
    // The search text "cells" finds nothing in this book, so the panel shows its no-results view.
    c.showInfoPanel(h.model("b"), QString(), nullptr, "cells", nullptr);
    turn(0.6);
    EXPECT_EQ(c.selectedBookViewModel, h.model("b"));
    EXPECT_EQ(c.viewPanelViewController()->noResultsTitle()->text(), "Nothing Here!");
    EXPECT_FALSE(c.viewPanelViewController()->noResultsView()->isHidden());
    EXPECT_TRUE(c._infoPanelShown.value());
    // Closing resets three things together: the flag, the selection, and the observable that
    // reports whether the panel is shown.
    c.closeInfoPanel();
    EXPECT_FALSE(c.infoPanelShowing);
    EXPECT_FALSE(c.selectedBookViewModel);
    EXPECT_FALSE(c._infoPanelShown.value());
}

// The first layout turns the saving of window sizes on and clears firstLayout. The setting is then
// put back to false by hand, so a second layout that repeated the work would turn it on again and
// be noticed.
TEST_F(LibraryCoordinatorTest, TheFirstLayoutRestoresTheFrameAndReopensOnce)
{
    auto& c = *h.coordinator;
    h.manager->saveWindowResizes = false;
    c.firstLayout = true;
    c.libraryViewDidLayout();
    EXPECT_TRUE(h.manager->saveWindowResizes);
    EXPECT_FALSE(c.firstLayout);
    h.manager->saveWindowResizes = false;
    c.libraryViewDidLayout();
    EXPECT_FALSE(h.manager->saveWindowResizes);
}

// --- the engine's library: refreshes ----------------------------------------

// A signed-in start reads the device's list before the account's first
// refresh: that list is empty, and no web page (which starts the web engine)
// is made for it. The account's own list decides once the refresh has ended.
TEST(LibraryCoordinatorRefresh, NoWebPageOpensForTheListReadBeforeTheFirstRefresh)
{
    struct Case {
        const char* name;
        bool accountHasBooks;
    };
    for (const Case& k : { Case { "with books", true }, Case { "without books", false } }) {
        SCOPED_TRACE(k.name);
        // Changes the catalogue before the harness is started. Only the case without books
        // rewrites the accounts, giving the same account an empty book list; the other case keeps
        // the fixture's two books.
        CoordinatorHarness h([&](servicetest::CatalogueFixture& catalogue) {
            if (!k.accountHasBooks)
                servicetest::writeJson(catalogue.path("accounts.json"),
                    QJsonObject { { "accounts",
                        QJsonArray { servicetest::account(servicetest::kUserId, servicetest::kUserName,
                            servicetest::kEmail, servicetest::kAnonymousId, servicetest::kPassword,
                            QJsonArray {}) } } });
        });
        h.start(false);
        VirtualTime time;
        auto& c = *h.coordinator;
        h.user->_hasClasses.accept(true);
        const auto library = h.library()->library;
        ASSERT_TRUE(library);
        bool webPageBeforeTheRefresh = false;
        // The condition is evaluated repeatedly while time runs, so it also serves as a probe: a
        // web page seen at a poll before the library becomes valid is remembered in the flag, even
        // if it is gone by the end.
        ASSERT_TRUE(time.pump([&] {
            if (!library->isValid() && (c.classesViewController() || c.exploreViewController()))
                webPageBeforeTheRefresh = true;
            return library->isValid();
        }));
        EXPECT_FALSE(webPageBeforeTheRefresh);
        if (k.accountHasBooks) {
            ASSERT_TRUE(time.pump([&] { return c.numberOfBooks == 2; }));
            // A condition that is never true uses up the whole limit. This gives a late web page
            // the chance to appear before the checks that there is none.
            time.pump([] { return false; }, 100);
            EXPECT_EQ(c.container()->current(), c.libraryViewController());
            EXPECT_FALSE(c.classesViewController());
            EXPECT_FALSE(c.exploreViewController());
        } else {
            // An empty library opens on its Classes page.
            EXPECT_TRUE(time.pump([&] { return c.classesViewController() != nullptr; }));
            EXPECT_EQ(c.numberOfBooks, 0);
        }
    }
}

// Runs a refresh that succeeds and then one without a network, and tells them apart by the
// announcement and the alert.
TEST(LibraryCoordinatorRefresh, ASuccessfulRefreshIsAnnouncedAFailedOneReported)
{
    CoordinatorHarness h;
    h.start(false);
    VirtualTime time;
    auto& c = *h.coordinator;
    // The first refresh (at the start) ends; the list arrives.
    ASSERT_TRUE(time.pump([&] { return c.numberOfBooks == 2; }));
    ASSERT_TRUE(time.pump([&] { return h.notificationTitles().contains("Library Update Complete"); }));
    // The announcement of the first refresh has the same title, so if it stayed in the list the
    // next wait would succeed at once without a second refresh.
    platform::UserNotificationCenter::defaultCenter().removeAllDeliveredNotifications();

    // The Update Library button: the overlay, then the announcement.
    QTest::mouseClick(c.libraryViewController()->updateButton(), Qt::LeftButton);
    EXPECT_FALSE(c.libraryViewController()->overlayView()->isHidden());
    EXPECT_EQ(c.libraryViewController()->overlayView()->titleLabel()->text(), "Updating Library");
    ASSERT_TRUE(time.pump([&] { return h.notificationTitles().contains("Library Update Complete"); }));
    EXPECT_TRUE(c.libraryViewController()->overlayView()->isHidden());
    platform::UserNotificationCenter::defaultCenter().removeAllDeliveredNotifications();

    Reachability::shared().setOverride(Reachability::Connection::none);
    c.updateLibrary();
    // The result is kept and asserted later, after the override has been lifted. A failed ASSERT
    // leaves the test at once, and this test has no TearDown that would restore the network state.
    const bool reported
        = time.pump([&] { return h.alertTitles().contains("Please connect to a network and try again."); });
    time.pump([] { return false; }, 100);
    // (The network coming back refreshes the library anew: it comes back
    // once the failed refresh has been looked at.)
    Reachability::shared().setOverride(std::nullopt);
    ASSERT_TRUE(reported);
    EXPECT_FALSE(h.notificationTitles().contains("Library Update Complete"));
    // A failed refresh leaves the earlier list in place.
    EXPECT_EQ(c.numberOfBooks, 2);
}

// Sends the same error twice, before and after the sign-out. The first must raise an alert, which
// shows that the silence after the second comes from the sign-out.
TEST_F(LibraryCoordinatorTest, ALibraryErrorAfterTheSignInEndedShowsNoAlert)
{
    add("a", "Atoms");
    publish();
    const ErrorMessage failed { QStringLiteral("Library Update Failed"), QString() };
    const auto library = h.library();
    library->_errors.accept(failed);
    turn();
    QCoreApplication::processEvents();
    ASSERT_EQ(h.alertTitles(), QStringList { "Library Update Failed" });

    // The saved sign-in turned out to be expired: the refresh that was
    // already running fails after the sign-out.
    bool ended = false;
    // Completion and error both end the wait; whether the sign-out took effect is asserted
    // separately below.
    h.user->user->signOut().subscribe(
        nullptr, [&](const rx::Error&) { ended = true; }, [&] { ended = true; });
    // Bounded so that a sign-out that does not end cannot hang the test: at most 200 rounds of
    // 0.05 s, or 10 virtual seconds, each with up to 10 ms for Qt's events.
    for (int i = 0; i < 200 && !ended; ++i) {
        turn(0.05);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_FALSE(h.user->isSignedIn());
    library->_errors.accept(failed);
    turn();
    QCoreApplication::processEvents();
    // The list still has its single entry from the first error; a second alert would make it two.
    EXPECT_EQ(h.alertTitles(), QStringList { "Library Update Failed" });
}
