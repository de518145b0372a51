// The assignment screens of a reader tab: the summary, the progress between
// readings, the completion, the reading rows and the question before leaving
// the assignment.

#include "assignments/BookAndAssignmentViewController.h"
#include "library/LibraryTestSupport.h"
#include "platform/Window.h"
#include "platform/accessibility/Accessibility.h"
#include "support/Contrast.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/ProgressButtons.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace assignments;

namespace {

// Each completion becomes one reading, with ids counted from 0 and descriptions from 1: { 100, 0 }
// gives r0, "Reading 1", at 100 and r1, "Reading 2", at 0. An empty vector gives an assignment
// without readings.
std::shared_ptr<AssignmentViewModel> assignmentOf(std::vector<std::int32_t> completions)
{
    KRAssignmentRecord record;
    record.uuid = QStringLiteral("a1");
    record.title = QStringLiteral("Cells: the first chapters");
    for (std::size_t i = 0; i < completions.size(); ++i) {
        KRReadingRecord reading;
        reading.uuid = QStringLiteral("r%1").arg(i);
        reading.desc = QStringLiteral("Reading %1").arg(i + 1);
        reading.completion = completions[i];
        record.readings.push_back(reading);
    }
    return std::make_shared<AssignmentViewModel>(record);
}

// The log keeps growing until it is cleared, so a test that compares the whole list has to clear
// it before the step it checks.
QStringList announcements()
{
    QStringList out;
    for (const auto& a : platform::Accessibility::announcements())
        out << a.text;
    return out;
}

// The screens run on virtual time: a test schedules something, moves the clock with advance() and
// then looks at the result, so no test really waits. The clock is declared first and so outlives
// the window and the configuration.
class AssignmentViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is static and shared by the whole process; entries left by an earlier test would
        // break the list comparisons.
        platform::Accessibility::clearAnnouncementsForTesting();
        // Two different colours at neighbouring indexes, so that a screen picking index 4 instead
        // of 5 is noticed.
        config->themeColorsB[4] = QColor(QStringLiteral("#AA5500"));
        config->themeColorsB[5] = QColor(QStringLiteral("#CC2200"));
    }
    void TearDown() override
    {
        window.setContentViewController(nullptr);
        // The forced VoiceOver value is static too. The focus test ends with it set to true, and
        // the tests after it must not inherit that.
        platform::Accessibility::setVoiceOverEnabledForTesting(std::nullopt);
    }
    // Puts a new T into the window, shows and activates it, and hands it the configuration last,
    // when it is already on screen. A second call replaces the content, so a pointer from an
    // earlier call is not used after it.
    template <typename T> T* shown()
    {
        auto* screen = new T;
        window.setContentViewController(screen);
        // A fixed size before showing keeps the layout the same for each test, which the pixel
        // checks of the rings rely on.
        window.resize(900, 800);
        window.show();
        screen->view()->show();
        screen->view()->activateWindow();
        // Makes Qt treat the window as the active one even where the window system does not grant
        // the activation.
        QApplication::setActiveWindow(screen->view()->window());
        screen->setAppConfig(config);
        return screen;
    }

    librarytest::VirtualTime clock;
    std::shared_ptr<shell::AppConfiguration> config = std::make_shared<shell::AppConfiguration>();
    platform::Window window;
};

} // namespace

