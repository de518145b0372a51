// Clicks of every clickable toolkit view, delivered the way the window
// system delivers them: presses and releases reach the window, and Qt itself
// turns the second press of a double click into a double-click event.

#include "ToolkitTestSupport.h"

#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/images/DragSourceImageView.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/text/TextViews.h"
#include "toolkit/views/BasicView.h"

#include <QDrag>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

using Calls = std::vector<std::string>;

// Hears every kind of click the toolkit's views report.
class ClickRecorder : public QObject,
                      public MouseClickProtocol,
                      public KRCollectionViewProtocol,
                      public DragImageProtocol {
public:
    // Reports from all the protocols go into one list in order of arrival, so a missing, extra or
    // misplaced click makes the comparison fail.
    Calls calls;
    bool copyAllowed = true;

    void onSingleClick(QWidget*, const Context&) override { calls.push_back("single"); }
    void onDoubleClick(QWidget*, const Context&) override { calls.push_back("double"); }
    void onItemClicked(const Context&) override { calls.push_back("item"); }
    bool canCopyImage() override { return copyAllowed; }

    // The remaining calls of the collection protocol are not clicks and leave the list untouched.
    bool onPrevious() override { return false; }
    bool onNext() override { return false; }
    bool onUpArrow() override { return false; }
    bool onDownArrow() override { return false; }
    void onActivate() override { }
    void onFocusChanged(bool) override { }
};

// Makes one clickable in the parent, wired to the recorder; answers the
// widget that receives the mouse events.
using Maker = std::function<QWidget*(QWidget* parent, ClickRecorder& recorder)>;

// A kind of view with the complete list of reports expected after one, two and three clicks, read
// once the waiting time has passed.
struct ClickableCase {
    const char* name;
    Maker make;
    Calls afterSingle;
    Calls afterDouble;
    Calls afterTriple;
};

QWidget* makeBasicView(QWidget* parent, ClickRecorder& r)
{
    auto* v = new BasicView(parent);
    v->mouseClickDelegate.set(&r);
    return v;
}

QWidget* makeTableCell(QWidget* parent, ClickRecorder& r)
{
    auto* cell = new BasicTableCellView(parent);
    cell->setup(true, 1, {}, WeakRef<MouseClickProtocol>(&r), Qt::white);
    return cell;
}

QWidget* makeCollectionItem(QWidget* parent, ClickRecorder& r)
{
    auto* item = new KRCollectionViewItem(parent);
    item->keyDelegate.set(&r);
    return item;
}

QWidget* makeClickTextField(QWidget* parent, ClickRecorder& r)
{
    auto* field = new MouseClickTextField(parent);
    field->setText(QStringLiteral("Tap me"));
    field->mouseClickDelegate.set(&r);
    return field;
}

QWidget* makeClickTextView(QWidget* parent, ClickRecorder& r)
{
    auto* view = new ClickMeTextView(parent);
    view->setPlainText(QStringLiteral("Tap me"));
    view->mouseClickDelegate.set(&r);
    // A scrolling text view receives its mouse events on the viewport, so that is the widget to
    // click, not the view itself.
    return view->viewport();
}

QWidget* makeDragSource(QWidget* parent, ClickRecorder& r)
{
    auto* view = new DragSourceImageView(parent);
    view->setDragImageDelegate(&r);
    return view;
}

// Runs every test once per ClickableCase, with the view placed in a real window so that events
// take the path through it.
class RealClicks : public ToolkitTest, public ::testing::WithParamInterface<ClickableCase> {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(240, 160);
        auto* layout = new QVBoxLayout(window.get());
        QWidget* holder = new QWidget(window.get());
        holder->setMinimumSize(200, 100);
        layout->addWidget(holder);
        target = GetParam().make(holder, recorder);
        // The clicked widget can lie deeper than the one that was created: for the text view it is
        // the viewport. Climbing to the direct child of the holder finds the widget to resize. A
        // maker must therefore create its view inside the given parent, or the climb runs past the
        // top of the tree to null.
        QWidget* top = target;
        while (top->parentWidget() != holder)
            top = top->parentWidget();
        top->setGeometry(0, 0, 200, 100);
        showActive(window.get());
    }
    void TearDown() override
    {
        // The views point to the recorder, so they are destroyed here while it still exists, and
        // before the base class is torn down.
        window.reset();
        ToolkitTest::TearDown();
    }

    // Qt has no window handle for a widget without a native window, so this is usable only after
    // SetUp has shown it.
    QWindow* windowHandle() const { return window->windowHandle(); }
    // Events go to the window, so the point 20, 20 inside the target has to be translated into
    // window coordinates.
    QPoint at() const { return target->mapTo(window.get(), QPoint(20, 20)); }

    std::unique_ptr<QWidget> window;
    QWidget* target = nullptr;
    ClickRecorder recorder;
};

