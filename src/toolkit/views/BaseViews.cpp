/*
 * Implements the small widgets that fill, group or block areas of a window. The colour setters of
 * the painted ones store the value and ask for a repaint, while ColorBox passes its colour on to a
 * layer. ArrowColorView creates an ArrowColorBackgroundView once it is visible in a window, and
 * that backing then tracks the window's size through an event filter.
 */
#include "toolkit/views/BaseViews.h"

#include "platform/accessibility/Accessibility.h"
#include "toolkit/palette/ColorPalette.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace toolkit {

GradientView::GradientView(QWidget* parent)
    : QWidget(parent)
    , startingColor_(cloud4Color())
    , endingColor_(cloud2Color())
{
}

void GradientView::setStartingColor(const QColor& color)
{
    startingColor_ = color;
    update();
}

void GradientView::setEndingColor(const QColor& color)
{
    endingColor_ = color;
    update();
}

void GradientView::paintEvent(QPaintEvent*)
{
    // One invalid colour is enough to leave the view unpainted, so its parent's background shows.
    if (!startingColor_.isValid() || !endingColor_.isValid())
        return;
    QPainter painter(this);
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, height()));
    gradient.setColorAt(0, startingColor_);
    gradient.setColorAt(1, endingColor_);
    painter.fillRect(rect(), gradient);
}

AccessibilityWrapperView::AccessibilityWrapperView(QWidget* parent)
    : QWidget(parent)
{
}

QString AccessibilityWrapperView::accessibilityLabel() const
{
    // Only direct children count, and every part brings its own blank: labels "Title" and "Author"
    // give " Title Author", with the blank in front.
    QString label;
    for (QObject* child : children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (!view)
            continue;
        if (const auto childLabel = platform::Accessibility::label(view))
            label += QStringLiteral(" %1").arg(*childLabel);
    }
    return label;
}

bool AccessibilityWrapperView::event(QEvent* event)
{
    // The stored name is refreshed at these events alone. Show matters because a child is usually
    // added before its label is set.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved
        || event->type() == QEvent::Show)
        setAccessibleName(accessibilityLabel());
    return QWidget::event(event);
}

ArrowColorBackgroundView::ArrowColorBackgroundView(QWidget* parent)
    : QWidget(parent)
    , bgColor_(neutral2GColor())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Resizes are watched only on the parent given here; a later change of parent does not move
    // the filter.
    if (parent)
        parent->installEventFilter(this);
}

void ArrowColorBackgroundView::setBgColor(const QColor& color)
{
    bgColor_ = color;
    update();
}

void ArrowColorBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), bgColor_);
}

bool ArrowColorBackgroundView::eventFilter(QObject* watched, QEvent* event)
{
    // Follows the size of its superview.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The base answers false, so the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

ArrowColorView::ArrowColorView(QWidget* parent)
    : ColorView(parent)
    , arrowColor_(neutral2GColor())
{
}

bool ArrowColorView::event(QEvent* event)
{
    const bool result = ColorView::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        QWidget* current = isVisible() ? window() : nullptr;
        // Hiding and showing again in the same window must not stack a second backing. The window
        // is remembered even while colorArrow is off, so the flag has to be set before the view
        // first shows there.
        if (current && current != lastWindow_) {
            lastWindow_ = current;
            viewDidMoveToWindow();
        }
    }
    return result;
}

void ArrowColorView::viewDidMoveToWindow()
{
    QWidget* frameView = window();
    // A view that is itself the window has no frame behind it to colour.
    if (!colorArrow_ || !frameView || frameView == this)
        return;
    auto* backing = new ArrowColorBackgroundView(frameView);
    backing->setGeometry(frameView->rect());
    backing->setBgColor(arrowColor_);
    // The window owns the backing as its child. lower() puts it beneath its siblings, and show()
    // is needed because a child added to a visible parent starts hidden.
    backing->lower();
    backing->show();
}

DisableView::DisableView(QWidget* parent)
    : ColorView(parent)
{
}

void DisableView::setDisabled(bool disabled)
{
    disabled_ = disabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, disabled);
}

ColorBox::ColorBox(QWidget* parent)
    : QFrame(parent)
    , LayerBacked(this)
    , backgroundColor_(cloud2Color())
{
}

void ColorBox::setBackgroundColor(const QColor& color)
{
    // Compare before the field changes: equality with the old colour is the sign that the layer
    // still shows the box's background. A layer with a hover colour keeps it, and only the field
    // takes the new value.
    if (Layer* l = layer(); l && l->backgroundColor() == backgroundColor_)
        l->setBackgroundColor(color);
    backgroundColor_ = color;
}

void ColorBox::setWantsLayer(bool wants)
{
    if (Layer* l = layerSupport_.setWantsLayer(wants))
        l->setBackgroundColor(backgroundColor_);
}

void ColorBox::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before QFrame opens its own; two painters may not be
        // active on one widget.
        QPainter painter(this);
        layerSupport_.paint(painter);
    }
    QFrame::paintEvent(event);
}

} // namespace toolkit
