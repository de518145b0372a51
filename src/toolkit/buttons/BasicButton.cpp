/*
 * Joins a push button to layer drawing, keyboard delegates and a focus ring that is painted
 * outside the button's own rectangle. Focus events tell the focus delegate and then call
 * showFocusRing, which makes the ring layer and its overlay on first use and reuses them
 * afterwards. Key events go to the key routing first, and what it does not take ends as a Return
 * press kept until key-up or in QPushButton. Painting draws the layer first, then either a
 * subclass's drawRect or the standard push button.
 */
#include "toolkit/buttons/BasicButton.h"

#include "toolkit/palette/Theme.h"

#include "platform/accessibility/Accessibility.h"
#include "platform/input/KeyEvent.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/KeyViewLoop.h"

#include <QFocusFrame>
#include <QKeyEvent>
#include <QPainter>

namespace toolkit {
namespace {

// Paints a button's focus-ring layer, which lies outside the button, in the
// button's parent. A focus frame: assistive technology passes over it, as
// the ring is only the drawing of the button's focus.
class FocusRingOverlay : public QFocusFrame {
public:
    FocusRingOverlay(QWidget* parent, Layer* ring)
        : QFocusFrame(parent)
        , ring_(ring)
    {
        // The overlay also covers the button itself, so mouse events have to pass through it to
        // reach the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        connect(ring, &Layer::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The overlay belongs to another widget and is deleted later than the button, so a paint
        // can still arrive when the layer is gone.
        if (!ring_)
            return;
        QPainter painter(this);
        ring_->paint(painter, QRectF(rect()));
    }

private:
    QPointer<Layer> ring_;
};

} // namespace

BasicButton::BasicButton(QWidget* parent)
    : QPushButton(parent)
    , LayerBacked(this)
    , borderColor_(cloud2Color())
    , backgroundColor_(cloud2Color())
{
    setAcceptsFirst(true);
    // In a dialog a push button is auto-default from the start, and Return pressed in another
    // field could then trigger it.
    setAutoDefault(false);
    connect(this, &QAbstractButton::toggled, this, [this] { showStateImage(); });
    platform::Accessibility::setRole(this, platform::AccessibilityRole::Button);
}

BasicButton::~BasicButton()
{
    // The overlay is a child of the parent or of a holder further up, so it does not go away with
    // the button. If that holder died first, the guarded pointer is already null.
    if (focusRingOverlay_)
        focusRingOverlay_->deleteLater();
}

void BasicButton::setAcceptsFirst(bool accepts)
{
    acceptsFirst_ = accepts;
    setFocusPolicy(accepts ? Qt::StrongFocus : Qt::NoFocus);
}

void BasicButton::setWantsLayer(bool wants)
{
    // A layer the button already has keeps the colours given to it since.
    const bool had = layer() != nullptr;
    if (Layer* l = layerSupport_.setWantsLayer(wants); l && !had) {
        l->setBorderColor(borderColor_);
        l->setBackgroundColor(backgroundColor_);
    }
}

void BasicButton::showFocusRing(bool on)
{
    if (!platform::Accessibility::isFullKeyboardAccessEnabled())
        return;
    if (!on) {
        clearFocusRing(externalBorder_);
        return;
    }
    if (!externalBorder_) {
        externalBorder_ = new Layer(this);
        if (Layer* own = layer()) {
            own->addSublayer(externalBorder_);
            // The ring is a sublayer reaching 5 points past the button on each side; a layer that
            // masks to its bounds would cut it off.
            own->setMasksToBounds(false);
        }
        // Drawn and plain buttons alike show the ring, painted over the
        // parent around the button.
        if (parentWidget()) {
            focusRingOverlay_ = new FocusRingOverlay(parentWidget(), externalBorder_);
            focusRingOverlay_->show();
        }
    }
    // Set again on each focus, since the button's size may have changed. The frame is in the
    // button's coordinates: a button of 100 by 30 gives (-5, -5) with a size of 110 by 40.
    externalBorder_->setFrame(QRectF(
        -focusRingOutset, -focusRingOutset, width() + 2 * focusRingOutset, height() + 2 * focusRingOutset));
    placeFocusRingOverlay();
    animateFocusRing(externalBorder_, true);
}

void BasicButton::placeFocusRingOverlay()
{
    if (!focusRingOverlay_ || !externalBorder_)
        return;
    // The ring lies outside the button: it is laid over the nearest holder
    // with room for it, so that a holder cut to its buttons' size (a row of
    // radios) does not clip it away.
    QRect around = externalBorder_->frame().translated(QPointF(pos())).toAlignedRect();
    QWidget* host = parentWidget();
    // Each step up moves the rectangle into the next parent's coordinates. A 100 by 30 button at
    // (0, 0) fills a holder that lies at (40, 20): the ring (-5, -5, 110, 40) does not fit there
    // and becomes (35, 15, 110, 40) in the holder's parent. The climb stops at the window even if
    // the ring does not fit.
    while (host && !host->isWindow() && host->parentWidget() && !host->rect().contains(around)) {
        around.translate(host->pos());
        host = host->parentWidget();
    }
    if (host && focusRingOverlay_->parentWidget() != host) {
        // Changing the parent hides a widget, so it has to be shown again.
        focusRingOverlay_->setParent(host);
        focusRingOverlay_->show();
    }
    focusRingOverlay_->setGeometry(around);
    focusRingOverlay_->raise();
}

void BasicButton::setOn(bool on)
{
    // setChecked has no effect on a button that is not checkable, so this comes first.
    if (!isCheckable())
        setCheckable(true);
    setChecked(on);
    update();
}

void BasicButton::setImage(const QImage& image)
{
    image_ = image;
    showStateImage();
}

void BasicButton::setAlternateImage(const QImage& image)
{
    alternateImage_ = image;
    showStateImage();
}

void BasicButton::showStateImage()
{
    // Buttons that draw themselves read the images in drawRect and need only the repaint. The
    // others get an icon, and without an alternate image the normal one stays while the button is
    // on.
    if (!drawsItself()) {
        const QImage& shown = isChecked() && !alternateImage_.isNull() ? alternateImage_ : image_;
        setIcon(shown.isNull() ? QIcon() : QIcon(QPixmap::fromImage(shown)));
    }
    update();
}

AttributedString BasicButton::attributedTitle() const
{
    if (attributedTitle_)
        return *attributedTitle_;
    AttributedString title { text(), {} };
    title.attributes.font = font();
    return title;
}

void BasicButton::setAttributedTitle(const AttributedString& title)
{
    attributedTitle_ = title;
    setText(title.string);
    // Buttons the style draws take the title's colour and font from the
    // widget, so the title's attributes go there too.
    applyForeground(this, title.attributes.foregroundColor, title.attributes.foregroundRole,
        { QPalette::ButtonText, QPalette::WindowText });
    // setFont marks the widget as having its own font, which drawingFont tests. On a button that
    // draws itself it would replace the fallback size of the drawn look, so it is left out there.
    if (title.attributes.font && !drawsItself())
        setFont(*title.attributes.font);
    update();
}

QFont BasicButton::drawingFont(double fallbackSize) const
{
    return testAttribute(Qt::WA_SetFont) ? font() : systemFont(fallbackSize);
}

std::optional<QString> BasicButton::accessibilityLabel() const
{
    auto label = platform::Accessibility::label(this);
    if (label && label->isEmpty())
        return text();
    return label;
}

QWidget* BasicButton::previousKeyView() const
{
    return keyViewPreceding(const_cast<BasicButton*>(this));
}

bool BasicButton::event(QEvent* event)
{
    // Taken before QPushButton::event, which would use Tab to move the focus before keyPressEvent
    // saw it. Returning true keeps Qt from moving it as well.
    if (event->type() == QEvent::KeyPress && isTabKey(*static_cast<QKeyEvent*>(event))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        placeFocusRingOverlay();
    return QPushButton::event(event);
}

namespace {

bool isReturnKey(const QKeyEvent& event)
{
    // Shift and the keypad flag are let through, so Shift+Enter on the keypad counts, while
    // Ctrl+Return does not and goes on to QPushButton.
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        && !(event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
}

} // namespace

void BasicButton::keyPressEvent(QKeyEvent* event)
{
    if (keys_.keyDown(*event, keyboardPressedDelegate))
        return;
    // Reached when the key routing did not take the key. Return is only noted here; passed on, it
    // would press a default button now and again at key-up. Repeats of a held key are swallowed
    // without setting the flag.
    if (isReturnKey(*event)) {
        if (!event->isAutoRepeat())
            returnKeyDown_ = true;
        return;
    }
    QPushButton::keyPressEvent(event);
}

void BasicButton::keyReleaseEvent(QKeyEvent* event)
{
    // Clicks only if Return also went down on this button and the routing holds no key of its own.
    // The flag is cleared before click(), whose handlers may move the focus or open a dialog.
    if (returnKeyDown_ && isReturnKey(*event) && !event->isAutoRepeat() && !keys_.haveKeyDown()) {
        returnKeyDown_ = false;
        click();
        return;
    }
    switch (keys_.keyUp(*event, keyboardPressedDelegate, this, context)) {
    case KeyRouting::KeyUp::Handled:
        return;
    case KeyRouting::KeyUp::SpaceDeclined:
        // A delegate that does not handle the key leaves the press to the
        // button.
        click();
        return;
    case KeyRouting::KeyUp::PassOn:
        QPushButton::keyReleaseEvent(event);
        return;
    }
}

void BasicButton::focusInEvent(QFocusEvent* event)
{
    if (auto d = focusMeDelegate.lock())
        d->focusMe(this, context, true);
    if (useBasicFocusMe_)
        showFocusRing(true);
    QPushButton::focusInEvent(event);
}

void BasicButton::focusOutEvent(QFocusEvent* event)
{
    // A Return released after the focus has left never arrives here; a flag left standing would
    // let a later, unrelated key-up click the button.
    returnKeyDown_ = false;
    if (auto d = focusMeDelegate.lock())
        d->focusMe(this, context, false);
    if (useBasicFocusMe_)
        showFocusRing(false);
    QPushButton::focusOutEvent(event);
}

void BasicButton::drawRect(QPainter&, const QRectF&) { }

void BasicButton::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QPushButton::paintEvent opens its own, as a
        // widget can have only one active painter. The layer is painted first and so lies beneath
        // the content.
        QPainter painter(this);
        layerSupport_.paint(painter);
        if (drawsItself()) {
            painter.setRenderHint(QPainter::Antialiasing);
            drawRect(painter, QRectF(rect()));
            return;
        }
    }
    QPushButton::paintEvent(event);
}

} // namespace toolkit
