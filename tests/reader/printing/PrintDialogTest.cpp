/*
 * Drives the print dialog through real key presses and mouse clicks and checks its fields, error
 * line, history section and the ranges it hands to the reader. The fixture puts a virtual main
 * clock under the dialog, so history animations and queued work move on when a test calls run.
 * Tests set the book's label or the history relay first and then call fill, which populates and
 * shows the dialog; the result is read back from the dialog, the recording reader, the recording
 * popup or the scripted alerts. The last test checks the error's colour on day and night grounds.
 */
#include "platform/Alert.h"
#include "platform/MainClock.h"
#include "platform/Window.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/PopupsProtocols.h"
#include "reader/core/model/NullReaderCoordinator.h"
#include "reader/core/model/ReaderCoordinatorProtocol.h"
#include "reader/printing/PageStepper.h"
#include "reader/printing/PercentBasedPrintViewController.h"
#include "reader/printing/PrintHistoryItemViewController.h"
#include "rx/TestScheduler.h"
#include "shell/adapters/BookProtocol.h"
#include "support/Contrast.h"
#include "support/StubBook.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/BasicView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using reader::printing::PercentBasedPrintViewController;
using Records = std::vector<KRPrintRangeHistoryRecord>;

// i, ii, 1 … 10, a second "1", "iv" and "IV".
QStringList bookLabels()
{
    // Positions count from 0, so a number n sits at n + 1: "1" is at 2, "5" at 6 and "10" at 11.
    // The second "1" is at 12, "iv" at 13 and "IV" at 14. The index expectations of the tests
    // below depend on this layout, so a label added at the front shifts them all.
    QStringList labels { QStringLiteral("i"), QStringLiteral("ii") };
    for (int n = 1; n <= 10; ++n)
        labels.append(QString::number(n));
    labels << QStringLiteral("1") << QStringLiteral("iv") << QStringLiteral("IV");
    return labels;
}

// A book whose location answers the page label the test sets.
class LabelledBook : public testsupport::StubBook {
public:
    LabelledBook()
    {
        pageLabels = true;
        kind = 2;
    }
};

// The reader as the dialog sees it: it records the ranges it is asked to
// print.
class RecordingReader : public readertest::NullReaderCoordinator {
public:
    // Pairs of from and to labels in the order of the calls. They are labels and not positions, so
    // a history range whose labels the book lacks can be recorded too.
    std::vector<std::pair<QString, QString>> printed;

    void printPages(const QString& from, const QString& to) override { printed.emplace_back(from, to); }
};

// Stands in for the popup that holds the dialog. It counts the close requests and closes nothing,
// so a test can go on looking at the dialog afterwards.
class RecordingPopup : public QObject, public popups::PopupsProtocol {
public:
    int closed = 0;
    void close() override { ++closed; }
};

// Builds the ranges 1 - 2, 2 - 3 and so on: ranges(2) gives "1" to "2" and "2" to "3". The first
// row therefore reads "Pages 1 - 2" for any count above zero, and the last one runs from count to
// count + 1. Zero gives an empty history.
Records ranges(int count)
{
    Records records;
    for (int n = 0; n < count; ++n)
        records.push_back({ QString::number(n + 1), QString::number(n + 2) });
    return records;
}

