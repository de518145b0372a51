/*
 * Drives a header with a title, a search field and cancel buttons through real Qt key and mouse
 * events, and checks what the user would see and which callbacks run. The fixture installs a test
 * scheduler as the main clock, so a queued callback arrives when a test advances the time and not
 * before. Its callbacks for focus, search and cancel feed two counters and a list that the tests
 * read afterwards. The usual pattern is therefore an event, a check of what changes at once,
 * advanceBy(1), then a check of the callbacks. Recent searches live in the user defaults, which
 * outlast a controller, so they are cleared before every test.
 */
#include "popups/SearchHeader.h"
#include "platform/UserDefaults.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/Storyboards.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace popups;
using platform::Accessibility;

namespace {

class SearchHeaderTest : public ::testing::Test {
protected:
    // The clock goes in before the controller exists, so that work it queues from the start lands
    // on the test scheduler. The stored recents are removed before it is made too, or a list left
    // by an earlier test would show up in the menu test, which begins with an empty one.
    void SetUp() override
    {
        platform::MainClock::install(&scheduler);
        platform::UserDefaults::standard().removeObject("LibraryToolbarSearch");
        header = instantiateController<HeaderWithSearchViewController>(
            "Panels", "HeaderWithSearchViewController");
        header->view();
        configure();
        header->view()->show();
        header->view()->activateWindow();
        // Qt gives keyboard focus to widgets of the active window, and the hasFocus() checks below
        // depend on that.
        QApplication::setActiveWindow(header->view());
    }
    // The controller is deleted while the test clock is still installed. The clock is uninstalled
    // last because the scheduler is a member of the fixture and dies with it, and the global clock
    // must not keep pointing at it.
    void TearDown() override
    {
        delete header;
        // Drops the override instead of setting it to false, so a test that switched VoiceOver on
        // or off leaves nothing behind for the next one.
        Accessibility::setVoiceOverEnabledForTesting(std::nullopt);
        platform::MainClock::install(nullptr);
    }
    // Kept apart from SetUp() because the VoiceOver test runs it again after each switch, to have
    // the title set up for the new state.
    void configure()
    {
        header->setup(
            { "Contents", {} }, "Table of contents", "Search in book", [this] { ++focused; },
            [this](const QString& text) { searches.push_back(text); }, [this] { ++canceled; });
    }
    // Returns what a user would read in the menu: hidden actions are left out and a separator
    // becomes "---". An index into this list matches one into menu->actions() just as long as no
    // hidden action comes before it.
    QStringList visibleItems(QMenu* menu)
    {
        QStringList items;
        for (QAction* action : menu->actions())
            if (action->isVisible())
                items << (action->isSeparator() ? QStringLiteral("---") : action->text());
        return items;
    }

