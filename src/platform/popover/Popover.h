#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace platform {

class ViewController;
class Popover;

// The edge of a view's rectangle at which a popover opens, in the view's
// own coordinates (views are flipped: MinY is the top edge).
enum class RectEdge { MinX, MinY, MaxX, MaxY };

// Where a panel of the size goes next to an anchor (both in global Qt
// coordinates) at the preferred edge: at the opposite edge when the
// available area has no room there, and with room at neither, slid onto the
// area. `edge` receives the edge used and `tip` the point where the panel
// meets the anchor. An invalid area places without fitting.
QRect placeNextTo(const QRect& anchor, const QSize& size, RectEdge preferredEdge, const QRect& available,
    RectEdge* edge = nullptr, QPoint* tip = nullptr);

class PopoverDelegate {
public:
    virtual ~PopoverDelegate() = default;
    virtual void popoverWillClose(Popover*) { }
    virtual void popoverDidClose(Popover*) { }
};

// A panel with an arrow that points at a rectangle of a view and shows the
// view of a content controller. A transient popover closes on a click
// outside it and on Escape; any popover closes on close().
//
// The panel is a frameless top-level widget that paints its rounded body
// and its arrow in the background colour (white unless changed).
class Popover : public QObject {
    Q_OBJECT
public:
    enum class Behavior { ApplicationDefined, Transient };

    static constexpr int arrowLength = 10;
    static constexpr int arrowWidth = 20;
    static constexpr int cornerRadius = 6;

    explicit Popover(QObject* parent = nullptr);
    ~Popover() override;

    // The content is not owned; its view lives in the popover while shown.
    void setContentViewController(ViewController* controller);
    ViewController* contentViewController() const { return content_; }

    // The size of the content area; empty = the content view's own size.
    void setContentSize(const QSize& size) { contentSize_ = size; }
    QSize contentSize() const;

    void setBehavior(Behavior behavior) { behavior_ = behavior; }
    Behavior behavior() const { return behavior_; }
    void setAnimates(bool animates) { animates_ = animates; }
    bool animates() const { return animates_; }
    // A popover that takes no input (a tip) shows without taking the focus
    // or grabbing the keyboard and the mouse; clicks and keys reach the
    // windows under it, and the first of them anywhere in the application
    // closes it. Set before the first show.
    void setTakesInput(bool takesInput) { takesInput_ = takesInput; }
    bool takesInput() const { return takesInput_; }

    // A delegate that is a QObject is held weakly.
    void setDelegate(PopoverDelegate* delegate);
    PopoverDelegate* delegate() const;

    // The colour of the body and the arrow.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_; }

    // Shows the popover next to `rect` (in the view's coordinates) at the
    // preferred edge; when the screen has no room there it opens at the
    // opposite edge, and with room at neither it slides onto the screen.
    // Nothing happens for a view outside any window.
    void show(const QRect& rect, QWidget* view, RectEdge preferredEdge);
    void close();
    bool isShown() const;

    // The edge the popover actually opened at.
    RectEdge edge() const { return edge_; }
    // The top-level widget that draws the body and the arrow.
    QWidget* frameView() const;
    // The point of the arrow's tip, in global Qt coordinates.
    QPoint arrowTip() const { return tip_; }

    // A content view that carries this property (a QColor) paints the
    // popover, arrow included, in that colour.
    static constexpr const char* arrowColorProperty = "popoverArrowColor";

    // The popovers now shown, newest first.
    static std::vector<Popover*> shownPopovers();

private:
    friend class PopoverFrame;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void frameClosing();
    void frameClosed();
    void detachContent();

    QPointer<ViewController> content_;
    QSize contentSize_;
    Behavior behavior_ = Behavior::ApplicationDefined;
    bool animates_ = true;
    bool takesInput_ = true;
    PopoverDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    QColor background_ = QColor(0xFF, 0xFF, 0xFF);
    QPointer<QWidget> frame_;
    RectEdge edge_ = RectEdge::MinX;
    QPoint tip_;
    bool closing_ = false;
};

} // namespace platform
