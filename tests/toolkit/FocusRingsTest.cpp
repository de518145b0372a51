// The focus ring of every focusable control, reached with Tab through a real
// focus chain and read from what the window paints.

#include "ToolkitTestSupport.h"

#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/controls/SegmentedControls.h"
#include "toolkit/controls/Slider.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/views/BasicView.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

class OneItem : public QObject, public CollectionViewDataSource {
public:
    int numberOfItems(CollectionView*, int) override { return 1; }
    QWidget* itemForIndexPath(CollectionView*, const IndexPath&) override { return new KRCollectionViewItem; }
};

struct RingCase {
    const char* name;
    std::function<QWidget*(QWidget* parent)> make;
    // Where the ring lies, in the control's coordinates.
    std::function<QRect(QWidget* control)> ring;
};

QRect ownBounds(QWidget* w)
{
    return w->rect();
}

QRect outsideButton(QWidget* w)
{
    const int o = static_cast<int>(BasicButton::focusRingOutset);
    return w->rect().adjusted(-o, -o, o, o);
}

OneItem& oneItem()
{
    static OneItem source;
    return source;
}

const RingCase ringCases[] = {
    { "BasicViewWithoutLayer", [](QWidget* p) { return new BasicView(p); }, ownBounds },
    { "BasicViewWithLayer",
        [](QWidget* p) {
            auto* v = new BasicView(p);
            v->setWantsLayer(true);
            return v;
        },
        ownBounds },
    { "BasicButton",
        [](QWidget* p) {
            auto* b = new BasicButton(p);
            b->setText(QStringLiteral("Open"));
            return b;
        },
        outsideButton },
    { "DrawnButton",
        [](QWidget* p) {
            auto* b = new TopBottomTextButton(p);
            b->setText(QStringLiteral("Top"));
            return b;
        },
        outsideButton },
    { "Slider",
        [](QWidget* p) {
            auto* s = new CustomSlider(p);
            s->setFocusPolicy(Qt::StrongFocus);
            return s;
        },
        ownBounds },
    { "SegmentedControl",
        [](QWidget* p) {
            auto* c = new SegmentedControl(p);
            c->setSegmentCount(2);
            c->setLabel(QStringLiteral("One"), 0);
            c->setLabel(QStringLiteral("Two"), 1);
            return c;
        },
        [](QWidget* w) { return static_cast<SegmentedControl*>(w)->segmentFrame(0).toRect(); } },
    { "CollectionView",
        [](QWidget* p) {
            auto* c = new KRCollectionView(p);
            c->dataSource.set(&oneItem());
            c->reloadData();
            return c;
        },
        [](QWidget* w) {
            return static_cast<KRCollectionView*>(w)->itemAtIndex(0)->geometry().translated(
                static_cast<KRCollectionView*>(w)->viewport()->pos());
        } },
};

class FocusRings : public ToolkitTest, public ::testing::WithParamInterface<RingCase> {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(300, 260);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(20);
        before = new QPushButton(QStringLiteral("before"), window.get());
        layout->addWidget(before);
        control = GetParam().make(window.get());
        control->setMinimumSize(160, 120);
        layout->addWidget(control);
        showActive(window.get());
    }
    void TearDown() override
    {
        window.reset();
        ToolkitTest::TearDown();
    }
    // The colour painted just inside the ring's left edge, half-way down.
    QColor ringPixel()
    {
        const QRect ring = GetParam().ring(control).translated(control->mapTo(window.get(), QPoint(0, 0)));
        const QImage shot = window->grab().toImage();
        return shot.pixelColor(ring.left() + 1, ring.center().y());
    }

    std::unique_ptr<QWidget> window;
    QPushButton* before = nullptr;
    QWidget* control = nullptr;
};

TEST_P(FocusRings, tabShowsTheRingWithFullKeyboardAccess)
{
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
    clock.advance(1); // past the ring's animation, on the main clock
    EXPECT_EQ(ringPixel(), focusRingColor());
    testsupport::saveScreenshot(window.get(), QStringLiteral("toolkit-focus-ring-%1").arg(GetParam().name));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    clock.advance(1);
    EXPECT_NE(ringPixel(), focusRingColor()) << "the ring goes with the focus";
}

TEST_P(FocusRings, noRingWithoutFullKeyboardAccess)
{
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(false);
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    clock.advance(1);
    EXPECT_NE(ringPixel(), focusRingColor());
}

INSTANTIATE_TEST_SUITE_P(Controls, FocusRings, ::testing::ValuesIn(ringCases),
    [](const auto& info) { return std::string(info.param.name); });

// The segmented control from the keyboard.

class SegmentKeys : public ToolkitTest { };

TEST_F(SegmentKeys, arrowsMoveTheRingAndSpaceSelects)
{
    SegmentedControl control;
    control.setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        control.setLabel(QStringLiteral("Segment %1").arg(i), i);
    control.setSelectedSegment(0);
    std::vector<int> actions;
    QObject::connect(&control, &SegmentedControl::action, [&](int s) { actions.push_back(s); });
    showActive(&control);
    control.setFocus(Qt::TabFocusReason);

    QTest::keyClick(&control, Qt::Key_Right);
    QTest::keyClick(&control, Qt::Key_Right);
    EXPECT_EQ(control.focusedSegment(), 2);
    EXPECT_EQ(control.selectedSegment(), 0) << "arrows only move the keyboard's segment";
    EXPECT_TRUE(actions.empty());
    QTest::keyPress(&control, Qt::Key_Space);
    EXPECT_EQ(control.selectedSegment(), 0) << "acted on when Space goes up";
    QTest::keyRelease(&control, Qt::Key_Space);
    EXPECT_EQ(control.selectedSegment(), 2);
    EXPECT_EQ(actions, std::vector<int> { 2 });
    QTest::keyClick(&control, Qt::Key_Left);
    QTest::keyClick(&control, Qt::Key_Return);
    EXPECT_EQ(control.selectedSegment(), 1);
}

TEST_F(SegmentKeys, minimumSizeHoldsEveryLabel)
{
    SegmentedControl control;
    control.setSegmentCount(2);
    control.setLabel(QStringLiteral("Highlights"), 0);
    control.setLabel(QStringLiteral("Notes and more"), 1);
    const QFontMetrics metrics(control.font());
    const QSize least = control.minimumSizeHint();
    EXPECT_GE(least.width(),
        metrics.horizontalAdvance(QStringLiteral("Highlights"))
            + metrics.horizontalAdvance(QStringLiteral("Notes and more")));
    EXPECT_GE(least.height(), metrics.height());
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    layout->addWidget(&control);
    holder.resize(20, 5);
    holder.show();
    EXPECT_GE(control.width(), least.width()) << "a layout does not squeeze it below its minimum";
    layout->removeWidget(&control);
    control.setParent(nullptr);
}

} // namespace
