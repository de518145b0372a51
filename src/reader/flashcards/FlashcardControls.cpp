/*
 * Supplies the shared pieces of tiles and cards: a clickable, focusable face, small icon buttons,
 * text colouring and a shadow that grows and shrinks. The shadow is split between two parties.
 * ShadowTile puts a blur effect on its body and paints cheap rings while that effect is off;
 * animateShadowRadius finds the effect through the body and changes its radius frame by frame.
 * Each radius change signals the tile, which then switches between the two ways of drawing.
 */
#include "reader/flashcards/FlashcardControls.h"

#include "platform/MainClock.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/palette/Theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPointer>

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace flashcards {

namespace {

// Dynamic property on the effect that numbers its animations. An effect without it reads as 0, so
// the first animation is number 1.
constexpr const char* shadowGeneration = "shadowAnimationGeneration";
constexpr double frameSeconds = 1.0 / 60;

// One frame of a shadow animation. It carries its whole state by value and schedules a copy of
// itself for the next frame, so nothing else has to keep it alive.
struct ShadowStep {
    QPointer<QGraphicsDropShadowEffect> effect;
    int generation;
    double from;
    double to;
    double start;
    double seconds;

    void operator()() const
    {
        // Ends the chain when the effect has been destroyed or a later call has raised the number.
        if (!effect || effect->property(shadowGeneration).toInt() != generation)
            return;
        const double elapsed = platform::MainClock::current().now() - start;
        // Progress comes from the clock, not from counting frames, so late frames skip ahead
        // instead of lengthening the animation. From 2 to 8 over 0.3 s, 0.15 s gives t = 0.5 and a
        // radius of 5. A duration of zero goes straight to the end value.
        const double t = seconds <= 0 ? 1.0 : std::clamp(elapsed / seconds, 0.0, 1.0);
        effect->setBlurRadius(from + (to - from) * t);
        if (t < 1)
            platform::mainAfter(frameSeconds, *this);
    }
};

} // namespace

void animateShadowRadius(QWidget* face, double to, double seconds)
{
    auto* effect = face ? qobject_cast<QGraphicsDropShadowEffect*>(face->graphicsEffect()) : nullptr;
    if (!effect)
        return;
    const int generation = effect->property(shadowGeneration).toInt() + 1;
    // Raised before the comparison below: a call for the radius the shadow has right now must
    // still stop an animation that is moving it elsewhere.
    effect->setProperty(shadowGeneration, generation);
    if (effect->blurRadius() == to)
        return;
    ShadowStep { effect, generation, effect->blurRadius(), to, platform::MainClock::current().now(),
        seconds }();
}

CardFace::CardFace(QWidget* parent, QList<int> activationKeys)
    : QFrame(parent)
    , activationKeys_(std::move(activationKeys))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void setTextColor(QWidget* widget, toolkit::ColorRole role)
{
    toolkit::setTextRole(widget, role);
}

void setTextColor(QWidget* widget, const QColor& color)
{
    // Labels draw with WindowText and line edits with Text, so both are set.
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, color);
    colours.setColor(QPalette::Text, color);
    widget->setPalette(colours);
}

void CardFace::setTileColorRoles(toolkit::ColorRole fill, toolkit::ColorRole border, double cornerRadius)
{
    setTileColors(toolkit::themeColor(fill, toolkit::Theme::Day),
        toolkit::themeColor(border, toolkit::Theme::Day), cornerRadius);
    // Set after setTileColors, which clears both roles.
    fillRole_ = fill;
    borderRole_ = border;
}

void CardFace::setTileColors(const QColor& fill, const QColor& border, double cornerRadius)
{
    fill_ = fill;
    border_ = border;
    fillRole_.reset();
    borderRole_.reset();
    cornerRadius_ = cornerRadius;
    update();
}

void CardFace::paintEvent(QPaintEvent* event)
{
    // A face that was never given tile colours has an invalid fill and paints as a plain QFrame.
    if (fill_.isValid()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(borderRole_ ? toolkit::themeColor(*borderRole_, this) : border_, 1));
        painter.setBrush(fillRole_ ? toolkit::themeColor(*fillRole_, this) : fill_);
        // The half-pixel inset centres the one-pixel pen inside the widget; on the bare rectangle
        // half the border would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_, cornerRadius_);
    }
    QFrame::paintEvent(event);
}

void CardFace::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the face and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}

void CardFace::keyPressEvent(QKeyEvent* event)
{
    if (activationKeys_.contains(event->key())) {
        emit activated();
        // The key is consumed here; other keys go on to the base class.
        return;
    }
    QFrame::keyPressEvent(event);
}

void CardFace::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    emit hoverChanged(true);
}

void CardFace::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    emit hoverChanged(false);
}

void CardFace::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    emit focusChanged(true);
}

void CardFace::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    emit focusChanged(false);
}

QToolButton* iconButton(QWidget* parent, const char* name, const QString& text, Qt::FocusPolicy focus)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(26, 26);
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setFocusPolicy(focus);
    return button;
}

QIcon assetIcon(const QString& name)
{
    return QIcon(QPixmap::fromImage(platform::AssetCatalog::image(name)));
}

ShadowTile::ShadowTile(double cornerRadius, QWidget* parent)
    : QWidget(parent)
    , cornerRadius_(cornerRadius)
{
}

void ShadowTile::setBody(QWidget* body)
{
    body_ = body;
    auto* shadow = new QGraphicsDropShadowEffect(body);
    shadow->setBlurRadius(restingRadius);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 128));
    body->setGraphicsEffect(shadow);
    shadow->setEnabled(false);
    shadow_ = shadow;
    // The effect runs strictly above the resting radius: at 2 it is off and the painted rings take
    // over, at 2.1 it is on. The radius can still be animated while the effect is disabled, which
    // is how it gets switched on again.
    QObject::connect(shadow, &QGraphicsDropShadowEffect::blurRadiusChanged, this, [this](qreal radius) {
        shadow_->setEnabled(radius > restingRadius);
        update();
    });
}

void ShadowTile::paintEvent(QPaintEvent*)
{
    if (!body_ || !shadow_ || shadow_->isEnabled() || body_->isHidden())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Rings fading outwards, as a blur of two pixels draws them.
    const QRectF r = QRectF(body_->geometry());
    // Painted from the widest and faintest to the narrowest and darkest, so the layers add up
    // towards the body. The body is a child widget and covers the middle.
    for (const auto& [grow, alpha] : { std::pair { 2.0, 8 }, std::pair { 1.0, 24 }, std::pair { 0.0, 56 } }) {
        painter.setBrush(QColor(0, 0, 0, alpha));
        painter.drawRoundedRect(
            r.adjusted(-grow, -grow, grow, grow), cornerRadius_ + grow, cornerRadius_ + grow);
    }
}

} // namespace flashcards