// Members are destroyed in reverse order of declaration, so the dialog goes first, while the
// popup, history, reader, book and clock it was given still exist. Keep the dialog last when
// adding members.
class PrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock goes in before the view is made, so that whatever the dialog schedules from
        // then on lands on virtual time and waits for run.
        platform::MainClock::install(&clock);
        appWindow.show(); // announcements go to the main window
        platform::Accessibility::clearAnnouncementsForTesting();
        dialog.view();
        dialog.setDelegate(&popup);
    }
    // The clock is a member of the fixture, so the global pointer to it has to be cleared before
    // the fixture is destroyed.
    void TearDown() override { platform::MainClock::install(nullptr); }

    // May be called repeatedly on the same dialog, as each print command does. The default
    // location is an empty one whose label comes from book->label, while nullopt means that there
    // is no location at all. The history relay holds its latest value, so ranges accepted before
    // this call show up at once.
    void fill(QStringList labels = bookLabels(), std::optional<KRBookLocation> location = KRBookLocation())
    {
        dialog.populate(location, book, toolkit::WeakRef<reader::ReaderCoordinatorProtocol>(reader),
            std::weak_ptr<void>(), history.asObservable(), labels);
        dialog.view()->show();
    }
    // Selects the field's text and types over it, one key at a time.
    void type(QLineEdit* field, const QString& text)
    {
        // The backspace deletes the whole selection, so the field is empty for a moment. After
        // that the dialog sees each prefix of the text: typing "10" passes through "1", which is a
        // label itself. A text meant to leave the position alone must therefore have no prefix
        // that is a label.
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    void clickPrint() { QTest::mouseClick(dialog.printButton(), Qt::LeftButton); }
    void step(reader::printing::PageStepper* stepper, bool up)
    {
        QTest::mouseClick(up ? stepper->upButton() : stepper->downButton(), Qt::LeftButton);
    }
    void clickHeader() { QTest::mouseClick(dialog.printHistoryButton(), Qt::LeftButton); }
    // Runs the main queue for the given virtual seconds.
    void run(double seconds = 0.001) { clock.advanceBy(static_cast<rx::Tick>(seconds * 1000)); }
    // These read the texts of the fields, which can differ from the stored positions while a field
    // holds something that is not a label.
    QString fromText() const { return dialog.fromTextField()->text(); }
    QString toText() const { return dialog.toTextField()->text(); }
    bool announced(const QString& text) const
    {
        // Looks for an exact match among all announcements since the last clear, in any order.
        // Clear them before the action under test, or an earlier identical announcement satisfies
        // the check.
        for (const auto& announcement : platform::Accessibility::announcements())
            if (announcement.text == text)
                return true;
        return false;
    }

    rx::TestScheduler clock;
    platform::Window appWindow;
    platform::ScriptedAlertPresenter alerts;
    std::shared_ptr<LabelledBook> book = std::make_shared<LabelledBook>();
    std::shared_ptr<RecordingReader> reader = std::make_shared<RecordingReader>();
    rx::BehaviorRelay<Records> history { Records() };
    RecordingPopup popup;
    PercentBasedPrintViewController dialog;
};

TEST_F(PrintDialogTest, BothFieldsStartOnThePageOfTheLocation)
{
    struct Case {
        const char* label;
        bool hasLocation;
        const char* expected;
        int position;
    };
    // "3" is the fourth entry of positions 2 to 11 less one, at 4 when counted from 0 over the
    // whole list. "IV" must give 14 and not the 13 of "iv", so the match respects case. An unknown
    // label and a missing location both fall back to position 0, whose label is "i".
    const std::vector<Case> cases = {
        { "3", true, "3", 4 }, { "1", true, "1", 2 }, // a repeated label: its first position
        { "IV", true, "IV", 14 }, { "xx", true, "i", 0 }, // not a label of the list
        { "3", false, "i", 0 }, // no location
    };
    // The same dialog is filled again for every case, so a position left over from the case before
    // would show up as a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        book->label = QString::fromUtf8(c.label);
        fill(bookLabels(), c.hasLocation ? std::optional<KRBookLocation>(KRBookLocation()) : std::nullopt);
        EXPECT_EQ(fromText(), QString::fromUtf8(c.expected));
        EXPECT_EQ(toText(), QString::fromUtf8(c.expected));
        EXPECT_EQ(dialog.fromPageIndex(), c.position);
        EXPECT_EQ(dialog.toPageIndex(), c.position);
        EXPECT_TRUE(dialog.printButton()->isVisible());
        EXPECT_TRUE(dialog.printButton()->isEnabled());
        EXPECT_FALSE(dialog.workingSpinner()->isVisible());
        // isHidden reads the label's own flag, while isVisible also depends on the windows around
        // it. The error is thus checked for its own state and not for whether the dialog happens
        // to be on screen.
        EXPECT_TRUE(dialog.errorLabel()->isHidden());
    }
}

