/*
 * Checks the reader options popup: which rows it shows and how tall it gets, how its text size and
 * zoom steps are computed, and what its buttons ask of the page view and coordinator. Each test
 * sets the book and page view, calls show() to build a model and fill the popup, then clicks and
 * reads the recorded calls. The facing pages tests also advance the test clock, because the popup
 * closes at once and its reopening is requested later.
 */
#include "OptionsTestSupport.h"

#include "platform/accessibility/Accessibility.h"
#include "reader/panels/options/ReaderOptionsViewController.h"
#include "reader/panels/options/Storyboards.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/controls/Slider.h"
#include "toolkit/views/StoryboardInstantiation.h"

using namespace options;
using namespace optionstest;

namespace {

// Stands in for the popup's delegate and only counts how often it is asked to close.
class FakePresenter : public QObject, public popups::PopupsProtocol {
public:
    void close() override { ++closes; }
    int closes = 0;
};

class ReaderOptions : public ReaderFixture {
protected:
    void SetUp() override
    {
        ReaderFixture::SetUp();
        // Starts with zoom and both fit modes available; tests switch off what they want gone
        // before calling show().
        pageView->zoomable = true;
        pageView->fitWidthPossible = true;
        pageView->fitHeightPossible = true;
        registerStoryboardScenes();
        popup = toolkit::instantiateController<ReaderOptionsViewController>(
            platform::Storyboard::named("Reader"));
    }
    void TearDown() override
    {
        // Deleted before the base releases the coordinator and model, and before the presenter
        // member it has as its delegate is destroyed.
        delete popup;
        ReaderFixture::TearDown();
    }

    // Builds a new model on each call, so a test may change the page view and call it again on the
    // same popup. The model is assigned before view() and populate() run.
    void show()
    {
        makeModel();
        popup->readerViewModel = model;
        popup->view();
        popup->populate(toolkit::WeakRef<reader::ReaderCoordinatorProtocol>(coordinator.get()), pageView);
        popup->setDelegate(&presenter);
    }

