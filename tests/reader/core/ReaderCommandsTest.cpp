/*
 * Runs user commands on a reader tab that is started and shown in a real window: popups, copying,
 * bookmarking, reading aloud and the table of contents menu. The fixture builds the tab over a
 * scripted page view, so a command's effects are read from the page's and its speech's recorded
 * calls, from the view model, or from the notification center. That center and the pasteboard are
 * shared by the whole process, so their contents are reset before they are checked. Work on the
 * main clock waits for time.settle(), while Qt's own timers need a running event loop.
 */
#include "reader/core/ReaderCoreTestSupport.h"

#include "platform/Pasteboard.h"
#include "platform/UserNotificationCenter.h"
#include "popups/EscapableWindow.h"
#include "popups/Popups.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

using namespace reader;
using namespace readertest;

namespace {

const QString userId = QStringLiteral("commands-user");

class ReaderCommandsTest : public TimedScriptedReaderTest {
protected:
    void SetUp() override
    {
        TimedScriptedReaderTest::SetUp();
        coordinator = makeTab(arguments(userId));
        // A fatal failure here makes gtest skip the test body, so the tests use the coordinator
        // without checking it. TearDown still runs, and resetting null pointers there is harmless.
        ASSERT_TRUE(coordinator);
        coordinator->start();
        window = showReaderTab(*coordinator, 900, 600);
        // Cleared last, so that nothing delivered by an earlier test or by opening the tab is
        // counted.
        platform::UserNotificationCenter::defaultCenter().removeAllDeliveredNotifications();
    }
    void TearDown() override
    {
        // The window is the Qt parent of the tab's view and deletes the children it still has, so
        // the coordinator goes first, while that view is alive.
        coordinator.reset();
        window.reset();
    }
    std::vector<std::pair<QString, QString>> notifications() const
    {
        std::vector<std::pair<QString, QString>> out;
        for (const auto& n : platform::UserNotificationCenter::defaultCenter().deliveredNotifications())
            out.emplace_back(n.title, n.informativeText);
        return out;
    }

