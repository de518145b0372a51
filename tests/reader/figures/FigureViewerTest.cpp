/*
 * Drives figure viewer windows with synthetic clicks, keys, wheel turns and pinches, and checks
 * what they show and which figure is current. The main fixture opens a book, then waits for a
 * figure list of four entries. A test takes a viewer from the coordinator, shows its window, hands
 * it a figure or a page image, and waits for loading to end before it reads any state. Zoom tests
 * compare grabbed pixels or relative positions, so they hold for any pane size. The later tests
 * follow the viewer's entry in the window menu as titles change and windows close.
 */
#include "reader/figures/FiguresTestSupport.h"

#include "platform/menu/Responder.h"

#include <QBuffer>
#include <QImageReader>
#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QWheelEvent>

using namespace figures;
using namespace figurestest;

namespace {

class FigureViewerTest : public FiguresTab {
protected:
    // The book has to be open before the list is made from it, and the list has to be active
    // before its items are awaited. A failed ASSERT here makes GoogleTest skip the test body, so
    // the tests can index entries 0 to 3 without checking the size again.
    void SetUp() override
    {
        FiguresTab::SetUp();
        open();
        figureList = FigureListViewModel::make(book, store, {});
        figureList->setActive(true);
        ASSERT_TRUE(waitUntil([&] { return figureList->_items.value().size() == 4; }));
    }

    // Opens a new viewer window on the list entry at index and returns once its load has ended and
    // it knows its position. The wait uses EXPECT because ASSERT needs a function that returns
    // void; after a timeout the test is marked as failed but still gets the viewer.
    FigureViewerViewController* openOn(std::size_t index)
    {
        auto* viewer = coordinator->makeFigureViewer();
        viewer->showWindow();
        viewer->openFigure(figureList->_items.value()[index]);
        EXPECT_TRUE(waitUntil([&] { return !viewer->isLoading() && viewer->figureIndex; }));
        return viewer;
    }