TEST_P(RealClicks, singleClickWaitsForASecondOne)
{
    QTest::mouseClick(windowHandle(), Qt::LeftButton, {}, at());
    EXPECT_TRUE(recorder.calls.empty()) << "a single click waits for a possible second one";
    // One second of virtual time outlasts the wait for a second click, so the pending report is
    // delivered without the test sleeping.
    clock.advance(1);
    EXPECT_EQ(recorder.calls, GetParam().afterSingle);
}

// Views that tell the two apart must drop the single click still pending from the first press, so
// "double" stands alone in their lists. Table cells and collection items report one plain click
// instead.
TEST_P(RealClicks, doubleClickIsOneDoubleClick)
{
    QTest::mouseDClick(windowHandle(), Qt::LeftButton, {}, at());
    clock.advance(1);
    EXPECT_EQ(recorder.calls, GetParam().afterDouble);
}

// The third click follows without advancing the clock, so it still belongs to the same run.
TEST_P(RealClicks, tripleClick)
{
    QTest::mouseDClick(windowHandle(), Qt::LeftButton, {}, at());
    QTest::mouseClick(windowHandle(), Qt::LeftButton, {}, at());
    clock.advance(1);
    EXPECT_EQ(recorder.calls, GetParam().afterTriple);
}

TEST_P(RealClicks, twoClicksFarApartAreTwoSingleClicks)
{
    QTest::mouseClick(windowHandle(), Qt::LeftButton, {}, at());
    clock.advance(1);
    QTest::mouseClick(windowHandle(), Qt::LeftButton, {}, at());
    clock.advance(1);
    // The expected list is the single-click list twice over, for example "single", "single" for
    // the base view.
    Calls twice = GetParam().afterSingle;
    twice.insert(twice.end(), GetParam().afterSingle.begin(), GetParam().afterSingle.end());
    EXPECT_EQ(recorder.calls, twice);
}

// The base view schedules a single click on every release (a third click
// adds one); the others only for the first click of a run. Rows and items
// act once on a double click, at once.
INSTANTIATE_TEST_SUITE_P(Clickables, RealClicks,
    ::testing::Values(
        ClickableCase { "BasicView", makeBasicView, { "single" }, { "double" }, { "double", "single" } },
        ClickableCase { "TableCell", makeTableCell, { "single" }, { "single" }, { "single" } },
        ClickableCase { "CollectionItem", makeCollectionItem, { "item" }, { "item" }, { "item" } },
        ClickableCase { "ClickTextField", makeClickTextField, { "single" }, { "double" }, { "double" } },
        ClickableCase { "ClickTextView", makeClickTextView, { "single" }, { "double" }, { "double" } },
        ClickableCase { "DragSourceImage", makeDragSource, { "single" }, { "double" }, { "double" } }),
    [](const auto& info) { return std::string(info.param.name); });

// Drags of the image drag source: a press and a small move stay a click.

class DragDistance : public ToolkitTest { };

// With a drag distance of 10, for example, the pointer moves from x 20 to 29, nine pixels, one
// short of starting a drag.
TEST_F(DragDistance, aMoveShorterThanTheDragDistanceStaysAClick)
{
    DragSourceImageView view;
    view.resize(100, 100);
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::red);
    view.setImage(image);
    ClickRecorder recorder;
    view.setDragImageDelegate(&recorder);
    const int distance = QApplication::startDragDistance();
    // At a distance of 1 the move would cover zero pixels and the test would prove nothing.
    ASSERT_GT(distance, 1);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(20, 20));
    // No button changed during the move, hence NoButton, but the left one is still held down, as
    // in a real drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(20 + distance - 1, 20),
        view.mapToGlobal(QPointF(20 + distance - 1, 20)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_EQ(view.findChild<QDrag*>(), nullptr) << "no drag within the drag distance";
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(20 + distance - 1, 20));
    clock.advance(1);
    EXPECT_EQ(recorder.calls, Calls { "single" }) << "the press and release still make a click";
}

} // namespace
