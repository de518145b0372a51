/*
 * Drives the older notebook panel through its real widgets, with mouse clicks and key presses, and
 * checks the rows, the store and the calls that reach a fake reader. Most tests seed the book
 * first and then call `open()`, which makes a model, hands it to the coordinator and shows the
 * panel. After an action, `settle()` lets the store deliver and `settleUi()` lets the panel
 * redraw, in that order. Rows may be replaced by a redraw, so the tests fetch them again by index
 * instead of keeping old pointers.
 */
#include "NotebookPanelTestSupport.h"
#include "support/Contrast.h"

#include "platform/accessibility/Accessibility.h"
#include "reader/notebook/NotebookCoordinatorOld.h"
#include "reader/notebook/NotebookHighlightMenuCoordinator.h"
#include "reader/notebook/NotebookOptionsCoordinator.h"
#include "reader/notebook/NotebookTableRows.h"
#include "reader/panels/ChapterHeaderCellView.h"
#include "reader/panels/NullScreenCellView.h"
#include "reader/panels/PanelTableView.h"
#include "reader/panels/PanelViewController.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/text/SearchFields.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using namespace notebook;
using namespace notebooktest;

namespace {

class OlderNotebookPanel : public ::testing::Test, public SeededNotebook {
protected:
    // A process-wide override, which `TearDown()` lifts again so that it does not leak into other
    // tests.
    void SetUp() override { platform::Accessibility::setFullKeyboardAccessEnabledForTesting(true); }
    void TearDown() override
    {
        // The coordinator is dropped before the model it was given. The clock then runs a little
        // further while it is still installed, letting work left over from closing finish here.
        coordinator.reset();
        shared.reset();
        clock.advanceBy(10);
        platform::Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
    }
    void open()
    {
        shared = makeModel();
        NotebookCoordinator::Arguments args;
        args.notebookViewModel = shared;
        // Lets the coordinator make a second notebook beside the shared one, which it does for a
        // page filter. The function captures `this`, so the coordinator must not outlive the
        // fixture.
        args.makeNotebookViewModel = [this] { return reader::NotebookViewModel2::make(inputs()); };
        args.reader = reader;
        args.appConfig = config;
        coordinator = std::make_unique<NotebookCoordinatorOld>(args);
        QWidget* view = panel()->view();
        // A fixed size gives the layout and the screenshots the same width and height on each run.
        view->resize(336, 760);
        view->show();
        view->activateWindow();
        // Qt gives keyboard focus only to widgets in the active window, and the typing tests
        // depend on that focus.
        QApplication::setActiveWindow(view);
        settleUi();
    }
    panels::PanelViewController* panel() const { return coordinator->panelViewController(); }
    panels::PanelTableView* table() const { return panel()->tableView; }
    // Qt events and virtual time feed each other: an event may start a timer, and a timer may post
    // an event. Three rounds move the clock by 750 in all, and the last pass handles what the
    // final step posted.
    void settleUi()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            clock.advanceBy(250);
        }
        QApplication::processEvents();
    }
    // Null when the row is of another kind, which lets `shape()` find out the kind of a row by
    // trying each type in turn.
    template <class Row> Row* row(int index) const { return qobject_cast<Row*>(table()->viewAtRow(index)); }
    panels::ChapterHeaderCellView* chapter(int index) const
    {
        return row<panels::ChapterHeaderCellView>(index);
    }
    NotebookResultCellView* highlight(int index) const { return row<NotebookResultCellView>(index); }
    QString count() const { return panel()->actionLabel->text(); }
    // Turns the visible rows into text that can be compared at once: "# " marks a chapter with its
    // count, "! " a message, brackets the switch with a star on the chosen side, and a bare line a
    // passage.
    QStringList shape() const
    {
        QStringList out;
        // A row of unknown kind becomes "?" rather than being skipped, so the positions still
        // match the table's row numbers.
        for (int i = 0; i < table()->numberOfRows(); ++i) {
            if (auto* c = chapter(i))
                out << QStringLiteral("# %1 %2").arg(c->mainTextField->text(), c->trailingTextField->text());
            else if (auto* h = highlight(i))
                out << h->passageLabel()->text();
            else if (auto* s = row<SegmentedControlCellView>(i))
                out << QStringLiteral("[%1|%2]").arg(s->firstChosenState ? "Highlights*" : "Highlights",
                    s->firstChosenState ? "Notes" : "Notes*");
            else if (auto* n = row<panels::NullScreenCellView>(i))
                out << QStringLiteral("! %1").arg(n->titleTextField->text());
            else
                out << QStringLiteral("?");
        }
        return out;
    }
    // Selecting everything first makes the typed text replace the previous query. An empty text
    // would type nothing and leave the old query in place, so clearing needs a key press of its
    // own.
    void commitSearch(const QString& text)
    {
        auto* field = panel()->searchField.data();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settleUi();
    }
    void shoot(const QString& name) { testsupport::saveScreenshot(panel()->view(), name); }

    // Records what the panel asks of the reader: passages visited, highlights deleted and requests
    // to manage highlighters.
    std::shared_ptr<FakeReader> reader = std::make_shared<FakeReader>();
    std::shared_ptr<shell::AppConfiguration> config = std::make_shared<shell::AppConfiguration>();
    std::shared_ptr<reader::NotebookViewModel2> shared;
    std::unique_ptr<NotebookCoordinatorOld> coordinator;
};

} // namespace

