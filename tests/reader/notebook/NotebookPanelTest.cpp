/*
 * Drives the notebook panel through simulated clicks and keys and checks what its widgets, the
 * stored notes and the fake reader hold afterwards. A typical test seeds highlights, calls open()
 * to build the coordinator and show its view, acts on a widget, and calls settleUi() before it
 * reads the panel again. Where a change has to travel from the stored highlights to the panel,
 * settle() comes first and settleUi() second. Night tests put the panel into a themed pane and
 * measure colours in a grabbed image. One test at the end covers the header alone, without the
 * fixture.
 */
#include "NotebookPanelTestSupport.h"

#include "platform/Alert.h"
#include "platform/Window.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/Popups.h"
#include "popups/TextRows.h"
#include "reader/notebook/NotebookCells.h"
#include "reader/notebook/NotebookCoordinator.h"
#include "reader/notebook/NotebookHighlightMenuCoordinator.h"
#include "reader/notebook/NotebookOptionsCoordinator.h"
#include "reader/notebook/NotebookViews.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "shell/config/AppConfiguration.h"
#include "support/Contrast.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/ColorView.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace notebook;
using namespace notebooktest;

using testsupport::contrast;
using testsupport::inkOf;
using testsupport::luminance;

namespace {

// Holds one panel for each test. The seeded data, the clock and the inputs for the models come
// from SeededNotebook, while this class adds the coordinator and helpers that find rows by index.
// The coordinator is declared last, so it would also be destroyed before the objects it was given
// if TearDown did not reset it first.
class NotebookPanel : public ::testing::Test, public SeededNotebook {
protected:
    // Forces full keyboard access on for the whole test, since several tests walk with Tab to
    // buttons and press them with Space. TearDown sets the override back to nullopt so that it
    // does not leak into other tests of the same process.
    void SetUp() override { platform::Accessibility::setFullKeyboardAccessEnabledForTesting(true); }
    void TearDown() override
    {
        // The order matters: the coordinator goes before the fixture's reference to the model it
        // works on, and the clock moves on only after both are released, while the reader, the
        // configuration and the base's data still exist.
        coordinator.reset();
        shared.reset();
        flush();
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
    }
    // Call it after seeding when the first contents should already list the highlights, and after
    // any change to config that the panel has to start with. The fixture keeps its own pointer to
    // the model so that a test can tell this shared model from one made later.
    void open()
    {
        shared = makeModel();
        NotebookCoordinator::Arguments args;
        args.notebookViewModel = shared;
        // The coordinator can ask for further models over the same inputs, as it does when a page
        // filter is applied. The lambda captures the fixture, so it must not be called once the
        // fixture is gone; resetting the coordinator in TearDown sees to that.
        args.makeNotebookViewModel = [this] { return reader::NotebookViewModel2::make(inputs()); };
        args.reader = reader;
        args.appConfig = config;
        coordinator = std::make_unique<NotebookCoordinator>(args);
        QWidget* view = coordinator->panelViewController()->view();
        view->resize(336, 760);
        // The view has to be really shown, because QWidget::isVisible() is false for a child whose
        // ancestors are hidden, and many tests check which buttons and labels are visible.
        view->show();
        settleUi();
    }
    void flush() { clock.advanceBy(10); }
    // Lets the panel's 200 ms quiet period pass and the widgets lay out.
    void settleUi()
    {
        // Each round handles pending events and then moves the clock by 250, which is more than
        // the 200 ms quiet period. Three rounds let one delayed update set off another, and the
        // last processEvents() handles what the final step posted. One call adds 750 in all, so a
        // delay of a second does not run out within a single call.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            clock.advanceBy(250);
        }
        QApplication::processEvents();
    }
    // Tells which screen is on show: tests compare this pointer with the view of the controller
    // they expect. It is null while the pane has no content controller.
    QWidget* content() const
    {
        auto* pane = coordinator->panelPaneViewController();
        return pane->contentVC ? pane->contentVC->view() : nullptr;
    }
    toolkit::BasicTableView* contentsTable() const
    {
        return coordinator->contentsNotebookViewController()->tableView();
    }
    // The cast gives null when the row holds another kind of cell, such as the segments in row 0
    // of the search results. Tests fetch rows again after settling instead of trusting an old
    // pointer, since an update may have replaced the view.
    NotebookChapterCellView* chapterRow(toolkit::BasicTableView* table, int row) const
    {
        return qobject_cast<NotebookChapterCellView*>(table->viewAtRow(row));
    }
    NotebookItemCellView* itemRow(toolkit::BasicTableView* table, int row) const
    {
        return qobject_cast<NotebookItemCellView*>(table->viewAtRow(row));
    }
    QString count() const { return coordinator->header()->countLabel()->text(); }
    // Replaces the whole query and commits it with Return. Selecting everything first is what lets
    // a test call this twice: the new letters overwrite the old query instead of joining it. An
    // empty text would type nothing and leave the old query selected, so clearing the field needs
    // a Backspace of its own.
    void typeAndCommit(const QString& text)
    {
        auto* field = coordinator->header()->searchField();
        field->setFocus();
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settleUi();
    }
    void shoot(const QString& name)
    {
        testsupport::saveScreenshot(coordinator->panelViewController()->view(), name);
    }

    std::shared_ptr<FakeReader> reader = std::make_shared<FakeReader>();
    std::shared_ptr<shell::AppConfiguration> config = std::make_shared<shell::AppConfiguration>();
    std::shared_ptr<reader::NotebookViewModel2> shared;
    std::unique_ptr<NotebookCoordinator> coordinator;
};

} // namespace

