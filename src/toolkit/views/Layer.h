#pragma once

#include "toolkit/palette/ColorRole.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace toolkit {

enum class TimingFunction { Default, Linear, EaseInEaseOut };

// One animated property. Key paths: "borderColor", "borderWidth",
// "transform.translation.x", "transform.scale.x", "strokeEnd",
// "shadowRadius".
struct BasicAnimation {
    QString keyPath;
    QVariant fromValue;
    QVariant toValue;
    double duration = 0;
    double beginTime = 0;
    bool autoreverses = false;
};

struct AnimationGroup {
    std::vector<BasicAnimation> animations;
    double duration = 0;
    TimingFunction timing = TimingFunction::Default;
};

// The drawing model of a view: colours, border, corners and sublayers,
// painted by the view that hosts it. Model values are final when an
// animation starts; the animation only changes what is painted meanwhile.
class Layer : public QObject {
    Q_OBJECT
public:
    explicit Layer(QObject* parent = nullptr);
    ~Layer() override;

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    // Colours by role: painted in the colour the role has in the reading
    // theme of the view that hosts the layer (day: the colour given, when
    // one is). A colour set by value drops the role.
    void setBackgroundColorRole(ColorRole role, const QColor& day = QColor());
    void setBorderColorRole(ColorRole role, const QColor& day = QColor());
    std::optional<ColorRole> backgroundColorRole() const { return backgroundRole_; }
    // The background as painted on a device.
    QColor paintedBackgroundColor(const QPaintDevice* device) const;
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    // In the superlayer's coordinates (the host view's for a root layer; a
    // root layer paints over the host's bounds whatever its frame).
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame);

    Layer* superlayer() const { return superlayer_; }
    const QList<Layer*>& sublayers() const { return sublayers_; }
    // Sublayers belong to their superlayer.
    void addSublayer(Layer* layer);
    void insertSublayer(Layer* layer, int index);
    void insertSublayerBelow(Layer* layer, Layer* sibling);
    void insertSublayerAbove(Layer* layer, Layer* sibling);
    void removeFromSuperlayer();

    // Adds an animation group; a group under the same key replaces the
    // running one. An empty key never replaces.
    void addAnimation(const AnimationGroup& group, const QString& key = {});
    std::optional<AnimationGroup> animationForKey(const QString& key) const;
    QStringList animationKeys() const;
    // Every group added so far (running or finished), oldest first.
    const std::vector<AnimationGroup>& addedAnimations() const { return added_; }
    void removeAllAnimations();
    // Stops the group running under the key, if any.
    void removeAnimation(const QString& key);

    // The value painted now for an animatable key path.
    QVariant presentationValue(const QString& keyPath) const;

    // Which parts paint: a view that draws text paints the background
    // beneath its text and the border over it.
    enum class Parts { All, Background, Border };

    // Paints the layer and its sublayers into rect (the layer's bounds in
    // the painter's coordinates).
    void paint(QPainter& painter, const QRectF& rect, Parts parts = Parts::All) const;

signals:
    void changed();

protected:
    virtual QVariant modelValue(const QString& keyPath) const;
    virtual void paintContents(QPainter& painter, const QRectF& rect) const;
    void notify();

private:
    // A running group is driven by the main clock: it repaints on every
    // frame and ends at start + duration.
    struct Running {
        QString key;
        AnimationGroup group;
        double start = 0;
        std::uint64_t serial = 0;
        std::uint64_t timer = 0;
    };
    void tick(std::uint64_t serial);
    void stop(Running& running);

    QColor backgroundColor_;
    QColor borderColor_;
    std::optional<ColorRole> backgroundRole_;
    std::optional<ColorRole> borderRole_;
    double borderWidth_ = 0;
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    bool hidden_ = false;
    double opacity_ = 1;
    QRectF frame_;
    Layer* superlayer_ = nullptr;
    QList<Layer*> sublayers_;
    std::vector<Running> running_;
    std::vector<AnimationGroup> added_;
    std::uint64_t nextSerial_ = 0;
};

// A layer that draws a path.
class ShapeLayer : public Layer {
    Q_OBJECT
public:
    explicit ShapeLayer(QObject* parent = nullptr);

    QPainterPath path() const { return path_; }
    void setPath(const QPainterPath& path);
    // None = no fill.
    std::optional<QColor> fillColor() const { return fillColor_; }
    void setFillColor(const std::optional<QColor>& color);
    std::optional<QColor> strokeColor() const { return strokeColor_; }
    void setStrokeColor(const std::optional<QColor>& color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    double strokeStart() const { return strokeStart_; }
    void setStrokeStart(double start);
    double strokeEnd() const { return strokeEnd_; }
    void setStrokeEnd(double end);
    // A shadow under the stroke: its colour at the opacity, moved by the
    // offset and widened by the radius.
    struct Shadow {
        double opacity = 0;
        QColor color;
        QPointF offset;
        double radius = 0;
        friend bool operator==(const Shadow&, const Shadow&) = default;
    };
    std::optional<Shadow> shadow() const { return shadow_; }
    void setShadow(const std::optional<Shadow>& shadow);

protected:
    QVariant modelValue(const QString& keyPath) const override;
    void paintContents(QPainter& painter, const QRectF& rect) const override;

private:
    QPainterPath path_;
    std::optional<QColor> fillColor_ = QColor(Qt::black);
    std::optional<QColor> strokeColor_;
    double lineWidth_ = 1;
    double strokeStart_ = 0;
    double strokeEnd_ = 1;
    std::optional<Shadow> shadow_;
};

} // namespace toolkit