TEST_F(AssignmentViewsTest, TheSummaryCountsTheReadingsAndOpensThem)
{
    auto* screen = shown<AssignmentFullViewController>();
    auto assignment = assignmentOf({ 100, 100, 100, 0 });
    std::vector<int> shownReadings;
    int started = 0;
    // The numbers are handed in, not counted by the test: three of four readings at 100 make 75
    // percent. The first callback receives the index of a reading, the second reports the start
    // button.
    screen->configure(
        75, 3, 4, assignment, std::nullopt, "Foundations of Cell Biology", "1.2",
        [&](int index) { shownReadings.push_back(index); }, [&] { ++started; });
    EXPECT_EQ(screen->fullViewXofXLabel->text(), "3/4");
    EXPECT_EQ(screen->fullViewCompletedLabel->text(), "Readings Complete");
    EXPECT_EQ(screen->fullViewAssignmentLabel->text(), "Cells: the first chapters");
    EXPECT_EQ(screen->fullViewBookTitle->text(), "Foundations of Cell Biology");
    EXPECT_EQ(screen->fullViewBookVersion->text(), "1.2");
    // The ring takes a fraction, so 75 percent becomes 0.75.
    EXPECT_FLOAT_EQ(screen->fullViewProgressCircle->percent, 0.75F);
    EXPECT_EQ(screen->fullViewProgressCircle->fillColor, config->themeColorB(5));
    EXPECT_EQ(platform::Accessibility::label(screen->fullViewProgressCircle), "3 of 4 readings complete!");
    // Four rows of 60 would need 240, but the area stops growing at three rows, 180.
    EXPECT_EQ(screen->fullViewReadingsHeight, 180);

    const auto rows = screen->readingRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->checkBoxButton->text(), "Complete");
    // A completion of 0 also reads "In progress"; there is no separate text for a reading not yet
    // begun.
    EXPECT_EQ(rows[3]->checkBoxButton->text(), "In progress");
    // The title and the check box of a row both open its reading and report its index from 0.
    // Clicking row 2 before row 1 also shows that the calls keep the order of the clicks.
    QTest::mouseClick(rows[2]->labelButton, Qt::LeftButton);
    QTest::mouseClick(rows[1]->checkBoxButton, Qt::LeftButton);
    EXPECT_EQ(shownReadings, std::vector<int>({ 2, 1 }));
    QTest::mouseClick(screen->fullViewStartButton, Qt::LeftButton);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(screen->fullViewStartButton->text(), "Start Assignment");
    // White on the brand colour, as the button paints it.
    EXPECT_EQ(screen->fullViewStartButton->palette().color(QPalette::ButtonText), QColor(Qt::white));
    EXPECT_EQ(screen->fullViewStartButton->font().pointSizeF(), toolkit::systemFont(16).pointSizeF());

    // Mean 100 is green; the readings' area follows their number.
    const struct {
        int count;
        int height;
    } heights[] = { { 0, 180 }, { 1, 60 }, { 2, 120 }, { 3, 180 }, { 5, 180 } };
    // Each row adds 60 up to the limit of three, so 2 gives 120 and 5 gives 180. No readings at
    // all give the full 180, not 0.
    for (const auto& h : heights) {
        // The same screen is configured again and again, so rows, height and colour from the
        // previous round must be replaced. Both callbacks are empty, as nothing is clicked here.
        screen->configure(100, h.count, h.count,
            assignmentOf(std::vector<std::int32_t>(std::size_t(h.count), 100)), std::nullopt, "B", "1", {},
            {});
        EXPECT_EQ(screen->fullViewReadingsHeight, h.height) << h.count;
        EXPECT_EQ(screen->fullViewProgressCircle->fillColor, QColor(QStringLiteral("#21A921")));
    }
}

TEST_F(AssignmentViewsTest, ReadingRowsShowTheirCompletion)
{
    struct Case {
        std::int32_t completion;
        bool selected;
        bool boxShown;
        const char* boxTitle;
        const char* titleColor;
    };
    // The values 100 and 99 sit on either side of the limit for a completed reading. The two cases
    // at 50 differ only in the selection, which alone brings up the check box of an unfinished
    // reading.
    const Case cases[] = {
        { 100, false, true, "Complete", "#21a921" },
        { 99, false, false, "In progress", "#000000" },
        { 50, false, false, "In progress", "#000000" },
        { 50, true, true, "In progress", "#000000" },
    };
    for (const Case& c : cases) {
        ReadingsCellView row;
        row.resize(400, 44);
        // The completed flag and the box title are worked out here from the completion, so the
        // test covers how the row displays them, not how they are chosen.
        row.configure("Reading", true, c.completion == 100, c.completion > 99 ? "Complete" : "In progress",
            "Reading tip", nullptr, 0, nullptr, c.selected, c.completion);
        // isVisible() is false for a child of a hidden widget, so the row must be shown before the
        // check box is asked.
        row.show();
        EXPECT_EQ(row.checkBoxButton->isVisible(), c.boxShown) << c.completion;
        EXPECT_EQ(row.checkBoxButton->text(), c.boxTitle);
        // Only a completed reading has an image in its box; the selected one at 50 shows the box
        // without it.
        EXPECT_EQ(row.checkBoxButton->image().isNull(), c.completion != 100);
        // QColor::name() writes its hex digits in lower case, and the expected colours are spelled
        // to match.
        EXPECT_EQ(row.labelButton->attributedTitle().attributes.foregroundColor.value().name(), c.titleColor);
        EXPECT_EQ(row.innerView->layer()->borderWidth(), c.selected ? 1.0 : 0.0);
        EXPECT_EQ(row.labelButton->toolTip(), "Reading tip");
    }
}

