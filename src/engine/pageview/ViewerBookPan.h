#pragma once

// A fixed-layout page (or spread) larger than the view, moved inside it:
// how far it is moved (pixels from its top left), the drag that moves it,
// and the scroll bars over the view's edges ("pageHorizontalScrollBar",
// "pageVerticalScrollBar"), shown while it is larger.

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QScrollBar>
#include <QSize>

#include <functional>

class ViewerBookPan {
public:
    // A wheel notch or an arrow key moves a large page this far (pixels).
    static constexpr int kStep = 48;

    struct View {
        // Whether the page view moves large pages (paged fixed layout).
        std::function<bool()> pans;
        // The pages shown together with the margin around them.
        std::function<QSize()> spreadSize;
        std::function<QSize()> viewSize;
        // The widget the bars sit on, which shows the grab cursor.
        std::function<QWidget*()> canvas;
        // What shows moved: paint again.
        std::function<void()> moved;
    };

    explicit ViewerBookPan(View view);

    double x() const { return x_; }
    double y() const { return y_; }
    double maxX() const;
    double maxY() const;
    // A page larger than the view, which moves.
    bool large() const { return view_.pans() && (maxX() > 0 || maxY() > 0); }

    // Another page shows from its top left.
    void reset() { x_ = y_ = 0; }
    void setY(double y) { y_ = y; }
    // Back inside the limits (the zoom, the fit or the window changed).
    void clamp();
    // Moves what shows; false when it is already at that edge.
    bool by(double dx, double dy);

    // A left press on a large page starts a drag (true), which moves it
    // until the release.
    bool press(const QPoint& point);
    bool drag(const QPoint& point);
    bool release();

    // The bars the view made, and their state after every change.
    void setBar(Qt::Orientation orientation, QScrollBar* bar);
    void syncBars();

private:
    void barMoved(Qt::Orientation orientation, int value);

    View view_;
    double x_ = 0;
    double y_ = 0;
    bool dragging_ = false;
    QPoint dragFrom_;
    QPointF atPress_;
    QPointer<QScrollBar> horizontal_;
    QPointer<QScrollBar> vertical_;
    bool syncing_ = false;
};
