/*
 * Checks how the panel's search field, cancel buttons, recent searches and history menu publish
 * what the user does. The fixture subscribes to four relays and writes each value into one list of
 * strings, so a test compares the order across relays as well as the values. Tests usually clear
 * that list after their preparation, act through the widgets or setSearchText, and compare it
 * again. Reloads of the table are queued, so row counts are read after a flush.
 */
#include "PanelTestSupport.h"
#include "support/Contrast.h"
#include "toolkit/palette/Theme.h"

#include "platform/UserDefaults.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/text/SearchFields.h"

#include <QLabel>
#include <QMenu>

using namespace panels;
using namespace panelstest;

namespace {

// Follows the four search relays as one list of events.
class PanelSearch : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // Removes the stored recent searches before the panel is configured, so that searches
        // saved by one test do not show up in the next.
        platform::UserDefaults::standard().removeObject(PanelViewController::recentsAutosaveName);
        PanelViewController::Configuration configuration;
        configuration.title = text("Search");
        panel->configure(configuration);
        panel->setPanelViewItems(textRows({ "Result one", "Result two" }));
        // Runs the queued reload, so the table already has its two rows when a test begins.
        flush();
        panel->_searchQueryInput.asObservable()
            .subscribe([this](const std::optional<QString>& t) { events << "input " + t.value_or("<none>"); })
            .disposed(bag);
        panel->_searchQuery.asObservable()
            .subscribe([this](const QString& t) { events << "query " + t; })
            .disposed(bag);
        panel->_searchQueryQueries.asObservable()
            .subscribe(
                [this](const std::optional<QString>& t) { events << "queries " + t.value_or("<none>"); })
            .disposed(bag);
        panel->_cancelSelected.asObservable()
            .subscribe([this](bool c) { events << QStringLiteral("cancel %1").arg(c); })
            .disposed(bag);
        // Drops whatever the relays delivered on subscription, so a test sees only the events it
        // causes.
        events.clear();
    }

    void type(const QString& typed)
    {
        // Keys go in one at a time, so "ce" passes through "c" first. The flush then runs what the
        // panel queued in response.
        panel->searchField->setFocus();
        QTest::keyClicks(panel->searchField, typed);
        flush();
    }

    QStringList events;
};

TEST_F(PanelSearch, TypingPublishesTheTextButCommitsNothing)
{
    type("ce");
    // Each keystroke shows up twice on the input relay, so two letters give four events. No
    // "query" or "queries" entry may be among them.
    EXPECT_EQ(events, (QStringList { "input c", "input c", "input ce", "input ce" }));
    EXPECT_FALSE(panel->cancelSearchButton->isHidden());
    // The space beside the field is 74 while the cancel button shows and goes back to 10 once it
    // is hidden, as the cancel test checks.
    EXPECT_EQ(panel->searchFieldSpaceConstraint, 74);
    EXPECT_FALSE(panel->inFieldCancelSearchButton->isHidden());
    EXPECT_FALSE(panel->recentSearchShowing) << "no recent searches to show";
    EXPECT_EQ(table()->numberOfRows(), 2) << "the rows stay";
}

TEST_F(PanelSearch, ReturnCommitsAndRemembersTheSearch)
{
    type("cell");
    events.clear();
    QTest::keyClick(panel->searchField, Qt::Key_Return);
    // The optional "queries" value comes before the plain "query" text, and a listener that uses
    // both relies on that order.
    EXPECT_EQ(events, (QStringList { "queries cell", "query cell" }));
    EXPECT_EQ(panel->searchField->recentSearches(), QStringList { "cell" });
}

TEST_F(PanelSearch, CommittingAnEmptyFieldGivesNoQuery)
{
    panel->searchField->setFocus();
    QTest::keyClick(panel->searchField, Qt::Key_Return);
    EXPECT_EQ(events, (QStringList { "queries <none>", "query " }));
}

TEST_F(PanelSearch, CancelClearsEverything)
{
    type("cell");
    events.clear();
    QTest::mouseClick(panel->cancelSearchButton, Qt::LeftButton);
    // Cancel empties the input and withdraws the committed search through "queries", but sends
    // nothing on "query".
    EXPECT_EQ(events, (QStringList { "cancel 1", "input ", "queries <none>" }));
    EXPECT_TRUE(panel->searchField->text().isEmpty());
    EXPECT_TRUE(panel->cancelSearchButton->isHidden());
    EXPECT_TRUE(panel->inFieldCancelSearchButton->isHidden());
    EXPECT_EQ(panel->searchFieldSpaceConstraint, 10);
}

TEST_F(PanelSearch, TheInFieldCancelLeavesTheQueryAlone)
{
    type("cell");
    events.clear();
    QTest::mouseClick(panel->inFieldCancelSearchButton, Qt::LeftButton);
    EXPECT_EQ(events, (QStringList { "cancel 1", "input " }));
    EXPECT_TRUE(panel->searchField->text().isEmpty());
}

TEST_F(PanelSearch, SetSearchTextFillsAndCommits)
{
    show();
    panel->setSearchText("mitosis");
    // Text set from code arrives once on the input relay, not twice as with typing, and is
    // committed without Return.
    EXPECT_EQ(events, (QStringList { "input mitosis", "queries mitosis", "query mitosis" }));
    EXPECT_EQ(panel->searchField->text(), "mitosis");
    EXPECT_FALSE(panel->inFieldCancelSearchButton->isHidden());
    events.clear();
    panel->setSearchText("");
    EXPECT_EQ(events, (QStringList { "input ", "queries <none>", "query " }));
    EXPECT_TRUE(panel->inFieldCancelSearchButton->isHidden());
}