TEST_F(AssignmentViewsTest, FocusAndAnnouncementComeAfterTwoSeconds)
{
    // The spoken text is the same in both rounds; only the widget that receives the focus differs.
    for (bool voiceOver : { false, true }) {
        platform::Accessibility::clearAnnouncementsForTesting();
        platform::Accessibility::setVoiceOverEnabledForTesting(voiceOver);
        auto* progress = shown<AssignmentInProgressViewController>();
        // Before configure() the label already has a text, with both counts at zero.
        EXPECT_EQ(progress->fullViewIPAssignmentsLabel->text(), "0 of 0 readings complete!");
        progress->configure("Cells", 50, 1, 2, [] {});
        EXPECT_EQ(progress->fullViewIPAssignmentsLabel->text(), "1 of 2 readings complete!");
        EXPECT_EQ(progress->fullViewIPNextReadingButton->text(), "Next Reading");
        // The time stops at 1.9 and then at 2.1 seconds after configure(), just before and just
        // after the delay, so an early announcement is caught as well as a missing one.
        clock.advance(1.9);
        EXPECT_TRUE(announcements().isEmpty());
        clock.advance(0.2);
        EXPECT_EQ(announcements(), QStringList({ "Showing progress for assignment: Cells" }));
        // With VoiceOver the focus goes to the ring, otherwise to the button. The casts give both
        // branches of the conditional the common type it needs.
        QWidget* expected = voiceOver ? static_cast<QWidget*>(progress->fullViewIPProgressCircle)
                                      : static_cast<QWidget*>(progress->fullViewIPNextReadingButton);
        // The window is asked for its own focus widget, which it remembers whether or not it is
        // the active window.
        EXPECT_EQ(progress->view()->window()->focusWidget(), expected) << voiceOver;

        platform::Accessibility::clearAnnouncementsForTesting();
        auto* done = shown<AssignmentCompletedViewController>();
        // This screen gets no configure() call here, so the test starts the delay itself and
        // passes the name to be announced.
        done->scheduleFocusAndAnnouncement("Cells");
        clock.advance(2.1);
        EXPECT_EQ(announcements(), QStringList({ "Showing assignment completed: Cells" }));
        expected = voiceOver ? static_cast<QWidget*>(done->completedImage)
                             : static_cast<QWidget*>(done->fullViewCompletedButton);
        EXPECT_EQ(done->view()->window()->focusWidget(), expected) << voiceOver;
    }
}