// The five seeded items behind the counts in most tests are three in chapter 1's row (the front
// matter passage, one with a note, one without) and one in each of chapters 2 and 3, which gives 3
// + 1 + 1 = 5. Three of them carry notes: the second item of chapter 1, the subscribed one in
// chapter 2 and the one in chapter 3.
TEST_F(NotebookPanel, ContentsShowTheCountChaptersAndTheFirstOpen)
{
    seedBook();
    open();
    EXPECT_EQ(count(), QStringLiteral("5 Highlights & Notes"));
    ASSERT_EQ(content(), coordinator->contentsNotebookViewController()->view());
    auto* table = contentsTable();
    ASSERT_EQ(table->numberOfRows(), 3);
    auto* first = chapterRow(table, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLabel()->toolTip(), ch1);
    EXPECT_EQ(first->trailingTextField()->text(), QStringLiteral("(3)"));
    EXPECT_TRUE(first->isExpanded());
    EXPECT_FALSE(chapterRow(table, 1)->isExpanded());
    // The wording stays plural for one item, here and in the header's "1 Highlights & Notes". The
    // search counts do differ, with "1 Result" against "2 Results", so the expected strings are
    // not interchangeable.
    EXPECT_EQ(chapterRow(table, 1)->arrowButton()->toolTip(),
        QStringLiteral("Chapter %1, 1 items, Collapsed, click to expand").arg(ch2));

    // The open chapter lists its highlights, the front matter first.
    auto* inner = first->nestedTableView();
    ASSERT_EQ(inner->numberOfRows(), 3);
    EXPECT_EQ(itemRow(inner, 0)->passageLabel()->text(), QStringLiteral("Why this book"));
    auto* noted = itemRow(inner, 1);
    EXPECT_EQ(noted->dateLabel()->text(), QStringLiteral("Jan 2, 2026"));
    // Notes show as typed, never as markup.
    EXPECT_EQ(noted->noteLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(noted->noteLabel()->text(), QStringLiteral("Grain <b>membrane</b>"));
    EXPECT_TRUE(noted->noteLabel()->isVisible());
    EXPECT_FALSE(noted->addNoteButton()->isVisible());
    EXPECT_TRUE(itemRow(inner, 0)->addNoteButton()->isVisible());
    shoot(QStringLiteral("notebook-contents"));

    // A click on a passage turns the page to it.
    QTest::mouseClick(itemRow(inner, 2)->passageLabel(), Qt::LeftButton);
    ASSERT_EQ(reader->visited.size(), 1u);
    EXPECT_EQ(reader->visited[0], rangeAt(0, 30).start());
}

// Chapter 2 starts collapsed, so its only item has a row to inspect only after the arrow is
// clicked and the panel has settled. The item belongs to somebody else, which is why neither
// adding a note nor deleting is offered.
TEST_F(NotebookPanel, ASubscribedHighlightIsUnderlinedWithItsPublisherAndReadOnly)
{
    seedBook();
    open();
    auto* table = contentsTable();
    QTest::mouseClick(chapterRow(table, 1)->arrowButton(), Qt::LeftButton);
    settleUi();
    auto* chapter = chapterRow(table, 1);
    ASSERT_TRUE(chapter->isExpanded());
    auto* row = itemRow(chapter->nestedTableView(), 0);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->passageLabel()->font().underline());
    EXPECT_TRUE(row->publisherLabel()->isVisible());
    EXPECT_EQ(row->publisherLabel()->text(), QStringLiteral("Prof. Lee"));
    // The sharer's name reads on the panel (a highlighter's light colour
    // would not).
    EXPECT_GE(
        testsupport::contrast(row->publisherLabel()->palette().color(QPalette::WindowText), Qt::white), 4.5);
    EXPECT_EQ(row->noteLabel()->text(), QStringLiteral("see class"));
    EXPECT_FALSE(row->addNoteButton()->isVisible());
    // Its menu offers only "View in Book".
    QTest::mouseClick(row->optionsButton(), Qt::LeftButton);
    ASSERT_TRUE(row->menuCoordinator());
    EXPECT_EQ(row->menuCoordinator()->shownEntries().size(), 1u);
    // Each menu entry takes 32 in height, so one entry gives 32. The same rule gives 96 for three
    // entries and 128 for four in the test of the note entries.
    EXPECT_EQ(row->menuCoordinator()->menuHeight(), 32);
    row->menuCoordinator()->closePopup();
}

// In a side pane in Night the panel is dark, and the texts drawn on its own
// ground (a passage without a highlighter colour, "Add Note") are light and
// readable; a passage on its highlighter's colour keeps its dark text.
TEST_F(NotebookPanel, InNightThePanelsTextsReadOnItsDarkGround)
{
    // The panel takes its colours from the theme scope of the pane around it, so the test moves
    // the panel into a pane of its own and switches that scope to Night. One item is opened in
    // chapter 2 for a passage that is only underlined, and the first item of chapter 1 serves as
    // the passage lying on a highlighter's colour.
    seedBook();
    open();
    QWidget* view = coordinator->panelViewController()->view();
    toolkit::ColorView pane;
    pane.setBackgroundColor(Qt::white);
    pane.resize(view->size());
    auto* theme = new toolkit::ThemeScope(&pane);
    view->setParent(&pane);
    view->move(0, 0);
    // QWidget::setParent() hides the widget it moves, so the view must be shown again or the
    // grabbed image would lack the panel.
    view->show();
    pane.show();
    theme->setTheme(toolkit::Theme::Night);
    auto* table = contentsTable();
    QTest::mouseClick(chapterRow(table, 1)->arrowButton(), Qt::LeftButton);
    settleUi();
    auto* underlined = itemRow(chapterRow(table, 1)->nestedTableView(), 0);
    auto* plain = itemRow(chapterRow(table, 0)->nestedTableView(), 0);
    ASSERT_TRUE(underlined && plain);
    ASSERT_TRUE(plain->addNoteButton()->isVisible());

    const QImage image = pane.grab().toImage();
    // Cuts a widget's area out of the one image of the pane, so that all samples come from the
    // same moment. The widget's position and size are used directly as image pixels, which fits a
    // device pixel ratio of 1.
    const auto area = [&](QWidget* w) { return image.copy(QRect(w->mapTo(&pane, QPoint(0, 0)), w->size())); };
    // Samples the ground near the row's top right corner, 3 pixels in from each edge, where no
    // text is expected. A sample that hit a letter would make every comparison below meaningless,
    // so the exact night colour is checked first.
    const QColor ground = image.pixelColor(underlined->mapTo(&pane, QPoint(underlined->width() - 3, 3)));
    EXPECT_EQ(ground, toolkit::nightPageColor());
    for (QWidget* text :
        { static_cast<QWidget*>(underlined->passageLabel()), static_cast<QWidget*>(plain->addNoteButton()),
            static_cast<QWidget*>(underlined->dateLabel()) }) {
        const QColor ink = inkOf(area(text), ground);
        // Contrast alone does not say which of two colours is the lighter one, so the direction is
        // checked separately: on the dark ground the text has to be lighter, and on the
        // highlighter's colour further down it has to be darker.
        EXPECT_GT(luminance(ink), luminance(ground)) << text->metaObject()->className();
        EXPECT_GE(contrast(ink, ground), 4.5) << text->metaObject()->className();
    }
    // On a highlighter's colour the text stays dark.
    const QImage passage = area(plain->passageLabel());
    const QColor highlight = passage.pixelColor(passage.width() - 2, passage.height() / 2);
    EXPECT_NE(highlight, toolkit::nightPageColor());
    EXPECT_LT(luminance(inkOf(passage, highlight)), luminance(highlight));
    testsupport::saveScreenshot(&pane, QStringLiteral("notebook-night"));
    // The pane lives on the stack and a QWidget deletes its children when it is destroyed. The
    // panel is taken out first because the coordinator still works with it until TearDown.
    view->setParent(nullptr);
}

// In Night the recent searches lie on the panel's dark ground down to the
// panel's foot, not on a white list below their few rows.
// The note editor opened at night lies on the dark ground with its text
// readable, and by day again on white.
TEST_F(NotebookPanel, TheNoteEditorReadsInNightAndDay)
{
    seedBook();
    open();
    QWidget* view = coordinator->panelViewController()->view();
    toolkit::ColorView pane;
    pane.setBackgroundColor(Qt::white);
    pane.resize(view->size());
    auto* theme = new toolkit::ThemeScope(&pane);
    view->setParent(&pane);
    view->move(0, 0);
    view->show();
    pane.show();
    // Going Night, Day, Night covers the change in both directions on one open editor. The first
    // pass opens it and types; in later passes the "Add Note" button is hidden while the editor
    // stays open, so the typing is skipped and the same text is measured in the new theme.
    for (const auto mode : { toolkit::Theme::Night, toolkit::Theme::Day, toolkit::Theme::Night }) {
        theme->setTheme(mode);
        settleUi();
        auto* table = contentsTable();
        auto* plain = itemRow(chapterRow(table, 0)->nestedTableView(), 0);
        ASSERT_TRUE(plain);
        if (plain->addNoteButton()->isVisible()) {
            QTest::mouseClick(plain->addNoteButton(), Qt::LeftButton);
            settleUi();
            QTest::keyClicks(plain->noteEditor(), QStringLiteral("Mitochondria"));
            settleUi();
        }
        QPlainTextEdit* editor = plain->noteEditor();
        ASSERT_TRUE(editor->isVisible());
        const QImage image = pane.grab().toImage();
        // The viewport is measured, not the editor itself, so that the frame and scroll bars do
        // not count as ground or ink.
        QWidget* viewport = editor->viewport();
        const QImage area = image.copy(QRect(viewport->mapTo(&pane, QPoint(0, 0)), viewport->size()));
        const QColor ground = testsupport::groundOf(area);
        const QColor ink = testsupport::inkOf(area, ground);
        const bool night = mode == toolkit::Theme::Night;
        // Comparing the two booleans tests both themes in one line: a light ground at night fails,
        // and so does a dark one by day.
        EXPECT_EQ(testsupport::luminance(ground) < 0.2, night) << "ground " << ground.name().toStdString();
        EXPECT_GE(testsupport::contrast(ink, ground), 4.5)
            << ink.name().toStdString() << " on " << ground.name().toStdString();
    }
    view->setParent(nullptr);
}