    // Delivers one wheel event at the middle of the target. sendEvent runs the handlers before it
    // returns, so a change they make directly can be checked on the next line. The same delta
    // serves as both pixel and angle delta.
    static void wheel(QWidget* target, Qt::ScrollPhase phase, QPoint delta)
    {
        const QPointF at = target->rect().center();
        QWheelEvent event(
            at, target->mapToGlobal(at), delta, delta, Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(target, &event);
    }

    QString menuTitle(platform::Window* window) const
    {
        for (QAction* item : menu->actions())
            if (item->data().toInt() == window->windowNumber()
                && platform::selectorOf(item) == "selectFigureViewer:")
                return item->text();
        return QStringLiteral("<none>");
    }

    std::shared_ptr<FigureListViewModel> figureList;
};

TEST_F(FigureViewerTest, ZoomGoesUpToEightAndDownToAQuarterAndSteppingResetsIt)
{
    auto* viewer = openOn(1);
    EXPECT_EQ(viewer->titleTextField->text(), QStringLiteral("Figure 1.1 Cell wall"));
    EXPECT_EQ(viewer->figureDescription->text(), QStringLiteral("The membrane around a plant cell."));
    // The loop ends when the button disables itself at the upper limit. The cap of 20 clicks keeps
    // a button that never disables from hanging the test.
    for (int i = 0; i < 20 && viewer->zoomLarger->isEnabled(); ++i)
        QTest::mouseClick(viewer->zoomLarger, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(viewer->figureScrollView->magnification(), 8.0);
    EXPECT_FALSE(viewer->zoomLarger->isEnabled());
    testsupport::saveScreenshot(viewer->view()->window(), QStringLiteral("figure-viewer-zoomed"));
    QTest::mouseClick(viewer->nextFigure, Qt::LeftButton);
    // Waiting for the new title as well as for the end of loading ensures that the checks below
    // look at the next figure and not at the one just left.
    ASSERT_TRUE(waitUntil(
        [&] { return !viewer->isLoading() && viewer->titleTextField->text().contains("Mitosis"); }));
    EXPECT_DOUBLE_EQ(viewer->figureScrollView->magnification(), 1.0);
    EXPECT_TRUE(viewer->zoomLarger->isEnabled());
    EXPECT_TRUE(viewer->zoomSmaller->isEnabled());
    // Below 1 each click halves the magnification: 1 to 0.5, then 0.5 to 0.25, where the button
    // goes off.
    QTest::mouseClick(viewer->zoomSmaller, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(viewer->figureScrollView->magnification(), 0.5);
    QTest::mouseClick(viewer->zoomSmaller, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(viewer->figureScrollView->magnification(), 0.25);
    EXPECT_FALSE(viewer->zoomSmaller->isEnabled());
}

// The bounding box of the figure's drawn pixels (the generated figures'
// paper colour) in a grab of the image view.
QRect drawnFigure(QWidget* imageView)
{
    // grab() renders the whole widget, including what the scroll area clips, so a figure larger
    // than the pane is still measured in full. The box starts out null, and uniting a null
    // rectangle with a pixel gives just that pixel; with no matching pixel the result stays empty.
    const QImage shot = imageView->grab().toImage();
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // Each channel may be off by 2, which absorbs small rounding differences from scaling
            // the image.
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - 250) <= 2 && std::abs(c.green() - 250) <= 2
                && std::abs(c.blue() - 245) <= 2)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// Measures the figure once at magnification 1 and expects later sizes as multiples of that. If it
// is 300 pixels wide when fitted, it should be about 450 at 1.5 and 75 at 0.25, give or take 3
// pixels for rounding at the edges.
TEST_F(FigureViewerTest, EachZoomStepDrawsTheFigureAtItsMagnification)
{
    auto* viewer = openOn(1);
    QWidget* image = viewer->imageView;
    const QRect fitted = drawnFigure(image);
    // Must stay fatal: an empty box would have the ratio below divide by its height of zero.
    ASSERT_FALSE(fitted.isEmpty());
    // Magnification 1 fits the 480 x 320 figure into the pane, keeping its shape.
    EXPECT_NEAR(double(fitted.width()) / fitted.height(), 1.5, 0.02);
    struct Step {
        QAbstractButton* button;
        double magnification;
    };
    // Every row depends on the magnification the row before it left, starting from 1, so the rows
    // cannot be reordered on their own. The path goes up, back through 1 and down to the lower
    // limit.
    const std::vector<Step> steps { { viewer->zoomLarger, 1.5 }, { viewer->zoomLarger, 2.0 },
        { viewer->zoomSmaller, 1.5 }, { viewer->zoomSmaller, 1.0 }, { viewer->zoomSmaller, 0.5 },
        { viewer->zoomSmaller, 0.25 } };
    for (const Step& step : steps) {
        QTest::mouseClick(step.button, Qt::LeftButton);
        ASSERT_DOUBLE_EQ(viewer->figureScrollView->magnification(), step.magnification);
        const QRect drawn = drawnFigure(image);
        EXPECT_NEAR(drawn.width(), fitted.width() * step.magnification, 3) << step.magnification;
        EXPECT_NEAR(drawn.height(), fitted.height() * step.magnification, 3) << step.magnification;
    }
}

TEST_F(FigureViewerTest, AZoomButtonThatDisablesItselfHandsTheFocusToTheOtherOne)
{
    auto* viewer = openOn(1);
    QWidget* window = viewer->view()->window();
    // A widget only reports hasFocus() while its window is active, so activation has to be
    // complete before the focus is set and checked.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    viewer->zoomSmaller->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(viewer->zoomSmaller->hasFocus());
    // Space presses the focused button. Starting from 1, two presses reach 0.25, so the limit of 5
    // leaves room without risking an endless loop.
    for (int i = 0; i < 5 && viewer->zoomSmaller->isEnabled(); ++i)
        QTest::keyClick(viewer->zoomSmaller, Qt::Key_Space);
    ASSERT_FALSE(viewer->zoomSmaller->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), viewer->zoomLarger.data())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");

    // The focus has just moved to this button, which now climbs the whole range from 0.25 to 8
    // until it disables itself and the focus has to go back.
    for (int i = 0; i < 40 && viewer->zoomLarger->isEnabled(); ++i)
        QTest::keyClick(viewer->zoomLarger, Qt::Key_Space);
    ASSERT_FALSE(viewer->zoomLarger->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), viewer->zoomSmaller.data())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
}

// The image's point under the viewport's anchor, as a share of its size.
QPointF shareUnder(MagnifyingScrollView* view, QPointF anchor)
{
    // Dividing by the content's size makes positions comparable across magnifications: a point at
    // 300 in a content 600 wide and a point at 450 in one 900 wide both give 0.5, the same spot of
    // the image.
    QWidget* content = view->widget();
    const QPointF at = content->mapFrom(view->viewport(), anchor);
    return { at.x() / content->width(), at.y() / content->height() };
}

TEST_F(FigureViewerTest, ZoomKeepsThePointUnderTheViewsCentreOrThePinchInPlace)
{
    auto* viewer = openOn(1);
    MagnifyingScrollView* view = viewer->figureScrollView;
    const QPointF centre = QRectF(view->viewport()->rect()).center();
    // The figure is zoomed to 2 first so that it outgrows the pane and there is something to
    // scroll; at that size the middle of the image should still lie under the middle of the view.
    QTest::mouseClick(viewer->zoomLarger, Qt::LeftButton);
    QTest::mouseClick(viewer->zoomLarger, Qt::LeftButton);
    ASSERT_DOUBLE_EQ(view->magnification(), 2.0);
    const QPointF zoomed = shareUnder(view, centre);
    EXPECT_NEAR(zoomed.x(), 0.5, 0.01);
    EXPECT_NEAR(zoomed.y(), 0.5, 0.01);
    testsupport::saveScreenshot(
        viewer->view()->window(), QStringLiteral("figure-viewer-zoomed-about-centre"));

    // Scrolled off the middle, the point under the centre is kept, zooming
    // in and out.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 4);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 4);
    // Each pass takes its own before and after, so an error in zooming in is not hidden by zooming
    // out again. The pair also brings the magnification back to 2, which the pinch below starts
    // from.
    for (QAbstractButton* button : { static_cast<QAbstractButton*>(viewer->zoomLarger),
             static_cast<QAbstractButton*>(viewer->zoomSmaller) }) {
        const QPointF before = shareUnder(view, centre);
        QTest::mouseClick(button, Qt::LeftButton);
        const QPointF after = shareUnder(view, centre);
        EXPECT_NEAR(after.x(), before.x(), 0.01) << button->objectName().toStdString();
        EXPECT_NEAR(after.y(), before.y(), 0.01) << button->objectName().toStdString();
    }

    // A pinch keeps the point under the fingers.
    const QPointF pinch(view->viewport()->width() * 0.8, view->viewport()->height() * 0.7);
    const QPointF before = shareUnder(view, pinch);
    // The gesture's value is a relative change: 0.5 at magnification 2 gives 2 x (1 + 0.5) = 3.
    // Its point lies away from the centre, so a zoom that kept the centre in place instead would
    // fail the check.
    QNativeGestureEvent gesture(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, pinch,
        pinch, view->viewport()->mapToGlobal(pinch), 0.5, QPointF(), 0);
    QApplication::sendEvent(view->viewport(), &gesture);
    ASSERT_DOUBLE_EQ(view->magnification(), 3.0);
    const QPointF after = shareUnder(view, pinch);
    EXPECT_NEAR(after.x(), before.x(), 0.01);
    EXPECT_NEAR(after.y(), before.y(), 0.01);
}

TEST_F(FigureViewerTest, PreviousAndNextStopAtTheEnds)
{
    auto* viewer = openOn(0);
    testsupport::saveScreenshot(viewer->view()->window(), QStringLiteral("figure-viewer"));
    EXPECT_FALSE(viewer->previousFigure->isEnabled());
    EXPECT_TRUE(viewer->nextFigure->isEnabled());
    // Three steps lead from entry 0 to entry 3, the last of four. Each load has to end before the
    // next click.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(viewer->nextFigure, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !viewer->isLoading(); }));
    }
    EXPECT_EQ(*viewer->figureIndex, 3);
    EXPECT_FALSE(viewer->nextFigure->isEnabled());
    EXPECT_TRUE(viewer->previousFigure->isEnabled());
    // A click on the disabled button must leave the index at the last entry, neither running past
    // it nor wrapping to 0.
    QTest::mouseClick(viewer->nextFigure, Qt::LeftButton);
    EXPECT_EQ(*viewer->figureIndex, 3);
}

TEST_F(FigureViewerTest, ABeganScrollGestureStepsAndAPlainWheelDoesNot)
{
    auto* viewer = openOn(1);
    QWidget* pane = viewer->figureScrollView->viewport();
    // An event without a phase, as a plain mouse wheel sends it, must not step. Time is advanced
    // before the check so that a delayed step would show up too.
    wheel(pane, Qt::NoScrollPhase, QPoint(0, -120));
    advance(0.05);
    EXPECT_EQ(*viewer->figureIndex, 1);
    wheel(pane, Qt::ScrollBegin, QPoint(0, -40));
    ASSERT_TRUE(waitUntil([&] { return !viewer->isLoading(); }));
    EXPECT_EQ(*viewer->figureIndex, 2);
    // Only the beginning of a gesture steps. This update points the other way, so if it were acted
    // on the index would fall back from 2 to 1.
    wheel(pane, Qt::ScrollUpdate, QPoint(0, 40));
    EXPECT_EQ(*viewer->figureIndex, 2);
    wheel(pane, Qt::ScrollBegin, QPoint(0, 40));
    ASSERT_TRUE(waitUntil([&] { return !viewer->isLoading(); }));
    EXPECT_EQ(*viewer->figureIndex, 1);
}

TEST_F(FigureViewerTest, APageImageIsMatchedByLocationThenByPathElseKeepsItsAltText)
{
    const auto figures = figureList->_items.value();
    // The path given here fits no figure, so only the location can lead to entry 2. The second
    // viewer turns this round, with a location that picks nothing and a path taken from entry 1.
    auto* byLocation = coordinator->makeFigureViewer();
    byLocation->showWindow();
    byLocation->showImage(
        book, *figures[2]->bookLocation(), QStringLiteral("OEBPS/images/none.png"), QStringLiteral("alt"));
    ASSERT_TRUE(waitUntil([&] { return byLocation->figureIndex.has_value(); }));
    EXPECT_EQ(*byLocation->figureIndex, 2);
    EXPECT_EQ(byLocation->titleTextField->text(), QStringLiteral("Figure 1.2 Mitosis"));

    auto* byPath = coordinator->makeFigureViewer();
    byPath->showWindow();
    byPath->showImage(
        book, KRBookLocation(0, 0, QString()), figures[1]->imageDataPath(), QStringLiteral("alt"));
    ASSERT_TRUE(waitUntil([&] { return byPath->figureIndex.has_value() && !byPath->isLoading(); }));
    EXPECT_EQ(*byPath->figureIndex, 1);
    EXPECT_EQ(byPath->titleTextField->text(), QStringLiteral("Figure 1.1 Cell wall"));
    testsupport::saveScreenshot(byPath->view()->window(), QStringLiteral("figure-viewer-page-image"));

    // With neither a location nor a path that matches, the viewer has no index, shows the alt text
    // as its title, and keeps both step buttons off because there is no position to step from.
    auto* none = coordinator->makeFigureViewer();
    none->showWindow();
    none->showImage(book, KRBookLocation(0, 0, QString()), QStringLiteral("OEBPS/images/fig-3-1.png?"),
        QStringLiteral("An unlisted picture"));
    waitUntil([&] { return !none->isLoading(); });
    EXPECT_FALSE(none->figureIndex);
    EXPECT_EQ(none->titleTextField->text(), QStringLiteral("An unlisted picture"));
    EXPECT_FALSE(none->previousFigure->isEnabled());
    EXPECT_FALSE(none->nextFigure->isEnabled());
}

struct RefusedPath {
    const char* path;
};

class RefusedPageImageTest : public FigureViewerTest, public ::testing::WithParamInterface<RefusedPath> { };

TEST_P(RefusedPageImageTest, PathsOutsideTheBookShowNothingAndStopTheSpinner)
{
    auto* viewer = openOn(1);
    // An image has to be showing first; otherwise the null image expected at the end would not
    // prove that the refused path cleared it.
    ASSERT_FALSE(viewer->imageView->image().isNull());
    viewer->showImage(
        book, KRBookLocation(0, 0, QString()), QString::fromUtf8(GetParam().path), QStringLiteral("x"));
    ASSERT_TRUE(waitUntil([&] { return !viewer->isLoading(); }));
    EXPECT_TRUE(viewer->imageView->image().isNull());
}

// The paths cover a climb out with "..", an absolute path, a file URL, a climb that begins inside
// a folder of the book, and a plain relative path to a missing picture.
INSTANTIATE_TEST_SUITE_P(Paths, RefusedPageImageTest,
    ::testing::Values(RefusedPath { "../../etc/passwd" }, RefusedPath { "/etc/hosts" },
        RefusedPath { "file:///etc/hosts" }, RefusedPath { "OEBPS/../../x.png" },
        RefusedPath { "OEBPS/missing.png" }));

TEST_F(FigureViewerTest, TheWindowMenuEntryIsRetitledAndRemovedOnClose)
{
    auto* viewer = openOn(1);
    platform::Window* window = viewer->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(menuTitle(window), QStringLiteral("Figure 1.1 Cell wall"));
    // A second viewer stays open while Escape closes the first, which shows that only the closed
    // window's entry goes.
    auto* other = openOn(2);
    EXPECT_TRUE(windows::hasFigureViewerMenuItems());
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return menuTitle(window) == QLatin1String("<none>"); }));
    EXPECT_EQ(menuTitle(other->window()), QStringLiteral("Figure 1.2 Mitosis"));
}