TEST_F(PrintDialogTest, TypedLabelsSelectTheirFirstPositionExactly)
{
    book->label = QStringLiteral("i");
    fill();
    struct Case {
        const char* typed;
        bool intoFrom;
        int position; // -1: not a label
    };
    // The cases build on each other, since no fill comes between them. The rejected texts are
    // chosen so that none of their prefixes is a label: "Iv" passes through "I" and "x1" through
    // "x". A text such as "1x" would first move the field to position 2 and break the comparison
    // with the position before.
    const std::vector<Case> cases = {
        { "5", true, 6 },
        { "1", false, 2 },
        { "iv", true, 13 },
        { "IV", false, 14 },
        { "Iv", true, -1 },
        { "x1", false, -1 },
        { "0", true, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* field = c.intoFrom ? dialog.fromTextField() : dialog.toTextField();
        // Read before typing, because a rejected text must leave the last accepted position in
        // place. When "Iv" is typed, the from field still stands at 13 from "iv".
        const int before = c.intoFrom ? dialog.fromPageIndex() : dialog.toPageIndex();
        platform::Accessibility::clearAnnouncementsForTesting();
        type(field, QString::fromUtf8(c.typed));
        const int after = c.intoFrom ? dialog.fromPageIndex() : dialog.toPageIndex();
        if (c.position < 0) {
            EXPECT_EQ(after, before);
            EXPECT_FALSE(dialog.errorLabel()->isHidden());
            EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("Page not found"));
            EXPECT_TRUE(announced(QStringLiteral("Page not found")));
            // The error line needs room: the divider, and with it the history section below, moves
            // down by 16 while the error shows and returns when it goes.
            EXPECT_EQ(dialog.dividerTop(), dialog.topConstraintNoErrors() + 16);
            // Back to a label: the error goes.
            type(field, field == dialog.fromTextField() ? QStringLiteral("i") : QStringLiteral("IV"));
            EXPECT_TRUE(dialog.errorLabel()->isHidden());
            EXPECT_EQ(dialog.dividerTop(), dialog.topConstraintNoErrors());
        } else {
            EXPECT_EQ(after, c.position);
            EXPECT_TRUE(dialog.errorLabel()->isHidden());
        }
    }
}

TEST_F(PrintDialogTest, SteppersMoveByPositionAndStopAtBothEnds)
{
    book->label = QStringLiteral("i");
    fill();
    step(dialog.fromStepper(), false); // already at the first label
    EXPECT_EQ(fromText(), QStringLiteral("i"));
    // Two steps from position 0 reach 2, the first "1".
    step(dialog.fromStepper(), true);
    step(dialog.fromStepper(), true);
    EXPECT_EQ(fromText(), QStringLiteral("1"));
    EXPECT_EQ(toText(), QStringLiteral("i")); // the other end keeps its position
    // Twenty clicks are more than the 14 steps from "i" to the end, so the surplus ones must
    // neither wrap around nor run past the list. The last label is reached by position, which
    // takes the walk through the second "1" at 12.
    for (int n = 0; n < 20; ++n)
        step(dialog.toStepper(), true);
    EXPECT_EQ(toText(), QStringLiteral("IV"));
    EXPECT_EQ(dialog.toPageIndex(), 14);
    // The from end stands at position 2 by now, yet its stepper reads 0. The position is kept by
    // the dialog, and the stepper's value does not accumulate the clicks.
    EXPECT_EQ(dialog.fromStepper()->value(), 0);

    // A typed text that was not accepted is replaced by the stored position.
    type(dialog.fromTextField(), QStringLiteral("nope"));
    EXPECT_FALSE(dialog.errorLabel()->isHidden());
    // The rejected text left position 2 in place, so one step up gives 3, the label "2", and the
    // field and the error both recover.
    step(dialog.fromStepper(), true);
    EXPECT_EQ(fromText(), QStringLiteral("2"));
    EXPECT_TRUE(dialog.errorLabel()->isHidden());
}

