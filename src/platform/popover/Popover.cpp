#include "platform/popover/Popover.h"

#include "platform/ViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace platform {
namespace {

std::vector<QPointer<Popover>>& shown()
{
    static std::vector<QPointer<Popover>> list;
    return list;
}

void forget(Popover* popover)
{
    auto& list = shown();
    list.erase(std::remove_if(list.begin(), list.end(),
                   [popover](const QPointer<Popover>& p) { return !p || p == popover; }),
        list.end());
}

RectEdge opposite(RectEdge edge)
{
    switch (edge) {
    case RectEdge::MinX:
        return RectEdge::MaxX;
    case RectEdge::MaxX:
        return RectEdge::MinX;
    case RectEdge::MinY:
        return RectEdge::MaxY;
    case RectEdge::MaxY:
        return RectEdge::MinY;
    }
    return edge;
}

// Where the frame goes for an anchor (global coordinates) at an edge, and
// where the arrow's tip touches the anchor.
QRect frameFor(const QRect& anchor, const QSize& size, RectEdge edge, QPoint& tip)
{
    QRect frame(QPoint(0, 0), size);
    switch (edge) {
    case RectEdge::MinX:
        tip = QPoint(anchor.left(), anchor.center().y());
        frame.moveTopRight(QPoint(anchor.left() - 1, anchor.center().y() - size.height() / 2));
        break;
    case RectEdge::MaxX:
        tip = QPoint(anchor.right() + 1, anchor.center().y());
        frame.moveTopLeft(QPoint(anchor.right() + 1, anchor.center().y() - size.height() / 2));
        break;
    case RectEdge::MinY:
        tip = QPoint(anchor.center().x(), anchor.top());
        frame.moveBottomLeft(QPoint(anchor.center().x() - size.width() / 2, anchor.top() - 1));
        break;
    case RectEdge::MaxY:
        tip = QPoint(anchor.center().x(), anchor.bottom() + 1);
        frame.moveTopLeft(QPoint(anchor.center().x() - size.width() / 2, anchor.bottom() + 1));
        break;
    }
    return frame;
}

// The texts a view shows, in their order, as a screen reader reads them
// (a rich label's words without its markup).
QString shownTexts(const QWidget* view)
{
    QStringList texts;
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(view) || label->text().isEmpty())
            continue;
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        texts << (rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text());
    }
    return texts.join(QLatin1Char(' '));
}

} // namespace

QRect placeNextTo(const QRect& anchor, const QSize& size, RectEdge preferredEdge, const QRect& available,
    RectEdge* edge, QPoint* tip)
{
    RectEdge used = preferredEdge;
    QPoint touch;
    QRect placed = frameFor(anchor, size, used, touch);
    if (available.isValid() && !available.contains(placed)) {
        QPoint otherTip;
        const QRect other = frameFor(anchor, size, opposite(used), otherTip);
        if (available.contains(other)) {
            used = opposite(used);
            placed = other;
            touch = otherTip;
        }
    }
    if (available.isValid()) {
        // With no room at either edge the panel slides onto the screen; the
        // arrow keeps pointing at the anchor.
        if (placed.right() > available.right())
            placed.moveRight(available.right());
        if (placed.left() < available.left())
            placed.moveLeft(available.left());
        if (placed.bottom() > available.bottom())
            placed.moveBottom(available.bottom());
        if (placed.top() < available.top())
            placed.moveTop(available.top());
    }
    if (edge)
        *edge = used;
    if (tip)
        *tip = touch;
    return placed;
}

// The top-level widget of a popover: margins on every side, the arrow's
// length more on the side that faces the anchor.
class PopoverFrame : public QWidget {
public:
    PopoverFrame(Popover* owner, Qt::WindowFlags flags)
        : QWidget(nullptr, flags)
        , owner_(owner)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // A dialog to assistive technology (a tool tip when it takes no input).
        setProperty("rdAccessibleWindow", true);
        auto* layout = new QVBoxLayout(this);
        layout->setSpacing(0);
    }

    void setEdge(RectEdge edge)
    {
        edge_ = edge;
        const int a = Popover::arrowLength;
        QMargins m(0, 0, 0, 0);
        switch (edge) {
        case RectEdge::MinX:
            m.setRight(a);
            break;
        case RectEdge::MaxX:
            m.setLeft(a);
            break;
        case RectEdge::MinY:
            m.setBottom(a);
            break;
        case RectEdge::MaxY:
            m.setTop(a);
            break;
        }
        layout()->setContentsMargins(m);
        reshape();
        update();
    }

    void setTip(const QPoint& globalTip)
    {
        tip_ = globalTip;
        reshape();
    }

