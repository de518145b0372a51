/*
 * Holds how far a large page is moved and keeps two scroll bars and the cursor in step with it.
 * Drags and bar moves both end in by(), which clamps the offset and reports a move only when it
 * changed. by() leaves the bars as they are; syncBars() must run for them to follow.
 */
#include "engine/pageview/ViewerBookPan.h"

#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>
#include <cmath>

ViewerBookPan::ViewerBookPan(View view)
    : view_(std::move(view))
{
}

double ViewerBookPan::maxX() const
{
    // A spread 1200 wide in a view of 800 can move by 400; one that fits gives 0, so clamp()
    // returns it to the left edge.
    return view_.pans() ? std::max(0, view_.spreadSize().width() - view_.viewSize().width()) : 0.0;
}

double ViewerBookPan::maxY() const
{
    return view_.pans() ? std::max(0, view_.spreadSize().height() - view_.viewSize().height()) : 0.0;
}

void ViewerBookPan::clamp()
{
    x_ = std::clamp(x_, 0.0, maxX());
    y_ = std::clamp(y_, 0.0, maxY());
}

bool ViewerBookPan::by(double dx, double dy)
{
    const double x = x_;
    const double y = y_;
    x_ += dx;
    y_ += dy;
    clamp();
    // Compared after clamping, so a push against an edge returns false and asks for no repaint.
    if (x == x_ && y == y_)
        return false;
    view_.moved();
    return true;
}

bool ViewerBookPan::press(const QPoint& point)
{
    if (!large())
        return false;
    dragging_ = true;
    dragFrom_ = point;
    atPress_ = QPointF(x_, y_);
    syncBars();
    return true;
}

bool ViewerBookPan::drag(const QPoint& point)
{
    if (!dragging_)
        return false;
    // Measured from the press, not the last event, so movement lost at an edge does not add up.
    // Pressed at offset 100 and dragged 30 to the right, the page goes to 70.
    const QPoint moved = point - dragFrom_;
    by(atPress_.x() - moved.x() - x_, atPress_.y() - moved.y() - y_);
    return true;
}

bool ViewerBookPan::release()
{
    if (!dragging_)
        return false;
    dragging_ = false;
    syncBars();
    return true;
}

void ViewerBookPan::setBar(Qt::Orientation orientation, QScrollBar* bar)
{
    (orientation == Qt::Horizontal ? horizontal_ : vertical_) = bar;
    QObject::connect(bar, &QScrollBar::valueChanged, bar,
        [this, orientation](int value) { barMoved(orientation, value); });
}

void ViewerBookPan::syncBars()
{
    QWidget* canvas = view_.canvas();
    if (!horizontal_ || !vertical_ || !canvas)
        return;
    // Setting a range or value makes a bar emit valueChanged. Without this flag barMoved() would
    // write the rounded value back, turning an offset of 10.4 into 10.
    const QScopedValueRollback<bool> syncing(syncing_, true);
    const int maxXValue = static_cast<int>(std::ceil(maxX()));
    const int maxYValue = static_cast<int>(std::ceil(maxY()));
    const QSize size = canvas->size();
    const int across = vertical_->sizeHint().width();
    const int down = horizontal_->sizeHint().height();
    horizontal_->setVisible(maxXValue > 0);
    vertical_->setVisible(maxYValue > 0);
    if (maxXValue > 0) {
        // When both bars show, each stops short of the other, leaving the corner free.
        horizontal_->setGeometry(0, size.height() - down, size.width() - (maxYValue > 0 ? across : 0), down);
        horizontal_->setRange(0, maxXValue);
        horizontal_->setPageStep(size.width());
        horizontal_->setSingleStep(kStep);
        horizontal_->setValue(static_cast<int>(std::lround(x_)));
    }
    if (maxYValue > 0) {
        vertical_->setGeometry(size.width() - across, 0, across, size.height() - (maxXValue > 0 ? down : 0));
        vertical_->setRange(0, maxYValue);
        vertical_->setPageStep(size.height());
        vertical_->setSingleStep(kStep);
        vertical_->setValue(static_cast<int>(std::lround(y_)));
    }
    canvas->setCursor(maxXValue > 0 || maxYValue > 0 ? (dragging_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor)
                                                     : Qt::ArrowCursor);
}

void ViewerBookPan::barMoved(Qt::Orientation orientation, int value)
{
    if (syncing_)
        return;
    if (orientation == Qt::Horizontal)
        by(value - x_, 0);
    else
        by(0, value - y_);
}