TEST_F(PanelSearch, TypingShowsTheRecentSearchesAndChoosingOneSearchesIt)
{
    show();
    panel->recentSearchItems = { "mitosis", "meiosis" };
    panel->showRecentSearches();
    // Three rows for two terms: the heading takes index 0, and the terms follow at 1 and 2.
    ASSERT_EQ(panel->recentSearchPanel.size(), 3u);
    EXPECT_EQ(panel->recentSearchPanel[0]->mainText.string, "Recent Searches");
    // The heading and the terms by role: #525252 and #1C1C1C by day, light
    // at night.
    for (const auto& [index, day] :
        { std::pair { 0, QColor("#525252") }, std::pair { 1, QColor("#1C1C1C") } }) {
        const auto role = panel->recentSearchPanel[std::size_t(index)]->mainText.attributes.foregroundRole;
        ASSERT_TRUE(role);
        EXPECT_EQ(toolkit::themeColor(*role, toolkit::Theme::Day), day);
        // By day the colours must match exactly; at night only the contrast against the ground
        // colour is checked.
        EXPECT_GE(testsupport::contrast(toolkit::themeColor(*role, toolkit::Theme::Night),
                      toolkit::themeColor(toolkit::ColorRole::Ground, toolkit::Theme::Night)),
            4.5);
    }
    type("m");
    EXPECT_TRUE(panel->recentSearchShowing);
    EXPECT_EQ(table()->numberOfRows(), 3);
    events.clear();
    clickRow(0);
    EXPECT_TRUE(events.isEmpty()) << "the heading chooses nothing";
    // Row 2 is the second term, "meiosis", because the heading shifts each term down by one.
    clickRow(2);
    EXPECT_EQ(events, (QStringList { "input meiosis", "queries meiosis", "query meiosis" }));
    EXPECT_EQ(panel->searchField->text(), "meiosis");
}

TEST_F(PanelSearch, AClickIntoTheFieldShowsTheRecents)
{
    show();
    panel->recentSearchItems = { "mitosis" };
    panel->showRecentSearches();
    QTest::mouseClick(panel->searchField, Qt::LeftButton, {}, QPoint(60, 10));
    flush();
    EXPECT_EQ(events, (QStringList { "input " }));
    EXPECT_TRUE(panel->recentSearchShowing);
    // The heading and one term make two rows, as many as the panel's own list has. The count alone
    // can't tell the lists apart, which is why the first row's text is read after the cancel.
    EXPECT_EQ(table()->numberOfRows(), 2);
    QTest::mouseClick(panel->cancelSearchButton, Qt::LeftButton);
    flush();
    EXPECT_FALSE(panel->recentSearchShowing);
    EXPECT_EQ(table()->numberOfRows(), 2) << "the panel's own rows are back";
    EXPECT_EQ(qobject_cast<toolkit::TextOnlyCellView*>(rowView(0))->mainTextField->text(), "Result one");
}

TEST_F(PanelSearch, RecentSearchesWithoutItemsChangeNothing)
{
    panel->recentSearchItems.clear();
    panel->showRecentSearches();
    EXPECT_TRUE(panel->recentSearchPanel.empty());
    // Making the cancel button visible is what would bring up the recents; with no items the panel
    // keeps its own rows.
    panel->setSearchCancelVisible(true, true);
    EXPECT_FALSE(panel->recentSearchShowing);
}

TEST_F(PanelSearch, TheHistoryMenuListsTheFieldsRecents)
{
    panel->searchField->setRecentSearches({ "cell", "tissue" });
    QMenu* menu = panel->searchMenu();
    QStringList shown;
    for (QAction* action : menu->actions()) {
        // The menu also holds actions that are hidden, so only the visible ones are collected,
        // with separators written as "-".
        if (action->isVisible())
            shown << (action->isSeparator() ? "-" : action->text());
    }
    EXPECT_EQ(shown, (QStringList { "Recent Searches", "cell", "tissue", "-", "Clear Recent Searches" }));
    events.clear();
    // Index 2 is "tissue", after the heading at 0 and "cell" at 1. Choosing it fills the field
    // without an "input" event.
    menu->actions().at(2)->trigger();
    EXPECT_EQ(panel->searchField->text(), "tissue");
    EXPECT_EQ(events, (QStringList { "queries tissue", "query tissue" }))
        << "a recent from the menu is searched";
    // The menu is asked for again after each change of the history, and its last action is the one
    // that clears the list.
    panel->searchMenu()->actions().last()->trigger();
    EXPECT_TRUE(panel->searchField->recentSearches().isEmpty());
    shown.clear();
    for (QAction* action : panel->searchMenu()->actions()) {
        if (action->isVisible() && !action->isSeparator())
            shown << action->text();
    }
    EXPECT_EQ(shown, (QStringList { "No Recent Searches" }));
    EXPECT_EQ(panel->searchField->recentsAutosaveName(), "LibraryToolbarSearch");
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QString::number(i);
    // Twelve terms are offered and ten are kept.
    panel->searchField->setRecentSearches(many);
    EXPECT_EQ(panel->searchField->recentSearches().size(), 10) << "at most ten, shared with the library";
}

TEST_F(PanelSearch, RecentsScreenshot)
{
    show();
    panel->recentSearchItems = { "mitosis", "cell membrane", "osmosis" };
    panel->showRecentSearches();
    type("m");
    EXPECT_TRUE(panel->recentSearchShowing);
    testsupport::saveScreenshot(panel->view(), "panel-search-recents");
}

} // namespace