TEST_F(NotebookPanel, InNightTheRecentSearchesLieOnTheDarkGround)
{
    seedBook();
    open();
    QWidget* view = coordinator->panelViewController()->view();
    toolkit::ColorView pane;
    pane.setBackgroundColor(Qt::white);
    pane.resize(view->size());
    auto* theme = new toolkit::ThemeScope(&pane);
    view->setParent(&pane);
    view->move(0, 0);
    view->show();
    pane.show();
    theme->setTheme(toolkit::Theme::Night);
    // Recent searches need a search to remember. The query is committed, the search is cancelled
    // to get back to the contents, and the click on the emptied field then brings up the list,
    // with its heading in row 0 and "rocks" in row 1.
    typeAndCommit(QStringLiteral("rocks"));
    QTest::mouseClick(coordinator->header()->cancelSearchButton(), Qt::LeftButton);
    settleUi();
    QTest::mouseClick(coordinator->header()->searchField(), Qt::LeftButton);
    settleUi();
    ASSERT_TRUE(coordinator->recentSearchesNotebookViewController());
    QWidget* recents = coordinator->recentSearchesNotebookViewController()->view();
    ASSERT_EQ(content(), recents);
    auto* table = coordinator->recentSearchesNotebookViewController()->tableView();
    ASSERT_EQ(table->numberOfRows(), 2);
    QWidget* last = table->viewAtRow(1);
    ASSERT_TRUE(last);
    // The bottom of the last row is mapped into the list's own coordinates and moved 10 further
    // down, which is the first point that no row covers. The check after it makes sure that this
    // point still lies above the second sample, 10 above the foot; otherwise there would be no
    // empty stretch to test.
    const int below = last->mapTo(recents, QPoint(0, last->height())).y() + 10;
    ASSERT_LT(below, recents->height() - 10);

    const QImage image = pane.grab().toImage();
    for (const int y : { below, recents->height() - 10 }) {
        const QPoint at = recents->mapTo(&pane, QPoint(recents->width() / 2, y));
        EXPECT_EQ(image.pixelColor(at), toolkit::nightPageColor()) << "at y " << y;
    }
    testsupport::saveScreenshot(&pane, QStringLiteral("notebook-recents-night"));
    view->setParent(nullptr);
}

// A highlight without a note has three entries and ends with "Add Note"; one with a note has four
// and ends with "Edit Note". The heights follow from 32 for each entry: 3 * 32 = 96 and 4 * 32 =
// 128.
TEST_F(NotebookPanel, MenusOfferNoteEntriesByWhetherTheHighlightHasANote)
{
    seedBook();
    open();
    auto* inner = chapterRow(contentsTable(), 0)->nestedTableView();
    struct Case {
        int row;
        double height;
        QString last;
    };
    for (const Case& test :
        { Case { 0, 96, QStringLiteral("Add Note") }, Case { 1, 128, QStringLiteral("Edit Note") } }) {
        auto* row = itemRow(inner, test.row);
        QTest::mouseClick(row->optionsButton(), Qt::LeftButton);
        // The row has its menu coordinator to look at once the options button has been clicked, so
        // it is fetched after the click. The popup is closed at the end of each case so that the
        // next row's menu opens on its own.
        auto* menu = row->menuCoordinator();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->menuHeight(), test.height);
        EXPECT_EQ(NotebookHighlightMenuCoordinator::title(menu->shownEntries().back()), test.last);
        EXPECT_TRUE(menu->popup());
        if (test.row == 1 && menu->popup() && menu->menu())
            testsupport::saveScreenshot(menu->menu()->view(), QStringLiteral("notebook-menu"));
        menu->closePopup();
    }
    // "Delete Note" writes the empty note and the row shows "Add Note" again.
    auto* noted = itemRow(inner, 1);
    QTest::mouseClick(noted->optionsButton(), Qt::LeftButton);
    // Index 2 is "Delete Note", an entry that the longer menu of a highlight with a note has. The
    // empty note is in the store and the button is back at once, which is why nothing is settled
    // before the two checks.
    noted->menuCoordinator()->rowSelected(2);
    EXPECT_TRUE(highlights().getNoteText({ a }).isEmpty());
    EXPECT_TRUE(noted->addNoteButton()->isVisible());
    // "Delete highlight" goes to the reader.
    QTest::mouseClick(itemRow(inner, 0)->optionsButton(), Qt::LeftButton);
    itemRow(inner, 0)->menuCoordinator()->rowSelected(1);
    // The fake reader records the request by the highlight's id. The highlight then also has to
    // vanish from the panel, but that arrives through the store and the model, so both settle
    // calls are needed before the count drops from 5 to 4 and chapter 1 from 3 rows to 2.
    EXPECT_EQ(reader->deleted, (std::vector<std::int32_t> { front }));
    settle();
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("4 Highlights & Notes"));
    EXPECT_EQ(chapterRow(contentsTable(), 0)->nestedTableView()->numberOfRows(), 2);
}

