/*
 * Paints a tree of layers and plays key-path animations over their stored values. A change is
 * stored and then announced by notify, which climbs to the root, so a listener there hears of
 * changes anywhere below. Animations leave the stored values alone: painting asks
 * presentationValue, which lays the running groups over modelValue by clock time. The timers only
 * prompt repaints and drop finished groups. ShapeLayer joins in by overriding modelValue and
 * paintContents.
 */
#include "toolkit/views/Layer.h"

#include "toolkit/palette/Theme.h"

#include "platform/MainClock.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

// One colour end is enough to blend as colours, channel by channel. Other values blend as numbers:
// 2 to 6 at 0.25 gives 3.
QVariant interpolate(const QVariant& from, const QVariant& to, double t)
{
    if (from.metaType() == QMetaType::fromType<QColor>() || to.metaType() == QMetaType::fromType<QColor>()) {
        const QColor a = from.value<QColor>();
        const QColor b = to.value<QColor>();
        return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    }
    const double a = from.toDouble();
    const double b = to.toDouble();
    return a + (b - a) * t;
}

double eased(TimingFunction timing, double t)
{
    if (timing == TimingFunction::Linear)
        return t;
    // Slow at both ends and symmetric about the middle: 0.25 gives about 0.16, 0.5 stays 0.5 and
    // 0.75 gives about 0.84.
    return t * t * (3 - 2 * t);
}

constexpr double frameInterval = 1.0 / 60.0;

double clockNow()
{
    return platform::MainClock::current().now();
}

} // namespace

Layer::Layer(QObject* parent)
    : QObject(parent)
{
}

Layer::~Layer()
{
    for (auto& r : running_)
        stop(r);
}

// A timer of 0 means that none is armed, so stopping twice does no harm.
void Layer::stop(Running& running)
{
    if (running.timer)
        platform::MainClock::current().cancel(running.timer);
    running.timer = 0;
}

// One frame of one group. The group is looked up by serial because running_ may have changed since
// the timer was armed; a group that is gone ends its chain here.
void Layer::tick(std::uint64_t serial)
{
    const auto it = std::find_if(
        running_.begin(), running_.end(), [serial](const Running& r) { return r.serial == serial; });
    if (it == running_.end())
        return;
    it->timer = 0;
    if (clockNow() - it->start >= it->group.duration) {
        // Erased before notify, so the repaint already shows the stored value.
        running_.erase(it);
        notify();
        return;
    }
    // The timer can outlive the layer, so the callback holds a guarded pointer.
    QPointer<Layer> self(this);
    it->timer = platform::mainAfter(frameInterval, [self, serial] {
        if (self)
            self->tick(serial);
    });
    // Comes last because a listener may add or remove animations, which would leave the iterator
    // invalid.
    notify();
}

void Layer::notify()
{
    emit changed();
    if (superlayer_)
        superlayer_->notify();
}

void Layer::setBackgroundColor(const QColor& color)
{
    // The same colour still counts as a change while a role is set, since the role has to be
    // dropped for the colour to become fixed.
    if (backgroundColor_ == color && !backgroundRole_)
        return;
    backgroundColor_ = color;
    backgroundRole_.reset();
    notify();
}

void Layer::setBorderColor(const QColor& color)
{
    if (borderColor_ == color && !borderRole_)
        return;
    borderColor_ = color;
    borderRole_.reset();
    notify();
}

void Layer::setBackgroundColorRole(ColorRole role, const QColor& day)
{
    // The day value is what gets stored; the theme in force is looked up only at paint time, from
    // the widget painted on.
    const QColor value = day.isValid() ? day : themeColor(role, Theme::Day);
    if (backgroundRole_ == role && backgroundColor_ == value)
        return;
    backgroundRole_ = role;
    backgroundColor_ = value;
    notify();
}

void Layer::setBorderColorRole(ColorRole role, const QColor& day)
{
    const QColor value = day.isValid() ? day : themeColor(role, Theme::Day);
    if (borderRole_ == role && borderColor_ == value)
        return;
    borderRole_ = role;
    borderColor_ = value;
    notify();
}