protected:
    // A backing view that content puts behind everything of its window to
    // colour the popover (it carries a "bgColor" property) lends its colour
    // to the body and the arrow instead of covering them with a rectangle.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ChildPolished || event->type() == QEvent::ChildAdded) {
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
            if (child && owner_) {
                const QVariant color = child->property("bgColor");
                if (color.canConvert<QColor>() && color.value<QColor>().isValid()) {
                    owner_->setBackgroundColor(color.value<QColor>());
                    child->hide();
                }
            }
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape(), owner_ ? owner_->backgroundColor() : QColor(Qt::white));
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        reshape();
    }

    // The arrows walk a popover's buttons (a menu's rows) as Tab does.
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool onButton = qobject_cast<QAbstractButton*>(focusWidget()) != nullptr;
        if (onButton && event->modifiers() == Qt::NoModifier
            && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
            focusNextPrevChild(event->key() == Qt::Key_Down);
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        reshape();
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (owner_)
            owner_->frameClosing();
        QWidget::closeEvent(event);
    }

    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (owner_)
            owner_->frameClosed();
    }

private:
    // The body with its arrow, in the frame's coordinates.
    QPainterPath shape() const
    {
        const QRect body = rect().marginsRemoved(layout()->contentsMargins());
        QPainterPath path;
        path.addRoundedRect(QRectF(body), Popover::cornerRadius, Popover::cornerRadius);
        const QPoint tip = mapFromGlobal(tip_);
        const double half = Popover::arrowWidth / 2.0;
        QPolygonF arrow;
        switch (edge_) {
        case RectEdge::MinX:
            arrow << QPointF(body.right() + 1, tip.y() - half) << QPointF(width(), tip.y())
                  << QPointF(body.right() + 1, tip.y() + half);
            break;
        case RectEdge::MaxX:
            arrow << QPointF(body.left(), tip.y() - half) << QPointF(0, tip.y())
                  << QPointF(body.left(), tip.y() + half);
            break;
        case RectEdge::MinY:
            arrow << QPointF(tip.x() - half, body.bottom() + 1) << QPointF(tip.x(), height())
                  << QPointF(tip.x() + half, body.bottom() + 1);
            break;
        case RectEdge::MaxY:
            arrow << QPointF(tip.x() - half, body.top()) << QPointF(tip.x(), 0)
                  << QPointF(tip.x() + half, body.top());
            break;
        }
        path.addPolygon(arrow);
        path.setFillRule(Qt::WindingFill);
        return path.simplified();
    }

    // The window takes the shape it paints: without a compositing window
    // manager the see-through rest of it would show black.
    void reshape()
    {
        if (width() <= 0 || height() <= 0)
            return;
        const QRegion shaped(shape().toFillPolygon().toPolygon(), Qt::WindingFill);
        if (shaped != mask())
            setMask(shaped);
    }

    QPointer<Popover> owner_;
    RectEdge edge_ = RectEdge::MinX;
    QPoint tip_;
};

Popover::Popover(QObject* parent)
    : QObject(parent)
{
}

Popover::~Popover()
{
    forget(this);
    detachContent();
    delete frame_.data();
}

void Popover::setContentViewController(ViewController* controller)
{
    content_ = controller;
}

QSize Popover::contentSize() const
{
    if (contentSize_.isValid() && !contentSize_.isEmpty())
        return contentSize_;
    if (!content_)
        return {};
    QWidget* view = content_->view();
    if (view->testAttribute(Qt::WA_Resized))
        return view->size();
    // The size the view takes when it is resized to its hint: never below
    // its minimum (the panel is placed by this size, and a view that grew
    // past it once shown would lie over its anchor).
    const QSize hint = view->sizeHint();
    return (hint.isValid() ? hint : view->size())
        .expandedTo(view->minimumSize())
        .boundedTo(view->maximumSize());
}