TEST_F(PrintDialogTest, PrintHandsTheRangeToTheReaderOrShowsWhyNot)
{
    book->label = QStringLiteral("i");
    fill();
    // "10" is at position 11 and "5" at position 6, so the range runs backwards. Each field is
    // valid by itself, which is why the order is not judged until the print button is clicked.
    type(dialog.fromTextField(), QStringLiteral("10"));
    type(dialog.toTextField(), QStringLiteral("5"));
    EXPECT_TRUE(dialog.errorLabel()->isHidden()); // the fields accept an inverted range
    clickPrint();
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("Invalid page range"));
    EXPECT_FALSE(dialog.errorLabel()->isHidden());
    EXPECT_TRUE(reader->printed.empty());

    // Equal ends are a valid range of one page. The next click prints "ii" to "10", and the one
    // after that must add nothing, which leaves exactly two recorded pairs.
    type(dialog.toTextField(), QStringLiteral("10"));
    clickPrint(); // one page
    type(dialog.fromTextField(), QStringLiteral("ii"));
    clickPrint();
    type(dialog.toTextField(), QStringLiteral("x"));
    clickPrint(); // not a label: nothing printed
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("Page not found"));
    EXPECT_EQ(reader->printed, (std::vector<std::pair<QString, QString>> { { "10", "10" }, { "ii", "10" } }));
    EXPECT_EQ(popup.closed, 0); // printing leaves the dialog open
}

TEST_F(PrintDialogTest, ABookWithoutLabelsEndsInPrintingFailedAndCloses)
{
    // With an empty label list there is no position to start from. Time has to pass before the
    // checks, since the alert and the close need not happen inside populate itself.
    fill(QStringList());
    run(0.5);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown().front().alert.messageText, QStringLiteral("Printing failed"));
    EXPECT_EQ(alerts.shown().front().alert.informativeText,
        QStringLiteral("Cannot print book, it does not have page labels"));
    EXPECT_EQ(popup.closed, 1);
}

TEST_F(PrintDialogTest, HistoryHeightsFollowTheNumberOfRanges)
{
    struct Case {
        int ranges;
        double open;
    };
    // The open height grows with the rows up to three: 48 without any, then 90, 125 and 158. Five
    // ranges stay at 158, so further rows do not make the dialog taller. The collapsed height is
    // 48 in all cases.
    for (const Case c :
        { Case { 0, 48 }, Case { 1, 90 }, Case { 2, 125 }, Case { 3, 158 }, Case { 5, 158 } }) {
        SCOPED_TRACE(c.ranges);
        // Accepted before fill, so the rows come from the value the relay already holds.
        history.accept(ranges(c.ranges));
        fill();
        EXPECT_FALSE(dialog.isExpanded());
        EXPECT_EQ(dialog.historyHeight(), 48);
        EXPECT_EQ(dialog.printHistoryItemVCs().size(), static_cast<std::size_t>(c.ranges));
        EXPECT_EQ(dialog.printHistoryButton()->isEnabled(), c.ranges > 0);
        // A freshly filled dialog names the number of items in the tooltip. After a click on the
        // header the tooltip gives the new state without the number, as the checks further down
        // show.
        EXPECT_EQ(dialog.printHistoryButton()->toolTip(),
            QStringLiteral("Print History, %1 items, Collapsed, click to expand").arg(c.ranges));
        if (c.ranges == 0)
            continue;
        EXPECT_EQ(
            dialog.printHistoryItemVCs().front()->printJobTextField()->text(), QStringLiteral("Pages 1 - 2"));
        EXPECT_EQ(dialog.printHistoryItemVCs().back()->printButton()->toolTip(),
            QStringLiteral("Print Pages %1 - %2 again").arg(c.ranges).arg(c.ranges + 1));

        platform::Accessibility::clearAnnouncementsForTesting();
        clickHeader();
        // Stops in the middle of the animation, when the height must lie strictly between 48 and
        // the open height. The following 0.2 seconds bring the total to 0.35, which is past the
        // end of the animation.
        run(0.15);
        EXPECT_FALSE(dialog.isExpanded()); // the flag changes when the animation ends
        EXPECT_GT(dialog.historyHeight(), 48);
        EXPECT_LT(dialog.historyHeight(), c.open);
        run(0.2);
        EXPECT_TRUE(dialog.isExpanded());
        EXPECT_EQ(dialog.historyHeight(), c.open);
        // The extra 1 is the divider between the fields and the history section. For two ranges
        // the view is dividerTop + 126 high, so the window follows the section as it opens.
        EXPECT_EQ(dialog.view()->height(), dialog.dividerTop() + 1 + c.open);
        EXPECT_EQ(dialog.printHistoryButton()->toolTip(),
            QStringLiteral("Print History, Expanded, click to collapse"));
        EXPECT_TRUE(announced(QStringLiteral("Expanded the Print History section")));

        clickHeader();
        run(0.35);
        EXPECT_FALSE(dialog.isExpanded());
        EXPECT_EQ(dialog.historyHeight(), 48);
        EXPECT_EQ(dialog.printHistoryButton()->toolTip(),
            QStringLiteral("Print History, Collapsed, click to expand"));
        EXPECT_TRUE(announced(QStringLiteral("Collapsed the Print History section")));
    }
    // An empty history's header cannot be clicked.
    history.accept(Records());
    fill();
    // The header's button is disabled for an empty history, so the click starts no animation and
    // no amount of time opens the section.
    clickHeader();
    run(0.5);
    EXPECT_FALSE(dialog.isExpanded());
    EXPECT_EQ(dialog.historyHeight(), 48);
}