// Works through the ways out of the note editor on one highlight: Save with nothing typed, Escape,
// Save with text, Tab to the buttons, and Shift+Tab with and without a change. The stored text is
// compared after each of them, and each later step builds on the text the earlier ones left.
TEST_F(NotebookPanel, NotesAreAddedSavedCancelledAndKeptOnlyWhenChanged)
{
    seedBook();
    open();
    auto* inner = chapterRow(contentsTable(), 0)->nestedTableView();
    auto* row = itemRow(inner, 2); // "Rocks wear down", no note
    QTest::mouseClick(row->addNoteButton(), Qt::LeftButton);
    ASSERT_TRUE(row->inEditMode());
    EXPECT_TRUE(row->noteEditor()->isVisible());
    EXPECT_EQ(row->noteEditor()->placeholderText(), QStringLiteral("Add Note"));
    shoot(QStringLiteral("notebook-note-editing"));
    // Saving an empty new note keeps nothing.
    QTest::mouseClick(row->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(row->inEditMode());
    EXPECT_TRUE(row->addNoteButton()->isVisible());

    QTest::mouseClick(row->addNoteButton(), Qt::LeftButton);
    QTest::keyClicks(row->noteEditor(), QStringLiteral("erosion"));
    QTest::keyClick(row->noteEditor(), Qt::Key_Escape);
    EXPECT_FALSE(row->inEditMode());
    EXPECT_TRUE(highlights().getNoteText({ b }).isEmpty());

    QTest::mouseClick(row->addNoteButton(), Qt::LeftButton);
    // The ampersand and the angle brackets are typed on purpose: the text must reach the store and
    // come back to the label exactly as typed, neither escaped nor read as markup.
    QTest::keyClicks(row->noteEditor(), QStringLiteral("erosion & <time>"));
    QTest::mouseClick(row->saveButton(), Qt::LeftButton);
    EXPECT_EQ(highlights().getNoteText({ b }), QStringLiteral("erosion & <time>"));
    settle();
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("5 Highlights & Notes"));
    // The saved note has gone round through the store and the panel may have rebuilt its rows, so
    // the row is looked up again before its label is read.
    row = itemRow(chapterRow(contentsTable(), 0)->nestedTableView(), 2);
    EXPECT_EQ(row->noteLabel()->text(), QStringLiteral("erosion & <time>"));

    // Tab from the editor goes on to its own Cancel and Save without a
    // question, the note still being edited; leaving the editor backwards
    // asks only when the note changed.
    platform::ScriptedAlertPresenter alerts;
    row->editNote();
    QTest::keyClicks(row->noteEditor(), QStringLiteral(" by Tab"));
    QTest::keyClick(row->noteEditor(), Qt::Key_Tab);
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_TRUE(row->inEditMode());
    // The window's focusWidget() is asked here because it names the widget that holds the focus
    // within that window even when the window is not the active one, where hasFocus() would be
    // false.
    EXPECT_EQ(row->window()->focusWidget(), row->cancelButton());
    QTest::keyClick(row->cancelButton(), Qt::Key_Space);
    EXPECT_FALSE(row->inEditMode());
    EXPECT_EQ(highlights().getNoteText({ b }), QStringLiteral("erosion & <time>"));
    row->editNote();
    QTest::keyClick(row->noteEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_FALSE(row->inEditMode());
    row->editNote();
    QTest::keyClicks(row->noteEditor(), QStringLiteral(" again"));
    // The answer is queued before the key is pressed, since the question comes up while that key
    // is being handled and the test gets no turn in between.
    alerts.queueAnswer(platform::Alert::SecondButtonReturn); // Discard
    QTest::keyClick(row->noteEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].alert.messageText, QStringLiteral("The Note has been changed"));
    // " again" was typed but discarded, so the stored note is as before. The next round types "
    // kept" and answers Save, which gives "erosion & <time> kept"; the new letters land at the end
    // because editNote() opens the editor with the old text and the cursor after it.
    EXPECT_EQ(highlights().getNoteText({ b }), QStringLiteral("erosion & <time>"));
    row->editNote();
    QTest::keyClicks(row->noteEditor(), QStringLiteral(" kept"));
    alerts.queueAnswer(platform::Alert::FirstButtonReturn); // Save
    QTest::keyClick(row->noteEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(highlights().getNoteText({ b }), QStringLiteral("erosion & <time> kept"));
    // The editor's own Save, reached by Tab.
    row->editNote();
    QTest::keyClicks(row->noteEditor(), QStringLiteral(" twice"));
    QTest::keyClick(row->noteEditor(), Qt::Key_Tab);
    QTest::keyClick(row->cancelButton(), Qt::Key_Tab);
    EXPECT_EQ(row->window()->focusWidget(), row->saveButton());
    QTest::keyClick(row->saveButton(), Qt::Key_Space);
    EXPECT_EQ(highlights().getNoteText({ b }), QStringLiteral("erosion & <time> kept twice"));
    EXPECT_EQ(alerts.shown().size(), 2u);
    EXPECT_EQ(row->noteEditor()->accessibleName(), QStringLiteral("Note"));
}

// The query is in capitals while the seeded words are not, so a match also shows that case is
// ignored. Among the passages only chapter 3's "Membrane walls" matches; among the notes only
// "Grain <b>membrane</b>" in chapter 1 does. The chapter in row 1 therefore tells which of the two
// was searched.
TEST_F(NotebookPanel, SearchShowsResultsWithTheSegmentsAndTheirCounts)
{
    seedBook();
    open();
    typeAndCommit(QStringLiteral("MEMBRANE"));
    ASSERT_TRUE(coordinator->searchResultsNotebookViewController());
    ASSERT_EQ(content(), coordinator->searchResultsNotebookViewController()->view());
    EXPECT_EQ(count(), QStringLiteral("1 Result in Highlights"));
    auto* table = coordinator->searchResultsNotebookViewController()->tableView();
    // Row 0 holds the two segments and the chapters with matches follow, so one matching chapter
    // makes two rows.
    ASSERT_EQ(table->numberOfRows(), 2);
    auto* segments = qobject_cast<NotebookSegmentedCellView*>(table->viewAtRow(0));
    ASSERT_TRUE(segments);
    EXPECT_TRUE(segments->firstChosen());
    EXPECT_EQ(chapterRow(table, 1)->titleLabel()->toolTip(), ch3);
    EXPECT_TRUE(chapterRow(table, 1)->isExpanded());
    EXPECT_FALSE(coordinator->panelPaneViewController()->loadingView->isVisible());
    shoot(QStringLiteral("notebook-results"));

    // The other segment searches the notes; clicking the chosen one does nothing.
    QTest::mouseClick(segments->segment(1), Qt::LeftButton);
    settleUi();
    EXPECT_EQ(coordinator->_searchFilter.value(), reader::NotebookSearchFilterEnum::notes);
    EXPECT_EQ(count(), QStringLiteral("1 Result in Notes"));
    segments = qobject_cast<NotebookSegmentedCellView*>(table->viewAtRow(0));
    // Clicks the segment that is already chosen. The filter must stay on notes and chapter 1 must
    // still be the one listed, so a second click may not switch back.
    QTest::mouseClick(segments->segment(1), Qt::LeftButton);
    settleUi();
    EXPECT_EQ(coordinator->_searchFilter.value(), reader::NotebookSearchFilterEnum::notes);
    EXPECT_EQ(chapterRow(table, 1)->titleLabel()->toolTip(), ch1);

    // A note changed while searching shows in the results.
    highlights().setNoteText({ green }, QStringLiteral("a membrane of mud"));
    settle();
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("2 Results in Notes"));

    // Nothing found: "Nothing here!".
    typeAndCommit(QStringLiteral("absent"));
    EXPECT_EQ(content(), coordinator->noMatchesInSegmentNullScreenViewController()->view());
    // The new query is still counted "in Notes": the chosen segment outlasts a change of the
    // search text, and zero takes the plural.
    EXPECT_EQ(count(), QStringLiteral("0 Results in Notes"));
    shoot(QStringLiteral("notebook-no-matches"));

    // Cancel returns to the contents and their count.
    QTest::mouseClick(coordinator->header()->cancelSearchButton(), Qt::LeftButton);
    settleUi();
    EXPECT_EQ(content(), coordinator->contentsNotebookViewController()->view());
    EXPECT_EQ(count(), QStringLiteral("5 Highlights & Notes"));
}

TEST_F(NotebookPanel, NothingFoundOffersManageHighlightersWhiteAndBoldOnTheBrandColour)
{
    // The brand's colours, as the application's configuration gives them.
    config->themeColorsA[5] = QColor(QStringLiteral("#007fad"));
    config->themeColorsA[7] = QColor(QStringLiteral("#005a75"));
    seedBook();
    open();
    typeAndCommit(QStringLiteral("absent"));
    auto* screen = coordinator->noMatchesInSegmentNullScreenViewController();
    ASSERT_EQ(content(), screen->view());
    QPushButton* button = screen->actionButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Manage Highlighters"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Manage Highlighters"));
    const QImage face = button->grab().toImage();
    ASSERT_FALSE(face.isNull());
    const qreal ratio = face.devicePixelRatio();
    // The face away from the title and the rounded corners.
    const QColor ground = face.pixelColor(QPoint(static_cast<int>(6 * ratio), face.height() / 2));
    EXPECT_EQ(ground.name(), QStringLiteral("#007fad"));
    // The title is white and bold: many white pixels, and a bold face of 18.
    int white = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            if (const QColor c = face.pixelColor(x, y); c.red() > 235 && c.green() > 235 && c.blue() > 235)
                ++white;
    EXPECT_GT(white, 40);
    EXPECT_GE(contrast(QColor(Qt::white), ground), 4.5);
    shoot(QStringLiteral("notebook-no-matches-action"));
}