void Popover::setDelegate(PopoverDelegate* delegate)
{
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

PopoverDelegate* Popover::delegate() const
{
    if (delegateIsObject_ && !delegateObject_)
        return nullptr;
    return delegate_;
}

void Popover::setBackgroundColor(const QColor& color)
{
    background_ = color;
    if (frame_)
        frame_->update();
}

QWidget* Popover::frameView() const
{
    return frame_;
}

bool Popover::isShown() const
{
    return frame_ && frame_->isVisible();
}

void Popover::show(const QRect& rect, QWidget* view, RectEdge preferredEdge)
{
    if (!view || !view->window() || !content_)
        return;
    // A popup grabs the keyboard and the mouse; a popover that takes no
    // input is a tool window that neither takes the focus nor sees input.
    const Qt::WindowFlags flags = !takesInput_
        ? Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput
        : behavior_ == Behavior::Transient ? Qt::Popup | Qt::FramelessWindowHint
                                           : Qt::Tool | Qt::FramelessWindowHint;
    if (!frame_) {
        frame_ = new PopoverFrame(this, flags);
        if (!takesInput_) {
            frame_->setAttribute(Qt::WA_ShowWithoutActivating);
            frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
            frame_->setFocusPolicy(Qt::NoFocus);
        }
    }
    auto* frame = static_cast<PopoverFrame*>(frame_.data());

    QWidget* contentView = content_->view();
    const QSize size = contentSize();
    contentView->setParent(frame);
    contentView->resize(size);
    if (frame->layout()->indexOf(contentView) < 0)
        frame->layout()->addWidget(contentView);
    contentView->show();
    // A tip is named by what it says, not by the title of the popup it
    // stands for (every tip of the page would read "View Options").
    if (!takesInput_)
        frame->setAccessibleName(shownTexts(contentView));

    const QRect anchor(view->mapToGlobal(rect.topLeft()), rect.size());
    const bool horizontal = preferredEdge == RectEdge::MinX || preferredEdge == RectEdge::MaxX;
    const QSize total = horizontal ? QSize(size.width() + arrowLength, size.height())
                                   : QSize(size.width(), size.height() + arrowLength);
    QScreen* screen = view->screen() ? view->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();

    const QRect placed = placeNextTo(anchor, total, preferredEdge, available, &edge_, &tip_);
    const QVariant arrowColor = contentView->property(arrowColorProperty);
    if (arrowColor.canConvert<QColor>() && arrowColor.value<QColor>().isValid())
        background_ = arrowColor.value<QColor>();
    frame->setEdge(edge_);
    frame->setTip(tip_);
    frame->setGeometry(placed);
    // The window manager keeps the panel with the window it belongs to.
    if (frame->winId() && view->window()->windowHandle())
        frame->windowHandle()->setTransientParent(view->window()->windowHandle());
    closing_ = false;
    frame->show();
    frame->raise();
    if (!takesInput_)
        qApp->installEventFilter(this);
    forget(this);
    shown().insert(shown().begin(), this);
}

bool Popover::eventFilter(QObject* watched, QEvent* event)
{
    // Seen, never taken: the click or key still goes where it was sent.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        qApp->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void Popover::close()
{
    if (frame_ && frame_->isVisible())
        frame_->close();
}

void Popover::frameClosing()
{
    if (closing_)
        return;
    closing_ = true;
    if (auto* d = delegate())
        d->popoverWillClose(this);
}

void Popover::frameClosed()
{
    qApp->removeEventFilter(this);
    // A transient popover can also be hidden by Qt without a close event.
    if (!closing_)
        frameClosing();
    forget(this);
    if (auto* d = delegate())
        d->popoverDidClose(this);
}

void Popover::detachContent()
{
    if (content_ && content_->isViewLoaded() && frame_ && content_->view()->parentWidget() == frame_) {
        frame_->layout()->removeWidget(content_->view());
        content_->view()->hide();
        content_->view()->setParent(nullptr);
    }
}

std::vector<Popover*> Popover::shownPopovers()
{
    std::vector<Popover*> list;
    for (const auto& p : shown())
        if (p)
            list.push_back(p);
    return list;
}

} // namespace platform