TEST_F(FigureViewerTest, ViewInBookGoesToTheFiguresPlace)
{
    auto* viewer = openOn(3);
    QTest::mouseClick(viewer->viewInBookButton, Qt::LeftButton);
    ASSERT_EQ(viewedInBook.size(), 1u);
    EXPECT_EQ(viewedInBook[0].compare(*figureList->_items.value()[3]->bookLocation()), 1);
}

TEST_F(FigureViewerTest, TheCaptionPaneIsAtMost140High)
{
    auto* viewer = openOn(1);
    auto* split = viewer->horizontalSplitView.data();
    // Asks for a caption pane as tall as the whole split view. setSizes() does not emit
    // splitterMoved, so the signal is sent by hand to run whatever reacts to a user's drag.
    split->setSizes({ 100, split->height() });
    emit split->splitterMoved(100, 1);
    EXPECT_LE(viewer->descriptionView->height(), 140);
    // The limit is expressed as the highest place the divider may take: in a split view 600 high
    // that is 600 - 140 = 460.
    EXPECT_EQ(viewer->constrainMinCoordinate(), split->height() - 140);
}

TEST_F(FigureViewerTest, TheDraggedImageIsTiffThatDecodes)
{
    auto* viewer = openOn(1);
    // The caller owns the drag data, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(viewer->imageView->makeDragData());
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/tiff")));
    const QByteArray tiff = data->data(QStringLiteral("image/tiff"));
    ASSERT_FALSE(tiff.isEmpty());
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(tiff, "TIFF"));
    EXPECT_EQ(decoded.size(), viewer->imageView->image().size());
}

} // namespace