TEST_F(AssignmentViewsTest, TheCompletionOffersDoneAndReadAgain)
{
    auto* done = shown<AssignmentCompletedViewController>();
    int closed = 0;
    int again = 0;
    done->closeAssignment = [&] { ++closed; };
    done->startReadingAgain = [&] { ++again; };
    EXPECT_EQ(done->fullViewCompletedButton->text(), "Done");
    EXPECT_EQ(done->fullViewAssigmentCompletedLabel->text(), "Your assignment is complete! Great job!");
    EXPECT_EQ(platform::Accessibility::label(done->completedImage), "Assignment completed");
    // A green disc with its white tick, not a plain disc: the tick's corner
    // lies a little left of and below the centre.
    const QImage mark = done->completedImage->pixmap().toImage();
    ASSERT_FALSE(mark.isNull());
    // The points are fractions of the image, so they fit any size: in a 64 by 64 image the tick is
    // read at (28, 42), with the centre at (32, 32).
    const QColor tick = mark.pixelColor(mark.width() * 14 / 32, mark.height() * 21 / 32);
    // On the vertical middle line near the top, at (32, 10) in the same image, which is clear of
    // the tick.
    const QColor disc = mark.pixelColor(mark.width() / 2, mark.height() / 6);
    EXPECT_GT(disc.green(), disc.red() + 80) << "green disc";
    // The weakest channel must exceed 200, so the point is close to white; a strong green fails
    // through its red and blue.
    EXPECT_GT(std::min({ tick.red(), tick.green(), tick.blue() }), 200) << "white tick";
    QTest::mouseClick(done->fullViewReadAgainButton, Qt::LeftButton);
    QTest::mouseClick(done->fullViewCompletedButton, Qt::LeftButton);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(closed, 1);
}

namespace {
// Only counts the requests to close and hides nothing, so the test can go on clicking the same
// question after a close.
struct Presenter : popups::PopupsProtocol {
    int closes = 0;
    void close() override { ++closes; }
};
} // namespace

TEST_F(AssignmentViewsTest, TheFullBookQuestionOpensTheTargetOrStays)
{
    GoToFullBookViewController question;
    Presenter presenter;
    question.setDelegate(&presenter);
    std::vector<KRBookLocation> opened;
    question.openInFullBook = [&](const KRBookLocation& target) { opened.push_back(target); };
    question.view()->show();
    EXPECT_EQ(question.question->text(), "This directs outside of the assignment. Open in full book.");
    EXPECT_EQ(question.okButton->toolTip(), "Yes, open in full book");
    EXPECT_EQ(question.cancelButton->toolTip(), "No, stay in assignment");

    // Without a target OK does nothing and the question stays.
    QTest::mouseClick(question.okButton, Qt::LeftButton);
    EXPECT_EQ(presenter.closes, 0);
    EXPECT_TRUE(opened.empty());
    testsupport::saveScreenshot(question.view(), "go-to-full-book");

    // Cancel asks for the close but opens nothing, which the single entry in opened confirms at
    // the end.
    QTest::mouseClick(question.cancelButton, Qt::LeftButton);
    EXPECT_EQ(presenter.closes, 1);
    question.location = KRBookLocation(4, 10);
    QTest::mouseClick(question.okButton, Qt::LeftButton);
    // With a target, OK both opens it and closes the question, taking the count from 1 to 2.
    EXPECT_EQ(presenter.closes, 2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], KRBookLocation(4, 10));
}

TEST_F(AssignmentViewsTest, TheTabShowsOneChildAndMakesEachViewOnce)
{
    auto* tab = new BookAndAssignmentViewController;
    window.setContentViewController(tab);
    window.show();
    auto* book = new platform::ViewController(tab);
    book->setView(new QWidget);
    // This is the child the tab goes back to when a reading is started from the summary or the
    // completion.
    tab->bookContainerVC = book;
    tab->setCurrentSubViewController(book);
    auto assignment = assignmentOf({ 100, 0 });
    tab->assignment = assignment;
    // One of two readings at 100 is 50 percent. The total comes before the completed count here,
    // while configure() of the screens takes the completed count first.
    tab->progress = [] { return AssignmentProgress { 50, 2, 1 }; };
    std::vector<int> selected;
    tab->selectReading = [&](int index) { selected.push_back(index); };

    tab->showAssignmentFullView();
    auto* summary = tab->fullView();
    EXPECT_EQ(tab->currentSubViewController(), summary);
    tab->showAssignmentFullView();
    EXPECT_EQ(tab->fullView(), summary) << "made once";
    // Starting selects reading 0 even though it is already at 100, then brings the book back. The
    // summary is hidden but kept.
    QTest::mouseClick(summary->fullViewStartButton, Qt::LeftButton);
    EXPECT_EQ(selected, std::vector<int>({ 0 }));
    EXPECT_EQ(tab->currentSubViewController(), book);
    EXPECT_FALSE(summary->view()->isVisible());

    tab->showAssignmentCompletedView();
    QTest::mouseClick(tab->completedView()->fullViewReadAgainButton, Qt::LeftButton);
    // Reading again starts from the first reading too, hence the second 0.
    EXPECT_EQ(selected, std::vector<int>({ 0, 0 }));
    EXPECT_EQ(tab->currentSubViewController(), book);

    // The progress view is named after the assignment.
    clock.advance(2.1);
    // The clock has just passed the delay, so whatever the earlier screens had scheduled is
    // already in the log. Clearing it now leaves only the progress view's announcement to compare.
    platform::Accessibility::clearAnnouncementsForTesting();
    tab->showAssignmentInProgressView();
    clock.advance(2.1);
    EXPECT_EQ(announcements(), QStringList({ "Showing progress for assignment: Cells: the first chapters" }));
}