TEST_F(OlderNotebookPanel, ListsChaptersWithTheFirstOpenAndTurnsToAClickedPassage)
{
    seedBook();
    open();
    EXPECT_EQ(count(), QStringLiteral("5 Highlights & Notes"));
    // Five highlights but six rows: the first chapter contributes its heading and three passages,
    // the other two only their headings because they are closed.
    EXPECT_EQ(shape(),
        (QStringList { "# " + ch1 + " (3)", "Why this book", "Sand is everywhere", "Rocks wear down",
            "# " + ch2 + " (1)", "# " + ch3 + " (1)" }));
    EXPECT_EQ(chapter(4)->trailingButton->toolTip(),
        QStringLiteral("Chapter %1, 1 items, Collapsed, click to expand").arg(ch2));
    // Separators: indented inside a chapter, full width under its last row.
    EXPECT_EQ(highlight(1)->bottomLine()->x(), 15);
    EXPECT_EQ(highlight(3)->bottomLine()->x(), 0);
    // Passages and notes stay plain text.
    EXPECT_EQ(highlight(2)->noteLabel()->text(), QStringLiteral("Grain <b>membrane</b>"));
    EXPECT_EQ(highlight(2)->noteLabel()->textFormat(), Qt::PlainText);
    shoot(QStringLiteral("notebook-older"));

    QTest::mouseClick(highlight(3)->passageLabel(), Qt::LeftButton);
    // Checked fatally, because the next line reads the first element.
    ASSERT_EQ(reader->visited.size(), 1u);
    EXPECT_EQ(reader->visited[0], rangeAt(0, 30).start());
    // Clicking a heading itself does nothing; its chevron opens and closes.
    QTest::mouseClick(chapter(4)->mainTextField, Qt::LeftButton);
    settleUi();
    EXPECT_EQ(table()->numberOfRows(), 6);
    QTest::mouseClick(chapter(4)->trailingButton, Qt::LeftButton);
    settleUi();
    // The second chapter's heading is row 4, so its first passage appears as row 5.
    EXPECT_EQ(shape()[5], QStringLiteral("Water falls"));
    QTest::mouseClick(chapter(4)->trailingButton, Qt::LeftButton);
    settleUi();
    EXPECT_EQ(table()->numberOfRows(), 6);
}