namespace {

// Gives null for a device that is not a widget, such as an image.
const QWidget* widgetOf(const QPaintDevice* device)
{
    return device && device->devType() == QInternal::Widget ? static_cast<const QWidget*>(device) : nullptr;
}

} // namespace

QColor Layer::paintedBackgroundColor(const QPaintDevice* device) const
{
    if (!backgroundRole_)
        return backgroundColor_;
    return themeColor(*backgroundRole_, ThemeScope::themeOf(widgetOf(device)), backgroundColor_);
}

void Layer::setBorderWidth(double width)
{
    if (borderWidth_ == width)
        return;
    borderWidth_ = width;
    notify();
}

void Layer::setCornerRadius(double radius)
{
    if (cornerRadius_ == radius)
        return;
    cornerRadius_ = radius;
    notify();
}

void Layer::setMasksToBounds(bool masks)
{
    if (masksToBounds_ == masks)
        return;
    masksToBounds_ = masks;
    notify();
}

void Layer::setHidden(bool hidden)
{
    if (hidden_ == hidden)
        return;
    hidden_ = hidden;
    notify();
}

void Layer::setOpacity(double opacity)
{
    if (opacity_ == opacity)
        return;
    opacity_ = opacity;
    notify();
}

void Layer::setFrame(const QRectF& frame)
{
    if (frame_ == frame)
        return;
    frame_ = frame;
    notify();
}

void Layer::addSublayer(Layer* layer)
{
    insertSublayer(layer, static_cast<int>(sublayers_.size()));
}

void Layer::insertSublayer(Layer* layer, int index)
{
    if (!layer || layer == this)
        return;
    // Leaves the old place first, as a layer sits in one list at a time. The QObject parent set
    // next makes this layer delete it.
    layer->removeFromSuperlayer();
    layer->setParent(this);
    layer->superlayer_ = this;
    // Clamped after the removal, which may have shortened this very list: adding again a layer
    // that is one of three asks for index 3, and the list of two takes it at 2.
    sublayers_.insert(std::clamp(index, 0, static_cast<int>(sublayers_.size())), layer);
    notify();
}

void Layer::insertSublayerBelow(Layer* layer, Layer* sibling)
{
    const auto index = sublayers_.indexOf(sibling);
    // A sibling that is not in the list puts the layer at the bottom, where it is painted first.
    insertSublayer(layer, index < 0 ? 0 : static_cast<int>(index));
}

void Layer::insertSublayerAbove(Layer* layer, Layer* sibling)
{
    const auto index = sublayers_.indexOf(sibling);
    insertSublayer(layer, index < 0 ? static_cast<int>(sublayers_.size()) : static_cast<int>(index) + 1);
}

void Layer::removeFromSuperlayer()
{
    if (!superlayer_)
        return;
    // Kept aside because the old superlayer still has to announce the change once the link is cut.
    // The QObject parent stays as it was, so ownership does not move.
    Layer* old = superlayer_;
    old->sublayers_.removeAll(this);
    superlayer_ = nullptr;
    old->notify();
}

void Layer::addAnimation(const AnimationGroup& group, const QString& key)
{
    added_.push_back(group);
    // A named group replaces the running one of the same name, while groups without a name run
    // side by side.
    if (!key.isEmpty()) {
        for (auto it = running_.begin(); it != running_.end();) {
            if (it->key == key) {
                stop(*it);
                it = running_.erase(it);
            } else {
                ++it;
            }
        }
    }
    Running running { key, group, clockNow(), ++nextSerial_, 0 };
    // At least one frame long, or the first tick would find a zero-length group finished and erase
    // it at once.
    running.group.duration = std::max(group.duration, frameInterval);
    running_.push_back(running);
    // This first tick arms the timer and announces the start.
    tick(running.serial);
}

std::optional<AnimationGroup> Layer::animationForKey(const QString& key) const
{
    for (const auto& r : running_) {
        if (!key.isEmpty() && r.key == key)
            return r.group;
    }
    return std::nullopt;
}

QStringList Layer::animationKeys() const
{
    QStringList keys;
    for (const auto& r : running_) {
        if (!r.key.isEmpty())
            keys.append(r.key);
    }
    return keys;
}