namespace {

// The ring's empty track and the open inside it, from the ring's drawing:
// the track's colour on the left of the ring at its middle height, and the
// inner radius of the track.
struct RingShape {
    QColor track;
    // Read two pixels in from the ring widget's top left corner, outside the circle.
    QColor ground;
    double innerRadius;
};

// The origin is the ring's top left corner within the shot. Widget coordinates are used directly
// as pixel positions, so the shot must have one pixel per unit. The track colour is that of the
// empty track only while the progress does not cover the left side.
RingShape ringShape(toolkit::PercentCircleView* ring, const QImage& shot, QPoint origin)
{
    const QRectF square = toolkit::PercentRingGeometry::square(ring->size(), ring->outerWidth);
    const QPoint centre = origin + square.center().toPoint();
    // The radius runs to the middle of the stroke, which reaches half its width to each side: a
    // square of 100 with a stroke of 10 has radius 50 and an open middle of radius 45.
    const double radius = square.width() / 2;
    return { shot.pixelColor(centre.x() - int(radius), centre.y()), shot.pixelColor(origin + QPoint(2, 2)),
        radius - ring->outerWidth / 2 };
}

// Every pixel of a label's text (those near its text colour) lies inside
// the ring's open middle.
void expectInside(
    QLabel* label, toolkit::PercentCircleView* ring, double innerRadius, const QImage& shot, QWidget* screen)
{
    const QRectF square = toolkit::PercentRingGeometry::square(ring->size(), ring->outerWidth);
    const QColor ink = label->palette().color(QPalette::WindowText);
    // The shot shows the whole screen, so the label's area is moved into the screen's coordinates.
    const QRect area(label->mapTo(screen, QPoint(0, 0)), label->size());
    int drawn = 0;
    double farthest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // Equal colours have a contrast of 1. Up to 1.5 a pixel counts as text; the ground and
            // the faint smoothed edges of the letters are skipped.
            if (testsupport::contrast(shot.pixelColor(x, y), ink) > 1.5)
                continue;
            ++drawn;
            // Taken back into the ring's coordinates and measured from the middle of the pixel,
            // hence the added half.
            const QPointF d
                = QPointF(ring->mapFrom(screen, QPoint(x, y))) + QPointF(0.5, 0.5) - square.center();
            farthest = std::max(farthest, std::hypot(d.x(), d.y()));
        }
    // A label without any visible text would leave the farthest distance at 0 and pass the check
    // below.
    EXPECT_GT(drawn, 0) << label->text().toStdString() << " is not drawn";
    // Lines cut off by a label that is too low would also stay inside the ring, so a wrapped label
    // must have the height its text needs.
    if (label->wordWrap()) {
        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
            << label->text().toStdString() << " is cut";
    }
    EXPECT_LE(farthest, innerRadius) << label->text().toStdString() << " reaches " << farthest
                                     << " from the ring's centre";
}

// The name ends up in the test names and the screenshot names, so it has to be unique and made of
// letters and digits.
struct ScreenMode {
    const char* name;
    toolkit::Theme theme;
};

class AssignmentRingTest : public AssignmentViewsTest, public ::testing::WithParamInterface<ScreenMode> { };

} // namespace

