#pragma once

#include "toolkit/buttons/BasicButton.h"

#include <QPointer>

namespace toolkit {

class ShapeLayer;

// The library's download button: progress ring, track ring and stop square
// around the cloud image. The progress behaviour itself belongs to the
// library; this is its set-up.
class DownloadProgressButton : public BasicButton {
    Q_OBJECT
public:
    explicit DownloadProgressButton(QWidget* parent = nullptr);

    QPointer<ShapeLayer> progressLayer;
    QPointer<ShapeLayer> progressLineLayer;
    QPointer<ShapeLayer> squareLayer;
    QImage retryImage;
    QImage cloudImage;
    QPointer<QWidget> progressView;
    bool centerProgress = true;
    bool progressOnly = false;
    // The spinning image's timer; none = not scheduled.
    std::optional<quint64> timer;
    double degrees = 0;
    double squareDiameter = 6;

    void setupLayers();
    // Centres the rings and the square on the button (or on progressView).
    void layoutLayers();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// A percentage ring button.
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
    float percent = 0;
    QColor fillColor;
    QColor myFillColor;

    void setupLayers(
        Layer* parentLayer, const QRectF& rect, double innerWidth, double outerWidth, double startAngle);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setPaths(const QRectF& rect, double startAngle);
};

} // namespace toolkit