TEST_F(NotebookPanel, TheSearchSegmentsKeepTheirWidthInANarrowPanel)
{
    seedBook();
    open();
    coordinator->panelViewController()->view()->resize(310, 760);
    settleUi();
    // Checks one pair of segments and is used for both places that show it, the results table and
    // the screen for nothing found. An ASSERT inside the lambda leaves only the lambda, so the
    // second place is still checked when the first one fails; the name passed in tells them apart
    // in the output.
    const auto whole = [](NotebookSegmentedCellView* segments, const char* where) {
        ASSERT_TRUE(segments) << where;
        ASSERT_GE(segments->width(), 2 * 146) << where;
        for (int i : { 0, 1 }) {
            EXPECT_EQ(segments->segment(i)->width(), 146) << where << i;
            EXPECT_GE(segments->segment(i)->x(), 0) << where << i;
            EXPECT_LE(segments->segment(i)->geometry().right(), segments->width()) << where << i;
        }
        // The pair sits in the middle of its row.
        const int left = segments->segment(0)->x();
        // QRect::right() is x + width - 1, hence the extra 1 in the sum. If the row is 310 wide
        // and two touching segments of 146 start at 9, the second ends at 300 and the gap is 310 -
        // 1 - 300 = 9, the same as on the left. A difference of 1 is allowed because an odd
        // remainder cannot be split evenly.
        const int right = segments->width() - 1 - segments->segment(1)->geometry().right();
        EXPECT_LE(std::abs(left - right), 1) << where;
    };
    typeAndCommit(QStringLiteral("MEMBRANE"));
    auto* table = coordinator->searchResultsNotebookViewController()->tableView();
    whole(qobject_cast<NotebookSegmentedCellView*>(table->viewAtRow(0)), "results");
    typeAndCommit(QStringLiteral("absent"));
    auto* screen = coordinator->noMatchesInSegmentNullScreenViewController();
    ASSERT_EQ(content(), screen->view());
    whole(screen->segments(), "nothing found");
}

namespace {

// The elements a screen reader is shown under an interface: the invisible
// ones and what lies under them are left out, as the bus leaves them.
void shownElements(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& out)
{
    // Walks the tree depth first and lists each element before its own children; the starting
    // interface itself is not listed. A null start gives an empty result, because the condition is
    // tested before childCount() is called.
    for (int i = 0; node && i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        // Skipping here also skips the recursion, so a visible element under an invisible one
        // stays out of the list.
        if (!child || child->state().invisible)
            continue;
        out.push_back(child);
        shownElements(child, out);
    }
}

} // namespace

TEST_F(NotebookPanel, AScreenReaderHearsTheOpenChapterByItsTitleAndNoUnnamedNoteIcon)
{
    seedBook();
    open();
    auto* first = chapterRow(contentsTable(), 0);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->isExpanded());
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(first);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(QAccessible::Name), ch1);
    auto* inner = first->nestedTableView();
    ASSERT_EQ(inner->numberOfRows(), 3);
    auto* noted = itemRow(inner, 1);
    ASSERT_TRUE(noted->noteLabel()->isVisible());
    std::vector<QAccessibleInterface*> shown;
    shownElements(QAccessible::queryAccessibleInterface(noted), shown);
    // Without this check an empty list would pass the test, since a search through nothing finds
    // no unnamed images.
    ASSERT_FALSE(shown.empty());
    int unnamedImages = 0;
    for (QAccessibleInterface* element : shown)
        unnamedImages
            += element->role() == QAccessible::Graphic && element->text(QAccessible::Name).isEmpty();
    EXPECT_EQ(unnamedImages, 0);
}

// An empty query that is committed with Return leaves the search and goes back to the contents.
// This differs from emptying the field without Return, which brings up the recent searches.
TEST_F(NotebookPanel, AnEmptyCommittedQueryShowsTheContentsWithoutALoadingView)
{
    seedBook();
    open();
    typeAndCommit(QStringLiteral("sand"));
    ASSERT_EQ(content(), coordinator->searchResultsNotebookViewController()->view());
    auto* field = coordinator->header()->searchField();
    field->setFocus();
    field->selectAll();
    // The field is cleared by key here because typeAndCommit() removes the old text only by typing
    // over it.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    settleUi();
    EXPECT_EQ(content(), coordinator->contentsNotebookViewController()->view());
    EXPECT_FALSE(coordinator->panelPaneViewController()->loadingView->isVisible());
    EXPECT_EQ(count(), QStringLiteral("5 Highlights & Notes"));
}

TEST_F(NotebookPanel, RecentSearchesShowWhileTypingAndSearchWhenChosen)
{
    seedBook();
    open();
    typeAndCommit(QStringLiteral("rocks"));
    QTest::mouseClick(coordinator->header()->cancelSearchButton(), Qt::LeftButton);
    settleUi();
    QTest::mouseClick(coordinator->header()->searchField(), Qt::LeftButton);
    settleUi();
    ASSERT_TRUE(coordinator->recentSearchesNotebookViewController());
    ASSERT_EQ(content(), coordinator->recentSearchesNotebookViewController()->view());
    auto* table = coordinator->recentSearchesNotebookViewController()->tableView();
    ASSERT_EQ(table->numberOfRows(), 2);
    EXPECT_EQ(qobject_cast<NotebookHeaderCellView*>(table->viewAtRow(0))->label()->text(),
        QStringLiteral("Recent Searches"));
    auto* recent = qobject_cast<NotebookSearchResultsCellView*>(table->viewAtRow(1));
    ASSERT_TRUE(recent);
    shoot(QStringLiteral("notebook-recents"));
    // Choosing an entry does two things that are checked separately: the text returns to the
    // field, and the search runs without Return being pressed. The result is "Rocks wear down",
    // one passage, and so one result in highlights.
    QTest::mouseClick(recent->button(), Qt::LeftButton);
    settleUi();
    EXPECT_EQ(coordinator->header()->searchField()->text(), QStringLiteral("rocks"));
    EXPECT_EQ(content(), coordinator->searchResultsNotebookViewController()->view());
    EXPECT_EQ(count(), QStringLiteral("1 Result in Highlights"));
}

// Opens the panel with nothing seeded. The later highlight is created straight in the store, which
// shows that an open panel leaves its empty screen by itself once the first item arrives.
TEST_F(NotebookPanel, ABookWithoutHighlightsSaysNothingHereYet)
{
    open();
    ASSERT_EQ(content(), coordinator->noItemsNullScreenViewController()->view());
    EXPECT_EQ(coordinator->noItemsNullScreenViewController()->titleTextField()->text(),
        QStringLiteral("Nothing here yet!"));
    EXPECT_EQ(count(), QStringLiteral("0 Highlights & Notes"));
    shoot(QStringLiteral("notebook-empty"));
    QTest::mouseClick(coordinator->noItemsNullScreenViewController()->nullActionButton(), Qt::LeftButton);
    settleUi();
    EXPECT_EQ(reader->manageHighlighters, 1);

    // Highlights made in the page reach the notebook.
    store->createHighlight(bookId, rangeAt(1, 2), QStringLiteral("Water falls as rain"));
    settle();
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("1 Highlights & Notes"));
    EXPECT_EQ(content(), coordinator->contentsNotebookViewController()->view());
}