namespace {

// A book whose two figures' caption titles are 40 and 41 characters long.
class LongTitleViewerTest : public FiguresTab {
protected:
    static inline const QString forty = QStringLiteral("Figure 1.1 A title of exactly forty char");
    static inline const QString fortyOne = QStringLiteral("Figure 1.2 A title of forty-one character");
    // The titles are changed in the spec before the book is opened. The first chapter has one
    // figure, so these two become list entries 1 and 2.
    void SetUp() override
    {
        FiguresTab::SetUp();
        auto spec = figureBook();
        spec.chapters[1].figures[0].captionTitle = forty;
        spec.chapters[1].figures[1].captionTitle = fortyOne;
        open(spec, QStringLiteral("long-titles"));
    }
    QAction* entryOf(platform::Window* window) const
    {
        for (QAction* item : menu->actions())
            if (item->data().toInt() == window->windowNumber()
                && platform::selectorOf(item) == "selectFigureViewer:")
                return item;
        return nullptr;
    }
};

TEST_F(LongTitleViewerTest, AWindowMenuEntryShortensTitlesOverFortyCharactersToThirtySevenAndAnEllipsis)
{
    // Guards the test data: a title edited to another length would no longer sit on either side of
    // the limit.
    ASSERT_EQ(forty.size(), 40);
    ASSERT_EQ(fortyOne.size(), 41);
    auto list = FigureListViewModel::make(book, store, {});
    list->setActive(true);
    ASSERT_TRUE(waitUntil([&] { return list->_items.value().size() == 4; }));
    auto* viewer = coordinator->makeFigureViewer();
    viewer->showWindow();
    viewer->openFigure(list->_items.value()[1]);
    ASSERT_TRUE(waitUntil([&] { return !viewer->isLoading() && viewer->titleTextField->text() == forty; }));
    QAction* entry = entryOf(viewer->window());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text(), forty);
    EXPECT_EQ(entry->toolTip(), forty);
    // Next: the 41-character title is retitled by the same rule.
    QTest::mouseClick(viewer->nextFigure, Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return !viewer->isLoading() && viewer->titleTextField->text() == fortyOne; }));
    // The entry is looked up again so that the test does not depend on the same QAction surviving
    // the new title.
    entry = entryOf(viewer->window());
    ASSERT_TRUE(entry);
    // 37 characters and three dots make exactly 40, the longest text that is shown unshortened.
    // The tooltip still carries the full title.
    EXPECT_EQ(entry->text(), fortyOne.left(37) + QStringLiteral("..."));
    EXPECT_EQ(entry->toolTip(), fortyOne);
}

} // namespace

TEST_F(FigureViewerTest, FileCloseFromTheKeyboardClosesTheKeyViewer)
{
    auto* viewer = openOn(1);
    platform::Window* window = viewer->window();
    ASSERT_TRUE(window);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // While the viewer is key, File > Close and the Window menu's viewers
    // submenu are enabled.
    for (const char* selector : { "closeBook:", "openFigureViewerSubmenu:" }) {
        QAction item;
        platform::setSelector(&item, selector);
        EXPECT_TRUE(platform::ResponderChain::validate(&item)) << selector;
    }
    // The key goes to the window as the desktop sends it.
    QTest::keyClick(window->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return menuTitle(window) == QLatin1String("<none>"); }));
}
