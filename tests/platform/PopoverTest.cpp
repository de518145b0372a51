#include "platform/popover/Popover.h"
#include "platform/ViewController.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

class FixedContent final : public platform::ViewController {
public:
    explicit FixedContent(QSize size)
        : size_(size)
    {
    }

protected:
    void loadView() override
    {
        auto* view = new QWidget;
        view->resize(size_);
        setView(view);
    }

private:
    QSize size_;
};

// A view laid out round one short row, with a least size larger than what
// its layout asks for (as a panel of a fixed least size is).
class LaidOutContent final : public platform::ViewController {
protected:
    void loadView() override
    {
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        layout->addWidget(new QLabel(QStringLiteral("Pending:"), view));
        view->setMinimumSize(320, 200);
        setView(view);
    }
};

struct Placement {
    const char* name;
    QPoint anchorAt; // the anchor's top left from the screen's; a negative x counts from its right, a
                     // negative y puts it at the middle
    QSize content; // a negative height counts from the screen's
    platform::RectEdge preferred;
    platform::RectEdge expectedEdge;
};

class PopoverPlacement : public ::testing::TestWithParam<Placement> { };

} // namespace

TEST_P(PopoverPlacement, ThePanelStaysOnTheScreenAndPointsAtItsAnchor)
{
    const Placement& c = GetParam();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(screen);
    window.show();
    const QPoint at(c.anchorAt.x() < 0 ? screen.width() + c.anchorAt.x() : c.anchorAt.x(),
        c.anchorAt.y() < 0 ? screen.height() / 2 : c.anchorAt.y());
    const QSize size(c.content.width(),
        c.content.height() < 0 ? screen.height() + c.content.height() : c.content.height());
    const QRect anchor(window.mapFromGlobal(screen.topLeft() + at), QSize(20, 20));

    FixedContent content(size);
    platform::Popover popover;
    popover.setContentViewController(&content);
    popover.show(anchor, &window, c.preferred);

    ASSERT_TRUE(popover.isShown());
    const QRect frame = popover.frameView()->geometry();
    EXPECT_TRUE(screen.contains(frame)) << c.name;
    EXPECT_EQ(popover.edge(), c.expectedEdge) << c.name;
    const QRect globalAnchor(window.mapToGlobal(anchor.topLeft()), anchor.size());
    EXPECT_EQ(popover.arrowTip().x(), globalAnchor.center().x()) << c.name;
    popover.close();
}

INSTANTIATE_TEST_SUITE_P(Popover, PopoverPlacement,
    ::testing::Values(
        // room below: opens where asked
        Placement { "below", { 300, 100 }, { 200, 150 }, platform::RectEdge::MaxY, platform::RectEdge::MaxY },
        // no room above: opens below instead
        Placement {
            "flipped", { 300, 20 }, { 200, 150 }, platform::RectEdge::MinY, platform::RectEdge::MaxY },
        // near a side: slides along it, the arrow still at the anchor
        Placement {
            "slides right", { 10, 100 }, { 300, 150 }, platform::RectEdge::MaxY, platform::RectEdge::MaxY },
        Placement {
            "slides left", { -30, 100 }, { 300, 150 }, platform::RectEdge::MaxY, platform::RectEdge::MaxY },
        // taller than the room above and below: slides down onto the screen
        Placement { "too tall for either edge", { 300, -1 }, { 200, -100 }, platform::RectEdge::MinY,
            platform::RectEdge::MinY }),
    [](const ::testing::TestParamInfo<Placement>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// A view whose minimum size is larger than its size hint (a panel of a
// fixed least size around a few short rows) opens at its minimum size, beside
// its anchor and not over it: placed by its hint, it grew once shown.
TEST(Popover, AViewWithAMinimumSizeOpensBesideItsAnchorNotOverIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(screen);
    window.show();
    struct Case {
        const char* name;
        platform::RectEdge preferred;
        QPoint anchorAt; // from the screen's top right
    };
    for (const Case& c :
        { Case { "left of a button at the right edge", platform::RectEdge::MaxX, { -260, 160 } },
            Case { "right of a button", platform::RectEdge::MaxX, { -900, 300 } },
            Case { "below a button", platform::RectEdge::MaxY, { -900, 100 } } }) {
        SCOPED_TRACE(c.name);
        LaidOutContent content;
        ASSERT_LT(content.view()->sizeHint().width(), 320);
        const QRect anchor(
            window.mapFromGlobal(screen.topLeft() + QPoint(screen.width() + c.anchorAt.x(), c.anchorAt.y())),
            QSize(240, 22));
        platform::Popover popover;
        popover.setContentViewController(&content);
        popover.show(anchor, &window, c.preferred);
        ASSERT_TRUE(popover.isShown());
        QCoreApplication::processEvents();
        const QRect frame = popover.frameView()->geometry();
        const QRect globalAnchor(window.mapToGlobal(anchor.topLeft()), anchor.size());
        EXPECT_FALSE(frame.intersects(globalAnchor))
            << "the panel " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << " lies over its anchor at " << globalAnchor.x() << "," << globalAnchor.y();
        EXPECT_GE(content.view()->width(), 320);
        popover.close();
    }
}

// Without a compositing window manager a see-through window shows black
// where it paints nothing: the panel's window takes the shape of its body and
// arrow, so that beside the arrow the window below shows.
TEST(Popover, TheWindowHasTheShapeOfItsBodyAndArrow)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(screen);
    window.show();
    FixedContent content(QSize(200, 100));
    platform::Popover popover;
    popover.setContentViewController(&content);
    popover.show(QRect(600, 300, 20, 20), &window, platform::RectEdge::MinX);
    ASSERT_TRUE(popover.isShown());
    ASSERT_EQ(popover.edge(), platform::RectEdge::MinX);
    QWidget* frame = popover.frameView();
    const QRegion shape = frame->mask();
    ASSERT_FALSE(shape.isEmpty());
    const QPoint tip = frame->mapFromGlobal(popover.arrowTip());
    const int arrowSide = frame->width() - platform::Popover::arrowLength / 2;
    EXPECT_TRUE(shape.contains(QPoint(frame->width() / 2, frame->height() / 2))) << "the body";
    EXPECT_TRUE(shape.contains(QPoint(arrowSide, tip.y()))) << "the arrow";
    EXPECT_FALSE(shape.contains(QPoint(arrowSide, 2))) << "above the arrow";
    EXPECT_FALSE(shape.contains(QPoint(arrowSide, frame->height() - 2))) << "below the arrow";
    popover.close();
}