TEST_F(PrintDialogTest, ARowPrintsItsRangeAgainEvenWhileAnErrorShows)
{
    // Two equal rows check that a row is found by its place and that duplicates are kept. The
    // third holds labels that the book does not have: a history range goes to the reader as it was
    // stored, without a lookup in the label list.
    history.accept({ { QStringLiteral("iv"), QStringLiteral("2") },
        { QStringLiteral("iv"), QStringLiteral("2") }, { QStringLiteral("gone"), QStringLiteral("gone2") } });
    fill();
    type(dialog.fromTextField(), QStringLiteral("nope"));
    ASSERT_FALSE(dialog.errorLabel()->isHidden());
    clickHeader();
    run(0.5);
    dialog.view()->resize(dialog.view()->size());
    for (int row : { 1, 2 })
        QTest::mouseClick(
            dialog.printHistoryItemVCs().at(static_cast<std::size_t>(row))->printButton(), Qt::LeftButton);
    EXPECT_EQ(
        reader->printed, (std::vector<std::pair<QString, QString>> { { "iv", "2" }, { "gone", "gone2" } }));
    // Printing from the history touches neither the fields nor their error, so the user's
    // unfinished input survives.
    EXPECT_EQ(fromText(), QStringLiteral("nope"));
    EXPECT_FALSE(dialog.errorLabel()->isHidden());
}

TEST_F(PrintDialogTest, ANewHistoryRebuildsTheRowsAndKeepsWhatTheUserEntered)
{
    book->label = QStringLiteral("i");
    history.accept(ranges(1));
    fill();
    clickHeader();
    run(0.5);
    ASSERT_TRUE(dialog.isExpanded());
    // One field holds an accepted label and the other a rejected text, so the update below must
    // preserve both a position and a text that has none.
    type(dialog.fromTextField(), QStringLiteral("4"));
    type(dialog.toTextField(), QStringLiteral("zz"));
    ASSERT_FALSE(dialog.errorLabel()->isHidden());

    // This arrives through the subscription made in fill, with no new populate. The rows are
    // rebuilt, and the open section goes straight from the height for one range, 90, to the 125
    // for two.
    history.accept(ranges(2)); // a print job ended
    EXPECT_EQ(dialog.printHistoryItemVCs().size(), 2u);
    EXPECT_TRUE(dialog.isExpanded());
    EXPECT_EQ(dialog.historyHeight(), 125);
    EXPECT_EQ(dialog.printHistoryButton()->toolTip(),
        QStringLiteral("Print History, 2 items, Expanded, click to collapse"));
    EXPECT_EQ(fromText(), QStringLiteral("4"));
    EXPECT_EQ(toText(), QStringLiteral("zz"));
    // "4" sits at position 5, so the stored position survives along with the visible text.
    EXPECT_EQ(dialog.fromPageIndex(), 5);
    EXPECT_FALSE(dialog.errorLabel()->isHidden());

    // The next print command starts afresh, collapsed.
    fill();
    EXPECT_FALSE(dialog.isExpanded());
    EXPECT_EQ(dialog.historyHeight(), 48);
    EXPECT_EQ(fromText(), QStringLiteral("i"));
    EXPECT_TRUE(dialog.errorLabel()->isHidden());
    testsupport::saveScreenshot(dialog.view(), QStringLiteral("print-dialog-history-collapsed"));
}