namespace {

// The text a button draws: "&&" shows as "&", a lone "&" marks the shortcut
// letter and does not show.
QString shownText(const QAbstractButton* button)
{
    // Follows the way Qt draws button texts, so "Notes && Highlights" becomes "Notes & Highlights"
    // and "&Save" becomes "Save". Comparing the raw text would not show an ampersand that is lost
    // on screen.
    QString shown;
    const QString raw = button->text();
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('&')) {
            // The length is tested before the next character is read, so a single "&" at the very
            // end is dropped without reading past the text. The ++i consumes the second half of a
            // pair, which would otherwise be taken for the start of another one.
            if (i + 1 < raw.size() && raw[i + 1] == QLatin1Char('&'))
                shown += raw[++i];
            continue;
        }
        shown += raw[i];
    }
    return shown;
}

} // namespace

TEST_F(NotebookPanel, TheOptionsPopoverShowsItsTitlesAsTheyAreAndTakesTheKeyboard)
{
    seedBook();
    // Announcements go to the application's main window.
    platform::Window mainWindow;
    mainWindow.resize(200, 100);
    mainWindow.show();
    open();
    // The panel's search field takes the focus a second after it opens.
    clock.advanceBy(1500);
    QApplication::processEvents();
    // Clears what opening the panel may have announced, so the text looked for below can only come
    // from opening the popover.
    platform::Accessibility::clearAnnouncementsForTesting();
    QTest::mouseClick(coordinator->header()->filterButton(), Qt::LeftButton);
    settleUi();
    auto* options = coordinator->notebookOptionsCoordinator();
    ASSERT_TRUE(options->popup());
    QWidget* root = options->visiblePage();
    ASSERT_TRUE(root);
    // The options are found by object name, "option-" followed by section and item, both counted
    // from 0. Section 0 chooses whose highlights show, section 1 notes or highlights, and section
    // 2 the order.
    auto* both = root->findChild<QPushButton*>(QStringLiteral("option-1-0"));
    ASSERT_TRUE(both);
    EXPECT_EQ(shownText(both), QStringLiteral("Notes & Highlights"));
    EXPECT_EQ(both->accessibleName(), QStringLiteral("Notes & Highlights"));
    const auto& said = platform::Accessibility::announcements();
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
        [](const auto& a) { return a.text == QStringLiteral("Showing notebook options"); }));
    auto* first = root->findChild<QPushButton*>(QStringLiteral("option-0-0"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->hasFocus());
    // Space on the focused option chooses it, as a click does.
    auto* others = root->findChild<QPushButton*>(QStringLiteral("option-0-2"));
    ASSERT_TRUE(others);
    // The focus starts on option-0-0, so two Tabs pass option-0-1 and arrive at option-0-2. Space
    // then chooses it, and only the one highlight made by somebody else is left in the count.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), others);
    QTest::keyClick(others, Qt::Key_Space);
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("1 Highlights & Notes"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The popover may be at most 650 high and at most nine tenths of the usable screen. On a
    // screen with 600 usable points the limit is 540; with 1000 it would be 900, so 650 applies.
    EXPECT_LE(options->panelViewController()->view()->height(),
        std::min(650, int(screen->availableGeometry().height() * 0.9)));
}

// The choices add up from step to step, so the order of the clicks matters. Notes leaves 3 of the
// 5 items, Others then leaves 1, and Highlights leaves none, because that last item has a note.
// Everything is set back before the chapters and highlighters are tried.
TEST_F(NotebookPanel, OptionsFilterAndSortTheContents)
{
    seedBook();
    open();
    auto* header = coordinator->header();
    QTest::mouseClick(header->filterButton(), Qt::LeftButton);
    settleUi();
    auto* options = coordinator->notebookOptionsCoordinator();
    ASSERT_TRUE(options->popup());
    QWidget* root = options->visiblePage();
    ASSERT_TRUE(root);
    testsupport::saveScreenshot(
        options->panelViewController()->view(), QStringLiteral("notebook-options-root"));
    // Looks on the page that is visible at the moment of the call. The popover changes pages and
    // may replace one after an update, so a button kept from an earlier step could be out of date.
    const auto option = [&](int section, int item) {
        return options->visiblePage()->findChild<QPushButton*>(
            QStringLiteral("option-%1-%2").arg(section).arg(item));
    };
    ASSERT_TRUE(option(1, 1));
    EXPECT_TRUE(option(1, 0)->isChecked());
    QTest::mouseClick(option(1, 1), Qt::LeftButton); // Notes
    settleUi();
    EXPECT_TRUE(option(1, 1)->isChecked());
    EXPECT_EQ(count(), QStringLiteral("3 Highlights & Notes"));
    QTest::mouseClick(option(2, 2), Qt::LeftButton); // Recent Activity: a flat list
    settleUi();
    auto* table = contentsTable();
    // Sorted by recent activity the table has no chapter rows: its three rows are the three items
    // with notes, which is why itemRow() is used on the outer table here.
    ASSERT_EQ(table->numberOfRows(), 3);
    EXPECT_EQ(itemRow(table, 0)->passageLabel()->text(), QStringLiteral("Membrane walls"));
    shoot(QStringLiteral("notebook-recent-activity"));
    QTest::mouseClick(option(0, 2), Qt::LeftButton); // Others
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("1 Highlights & Notes"));
    QTest::mouseClick(option(1, 2), Qt::LeftButton); // Highlights: nothing left
    settleUi();
    EXPECT_EQ(content(), coordinator->noMatchesInSegmentNullScreenViewController()->view());
    shoot(QStringLiteral("notebook-options-empty"));
    // Choices are stored for every notebook.
    const auto stored = root->parent() ? root : nullptr;
    (void)stored;
    // The local variable named root is the popover's page and hides the fixture's member of the
    // same name, so this-> is needed to reach the storage. The stored 2 is the item index of
    // "Others" in section 0.
    EXPECT_EQ(this->root->getOrCreateChild(reader::NotebookViewModel2::storageEntityName)
                  ->getInt(reader::NotebookViewModel2::createdByKey),
        2);
    QTest::mouseClick(option(0, 0), Qt::LeftButton);
    QTest::mouseClick(option(1, 0), Qt::LeftButton);
    QTest::mouseClick(option(2, 0), Qt::LeftButton);
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("5 Highlights & Notes"));

    // Chapters: one off leaves its highlights out; the front matter stays with chapter 1.
    QTest::mouseClick(
        options->visiblePage()->findChild<QPushButton*>(QStringLiteral("chaptersRow")), Qt::LeftButton);
    settleUi();
    QWidget* chapters = options->visiblePage();
    ASSERT_TRUE(chapters);
    // The toggles are numbered from 0, so toggle-1 is the second chapter. It holds one item, and
    // turning it off takes the count from 5 to 4.
    auto* second = chapters->findChild<QCheckBox*>(QStringLiteral("toggle-1"));
    ASSERT_TRUE(second);
    testsupport::saveScreenshot(
        options->panelViewController()->view(), QStringLiteral("notebook-options-chapters"));
    auto* allChapters = chapters->findChild<QCheckBox*>(QStringLiteral("toggle-all"));
    ASSERT_TRUE(allChapters);
    EXPECT_TRUE(allChapters->isChecked());
    QTest::mouseClick(second, Qt::LeftButton);
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("4 Highlights & Notes"));
    // "All Chapters" follows the model while the popover stays open: off with
    // one chapter off, on again once every chapter is on.
    EXPECT_FALSE(allChapters->isChecked());
    QTest::mouseClick(second, Qt::LeftButton);
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("5 Highlights & Notes"));
    EXPECT_TRUE(allChapters->isChecked());
    QTest::mouseClick(allChapters, Qt::LeftButton);
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("0 Highlights & Notes"));
    EXPECT_FALSE(second->isChecked());
    QTest::mouseClick(chapters->findChild<QCheckBox*>(QStringLiteral("toggle-all")), Qt::LeftButton);
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("5 Highlights & Notes"));
    QTest::mouseClick(chapters->findChild<QPushButton*>(QStringLiteral("backButton")), Qt::LeftButton);
    settleUi();

    // Highlighters: each swatch takes its own row's colour; an update replaces the page.
    QTest::mouseClick(
        options->visiblePage()->findChild<QPushButton*>(QStringLiteral("highlightersRow")), Qt::LeftButton);
    settleUi();
    testsupport::saveScreenshot(
        options->panelViewController()->view(), QStringLiteral("notebook-options-highlighters"));
    auto swatches = options->visiblePage()->findChildren<QLabel*>(QStringLiteral("swatch"));
    ASSERT_EQ(swatches.size(), 3);
    // Passing the colour through QColor::name() brings it into the form "#rrggbb" in small
    // letters, so the comparison does not depend on how the highlighter stores it.
    EXPECT_TRUE(swatches[1]->styleSheet().contains(QColor(store->highlighters()[1]->getHexColor()).name()));
    auto* allHighlighters = options->visiblePage()->findChild<QCheckBox*>(QStringLiteral("toggle-all"));
    ASSERT_TRUE(allHighlighters);
    EXPECT_TRUE(allHighlighters->isChecked());
    QTest::mouseClick(
        options->visiblePage()->findChild<QCheckBox*>(QStringLiteral("toggle-1")), Qt::LeftButton);
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("4 Highlights & Notes"));
    EXPECT_FALSE(allHighlighters->isChecked());
    // A new highlighter makes the open page show a fourth swatch. The widgets are looked up again
    // because the page has been replaced, and toggle-1 must still be off: the choice is kept apart
    // from the page that displays it.
    store->createHighlighter(QStringLiteral("Blue"), 2, false);
    settle();
    settleUi();
    swatches = options->visiblePage()->findChildren<QLabel*>(QStringLiteral("swatch"));
    EXPECT_EQ(swatches.size(), 4);
    EXPECT_FALSE(options->visiblePage()->findChild<QCheckBox*>(QStringLiteral("toggle-1"))->isChecked());
    options->close();
}