TEST_F(OlderNotebookPanel, ASubscribedHighlightShowsItsPublisherAndCannotBeEdited)
{
    seedBook();
    open();
    // The subscribed highlight lies in the second chapter, which starts closed and has to be
    // opened before its row exists.
    QTest::mouseClick(chapter(4)->trailingButton, Qt::LeftButton);
    settleUi();
    auto* row = highlight(5);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->passageLabel()->font().underline());
    // The tooltip joins the publisher's name and the note into one plain text.
    EXPECT_EQ(row->noteLabel()->toolTip(), QStringLiteral("Prof. Lee see class"));
    // The sharer's name in the label's own readable colour, not the
    // highlighter's light one.
    EXPECT_FALSE(row->noteLabel()->text().contains(QColor(highlights().getHexColor({ sharedId })).name()));
    EXPECT_GE(testsupport::contrast(row->noteLabel()->palette().color(QPalette::WindowText), Qt::white), 4.5);
    EXPECT_FALSE(row->addNoteButton()->isVisible());
    QTest::mouseClick(row->optionsButton(), Qt::LeftButton);
    ASSERT_TRUE(row->menuCoordinator());
    // Compare the 128 for an own highlight with a note in the next test: a subscribed one gets a
    // much shorter menu, in line with its hidden add button.
    EXPECT_EQ(row->menuCoordinator()->menuHeight(), 32);
    // Closed by hand, as no entry is chosen that would end the menu.
    row->menuCoordinator()->closePopup();
}