TEST_F(PrintDialogTest, AGoneReaderPrintsNothing)
{
    history.accept(ranges(1));
    fill();
    // Drops the fixture's strong reference. The dialog was given a weak one, so both ways of
    // printing, the button and a history row, find no reader and have to end quietly without an
    // alert.
    reader.reset();
    clickPrint();
    // Called directly, because the history section is collapsed here and its rows are not open to
    // a click.
    dialog.printHistoryItem(0);
    run(0.5);
    EXPECT_TRUE(alerts.shown().empty());
}

// Pictures of the dialog in its states for a person to look at (written
// only when SCREENSHOT_DIR is set).
TEST_F(PrintDialogTest, ScreensAsTheUserSeesThem)
{
    book->label = QStringLiteral("1");
    fill();
    testsupport::saveScreenshot(dialog.view(), QStringLiteral("print-dialog"));
    type(dialog.fromTextField(), QStringLiteral("x"));
    testsupport::saveScreenshot(dialog.view(), QStringLiteral("print-dialog-page-not-found"));
    type(dialog.fromTextField(), QStringLiteral("5"));
    type(dialog.toTextField(), QStringLiteral("2"));
    clickPrint();
    testsupport::saveScreenshot(dialog.view(), QStringLiteral("print-dialog-invalid-range"));
    // One and two ranges give two different heights, and five show the section at its full height
    // with more rows than it grows for.
    for (int count : { 1, 2, 5 }) {
        history.accept(ranges(count));
        fill();
        clickHeader();
        run(0.5);
        ASSERT_TRUE(dialog.isExpanded());
        testsupport::saveScreenshot(dialog.view(), QStringLiteral("print-dialog-history-%1-open").arg(count));
    }
}

} // namespace

namespace {

// The error under the fields, in the reading mode of the place the dialog
// opens from: red by day as before, a red that reads on the night ground.
TEST_F(PrintDialogTest, TheErrorReadsInDayAndNight)
{
    // The place is declared in the test, so it outlives the loop but not the fixture's dialog. The
    // scope hangs on it, and the dialog's view borrows that scope, so a theme set on the place
    // must reach the dialog without its being filled again.
    QWidget place;
    auto* scope = new toolkit::ThemeScope(&place);
    toolkit::ThemeScope::lend(dialog.view(), &place);
    book->label = QStringLiteral("i");
    fill();
    for (const auto theme : { toolkit::Theme::Night, toolkit::Theme::Day }) {
        const bool night = theme == toolkit::Theme::Night;
        SCOPED_TRACE(night ? "Night" : "Day");
        scope->setTheme(theme);
        type(dialog.toTextField(), QStringLiteral("x"));
        // With a text that is not a label, the print button leaves "Page not found" standing, so
        // both themes are compared on the same text.
        clickPrint();
        // Lets pending theme changes, layouts and repaints finish before the pixels are grabbed.
        QCoreApplication::processEvents();
        QLabel* error = dialog.errorLabel();
        ASSERT_EQ(error->text(), QStringLiteral("Page not found"));
        ASSERT_TRUE(error->isVisible());
        const QImage part
            = dialog.view()->grab(QRect(error->mapTo(dialog.view(), QPoint(0, 0)), error->size())).toImage();
        // The top right corner of the label is taken as the bare ground. This holds as long as the
        // error text does not reach that corner.
        const QColor ground = part.pixelColor(part.width() - 1, 0);
        EXPECT_EQ(testsupport::luminance(ground) < 0.2, night) << ground.name().toStdString();
        const QColor ink = testsupport::inkOf(part, ground);
        if (night) {
            EXPECT_GE(testsupport::contrast(ink, ground), 4.5)
                << ink.name().toStdString() << " on " << ground.name().toStdString();
        } else {
            EXPECT_EQ(ink, QColor(0xFF, 0x00, 0x00)) << ink.name().toStdString();
        }
        // Qt gives colours without a hue, such as grey, the hue -1, which would pass the first
        // test. The lower bound on saturation is what rejects them.
        EXPECT_TRUE(ink.hsvHue() <= 10 && ink.hsvSaturation() >= 100)
            << "still red: " << ink.name().toStdString();
    }
}

} // namespace
