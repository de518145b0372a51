#pragma once

#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageViews.h"

#include <QPointer>

#include <optional>

namespace toolkit {

class ShapeLayer;

// The download button of book cards, list rows and the recent-book card:
// idle it shows its cloud icon; pending or running it shows a progress ring
// over a white track with a stop square. As a titled button (setTitle) its
// icon spins while work runs instead.
class DownloadProgressButton : public BasicButton {
    Q_OBJECT
public:
    static constexpr double ringStartAngle = -1.5708;
    // One degree per tick.
    static constexpr double spinInterval = 0.005;
    static constexpr double progressAnimationDuration = 0.2;

    explicit DownloadProgressButton(QWidget* parent = nullptr);
    ~DownloadProgressButton() override;

    QPointer<ShapeLayer> progressLayer;
    QPointer<ShapeLayer> progressLineLayer;
    QPointer<ShapeLayer> squareLayer;
    QImage retryImage;
    QImage cloudImage;
    QPointer<QWidget> progressView;
    bool centerProgress = true;
    bool progressOnly = false;
    // The spinner's pending tick; none = not scheduled.
    std::optional<quint64> timer;
    double degrees = 0;
    double squareDiameter = 6;
    // Titled form: the icon sits left of the title.
    bool imageLeading = false;

    // The titled form: the icon spins while work runs.
    void setTitle(const QString& title, const QImage& image, const QImage& retryImage, QWidget* progressView);
    // Ring and track widths; shows the ring at its current fraction.
    void setLineWidths(double ring, double track);
    // Ring form: the ring animates to the fraction (0 to 1). Titled form:
    // starts the spinner unless it runs; the value is ignored.
    void setProgress(float value);
    // Back to the idle look.
    void stopProgress();
    void rotateImage(double angle);
    void spinImage();
    void setupLayers();
    void layoutProgressLayers(bool centered);
    void updateLayer();
    bool isSpinning() const { return timer.has_value(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The rings paint from the layer; the icon (and the title of the titled
    // form) are drawn over them.
    bool drawsItself() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void invalidateTimer();
};

// The ring geometry the percentage rings share: the circle inside a frame
// of the given size, less the track width and one point.
struct PercentRingGeometry {
    static QRectF square(const QSizeF& frame, double outerWidth);
};

// A percentage ring drawn as a button (assignment items).
class PercentCircleButton : public BasicButton {
    Q_OBJECT
public:
    static constexpr double defaultStartAngle = -1.5708;

    explicit PercentCircleButton(QWidget* parent = nullptr);

    QPointer<ShapeLayer> progressLayer;
    QPointer<ShapeLayer> progressLineLayer;
    double innerWidth = 2;
    double outerWidth = 3;
    double startAngle1 = defaultStartAngle;
    // The fraction updateLayer shows again; owners set it before
    // setProgress.
    float percent = 0;
    QColor fillColor;
    QColor myFillColor;

    void setProgress(float value);
    void setupLayers(
        Layer* parentLayer, const QRectF& rect, double innerWidth, double outerWidth, double startAngle);
    void setFillColor(const QColor& color);
    void updateLayer();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The same ring as an image view (assignment progress, the reader, the
// flashcard summary).
class PercentCircleView : public ImageView, public LayerBacked {
    Q_OBJECT
public:
    static constexpr double defaultStartAngle = -1.5708;

    explicit PercentCircleView(QWidget* parent = nullptr);

    QPointer<ShapeLayer> progressLayer;
    QPointer<ShapeLayer> progressLineLayer;
    double innerWidth = 16;
    double outerWidth = 18;
    double startAngle1 = defaultStartAngle;
    float percent = 0;
    QColor fillColor;
    QColor myFillColor;
    // The colour of the ring's empty part; it stays through a resize.
    QColor trackColor;

    void setProgress(float value);
    void setupLayers(
        Layer* parentLayer, const QRectF& rect, double innerWidth, double outerWidth, double startAngle);
    void setFillColor(const QColor& color);
    void setTrackColor(const QColor& color);
    void updateLayer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// A gauge of three coloured segments along the upper half of a ring, with
// shadows; the rest of the half ring is white.
class PercentHalfCircleView : public ImageView, public LayerBacked {
    Q_OBJECT
public:
    explicit PercentHalfCircleView(QWidget* parent = nullptr);

    QPointer<ShapeLayer> progressLayer1;
    QPointer<ShapeLayer> progressLayer2;
    QPointer<ShapeLayer> progressLayer3;
    QPointer<ShapeLayer> progressLayerLast;
    double innerWidth = 12;
    double outerWidth = 12;
    double startAngle = 0;
    QColor fillColor1;
    QColor fillColor2;
    QColor fillColor3;
    float progress1 = 0;
    float progress2 = 0;
    float progress3 = 0;

    void updateSegments();
    void styleLayer(ShapeLayer* layer, const QColor& color);
    void setupLayers(Layer* parentLayer, const QRectF& rect, double innerWidth, double outerWidth);
    void setFillColors(const QColor& first, const QColor& second, const QColor& third);
    // The segments in percent of the half ring.
    void setProgress(int first, int second, int third);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace toolkit