TEST_F(OlderNotebookPanel, AnEditedNoteIsStoredOnceAndShownAfterTheRedraw)
{
    seedBook();
    open();
    auto* row = highlight(2);
    QTest::mouseClick(row->optionsButton(), Qt::LeftButton);
    ASSERT_TRUE(row->menuCoordinator());
    EXPECT_EQ(row->menuCoordinator()->menuHeight(), 128);
    row->menuCoordinator()->rowSelected(3); // Edit Note
    settleUi();
    // Fetched again, since choosing the entry redraws the table and the earlier pointer may no
    // longer be the row on screen.
    row = highlight(2);
    ASSERT_TRUE(row->editing());
    EXPECT_TRUE(row->noteEditor()->isVisible());
    shoot(QStringLiteral("notebook-older-note-editing"));
    QTest::mouseClick(row->noteEditor()->viewport(), Qt::LeftButton);
    // The click may put the cursor anywhere in the note; moving it to the end makes the typed text
    // an addition.
    row->noteEditor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(row->noteEditor(), QStringLiteral(" grains"));
    QTest::mouseClick(row->saveButton(), Qt::LeftButton);
    // The store has to deliver the new note before the panel can redraw with it, hence this order.
    settle();
    settleUi();
    EXPECT_EQ(highlights().getNoteText({ a }), QStringLiteral("Grain <b>membrane</b> grains"));
    EXPECT_EQ(highlight(2)->noteLabel()->text(), QStringLiteral("Grain <b>membrane</b> grains"));

    // Saving the same text writes nothing.
    const QDateTime modified = highlights().getModifiedDate({ a });
    // Time moves on before the second save. Had the clock stood still, a needless write could
    // carry the same date and go unnoticed.
    clock.advanceBy(60'000);
    row = highlight(2);
    row->editNote();
    QTest::mouseClick(row->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(highlights().getModifiedDate({ a }), modified);

    // Escape leaves the editor without writing.
    row = highlight(2);
    row->editNote();
    QTest::mouseClick(row->noteEditor()->viewport(), Qt::LeftButton);
    QTest::keyClicks(row->noteEditor(), QStringLiteral("zzz"));
    QTest::keyClick(row->noteEditor(), Qt::Key_Escape);
    // Checked without settling: Escape closes the editor at once.
    EXPECT_FALSE(row->editing());
    settle();
    EXPECT_EQ(highlights().getNoteText({ a }), QStringLiteral("Grain <b>membrane</b> grains"));
}

TEST_F(OlderNotebookPanel, ANoteAddedToAHighlightWithoutOneIsStored)
{
    seedBook();
    open();
    // This highlight has no note, so its row offers the add button in place of a note.
    auto* row = highlight(3); // "Rocks wear down"
    ASSERT_TRUE(row->addNoteButton()->isVisible());
    QTest::mouseClick(row->addNoteButton(), Qt::LeftButton);
    settleUi();
    // As with editing, the click redraws the table, and the editor is found in the row fetched
    // afterwards.
    row = highlight(3);
    ASSERT_TRUE(row->editing());
    EXPECT_EQ(row->noteEditor()->placeholderText(), QStringLiteral("Add Note"));
    QTest::mouseClick(row->noteEditor()->viewport(), Qt::LeftButton);
    QTest::keyClicks(row->noteEditor(), QStringLiteral("erosion"));
    // A click elsewhere commits a changed note.
    table()->setFocus(Qt::MouseFocusReason);
    settle();
    settleUi();
    // Nothing was pressed to save: losing the focus was enough to store the note.
    EXPECT_EQ(highlights().getNoteText({ b }), QStringLiteral("erosion"));
    EXPECT_EQ(highlight(3)->noteLabel()->text(), QStringLiteral("erosion"));
}

TEST_F(OlderNotebookPanel, ReturnOnTheSelectedHighlightOpensItsMenu)
{
    seedBook();
    open();
    // The table needs the keyboard focus for Return to arrive. Row 0 is the chapter heading, so
    // row 1 is the first highlight.
    table()->setFocus();
    table()->becomeFirstResponder();
    table()->selectRow(1);
    QTest::keyPress(table(), Qt::Key_Return);
    QTest::keyRelease(table(), Qt::Key_Return);
    auto* row = highlight(1);
    ASSERT_TRUE(row->menuCoordinator());
    EXPECT_EQ(row->menuCoordinator()->menuHeight(), 96);
    // Delete highlight goes to the reader; the row leaves.
    row->menuCoordinator()->rowSelected(1);
    // The panel passes on the id and leaves the deleting to the reader. The row goes only when the
    // store's change comes back, which is why the count is read after settling.
    EXPECT_EQ(reader->deleted, (std::vector<std::int32_t> { front }));
    settle();
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("4 Highlights & Notes"));
    EXPECT_EQ(shape()[1], QStringLiteral("Sand is everywhere"));
}

TEST_F(OlderNotebookPanel, SearchShowsTheSwitchAndCountsAndAnEmptyQueryReturnsToTheList)
{
    seedBook();
    open();
    commitSearch(QStringLiteral("membrane"));
    // Passages and notes are searched separately. "membrane" occurs in one passage, "Membrane
    // walls", and in the note on "Sand is everywhere", so each side of the switch has one result.
    EXPECT_EQ(count(), QStringLiteral("1 Result in Highlights"));
    EXPECT_EQ(shape(), (QStringList { "[Highlights*|Notes]", "# " + ch3 + " (1)", "Membrane walls" }));
    EXPECT_EQ(table()->frameOfRow(0).height(), 40);
    shoot(QStringLiteral("notebook-older-results"));

    // The other segment searches the notes; the chosen one changes nothing.
    auto* segments = row<SegmentedControlCellView>(0);
    // Segment 0 is the highlights and segment 1 the notes.
    QTest::mouseClick(segments->segment(1), Qt::LeftButton);
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("1 Result in Notes"));
    EXPECT_EQ(shape(), (QStringList { "[Highlights|Notes*]", "# " + ch1 + " (1)", "Sand is everywhere" }));
    // The switch is fetched again because the results, and with them row 0, were redrawn.
    QTest::mouseClick(row<SegmentedControlCellView>(0)->segment(1), Qt::LeftButton);
    settleUi();
    EXPECT_EQ(coordinator->_searchFilter.value(), reader::NotebookSearchFilterEnum::notes);

    // A result follows the highlight: deleted, it leaves.
    highlights().remove({ a });
    settle();
    settleUi();
    EXPECT_EQ(count(), QStringLiteral("0 Results in Notes"));
    // The switch stays above the message, so the user can still change sides when one has no
    // results.
    EXPECT_EQ(shape(), (QStringList { "[Highlights|Notes*]", "! Nothing here!" }));

    // An empty query shows the list again.
    auto* field = panel()->searchField.data();
    field->setFocus();
    field->selectAll();
    // `commitSearch()` cannot empty the field, so the selected text is deleted with Backspace and
    // then committed.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    settleUi();
    EXPECT_FALSE(coordinator->_viewingSearchResults.value());
    // One fewer than at the start, since the highlight deleted above is missing from the full list
    // too.
    EXPECT_EQ(count(), QStringLiteral("4 Highlights & Notes"));
    EXPECT_EQ(shape()[0], "# " + ch1 + " (2)");
}