    std::shared_ptr<ReaderCoordinator> coordinator;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(ReaderCommandsTest, LeavingTheTabClosesTheOpenPopup)
{
    bool wasUp = false;
    // showGoToPage() returns only after the popup closes, so the look at the open popup and the
    // leaving are queued beforehand and run from the event loop inside that call.
    QTimer::singleShot(0, [&] {
        auto* popup = coordinator->currentPopup();
        wasUp = popup && popup->window() && popup->window()->isVisible();
        coordinator->readerViewWillDisappear();
    });
    coordinator->showGoToPage();
    EXPECT_TRUE(wasUp);
    // The coordinator still hands out the popup after closing it; it is hidden, not forgotten.
    EXPECT_FALSE(coordinator->currentPopup()->window()->isVisible());
    EXPECT_TRUE(page->calls.contains("clearTextSelection")) << "a popup command clears the selection first";
}

TEST_F(ReaderCommandsTest, CopyingPutsTheTextAloneOnThePasteboardAndSaysSo)
{
    struct Case {
        void (ReaderCoordinator::*copy)(const QString&);
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        { &ReaderCoordinator::copyCitationToPasteboard, "Copy Citation",
            "Copied citation 'abc' to clipboard" },
        { &ReaderCoordinator::copyURLToPasteboard, "Copy URL", "URL 'abc' copied to clipboard" },
    };
    for (const auto& c : cases) {
        platform::UserNotificationCenter::defaultCenter().removeAllDeliveredNotifications();
        // The old text proves that the copy replaces what was there.
        platform::Pasteboard::general().setString(QStringLiteral("old"));
        ((*coordinator).*c.copy)(QStringLiteral("abc"));
        EXPECT_EQ(platform::Pasteboard::general().string(), "abc");
        ASSERT_EQ(notifications().size(), 1u);
        EXPECT_EQ(notifications()[0], std::make_pair(QString(c.title), QString(c.message)));
    }
}

TEST_F(ReaderCommandsTest, ABookmarkIsAnnouncedWithTheBooksTitle)
{
    coordinator->addBookmark();
    EXPECT_TRUE(page->calls.contains("makeUserBookmark"));
    ASSERT_EQ(notifications().size(), 1u);
    EXPECT_EQ(notifications()[0],
        std::make_pair(QStringLiteral("A Sampler of Small Things"), QStringLiteral("Bookmark added")));
}

TEST_F(ReaderCommandsTest, TheMenusReadAloudStartsReadingAndStopsWithoutPlayingAgain)
{
    auto& speech = *page->speech;
    coordinator->toggleReadAloud();
    EXPECT_TRUE(coordinator->readerViewModel()->_ttsIsOn.value());
    EXPECT_TRUE(coordinator->bookContainerVC()->isReadAloudBarShown());
    EXPECT_EQ(speech.calls.count("playFromScrollLocation"), 1);

    // Without this the first toggle's playFromScrollLocation would still be on record and fail the
    // checks below.
    speech.calls.clear();
    coordinator->toggleReadAloud();
    EXPECT_FALSE(coordinator->readerViewModel()->_ttsIsOn.value());
    EXPECT_FALSE(coordinator->bookContainerVC()->isReadAloudBarShown());
    EXPECT_FALSE(speech.calls.contains("playFromScrollLocation"));
    EXPECT_FALSE(speech.calls.contains("resume"));
}

TEST_F(ReaderCommandsTest, ReadingAloudFromALocationStartsAfresh)
{
    coordinator->readAloud(KRBookLocation(2, 10));
    EXPECT_TRUE(coordinator->readerViewModel()->_ttsIsOn.value());
    EXPECT_TRUE(page->speech->calls.contains("playFromLocation"));
}

TEST_F(ReaderCommandsTest, TheTableOfContentsMenuListsChaptersAndTheirSectionsOnOpening)
{
    // QAction::setMenu() takes no ownership, so the holder owns the menu and deletes it at the end
    // of the test.
    QMenu holder;
    QAction contents(QStringLiteral("Table of Contents"));
    contents.setMenu(new QMenu(&holder));
    // The first validation asks for the contents.
    coordinator->buildTOCMenu(&contents);
    time.settle();
    ASSERT_TRUE(coordinator->buildTOCMenu(&contents));
    const auto top = TableOfContentsItemViewModel::topLevelItems(
        static_cast<KRBookAdapter&>(*book->real()).book()->tableOfContents());
    const auto actions = contents.menu()->actions();
    ASSERT_EQ(actions.size(), qsizetype(top.size()));
    // Finds the first chapter that has sections. The same index serves the menu, which holds one
    // action for each top-level item.
    std::size_t withChildren = 0;
    while (withChildren < top.size() && top[withChildren]->children().empty())
        ++withChildren;
    ASSERT_LT(withChildren, top.size());
    QAction* chapter = actions.at(qsizetype(withChildren));
    EXPECT_EQ(chapter->text(), top[withChildren]->title());
    ASSERT_TRUE(chapter->menu());
    ASSERT_EQ(chapter->menu()->actions().size(), 1) << "only its Go to item until it opens";
    EXPECT_EQ(chapter->menu()->actions().at(0)->text(), "Go to: " + top[withChildren]->title());

    EXPECT_TRUE(coordinator->fillTOCSubmenu(chapter));
    const auto sections = chapter->menu()->actions();
    // The Go to item stays first, so section k sits at index k + 1: three sections give four
    // actions, with the first section at 1.
    ASSERT_EQ(sections.size(), qsizetype(1 + top[withChildren]->children().size()));
    const auto& first = top[withChildren]->children().front();
    EXPECT_EQ(sections.at(1)->text(), first->title());
    coordinator->performMenuAction(QStringLiteral("handleTOCSubLevel:"), sections.at(1));
    ASSERT_FALSE(page->navigated.empty());
    EXPECT_EQ(page->navigated.back(), *first->collection.getBookLocation(first->token));

    // While an assignment limits the panels the menu offers nothing.
    coordinator->tocEnabled = false;
    EXPECT_FALSE(coordinator->buildTOCMenu(&contents));
    EXPECT_TRUE(contents.menu()->actions().isEmpty());
}