    rx::TestScheduler scheduler;
    HeaderWithSearchViewController* header = nullptr;
    int focused = 0;
    int canceled = 0;
    QStringList searches;
};

TEST_F(SearchHeaderTest, SetupGivesTheTextsAndRoles)
{
    EXPECT_EQ(header->headerLabel()->text(), "Contents");
    EXPECT_EQ(header->headerLabel()->toolTip(), "Table of contents");
    EXPECT_EQ(Accessibility::help(header->headerLabel()), "Table of contents");
    EXPECT_EQ(Accessibility::role(header->headerLabel()), platform::AccessibilityRole::StaticText);
    EXPECT_EQ(header->searchField()->placeholderText(), "Search in book");
    EXPECT_EQ(Accessibility::help(header->searchField()), "Search in book");
    EXPECT_EQ(Accessibility::role(header->searchField()), platform::AccessibilityRole::TextField);
    EXPECT_EQ(header->searchField()->recentsAutosaveName(), "LibraryToolbarSearch");
    EXPECT_EQ(header->searchField()->maximumRecents(), 10);
    EXPECT_EQ(header->searchHistoryButton()->toolTip(), "Show Search History");
    EXPECT_EQ(Accessibility::label(header->searchHistoryButton()), QString("Show Search History"));
    EXPECT_EQ(header->inFieldCancelSearchButton()->toolTip(), "Cancel Search");
    EXPECT_EQ(Accessibility::label(header->inFieldCancelSearchButton()), QString("Cancel Search"));
    EXPECT_TRUE(header->inFieldCancelSearchButton()->isHidden());
    EXPECT_TRUE(header->cancelSearchButton()->isHidden());
    EXPECT_EQ(header->cancelSearchButton()->text(), "Cancel");
    // 10 is the field's trailing space without the Cancel button; showing the button raises it to
    // 74, which leaves 64 more points.
    EXPECT_EQ(header->searchFieldTrailingConstraint(), 10);
    EXPECT_EQ(header->searchField()->palette().color(QPalette::PlaceholderText), QColor("#757575"));
    EXPECT_EQ(header->searchField()->palette().color(QPalette::Text), QColor("#525252"));
    // Without VoiceOver the title refuses editing, while the search field accepts it.
    EXPECT_FALSE(header->textShouldBeginEditing(header->headerLabel()));
    EXPECT_TRUE(header->textShouldBeginEditing(header->searchField()));
    testsupport::saveScreenshot(header->view(), "search-header");
}

TEST_F(SearchHeaderTest, TypingShowsTheCancelButtonsAndReturnSearches)
{
    header->searchField()->setFocus();
    QTest::keyClicks(header->searchField(), "abc");
    EXPECT_EQ(focused, 0) << "callbacks run on a later turn";
    scheduler.advanceBy(1);
    // Each typed character queues one focus callback, so "abc" gives 3. Giving the field focus
    // from code adds nothing to the count.
    EXPECT_EQ(focused, 3);
    EXPECT_TRUE(searches.isEmpty());
    EXPECT_FALSE(header->cancelSearchButton()->isHidden());
    EXPECT_FALSE(header->inFieldCancelSearchButton()->isHidden());
    EXPECT_EQ(header->searchFieldTrailingConstraint(), 74);
    testsupport::saveScreenshot(header->view(), "search-header-typing");

    QTest::keyClick(header->searchField(), Qt::Key_Return);
    // Return queues the search like the other callbacks, so the list stays empty until the clock
    // moves.
    EXPECT_TRUE(searches.isEmpty());
    scheduler.advanceBy(1);
    EXPECT_EQ(searches, QStringList { "abc" });
    EXPECT_EQ(header->searchField()->recentSearches(), QStringList { "abc" });

    // Deleting every character hides the in-field button only.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(header->searchField(), Qt::Key_Backspace);
    // No time is advanced here: the in-field button follows the text within the key event itself.
    EXPECT_TRUE(header->inFieldCancelSearchButton()->isHidden());
    EXPECT_FALSE(header->cancelSearchButton()->isHidden());
}

TEST_F(SearchHeaderTest, TabIntoTheFieldCallsNothingUntilTheFirstCharacter)
{
    // The title must be able to hold the focus first, so that Tab has a widget to leave and the
    // field is entered by keyboard.
    header->headerLabel()->setFocusPolicy(Qt::StrongFocus);
    header->headerLabel()->setFocus();
    QTest::keyClick(header->headerLabel(), Qt::Key_Tab);
    ASSERT_TRUE(header->searchField()->hasFocus());
    // Time has to pass before the zero check, otherwise a callback still in the queue would go
    // unnoticed.
    scheduler.advanceBy(1);
    EXPECT_EQ(focused, 0);
    EXPECT_TRUE(header->cancelSearchButton()->isHidden());
    QTest::keyClicks(header->searchField(), "x");
    scheduler.advanceBy(1);
    EXPECT_EQ(focused, 1);
    EXPECT_FALSE(header->cancelSearchButton()->isHidden());
}

TEST_F(SearchHeaderTest, AMouseDownInTheFieldCountsAsFocus)
{
    // Unlike entering with Tab, a click is enough without a character: it gives one focus callback
    // and shows the Cancel button.
    QTest::mouseClick(header->searchField(), Qt::LeftButton, {}, QPoint(60, 10));
    scheduler.advanceBy(1);
    EXPECT_EQ(focused, 1);
    EXPECT_FALSE(header->cancelSearchButton()->isHidden());
}

TEST_F(SearchHeaderTest, CancelOnAnEmptyFieldStillCancelsOnce)
{
    // Brings the button out without typing, so the field is still empty when it is pressed.
    header->showCancelButton(true);
    QTest::mouseClick(header->cancelSearchButton(), Qt::LeftButton);
    // The button and the field's width go back within the click; the cancel callback waits for the
    // next turn and then runs once, not twice.
    EXPECT_TRUE(header->cancelSearchButton()->isHidden());
    EXPECT_EQ(header->searchFieldTrailingConstraint(), 10);
    EXPECT_EQ(canceled, 0);
    scheduler.advanceBy(1);
    EXPECT_EQ(canceled, 1);
}

TEST_F(SearchHeaderTest, TheInFieldButtonCancelsAndEndsEditing)
{
    header->searchField()->setFocus();
    QTest::keyClicks(header->searchField(), "cell");
    QTest::mouseClick(header->inFieldCancelSearchButton(), Qt::LeftButton);
    // The text, the focus and the editing state are gone as soon as the click returns, before the
    // callback has run.
    EXPECT_TRUE(header->searchField()->text().isEmpty());
    EXPECT_FALSE(header->searchField()->hasFocus());
    EXPECT_FALSE(header->searchField()->isBeingEdited());
    scheduler.advanceBy(1);
    EXPECT_EQ(canceled, 1);
}

TEST_F(SearchHeaderTest, SetSearchTextRunsNoCallback)
{
    header->setSearchText("mitosis");
    EXPECT_FALSE(header->inFieldCancelSearchButton()->isHidden());
    header->setSearchText("");
    EXPECT_TRUE(header->inFieldCancelSearchButton()->isHidden());
    scheduler.advanceBy(1);
    // None of the three counts can be negative, so a sum of 0 proves that each of them is 0.
    EXPECT_EQ(focused + canceled + searches.size(), 0);
    EXPECT_TRUE(header->cancelSearchButton()->isHidden());
}

TEST_F(SearchHeaderTest, RecentSearchesMenu)
{
    QTest::mouseClick(header->searchHistoryButton(), Qt::LeftButton);
    ASSERT_TRUE(header->recentSearchesMenu());
    EXPECT_EQ(visibleItems(header->recentSearchesMenu()), (QStringList { "No Recent Searches", "---" }));
    header->recentSearchesMenu()->close();

    header->searchField()->setFocus();
    for (int i = 1; i <= 12; ++i) {
        // Without the clear, each term would be appended to the one before, as in "term 1term 2".
        header->searchField()->clear();
        QTest::keyClicks(header->searchField(), QString("term %1").arg(i));
        QTest::keyClick(header->searchField(), Qt::Key_Return);
    }
    // Runs the twelve queued searches and then forgets them, so that the list checked later holds
    // just the search chosen from the menu.
    scheduler.advanceBy(1);
    searches.clear();
    QTest::mouseClick(header->searchHistoryButton(), Qt::LeftButton);
    QMenu* menu = header->recentSearchesMenu();
    const QStringList items = visibleItems(menu);
    // The title, ten terms, a separator and the clear command make 13. Twelve terms were entered
    // and the field keeps 10, newest first, so "term 12" leads, "term 3" ends the list, and 1 and
    // 2 have dropped out. The assertion stops the test before the indexes below could run past the
    // end.
    ASSERT_EQ(items.size(), 13) << items.join("|").toStdString();
    EXPECT_EQ(items.first(), "Recent Searches");
    EXPECT_EQ(items[1], "term 12");
    EXPECT_EQ(items[10], "term 3");
    EXPECT_EQ(items[11], "---");
    EXPECT_EQ(items.last(), "Clear Recent Searches");
    testsupport::saveScreenshot(menu, "search-recents-menu");

    // Choosing a recent search puts it into the field and searches for it.
    menu->actions()[2]->trigger();
    menu->close();
    EXPECT_EQ(header->searchField()->text(), "term 11");
    scheduler.advanceBy(1);
    EXPECT_EQ(searches, QStringList { "term 11" });

    // Clearing empties the shared list.
    QTest::mouseClick(header->searchHistoryButton(), Qt::LeftButton);
    menu = header->recentSearchesMenu();
    menu->actions().last()->trigger();
    menu->close();
    // A missing key counts as empty here as well as a stored empty list.
    EXPECT_TRUE(platform::UserDefaults::standard()
                    .stringArrayForKey("LibraryToolbarSearch")
                    .value_or(QStringList())
                    .isEmpty());
}

TEST_F(SearchHeaderTest, UnderVoiceOverTheTitleTakesTheFocusAndNeverChanges)
{
    // The switch comes before configure(), because the title's editable state is checked right
    // after that setup.
    Accessibility::setVoiceOverEnabledForTesting(true);
    configure();
    EXPECT_TRUE(header->titleEditable());
    header->focusSearchFieldLater();
    // The focus moves at exactly 1000: still absent after 999, present one tick later.
    scheduler.advanceBy(999);
    EXPECT_FALSE(header->headerLabel()->hasFocus());
    scheduler.advanceBy(1);
    EXPECT_TRUE(header->headerLabel()->hasFocus());
    // The title can take the focus and counts as editable under VoiceOver, yet typed characters
    // must leave its text alone.
    QTest::keyClicks(header->headerLabel(), "zzz");
    EXPECT_EQ(header->headerLabel()->text(), "Contents");

    Accessibility::setVoiceOverEnabledForTesting(false);
    configure();
    EXPECT_FALSE(header->titleEditable());
    header->focusSearchFieldLater();
    scheduler.advanceBy(1000);
    EXPECT_TRUE(header->searchField()->hasFocus());
}

TEST_F(SearchHeaderTest, ASecondSetupReplacesTheCallbacks)
{
    int firstCanceled = canceled;
    int second = 0;
    // The new callback refers to a local variable, so it has to run before the test body ends;
    // advanceBy(1) sees to that. The focus and search callbacks are null, and nothing here
    // triggers them.
    header->setup({ "Contents", {} }, "", "", nullptr, nullptr, [&] { ++second; });
    header->showCancelButton(true);
    QTest::mouseClick(header->cancelSearchButton(), Qt::LeftButton);
    scheduler.advanceBy(1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(canceled, firstCanceled);
}

} // namespace