TEST_F(OlderNotebookPanel, AnEmptyNotebookSaysNothingHereYetAndAFilteredOneNothingHere)
{
    // Opened without seeding, so the notebook holds no highlights at all.
    open();
    EXPECT_EQ(shape(), (QStringList { "! Nothing here yet!" }));
    EXPECT_GE(table()->frameOfRow(0).height(), 392);
    auto* empty = row<panels::NullScreenCellView>(0);
    // The button is present only in some messages, so it is checked before the click.
    ASSERT_TRUE(empty->nullActionButton);
    QTest::mouseClick(empty->nullActionButton, Qt::LeftButton);
    settleUi();
    EXPECT_EQ(reader->manageHighlighters, 1);
    shoot(QStringLiteral("notebook-older-empty"));

    // With a filter set, the message no longer says "yet": the notebook may hold highlights that
    // the filter hides, and the hint points to the filters.
    coordinator->notebookViewModel()->_collectionType.accept(1);
    settleUi();
    EXPECT_EQ(shape(), (QStringList { "! Nothing here!" }));
    EXPECT_EQ(row<panels::NullScreenCellView>(0)->instructionsTextField->text(),
        QStringLiteral("Try a different search term or check your filters."));
    coordinator->notebookViewModel()->_collectionType.accept(0);
    settleUi();
}

TEST_F(OlderNotebookPanel, AnAssignmentShowsItsRangesAndTheOptionsActOnItsNotebook)
{
    seedBook();
    open();
    // Covers the first 10 positions of the first chapter. "Rocks wear down" starts at 30 and falls
    // outside. Setting the field alone changes nothing until `applyPageFilter()` is called.
    coordinator->pageFilter = { rangeAt(0, 0, 10) };
    coordinator->applyPageFilter();
    settle();
    settleUi();
    // The filtered list comes from a notebook of its own, so the shared one keeps its content and
    // settings. Being new, it needs `settle()` to receive its highlights.
    EXPECT_NE(coordinator->notebookViewModel(), shared);
    EXPECT_EQ(count(), QStringLiteral("1 Highlights & Notes"));
    EXPECT_EQ(shape(), (QStringList { "# " + ch1 + " (1)", "Sand is everywhere" }));

    // The options button opens the options of the notebook shown.
    QTest::mouseClick(panel()->action2Button, Qt::LeftButton);
    settleUi();
    auto* options = coordinator->notebookOptionsCoordinator();
    ASSERT_TRUE(options);
    // The options must act on the filtered notebook; bound to the shared one, they would change a
    // list that is not on screen.
    EXPECT_EQ(options->notebookViewModel(), coordinator->notebookViewModel());
    options->close();

    coordinator->pageFilter.clear();
    coordinator->applyPageFilter();
    settleUi();
    // Without ranges the coordinator goes back to the very same shared model. That one is already
    // filled, so `settleUi()` is enough here.
    EXPECT_EQ(coordinator->notebookViewModel(), shared);
    EXPECT_EQ(count(), QStringLiteral("5 Highlights & Notes"));
}
