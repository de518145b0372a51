#include "toolkit/buttons/ProgressButtons.h"

#include "platform/assets/AssetCatalog.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/views/Layer.h"

#include <QResizeEvent>
#include <QTransform>

#include <algorithm>

namespace toolkit {
namespace {

QPainterPath circle(const QPointF& centre, double diameter)
{
    QPainterPath path;
    const double d = std::max(0.0, diameter);
    // Starts at the top and runs clockwise, as a progress ring fills.
    path.arcMoveTo(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d), 90);
    path.arcTo(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d), 90, -360);
    return path;
}

} // namespace

DownloadProgressButton::DownloadProgressButton(QWidget* parent)
    : BasicButton(parent)
    , progressLayer(new ShapeLayer(this))
    , progressLineLayer(new ShapeLayer(this))
    , squareLayer(new ShapeLayer(this))
{
    setBorderColor(transparentColor());
    setBackgroundColor(transparentColor());
    setupLayers();
    timer.reset();
    progressLayer->setHidden(true);
    squareLayer->setHidden(true);
    progressLineLayer->setHidden(true);
    progressLayer->setStrokeEnd(0);
    setImage(cloudImage);
    progressOnly = false;
}

void DownloadProgressButton::setupLayers()
{
    retryImage = platform::AssetCatalog::image(QStringLiteral("download_retry_icon"));
    cloudImage = platform::AssetCatalog::image(QStringLiteral("download_icon"));
    setWantsLayer(true);
    progressLayer->setFillColor(std::nullopt);
    progressLayer->setStrokeColor(colorFromHexString(QStringLiteral("#ca500f")));
    progressLayer->setLineWidth(3);
    progressLayer->setStrokeStart(0);
    progressLayer->setStrokeEnd(progressLayer->strokeStart());
    layer()->addSublayer(progressLayer);
    progressLineLayer->setFillColor(std::nullopt);
    progressLineLayer->setStrokeColor(colorFromHexString(QStringLiteral("#FFFFFF")));
    progressLineLayer->setLineWidth(2);
    layer()->insertSublayerBelow(progressLineLayer, progressLayer);
    squareLayer->setStrokeColor(colorFromHexString(QStringLiteral("#FFFFFF")));
    squareLayer->setFillColor(squareLayer->strokeColor());
    squareLayer->setLineWidth(1);
    layer()->insertSublayerAbove(squareLayer, progressLineLayer);
    layoutLayers();
}

void DownloadProgressButton::layoutLayers()
{
    QRectF area(rect());
    if (progressView && progressView->parentWidget() == this)
        area = QRectF(progressView->geometry());
    const double diameter = std::min(area.width(), area.height()) - 4;
    for (ShapeLayer* ring : { progressLayer.data(), progressLineLayer.data() }) {
        ring->setFrame(QRectF(QPointF(0, 0), QSizeF(size())));
        ring->setPath(circle(area.center(), diameter));
    }
    QPainterPath square;
    square.addRect(QRectF(area.center().x() - squareDiameter / 2, area.center().y() - squareDiameter / 2,
        squareDiameter, squareDiameter));
    squareLayer->setFrame(QRectF(QPointF(0, 0), QSizeF(size())));
    squareLayer->setPath(square);
}

void DownloadProgressButton::resizeEvent(QResizeEvent* event)
{
    BasicButton::resizeEvent(event);
    layoutLayers();
}

PercentCircleButton::PercentCircleButton(QWidget* parent)
    : BasicButton(parent)
    , progressLayer(new ShapeLayer(this))
    , progressLineLayer(new ShapeLayer(this))
    , fillColor(defaultColor6B())
    , myFillColor(cloud2Color())
{
    setWantsLayer(true);
    setupLayers(layer(), QRectF(rect()), 2, 3, defaultStartAngle);
}

void PercentCircleButton::setupLayers(
    Layer* parentLayer, const QRectF& rect, double inner, double outer, double startAngle)
{
    innerWidth = inner;
    outerWidth = outer;
    progressLayer->setFillColor(std::nullopt);
    progressLayer->setStrokeColor(fillColor);
    progressLayer->setLineWidth(inner);
    progressLayer->setStrokeStart(0);
    progressLayer->setStrokeEnd(progressLayer->strokeStart());
    if (parentLayer)
        parentLayer->addSublayer(progressLayer);
    progressLineLayer->setFillColor(std::nullopt);
    progressLineLayer->setStrokeColor(colorFromHexString(QStringLiteral("#ECECEC")));
    progressLineLayer->setLineWidth(outer);
    if (parentLayer)
        parentLayer->insertSublayerBelow(progressLineLayer, progressLayer);
    setPaths(rect, startAngle);
}

void PercentCircleButton::setPaths(const QRectF& rect, double startAngle)
{
    // The circle sits in the button's own bounds, whatever the frame's
    // origin.
    const QRectF bounds(QPointF(0, 0), rect.size());
    const double diameter = std::min(bounds.width(), bounds.height()) - (outerWidth + 1);
    const QPointF centre = bounds.center();
    const QPainterPath path = circle(centre, diameter);
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotateRadians(startAngle);
    turn.translate(-centre.x(), -centre.y());
    progressLayer->setFrame(bounds);
    progressLineLayer->setFrame(bounds);
    progressLayer->setPath(turn.map(path));
    progressLineLayer->setPath(path);
}

void PercentCircleButton::resizeEvent(QResizeEvent* event)
{
    BasicButton::resizeEvent(event);
    setPaths(QRectF(rect()), startAngle1);
}

} // namespace toolkit