    FakePresenter presenter;
    ReaderOptionsViewController* popup = nullptr;
};

// One book and page view combination with the height and visibility expected of it. Kind 0 is used
// for the fixed-layout cases and 1 for the reflowable ones; fit sets both fit width and fit
// height.
struct HeightCase {
    const char* name;
    int kind;
    bool sideLoaded;
    bool fit;
    bool zoom;
    bool textSize;
    int height;
    bool boxShown;
    bool settingsShown;
};

class ReaderOptionsHeights : public ReaderOptions, public ::testing::WithParamInterface<HeightCase> { };

TEST_P(ReaderOptionsHeights, ThePopupTakesTheRowsThePageViewServes)
{
    const HeightCase& c = GetParam();
    book->kind = c.kind;
    book->sideLoaded = c.sideLoaded;
    pageView->fitWidthPossible = c.fit;
    pageView->fitHeightPossible = c.fit;
    pageView->zoomable = c.zoom;
    pageView->textSizeSettable = c.textSize;
    show();
    EXPECT_EQ(popup->view()->height(), c.height);
    EXPECT_EQ(!popup->pageViewBox->isHidden(), c.boxShown);
    EXPECT_EQ(!popup->fastHighlightingButton->isHidden(), c.settingsShown);
}

// The full popup is 339 high. Dropping the page rows leaves 10 + 70 + 30 + 35 + 74 = 219, which is
// 120 less, the height of the page view box checked below. Side-loading a reflowable book takes
// off 74 for 265, and losing zoom alone takes off 27 for 312.
INSTANTIATE_TEST_SUITE_P(Books, ReaderOptionsHeights,
    ::testing::Values(HeightCase { "fullFixedLayout", 0, false, true, true, true, 339, true, true },
        HeightCase { "fullReflowable", 1, false, true, true, true, 339, true, true },
        HeightCase {
            "reflowableWithoutPageRows", 1, false, false, false, true, 10 + 70 + 30 + 35 + 74, false, true },
        HeightCase { "sideLoadedReflowable", 1, true, true, true, true, 339 - 74, true, false },
        HeightCase { "fixedLayoutWithoutZoom", 0, false, true, false, true, 339 - 27, true, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderOptions, TheFullLayoutPlacesEveryRow)
{
    book->kind = 0;
    show();
    // The positions build on each other: the zoom row starts 30 below fit height, and its 27 bring
    // the box to 120. Text size follows 10 further down at 130, then facing pages at 200 and
    // continuous scroll at 230.
    EXPECT_EQ(popup->fitHeightTopConstraint, 63);
    EXPECT_EQ(popup->pageZoomTopConstraint, 93);
    EXPECT_EQ(popup->pageViewBoxHeightConstraint, 120);
    EXPECT_EQ(popup->textSizeTopConstraint, 130);
    EXPECT_EQ(popup->facingPagesTopConstraint, 200);
    EXPECT_EQ(popup->continuousScrollTopConstraint, 230);
    EXPECT_EQ(popup->fastHighlightsTopConstraint, 269);
    popup->view()->show();
    QApplication::processEvents();
    testsupport::saveScreenshot(popup->view(), "reader-options-full");
}

TEST_F(ReaderOptions, AFixedLayoutBookDisablesWhatItCannotServe)
{
    book->kind = 0;
    book->sideLoaded = true;
    pageView->zoomable = false;
    pageView->textSizeSettable = false;
    show();
    // For a side-loaded reflowable book the height cases expect this button to be hidden; with a
    // fixed layout it is expected to be disabled.
    EXPECT_FALSE(popup->fastHighlightingButton->isEnabled()) << "side-loaded: shown but disabled";
    EXPECT_FALSE(popup->fontSizeSlider->isEnabled());
    EXPECT_TRUE(popup->textSizeView->isHidden());
    popup->view()->show();
    QApplication::processEvents();
    testsupport::saveScreenshot(popup->view(), "reader-options-fixed-layout");
}

TEST_F(ReaderOptions, TheTextStepIsAWholeNumberAndAtLeastOne)
{
    pageView->minSize = 50;
    pageView->maxSize = 205;
    pageView->size = 50;
    show();
    // A tenth of the range, cut to a whole number: (205 - 50) / 10 is 15.5, giving 15.
    EXPECT_EQ(popup->textStep(), 15);
    QTest::mouseClick(popup->fontSizeSmallerButton, Qt::LeftButton);
    EXPECT_EQ(popup->fontSizeSlider->value(), 50) << "held at the minimum";
    // One step down from 50 would be 35, so the slider stays at the minimum, yet the click still
    // sends 50 to the page view.
    EXPECT_EQ(pageView->textSizesSet, (std::vector<int> { 50 }));
    QTest::mouseClick(popup->fontSizeLargerButton, Qt::LeftButton);
    EXPECT_EQ(pageView->textSizesSet.back(), 65);

    pageView->minSize = 1;
    pageView->maxSize = 8;
    pageView->size = 3;
    show();
    // Here (8 - 1) / 10 is 0.7, which would cut to 0 and leave the buttons without effect, so the
    // step is raised to 1.
    EXPECT_EQ(popup->textStep(), 1) << "a range under ten still steps";
    const int before = popup->fontSizeSlider->value();
    QTest::mouseClick(popup->fontSizeSmallerButton, Qt::LeftButton);
    EXPECT_EQ(popup->fontSizeSlider->value(), before - 1);
}

TEST_F(ReaderOptions, ZoomingTurnsTheZoomRadioOn)
{
    show();
    // The test has set neither fit mode on the page view, so zoom is the one selected at first.
    EXPECT_TRUE(popup->zoomButton->isChecked());
    QTest::mouseClick(popup->fitWidthButton, Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_EQ(coordinator->calls, QStringList { "fitWidth" });
    EXPECT_TRUE(popup->fitWidthButton->isChecked());
    EXPECT_TRUE(popup->pageZoomLargerButton->isEnabled()) << "left as it was until the next population";
    QTest::mouseClick(popup->pageZoomLargerButton, Qt::LeftButton);
    EXPECT_TRUE(popup->zoomButton->isChecked());
    // Formatted the same way as the fake coordinator records it, so both strings round alike.
    EXPECT_EQ(coordinator->calls.back(), QStringLiteral("setScale %1").arg(popup->zoomValue()));
    // The slider holds whole hundredths of the scale, as 200 gives "setScale 2" below, so the step
    // may be off by a rounding of up to 0.01.
    EXPECT_NEAR(popup->zoomStep(), (pageView->maxScale() - pageView->minScale()) / 10, 0.01);
    EXPECT_NEAR(popup->zoomValue(), pageView->scale() + popup->zoomStep(), 0.01) << "one step up";
    EXPECT_EQ(platform::Accessibility::label(popup->zoomButton), QStringLiteral("Zoom, selected"));
    EXPECT_EQ(
        platform::Accessibility::label(popup->fitWidthButton), QStringLiteral("Fit Width, not selected"));

    coordinator->calls.clear();
    // Moving the slider directly must command the scale too, and just once, which the cleared list
    // lets the test compare exactly.
    popup->pageZoomSlider->setValue(200);
    EXPECT_EQ(coordinator->calls, QStringList { "setScale 2" });
    QTest::mouseClick(popup->fitHeightButton, Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_EQ(coordinator->calls.back(), "fitHeight");
}

TEST_F(ReaderOptions, TheZoomSliderFollowsTheScaleOnlyWhileShown)
{
    show();
    model->_scaleValue.accept(2.5);
    EXPECT_EQ(popup->zoomValue(), 2.5);
    // The view was never put on screen, so it is this explicit hide() that stops the following:
    // the 3.0 sent next must leave the slider at 2.5.
    popup->pageZoomSlider->hide();
    model->_scaleValue.accept(3.0);
    EXPECT_EQ(popup->zoomValue(), 2.5);
}

TEST_F(ReaderOptions, FitWidthIsKeptAcrossFacingPagesAndThePopupReopens)
{
    // Set before filling, so the popup finds the page fitted to width and has a fit mode to
    // restore after the layout changes.
    pageView->fittingWidth = true;
    coordinator->readerOptionsButton = new QPushButton;
    coordinator->readerOptionsImage = QImage(8, 8, QImage::Format_ARGB32);
    show();
    QTest::mouseClick(popup->facingPagesButton, Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_EQ(pageView->preferFacing, true);
    EXPECT_EQ(pageView->fitWidthCount, 1) << "fitted to width again";
    EXPECT_EQ(presenter.closes, 1);
    // Brackets the delay on the test clock: nothing may happen by 499, and the request must have
    // been made by 501.
    scheduler.advanceBy(499);
    EXPECT_FALSE(coordinator->calls.contains("showViewOptions"));
    scheduler.advanceBy(2);
    EXPECT_TRUE(coordinator->calls.contains("showViewOptions"));
    // The button was made without a parent, so the test has to delete it.
    delete coordinator->readerOptionsButton.data();
}

TEST_F(ReaderOptions, NoReopeningOnceTheReaderHasGone)
{
    coordinator->readerOptionsButton = new QPushButton;
    coordinator->readerOptionsImage = QImage(8, 8, QImage::Format_ARGB32);
    show();
    // Copied out because the coordinator's own pointer is gone once it is reset, and the button
    // still has to be deleted at the end.
    QPointer<QAbstractButton> button = coordinator->readerOptionsButton;
    QTest::mouseClick(popup->facingPagesButton, Qt::LeftButton, {}, QPoint(8, 12));
    // Destroyed between the click and the moment the reopening falls due, so the pending task must
    // cope with a coordinator that no longer exists.
    coordinator.reset();
    scheduler.advanceBy(600);
    // The real check is that advancing the clock does not crash; SUCCEED() only records the
    // intent.
    SUCCEED() << "nothing ran on the gone coordinator";
    delete button.data();
}

TEST_F(ReaderOptions, ContinuousScrollKeepsTheFitMode)
{
    pageView->fittingHeight = true;
    show();
    QTest::mouseClick(popup->continuousScrollButton, Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_EQ(coordinator->continuous, (std::vector<bool> { true }));
    // Changing the scroll mode must fit the page to its height again, exactly once, with the radio
    // button still on.
    EXPECT_EQ(pageView->fitHeightCount, 1);
    EXPECT_TRUE(popup->fitHeightButton->isChecked());
    QTest::mouseClick(popup->fastHighlightingButton, Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_EQ(coordinator->fast, (std::vector<bool> { true }));
}

} // namespace