// The rings of the summary and the progress screen: their texts lie inside
// the ring, the empty track stands out from the ground (3:1 at night; by day
// the design's light grey), and a completed reading's green reads on its row.
TEST_P(AssignmentRingTest, TheRingsTextsLieInsideAndItsTrackAndTheCompletedGreenRead)
{
    const bool night = GetParam().theme == toolkit::Theme::Night;
    auto* summary = shown<AssignmentFullViewController>();
    // The scope lives as long as its root.
    (new toolkit::ThemeScope(summary->view()))->setTheme(GetParam().theme);
    // At 0 percent the ring is nothing but track, which ringShape() needs for its colour. The
    // first reading is still at 100, so that row 0 has the green title checked further down.
    summary->configure(
        0, 0, 2, assignmentOf({ 100, 0 }), std::nullopt, "Foundations of Cell Biology", "1.2", {}, {});
    clock.advance(1.0);
    QApplication::processEvents();
    QImage shot = summary->view()->grab().toImage();
    auto* ring = summary->fullViewProgressCircle.data();
    RingShape shape = ringShape(ring, shot, ring->mapTo(summary->view(), QPoint(0, 0)));
    // The two limits form a band: on a black ground, 3:1 by the WCAG formula needs a luminance of
    // at least 0.1, and 0.4 is the upper end.
    if (night) {
        // A mid grey: no light ring on the dark screen, yet seen on it.
        EXPECT_LT(testsupport::luminance(shape.track), 0.4)
            << "the track " << shape.track.name().toStdString();
        EXPECT_GE(testsupport::contrast(shape.track, shape.ground), 3.0)
            << "the track " << shape.track.name().toStdString() << " on "
            << shape.ground.name().toStdString();
    } else
        EXPECT_EQ(shape.track.name(), "#ececec");
    expectInside(summary->fullViewXofXLabel, ring, shape.innerRadius, shot, summary->view());
    expectInside(summary->fullViewCompletedLabel, ring, shape.innerRadius, shot, summary->view());
    const auto rows = summary->readingRows();
    ASSERT_EQ(rows.size(), 2u);
    const QImage row = rows[0]->innerView->grab().toImage();
    const QColor rowGround = row.pixelColor(4, row.height() / 2);
    // geometry() is relative to the parent, so the crop fits the grabbed row as long as the button
    // is a direct child of innerView.
    const QColor green = testsupport::inkOf(row.copy(rows[0]->labelButton->geometry()), rowGround);
    // At night only legibility counts, at 4.5:1; by day the green must be exactly the design's.
    if (night)
        EXPECT_GE(testsupport::contrast(green, rowGround), 4.5)
            << green.name().toStdString() << " on " << rowGround.name().toStdString();
    else
        EXPECT_EQ(green.name(), "#21a921");
    testsupport::saveScreenshot(summary->view(), QStringLiteral("assignment-ring-%1").arg(GetParam().name));

    auto* progress = shown<AssignmentInProgressViewController>();
    (new toolkit::ThemeScope(progress->view()))->setTheme(GetParam().theme);
    progress->configure("Cells", 50, 1, 2, {});
    // One second stays short of the two-second delay, so the picture is taken before the focus
    // moves.
    clock.advance(1.0);
    QApplication::processEvents();
    shot = progress->view()->grab().toImage();
    ring = progress->fullViewIPProgressCircle.data();
    // Only the inner radius is used from here on. At 50 percent the sampled colour need not be
    // that of the empty track, so it is not checked.
    shape = ringShape(ring, shot, ring->mapTo(progress->view(), QPoint(0, 0)));
    expectInside(progress->fullViewIPXofXLabel, ring, shape.innerRadius, shot, progress->view());
    expectInside(progress->fullViewIPCompletedLabel, ring, shape.innerRadius, shot, progress->view());
    testsupport::saveScreenshot(
        progress->view(), QStringLiteral("assignment-progress-%1").arg(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Modes, AssignmentRingTest,
    ::testing::Values(
        ScreenMode { "Day", toolkit::Theme::Day }, ScreenMode { "Night", toolkit::Theme::Night }),
    [](const ::testing::TestParamInfo<ScreenMode>& info) { return std::string(info.param.name); });