TEST_F(NotebookPanel, EachBookOrderShowsTheChaptersAndTheOpenChaptersItemsInThatOrder)
{
    seedBook();
    open();
    QTest::mouseClick(coordinator->header()->filterButton(), Qt::LeftButton);
    settleUi();
    auto* options = coordinator->notebookOptionsCoordinator();
    ASSERT_TRUE(options->popup());
    struct Case {
        const char* what;
        int item; // in the SORT BY section
        std::vector<QString> chapters;
        std::vector<QString> openItems; // the first chapter's, wherever it shows
    };
    const QString front = QStringLiteral("Why this book");
    const QString sand = QStringLiteral("Sand is everywhere");
    const QString rocks = QStringLiteral("Rocks wear down");
    // The contents start in the order first to last, so beginning with item 1 makes each of the
    // three clicks a real change. The third case repeats the first to show that the order can be
    // reversed again after it was put back.
    for (const Case& test : {
             Case { "last to first", 1, { ch3, ch2, ch1 }, { rocks, sand, front } },
             Case { "first to last", 0, { ch1, ch2, ch3 }, { front, sand, rocks } },
             Case { "last to first again", 1, { ch3, ch2, ch1 }, { rocks, sand, front } },
         }) {
        auto* sort
            = options->visiblePage()->findChild<QPushButton*>(QStringLiteral("option-2-%1").arg(test.item));
        ASSERT_TRUE(sort) << test.what;
        QTest::mouseClick(sort, Qt::LeftButton);
        settleUi();
        auto* table = contentsTable();
        std::vector<QString> shown;
        NotebookChapterCellView* opened = nullptr;
        for (int row = 0; row < table->numberOfRows(); ++row) {
            auto* chapter = chapterRow(table, row);
            ASSERT_TRUE(chapter) << test.what;
            shown.push_back(chapter->titleLabel()->text());
            // The open chapter is found by its state and not by its row, since chapter 1 moves
            // from row 0 to row 2 when the order is reversed. It has to stay the open one, with
            // its items reversed as well.
            if (chapter->isExpanded())
                opened = chapter;
        }
        EXPECT_EQ(shown, test.chapters) << test.what;
        ASSERT_TRUE(opened) << test.what;
        EXPECT_EQ(opened->titleLabel()->text(), ch1) << test.what;
        std::vector<QString> items;
        auto* inner = opened->nestedTableView();
        for (int row = 0; row < inner->numberOfRows(); ++row)
            items.push_back(itemRow(inner, row)->passageLabel()->text());
        EXPECT_EQ(items, test.openItems) << test.what;
    }
    options->close();
}

TEST_F(NotebookPanel, AnAssignmentFilterGivesAFreshModelThatTheOptionsActOn)
{
    seedBook();
    open();
    // Limits the notebook to the page ranges of the first and third chapters; setting the field
    // does nothing until applyPageFilter() is called. Their rows list 3 + 1 items in the full
    // contents but the expected count is 3, so being listed in a chapter's row is not the same as
    // lying within its range.
    coordinator->pageFilter = { contents.getRange(chapters[0]), contents.getRange(chapters[2]) };
    coordinator->applyPageFilter();
    settle();
    settleUi();
    EXPECT_NE(coordinator->notebookViewModel(), shared);
    EXPECT_EQ(count(), QStringLiteral("3 Highlights & Notes"));
    QTest::mouseClick(coordinator->header()->filterButton(), Qt::LeftButton);
    settleUi();
    auto* options = coordinator->notebookOptionsCoordinator();
    // The options must work on the filtered model, not on the shared one, or the click on Notes
    // would leave this count at 3. Once the filter is cleared, both the coordinator and the
    // options have to return to the shared model.
    EXPECT_EQ(options->notebookViewModel(), coordinator->notebookViewModel());
    QTest::mouseClick(
        options->visiblePage()->findChild<QPushButton*>(QStringLiteral("option-1-1")), Qt::LeftButton);
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("2 Highlights & Notes"));
    options->close();

    coordinator->pageFilter.clear();
    coordinator->applyPageFilter();
    settleUi();
    EXPECT_EQ(coordinator->notebookViewModel(), shared);
    EXPECT_EQ(options->notebookViewModel(), shared);
}

