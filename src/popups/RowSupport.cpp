/*
 * Free helpers that style and wire up widgets for rows, menus and small popups: hover tracking,
 * colours, shadows, titles, toggle images and accessibility data. They keep no state here; results
 * live on the widget or layer handed in, as palette entries, an icon, an effect or dynamic
 * properties, so a later call for the same setting replaces the earlier one. Helpers that change a
 * view, button, layer or controller ignore a null pointer, so callers need not check first.
 */
#include "popups/RowSupport.h"

#include "toolkit/palette/Theme.h"

#include "popups/Bindings.h"

#include "platform/Localization.h"
#include "platform/ViewController.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Layer.h"
#include "toolkit/views/TrackingArea.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QWidget>

namespace popups {

void installTrackingArea(QWidget* view, toolkit::TrackingProtocol* delegate)
{
    if (!view)
        return;
    toolkit::TrackingAreas::removeAll(view);
    toolkit::TrackingArea area;
    area.rect = QRectF(view->rect());
    area.options = toolkit::TrackingArea::mouseOverOptions;
    area.userInfo.insert(QStringLiteral("trackingDelegate"), toolkit::trackingDelegateValue(delegate));
    toolkit::TrackingAreas::add(view, area);
}

void showBottomLine(QWidget* line)
{
    if (!line)
        return;
    setBackground(line, toolkit::ColorRole::Separator);
    line->setFixedHeight(1);
    line->show();
}

void fadeInFocusRing(toolkit::Layer* layer)
{
    if (!layer)
        return;
    // The final colour goes on the layer itself first, so the ring keeps it once the animation has
    // run out.
    layer->setBorderColor(RowColors::focusRing);
    toolkit::AnimationGroup group;
    group.animations.push_back({ QStringLiteral("borderColor"), toolkit::focusRingStartColor(),
        RowColors::focusRing, focusRingFadeDuration, 0, false });
    group.duration = focusRingFadeDuration;
    group.timing = toolkit::TimingFunction::EaseInEaseOut;
    layer->addAnimation(group, QString::fromLatin1(focusRingAnimationKey));
}

QString selectionPhrase(bool selected, const QString& text)
{
    // The whole phrase is looked up before the text goes in, so a translation can put the name
    // where its grammar wants it: "Inbox" with selected true gives "Inbox, selected" when
    // untranslated.
    return platform::formatString(
        platform::localized(selected ? QStringLiteral("%@, selected") : QStringLiteral("%@, not selected")),
        { text });
}

void setButtonTitle(QAbstractButton* button, const toolkit::AttributedString& title)
{
    if (!button)
        return;
    button->setText(title.string);
    applyTextAttributes(button, title.attributes, QPalette::ButtonText);
}

void setButtonTitle(toolkit::BasicButton* button, const toolkit::AttributedString& title)
{
    if (!button)
        return;
    button->setAttributedTitle(title);
    // The cast picks the QAbstractButton overload; without it this function would call itself
    // without end.
    setButtonTitle(static_cast<QAbstractButton*>(button), title);
}

void setShadow(QWidget* view, const QColor& color, const QPointF& offset, double blurRadius)
{
    if (!view)
        return;
    // A widget holds one graphics effect: setGraphicsEffect below deletes the previous one, so
    // repeated calls don't stack shadows. An offset of (0, -2) is set as (0, 2), two points down.
    auto* effect = new QGraphicsDropShadowEffect(view);
    effect->setColor(color);
    // Views here have their origin at the top left: a shadow below the view
    // has a positive y offset.
    effect->setOffset(offset.x(), -offset.y());
    effect->setBlurRadius(blurRadius);
    view->setGraphicsEffect(effect);
}

void setBackground(QWidget* widget, const QColor& color)
{
    if (!widget)
        return;
    // A plain child widget doesn't paint its Window colour unless auto-fill is on.
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
}

void setBackground(QWidget* widget, toolkit::ColorRole role)
{
    if (!widget)
        return;
    widget->setAutoFillBackground(true);
    toolkit::setRoleColor(widget, QPalette::Window, role);
}

QLabel* makeLabel(QWidget* parent, Qt::Alignment alignment, bool wordWrap)
{
    auto* label = new QLabel(parent);
    // QLabel guesses the format by default, so text that looks like markup would be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setWordWrap(wordWrap);
    return label;
}

void whiteLayer(toolkit::ColorView* view)
{
    if (!view)
        return;
    view->setBackgroundColorRole(toolkit::ColorRole::Ground);
    // Must precede the next line, which uses layer() without a null check.
    view->setWantsLayer(true);
    view->layer()->setBackgroundColorRole(toolkit::ColorRole::Ground);
}

void setTextColor(QWidget* widget, const QColor& color)
{
    if (!widget)
        return;
    QPalette p = widget->palette();
    // Labels draw with WindowText and input fields with Text, so both are set.
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

void setTextColor(QWidget* widget, toolkit::ColorRole role)
{
    if (!widget)
        return;
    toolkit::setRoleColor(widget, QPalette::WindowText, role);
    toolkit::setRoleColor(widget, QPalette::Text, role);
}

std::optional<int> intContext(const toolkit::Context& context)
{
    // The pointer form of any_cast answers null instead of throwing. The type must match exactly:
    // a context holding a long 3 gives nullopt, as does an empty one.
    if (const int* value = std::any_cast<int>(&context))
        return *value;
    return std::nullopt;
}

} // namespace popups

namespace popups {

void deleteViewFirst(platform::ViewController* controller)
{
    // Deleting the view also deletes its child widgets, so raw pointers to them dangle afterwards.
    // A controller whose view isn't loaded is left alone.
    if (controller && controller->isViewLoaded())
        delete controller->view();
}

void showStateImage(toolkit::BasicButton* button)
{
    if (!button)
        return;
    // A checked button without an alternate image falls back to its normal one. Nothing here
    // listens for toggles, so call this again whenever the checked state or an image changes.
    const QImage shown = button->isChecked() && !button->alternateImage().isNull() ? button->alternateImage()
                                                                                   : button->image();
    button->setIcon(shown.isNull() ? QIcon() : QIcon(QPixmap::fromImage(shown)));
}

namespace {

QImage drawnArtwork(const QString& name)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (name == QStringLiteral("check")) {
        painter.drawPolyline(QPolygonF({ QPointF(6, 17), QPointF(13, 24), QPointF(26, 8) }));
    } else if (name == QStringLiteral("search_history")) {
        // The 3-wide pen reaches 1.5 beyond the outline: the circle covers 3.5 to 28.5 and stays
        // inside the 32 by 32 image.
        painter.drawEllipse(QRectF(5, 5, 22, 22));
        painter.drawPolyline(QPolygonF({ QPointF(16, 9), QPointF(16, 16), QPointF(21, 19) }));
    } else {
        // The null image tells assetImage that there is no drawing for this name.
        return {};
    }
    return image;
}

} // namespace

QImage assetImage(const QString& name)
{
    if (platform::AssetCatalog::hasImage(name))
        return platform::AssetCatalog::image(name);
    const QImage drawn = drawnArtwork(name);
    return drawn.isNull() ? platform::AssetCatalog::image(name) : drawn;
}

void setAccessibilityValue(QWidget* widget, const QVariant& value)
{
    // Kept as a dynamic property, so the getter must use the same string. Setting an invalid
    // QVariant removes the property.
    if (widget)
        widget->setProperty("accessibilityValue", value);
}

QVariant accessibilityValue(const QWidget* widget)
{
    return widget ? widget->property("accessibilityValue") : QVariant();
}

void setAccessibilityFrame(QWidget* widget, const QRect& frame)
{
    if (widget)
        widget->setProperty("accessibilityFrame", frame);
}

QRect accessibilityFrame(const QWidget* widget)
{
    // A null widget and one whose frame was never set both give a null QRect, so callers can't
    // tell them apart.
    return widget ? widget->property("accessibilityFrame").toRect() : QRect();
}

} // namespace popups