void Layer::removeAnimation(const QString& key)
{
    bool removed = false;
    for (auto it = running_.begin(); it != running_.end();) {
        // An empty key matches the groups added without a name, which animationForKey does not
        // find.
        if (it->key == key) {
            stop(*it);
            it = running_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        notify();
}

void Layer::removeAllAnimations()
{
    for (auto& r : running_)
        stop(r);
    running_.clear();
    notify();
}

QVariant Layer::modelValue(const QString& keyPath) const
{
    if (keyPath == QLatin1String("borderColor"))
        return borderColor_;
    if (keyPath == QLatin1String("borderWidth"))
        return borderWidth_;
    // The transforms have no stored value, so they answer the neutral 0 and 1, with which paint
    // skips its transform.
    if (keyPath == QLatin1String("transform.translation.x"))
        return 0.0;
    if (keyPath == QLatin1String("transform.scale.x"))
        return 1.0;
    return {};
}

// Starts from the stored value and lets each matching animation replace it, so the group added
// last wins and nothing adds up. Outside its own time span an animation has no effect, even while
// its group still runs.
QVariant Layer::presentationValue(const QString& keyPath) const
{
    QVariant value = modelValue(keyPath);
    const double now = clockNow();
    for (const auto& r : running_) {
        const double elapsed = now - r.start;
        for (const auto& a : r.group.animations) {
            if (a.keyPath != keyPath || a.duration <= 0)
                continue;
            const double local = elapsed - a.beginTime;
            const double span = a.autoreverses ? 2 * a.duration : a.duration;
            if (local < 0 || local > span)
                continue;
            double t = local / a.duration;
            // Folds the way back onto the way out. With a duration of 0.2, a begin time of 0.1 and
            // autoreverse, 0.4 elapsed is 0.3 local, so t is 1.5 and becomes 0.5.
            if (t > 1)
                t = 2 - t;
            value = interpolate(a.fromValue, a.toValue, eased(r.group.timing, t));
        }
    }
    return value;
}

void Layer::paintContents(QPainter&, const QRectF&) const { }

// Paints from back to front: background, contents, sublayers, then the border over them all. Parts
// lets a caller draw the border apart from the rest.
void Layer::paint(QPainter& painter, const QRectF& rect, Parts parts) const
{
    if (hidden_)
        return;
    painter.save();
    // Multiplies into the painter's opacity, so a layer at 0.5 inside another at 0.5 shows at
    // 0.25.
    painter.setOpacity(painter.opacity() * opacity_);
    const double tx = presentationValue(QStringLiteral("transform.translation.x")).toDouble();
    const double sx = presentationValue(QStringLiteral("transform.scale.x")).toDouble();
    if (tx != 0 || sx != 1) {
        // Scales about the rectangle's centre instead of the painter's origin. With the centre at
        // 50, a shift of 10 and a scale of 0.5, x = 30 lands at 50 + 10 - 10 = 50.
        painter.translate(rect.center().x() + tx, 0);
        painter.scale(sx, 1);
        painter.translate(-rect.center().x(), 0);
    }
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius_, cornerRadius_);
    if (parts != Parts::Border) {
        if (backgroundColor_.isValid() && backgroundColor_.alpha() > 0)
            painter.fillPath(shape, paintedBackgroundColor(painter.device()));
        if (masksToBounds_)
            painter.setClipPath(shape, Qt::IntersectClip);
        paintContents(painter, rect);
        // Sublayer frames are relative to this layer's corner: a frame at 5,5 in a rectangle at
        // 20,10 is painted at 25,15.
        for (const Layer* sub : sublayers_)
            sub->paint(painter, sub->frame().translated(rect.topLeft()));
    }
    if (parts == Parts::Background) {
        painter.restore();
        return;
    }
    const double width = presentationValue(QStringLiteral("borderWidth")).toDouble();
    QColor color = presentationValue(QStringLiteral("borderColor")).value<QColor>();
    // The theme colour stands in only while the value equals the stored one; a colour in
    // mid-animation is painted as it is.
    if (borderRole_ && color == borderColor_)
        color = themeColor(*borderRole_, ThemeScope::themeOf(widgetOf(painter.device())), borderColor_);
    if (width > 0 && color.isValid() && color.alpha() > 0) {
        // Turns the mask's clip off for the border; the restore below brings the caller's clip
        // state back.
        painter.setClipping(false);
        QPen pen(color, width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its line, so the line moves in by half the width. A width of 4 and
        // a radius of 10 give an inset of 2 and a radius of 8, and the outer edge meets the
        // rectangle.
        const QRectF inner = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.drawRoundedRect(
            inner, std::max(0.0, cornerRadius_ - width / 2), std::max(0.0, cornerRadius_ - width / 2));
    }
    painter.restore();
}

ShapeLayer::ShapeLayer(QObject* parent)
    : Layer(parent)
{
}

// Unlike the setters of Layer, those of ShapeLayer announce each call, even with an unchanged
// value.
void ShapeLayer::setPath(const QPainterPath& path)
{
    path_ = path;
    notify();
}

void ShapeLayer::setFillColor(const std::optional<QColor>& color)
{
    fillColor_ = color;
    notify();
}

void ShapeLayer::setStrokeColor(const std::optional<QColor>& color)
{
    strokeColor_ = color;
    notify();
}

void ShapeLayer::setLineWidth(double width)
{
    lineWidth_ = width;
    notify();
}

void ShapeLayer::setStrokeStart(double start)
{
    strokeStart_ = start;
    notify();
}

void ShapeLayer::setStrokeEnd(double end)
{
    strokeEnd_ = end;
    notify();
}

void ShapeLayer::setShadow(const std::optional<Shadow>& shadow)
{
    shadow_ = shadow;
    notify();
}

QVariant ShapeLayer::modelValue(const QString& keyPath) const
{
    // Answering here is what lets an animation drive strokeEnd. The start of the stroke is read
    // straight from its field, so it does not animate.
    if (keyPath == QLatin1String("strokeEnd"))
        return strokeEnd_;
    return Layer::modelValue(keyPath);
}

void ShapeLayer::paintContents(QPainter& painter, const QRectF& rect) const
{
    if (path_.isEmpty())
        return;
    painter.save();
    // The path's coordinates count from the layer's corner.
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    if (fillColor_)
        painter.fillPath(path_, *fillColor_);
    const double end = std::clamp(presentationValue(QStringLiteral("strokeEnd")).toDouble(), 0.0, 1.0);
    // Held at or below the end, so a start past the end leaves an empty stroke, which is skipped.
    const double start = std::clamp(strokeStart_, 0.0, end);
    if (strokeColor_ && lineWidth_ > 0 && end > start) {
        // The stroked part of the path, from strokeStart to strokeEnd of its
        // length.
        QPainterPath part;
        const double length = path_.length();
        // About one step for every two units of the whole path's length, and at least two: a
        // length of 100 gives 50 steps. From 0.25 to 0.75, step 25 then lies at 0.5.
        const int steps = std::max(2, static_cast<int>(length / 2));
        for (int i = 0; i <= steps; ++i) {
            const double fraction = start + (end - start) * i / steps;
            const QPointF p = path_.pointAtPercent(std::clamp(fraction, 0.0, 1.0));
            if (i == 0)
                part.moveTo(p);
            else
                part.lineTo(p);
        }
        // The full stroke uses the path itself, which keeps its true curves and closed corners.
        if (start == 0 && end == 1)
            part = path_;
        if (shadow_ && shadow_->opacity > 0) {
            QColor shade = shadow_->color;
            shade.setAlphaF(std::clamp(shade.alphaF() * shadow_->opacity, 0.0, 1.0));
            // The shadow is a wider stroke painted first, without blur: a line of 3 and a radius
            // of 2 give a width of 5.
            painter.strokePath(part.translated(shadow_->offset), QPen(shade, lineWidth_ + shadow_->radius));
        }
        painter.strokePath(part, QPen(*strokeColor_, lineWidth_));
    }
    painter.restore();
}

} // namespace toolkit