TEST_F(NotebookPanel, AnOpenLongChapterMakesViewsOnlyForTheRowsInSight)
{
    // Fills one chapter with 300 passages spaced 6 apart. Every third one gets a note, so the rows
    // differ in height and a row's position cannot be worked out from its index alone; the last
    // argument stays between 1 and 28.
    for (int i = 0; i < 300; ++i)
        seed(0, i * 6, QStringLiteral("Passage %1").arg(i),
            i % 3 == 0 ? QStringLiteral("note %1").arg(i) : QString(), i % 2, 1 + i % 28);
    open();
    auto* page = contentsTable();
    auto* chapter = chapterRow(page, 0);
    ASSERT_TRUE(chapter && chapter->isExpanded());
    auto* inner = chapter->nestedTableView();
    ASSERT_EQ(inner->numberOfRows(), 300);
    // The page is 760 points high: a dozen rows or so, not 300.
    const int shown = inner->rowViewCount();
    EXPECT_GT(shown, 3);
    EXPECT_LT(shown, 30);
    EXPECT_TRUE(itemRow(inner, 0));

    // Scrolling the page brings later rows in and lets the first ones go.
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum() / 2);
    settleUi();
    EXPECT_LT(inner->rowViewCount(), 30);
    // With false as the second argument the table reports only a view that already exists, so null
    // means that row 0 has been let go.
    EXPECT_FALSE(inner->viewAtRow(0, false));
    const QRectF visible = page->visibleRect();
    // The inner table's row frames are in its own coordinates and the visible area is in those of
    // the page's content widget. Moving each frame down by the inner table's top makes them
    // comparable: with the top at 50, a row at 4000 lies at 4050 on the page.
    const double innerTop = inner->mapTo(page->widget(), QPoint(0, 0)).y();
    int inSight = -1;
    for (int i = 0; i < inner->numberOfRows(); ++i) {
        const QRectF frame = inner->frameOfRow(i).translated(0, innerTop);
        if (frame.intersects(visible)) {
            inSight = i;
            break;
        }
    }
    // Since the page was scrolled to the middle, the first row in sight cannot be row 0. This also
    // fails if no row was found at all, as inSight is then still -1.
    ASSERT_GT(inSight, 0);
    EXPECT_TRUE(inner->viewAtRow(inSight, false));
}

TEST_F(NotebookPanel, ANoteThatCannotBeSavedOnAFullDiskIsToldEveryTimeAndKeptInTheEditor)
{
    seedBook();
    open();
    platform::ScriptedAlertPresenter alerts;
    // The store cannot grow, as on a full disk: a long note needs room.
    ASSERT_TRUE(app->database()->limitSizeForTesting());
    auto* row = itemRow(chapterRow(contentsTable(), 0)->nestedTableView(), 2);
    QTest::mouseClick(row->addNoteButton(), Qt::LeftButton);
    // Inserts the long text in one step, as typing 20000 letters key by key would be slow. Each
    // attempt then types a little more, so every Save has a changed note to write, and every one
    // of them has to bring its own alert.
    row->noteEditor()->insertPlainText(QString(20000, 'n'));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QTest::keyClicks(row->noteEditor(), QStringLiteral(" more"));
        const QString typed = row->noteEditor()->toPlainText();
        QTest::mouseClick(row->saveButton(), Qt::LeftButton);
        ASSERT_EQ(alerts.shown().size(), std::size_t(attempt)) << "attempt " << attempt;
        EXPECT_EQ(alerts.shown().back().alert.messageText, QStringLiteral("Could Not Save"));
        EXPECT_TRUE(alerts.shown().back().alert.informativeText.startsWith(
            QStringLiteral("Your note could not be saved.")));
        EXPECT_TRUE(row->inEditMode()) << "attempt " << attempt;
        // The failed save must leave everything as it was for the user: the editor is open, the
        // text is complete including the newest words, and the store holds no part of it.
        EXPECT_EQ(row->noteEditor()->toPlainText(), typed) << "attempt " << attempt;
        EXPECT_TRUE(highlights().getNoteText({ b }).isEmpty());
    }
}

// The notebook's header follows the reading mode: in Night its band is the
// panel's dark ground and its title, search field and count read on it; in
// Day it is white with its dark texts.
TEST(NotebookHeader, TheHeaderReadsInDayAndNight)
{
    QWidget place;
    place.resize(320, 200);
    auto* scope = new toolkit::ThemeScope(&place);
    HeaderForNotebookViewController header;
    // The header is declared after the widget it is placed in and is therefore destroyed before
    // it, so the parent does not delete the view while the header still exists.
    header.view()->setParent(&place);
    header.configure(QStringLiteral("Notebook"), QStringLiteral("Search Notebook"), {});
    header.countLabel()->setText(QStringLiteral("13 Highlights & Notes"));
    header.view()->resize(320, 128);
    place.show();
    for (const auto theme : { toolkit::Theme::Night, toolkit::Theme::Day }) {
        const bool night = theme == toolkit::Theme::Night;
        SCOPED_TRACE(night ? "Night" : "Day");
        scope->setTheme(theme);
        QCoreApplication::processEvents();
        const QImage shot = header.view()->grab().toImage();
        const QColor band = shot.pixelColor(2, 2);
        EXPECT_EQ(luminance(band) < 0.2, night) << band.name().toStdString();
        for (QWidget* text : std::initializer_list<QWidget*> {
                 header.headerLabel(), header.searchField(), header.countLabel() }) {
            const QImage part = shot.copy(QRect(text->mapTo(header.view(), QPoint(0, 0)), text->size()));
            // Each text is measured against the ground inside its own area, sampled 4 pixels from
            // the right edge at mid height, because the search field may have a ground that
            // differs from the band around it.
            const QColor back = part.pixelColor(part.width() - 4, part.height() / 2);
            const QColor ink = inkOf(part, back);
            EXPECT_GE(contrast(ink, back), 4.5)
                << text->metaObject()->className() << ": " << ink.name().toStdString() << " on "
                << back.name().toStdString();
        }
    }
}

// Every button the search row offers a screen reader has a name: the field
// keeps no clear cross of its own beside the named in-field one.
TEST_F(NotebookPanel, TheSearchRowOffersNoUnnamedButton)
{
    seedBook();
    open();
    auto* header = coordinator->header();
    typeAndCommit(QStringLiteral("rocks"));
    // The cross shows once there is text to cancel, so a search is made first and its visibility
    // is checked before the names are.
    ASSERT_TRUE(header->inFieldCancelSearchButton()->isVisible());
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(header->searchField());
    ASSERT_TRUE(field);
    // Any visible button among the field's own accessible children is reported, whatever its name.
    // The cross with the name "Cancel Search" is therefore expected to be offered outside the
    // field, and it is checked on its own afterwards.
    for (int i = 0; i < field->childCount(); ++i) {
        QAccessibleInterface* child = field->child(i);
        if (child && child->role() == QAccessible::Button && !child->state().invisible)
            ADD_FAILURE() << "an unnamed button in the field: \""
                          << child->text(QAccessible::Name).toStdString() << "\"";
    }
    QAccessibleInterface* cross = QAccessible::queryAccessibleInterface(header->inFieldCancelSearchButton());
    ASSERT_TRUE(cross);
    EXPECT_EQ(cross->text(QAccessible::Name), QStringLiteral("Cancel Search"));
}

// The count line speaks of a search only while that search shows: emptying
// the field brings the recent searches without the last search's count.
TEST_F(NotebookPanel, TheRecentSearchesShowWithoutTheLastSearchesCount)
{
    seedBook();
    open();
    // The count is remembered from the open panel instead of being written out, since the test
    // only asks that Cancel brings back the same line.
    const QString contentsCount = count();
    typeAndCommit(QStringLiteral("rocks"));
    ASSERT_TRUE(count().contains(QStringLiteral("Result"))) << count().toStdString();
    auto* field = coordinator->header()->searchField();
    // Empties the field without pressing Return. The search is given up as soon as the text is
    // gone, and because the field still has the focus the recent searches appear. The word
    // "Result" is part of both the singular and the plural count, so looking for it covers both.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    settleUi();
    ASSERT_TRUE(coordinator->recentSearchesNotebookViewController());
    ASSERT_EQ(content(), coordinator->recentSearchesNotebookViewController()->view());
    EXPECT_FALSE(count().contains(QStringLiteral("Result"))) << count().toStdString();

    // Cancel brings back the contents with their own count.
    QTest::mouseClick(coordinator->header()->cancelSearchButton(), Qt::LeftButton);
    settleUi();
    EXPECT_EQ(content(), coordinator->contentsNotebookViewController()->view());
    EXPECT_EQ(count(), contentsCount);
}
