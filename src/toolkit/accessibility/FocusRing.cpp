/*
 * Shows the keyboard focus ring in two ways: as an animated border on a layer, or painted directly
 * for controls without one. Both check for full keyboard access first; clearing does not, so a
 * ring can still be taken off after that access is switched off.
 */
#include "toolkit/accessibility/FocusRing.h"

#include "platform/accessibility/Accessibility.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/views/Layer.h"

#include <QPainter>

namespace toolkit {

void animateFocusRing(Layer* layer, bool focused)
{
    if (!layer || !platform::Accessibility::isFullKeyboardAccessEnabled())
        return;
    if (!focused) {
        clearFocusRing(layer);
        return;
    }
    // Model values first, so the ring stays when the animation ends.
    layer->setBorderColor(focusRingColor());
    layer->setBorderWidth(FocusRing::width);
    AnimationGroup group;
    group.animations.push_back({ QStringLiteral("borderColor"), focusRingStartColor(), focusRingColor(),
        FocusRing::animationDuration, 0, false });
    group.animations.push_back(
        { QStringLiteral("borderWidth"), 0.0, FocusRing::width, FocusRing::animationDuration, 0, false });
    group.duration = FocusRing::animationDuration;
    group.timing = TimingFunction::Linear;
    // clearFocusRing() removes the group by this key, so both must use the same one.
    layer->addAnimation(group, QString::fromLatin1(FocusRing::animationKey));
}

void clearFocusRing(Layer* layer)
{
    if (!layer)
        return;
    // At once: a ring still fading in would otherwise paint on after the
    // focus has gone.
    layer->removeAnimation(QString::fromLatin1(FocusRing::animationKey));
    layer->setBorderColor(cloud2Color());
    layer->setBorderWidth(0);
}

void drawFocusRing(QPainter& painter, const QRectF& rect)
{
    if (!platform::Accessibility::isFullKeyboardAccessEnabled() || rect.isEmpty())
        return;
    painter.save();
    QPen pen(focusRingColor(), FocusRing::width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen stroke is centred on its path, so the path moves in by half the width: for a rectangle
    // from 0 to 100, the sides run at 1.5 and 98.5 and the stroke covers 0 to 3 and 97 to 100.
    const double half = FocusRing::width / 2;
    painter.drawRect(rect.adjusted(half, half, -half, -half));
    painter.restore();
}

void announce(const QString& text)
{
    platform::Accessibility::announce(text);
}

} // namespace toolkit
