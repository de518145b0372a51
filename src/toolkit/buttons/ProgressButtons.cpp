/*
 * Shows progress as arcs stroked on shape layers: a download button with a ring, a track and a
 * stop square, a full-circle button and view, and a half-circle gauge with three segments. Each
 * arc's path is a whole circle built for the current size, and progress only moves the stroke's
 * start and end along it. A resize therefore rebuilds the paths and must bring the stroke
 * positions back. The rings animate to a new value, while the gauge changes at once. After
 * setTitle the download button shows no ring and turns its image instead, driven by one-shot
 * timers on the main clock.
 */
#include "toolkit/buttons/ProgressButtons.h"

#include "platform/MainClock.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/Layer.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTransform>

#include <algorithm>

namespace toolkit {
namespace {

const QColor ringColor = colorFromHexString(QStringLiteral("#CA500F"));
const QColor white = colorFromHexString(QStringLiteral("#FFFFFF"));
const QColor trackGrey = colorFromHexString(QStringLiteral("#ECECEC"));
const QColor restingRingColor = colorFromHexString(QStringLiteral("#F6F6F6"));

// A circle in the square, from three o'clock clockwise on screen.
QPainterPath circleIn(const QRectF& square)
{
    QPainterPath path;
    // Puts the start on the circle itself; without it arcTo would first draw a line from the
    // origin.
    path.arcMoveTo(square, 0);
    // Qt counts positive angles counter-clockwise, so the negative sweep gives the clockwise
    // direction.
    path.arcTo(square, 0, -360);
    return path;
}

// The transform steps act on a point in reverse order of writing: centre to origin, turn, then
// back. With centre (50, 50) and minus a quarter turn, the point (90, 50) becomes (40, 0), then
// (0, -40), then (50, 10), so three o'clock moves to twelve.
QPainterPath rotated(const QPainterPath& path, const QPointF& centre, double radians)
{
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotateRadians(radians);
    turn.translate(-centre.x(), -centre.y());
    return turn.map(path);
}

// Animates a ring's stroke end from what it shows now to the value, then
// keeps the value.
void animateStrokeEnd(ShapeLayer* ring, double value, double duration)
{
    BasicAnimation animation;
    animation.keyPath = QStringLiteral("strokeEnd");
    // Read before setStrokeEnd below changes the ring. A new value that comes while the ring is
    // still moving then goes on from the arc on screen instead of jumping.
    animation.fromValue = ring->presentationValue(QStringLiteral("strokeEnd"));
    animation.toValue = value;
    animation.duration = duration;
    AnimationGroup group;
    group.animations.push_back(animation);
    group.duration = duration;
    ring->setStrokeEnd(value);
    ring->addAnimation(group, QStringLiteral("animation"));
}

// The ring and track of the percentage rings: styled, added to the host
// layer and given their paths.
void setUpPercentRing(ShapeLayer* ring, ShapeLayer* track, Layer* host, const QColor& fill,
    const QRectF& rect, double inner, double outer, double startAngle)
{
    ring->setFillColor(std::nullopt);
    ring->setStrokeColor(fill);
    ring->setLineWidth(inner);
    ring->setStrokeStart(0);
    // Each setup empties the ring, so the resize handlers save the stroke end and put it back
    // afterwards.
    ring->setStrokeEnd(0);
    track->setFillColor(std::nullopt);
    track->setStrokeColor(trackGrey);
    track->setLineWidth(outer);
    // Setup runs again on each resize; the superlayer tests keep the layers from being added
    // twice. Without a host the layers are still styled and given paths.
    if (host) {
        if (ring->superlayer() != host)
            host->addSublayer(ring);
        if (track->superlayer() != host)
            host->insertSublayerBelow(track, ring);
    }
    const QRectF square = PercentRingGeometry::square(rect.size(), outer);
    const QRectF bounds(QPointF(0, 0), rect.size());
    ring->setFrame(bounds);
    track->setFrame(bounds);
    const QPainterPath circle = circleIn(square);
    // Only the ring is turned, since its start shows. The track is a closed circle and looks the
    // same from any start.
    ring->setPath(rotated(circle, square.center(), startAngle));
    track->setPath(circle);
}

} // namespace

// Finds the square that holds the ring's circle. The shorter side shrinks by the outer width plus
// one because a stroke lies half outside its path. A 40 by 30 frame with width 3 gives a diameter
// of 26 and centre (19, 15), so the square starts at (6, 2). A frame too small gives zero, never a
// negative size.
QRectF PercentRingGeometry::square(const QSizeF& frame, double outerWidth)
{
    const double w = frame.width();
    const double h = frame.height();
    const double d = std::max(0.0, (w > h ? h : w) - (outerWidth + 1));
    const QPointF centre(w / 2 - 1, h / 2);
    return QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d);
}

// --- DownloadProgressButton --------------------------------------------------

DownloadProgressButton::DownloadProgressButton(QWidget* parent)
    : BasicButton(parent)
    , progressLayer(new ShapeLayer(this))
    , progressLineLayer(new ShapeLayer(this))
    , squareLayer(new ShapeLayer(this))
{
    setBorderColor(transparentColor());
    setBackgroundColor(transparentColor());
    setFlat(true);
    // Loads cloudImage and creates the layer, so it must run before the layer() calls and setImage
    // below.
    setupLayers();
    layer()->setBorderColor(transparentColor());
    layer()->setBackgroundColor(transparentColor());
    invalidateTimer();
    progressLayer->setHidden(true);
    squareLayer->setHidden(true);
    progressLineLayer->setHidden(true);
    progressLayer->setStrokeEnd(0);
    setImage(cloudImage);
    progressOnly = false;
}

DownloadProgressButton::~DownloadProgressButton()
{
    invalidateTimer();
}

// Cancels a pending tick and clears the handle. An empty handle means "not spinning", which
// setProgress tests.
void DownloadProgressButton::invalidateTimer()
{
    if (timer)
        platform::MainClock::current().cancel(*timer);
    timer.reset();
}

void DownloadProgressButton::setupLayers()
{
    retryImage = platform::AssetCatalog::image(QStringLiteral("download_retry_icon"));
    cloudImage = platform::AssetCatalog::image(QStringLiteral("download_icon"));
    setWantsLayer(true);
    progressLayer->setFillColor(std::nullopt);
    progressLayer->setStrokeColor(ringColor);
    progressLayer->setLineWidth(3);
    progressLayer->setStrokeStart(0);
    progressLayer->setStrokeEnd(0);
    layer()->addSublayer(progressLayer);
    progressLineLayer->setStrokeColor(white);
    progressLineLayer->setFillColor(std::nullopt);
    progressLineLayer->setLineWidth(2);
    // The track goes under the ring so that the progress arc covers it; the stop square is put
    // above the track.
    layer()->insertSublayerBelow(progressLineLayer, progressLayer);
    squareLayer->setStrokeColor(white);
    squareLayer->setFillColor(squareLayer->strokeColor());
    squareLayer->setLineWidth(1);
    layer()->insertSublayerAbove(squareLayer, progressLineLayer);
    layoutProgressLayers(true);
}

// Builds the three paths in one of two placements and remembers which for resizeEvent. Centred, a
// 120 by 40 button gets a diameter of 36 around (60, 20). Otherwise the circle covers the leading
// image: a 32 pixel image at ratio 2 gives a diameter of 16 around x = 8, with the height taken
// from progressView if there is one.
void DownloadProgressButton::layoutProgressLayers(bool centered)
{
    centerProgress = centered;
    QSizeF area(size());
    if (!centered && progressView)
        area = QSizeF(progressView->size());
    const double w = area.width();
    const double h = area.height();
    double d = (w > h ? h : w) - 4;
    QPointF centre(w / 2, h / 2);
    if (!centered) {
        if (!image().isNull())
            d = image().width() / std::max(1.0, image().devicePixelRatio());
        centre = QPointF(d / 2, h / 2);
    }
    // A widget without a size yet would give a negative diameter.
    d = std::max(0.0, d);
    const QRectF square(centre.x() - d / 2, centre.y() - d / 2, d, d);
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    for (ShapeLayer* shape : { progressLayer.data(), progressLineLayer.data(), squareLayer.data() })
        shape->setFrame(bounds);
    const QPainterPath circle = circleIn(square);
    progressLayer->setPath(rotated(circle, centre, ringStartAngle));
    progressLineLayer->setPath(circle);
    QPainterPath stop;
    stop.addRect(QRectF(
        centre.x() - squareDiameter / 2, centre.y() - squareDiameter / 2, squareDiameter, squareDiameter));
    squareLayer->setPath(stop);
}

void DownloadProgressButton::setLineWidths(double ring, double track)
{
    progressLayer->setLineWidth(ring);
    progressLineLayer->setLineWidth(track);
    squareLayer->setLineWidth(1);
    // Must be set before layoutProgressLayers, which builds the stop square from it; a width of 30
    // gives a square of 10.
    squareDiameter = width() / 3.0;
    progressLayer->setHidden(false);
    squareLayer->setHidden(false);
    progressLineLayer->setHidden(false);
    layoutProgressLayers(true);
    // Takes the icon away so that it is not drawn together with the ring.
    setImage(QImage());
}

// Works in two ways. Normally the value is the part of the circle to fill, so 0.25 is a quarter,
// and the ring animates to it. After setTitle the value is not used: the first call starts the
// image turning and later calls return while a tick is pending.
void DownloadProgressButton::setProgress(float value)
{
    if (!progressOnly) {
        progressLayer->setHidden(false);
        squareLayer->setHidden(false);
        progressLineLayer->setHidden(false);
        setImage(QImage());
        animateStrokeEnd(progressLayer, value, progressAnimationDuration);
        return;
    }
    if (timer)
        return;
    degrees = 360;
    // Draws the first frame and starts the timer; the next tick then continues from 359.
    rotateImage(360);
    degrees = 359;
}

// Draws a turned copy of cloudImage and schedules the next step. It starts from the untouched
// image each time, so smoothing losses do not add up from frame to frame.
void DownloadProgressButton::rotateImage(double angle)
{
    // Keeps at most one tick pending, even when called outside the timer.
    invalidateTimer();
    QImage turned(cloudImage.size(), QImage::Format_ARGB32_Premultiplied);
    turned.setDevicePixelRatio(cloudImage.devicePixelRatio());
    turned.fill(Qt::transparent);
    {
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The painter works in logical units because the canvas has the same pixel ratio: 64
        // pixels at ratio 2 are 32 units, turned about 16.
        const QSizeF logical = QSizeF(cloudImage.size()) / std::max(1.0, cloudImage.devicePixelRatio());
        painter.translate(logical.width() / 2, logical.height() / 2);
        painter.rotate(angle);
        painter.translate(-logical.width() / 2, -logical.height() / 2);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPointF(0, 0), cloudImage);
    }
    setImage(turned);
    // The callback may run after the button is gone; the guarded pointer is then null and nothing
    // is touched.
    const QPointer<DownloadProgressButton> self(this);
    timer = platform::mainAfter(spinInterval, [self] {
        if (!self)
            return;
        // This tick has already fired, so its handle is cleared before rotateImage could try to
        // cancel it.
        self->timer.reset();
        self->spinImage();
    });
}

// The angle falls by one degree a tick, which turns the image counter-clockwise. After 1 the
// counter reaches 0 and starts again at 360.
void DownloadProgressButton::spinImage()
{
    if (degrees <= 0)
        degrees = 360;
    rotateImage(degrees);
    degrees -= 1;
}

void DownloadProgressButton::stopProgress()
{
    // Comes first so that no later tick replaces the resting image set at the end.
    invalidateTimer();
    progressLayer->setHidden(true);
    squareLayer->setHidden(true);
    progressLineLayer->setHidden(true);
    // The stroke end alone is not enough: a running animation could go on showing its old arc.
    progressLayer->removeAllAnimations();
    progressLayer->setStrokeEnd(0);
    setImage(cloudImage);
}

// Switches the button to a leading image with a title. From here on setProgress turns the image
// given here instead of moving the ring, and stopProgress shows it again.
void DownloadProgressButton::setTitle(
    const QString& title, const QImage& image, const QImage& retry, QWidget* view)
{
    progressLayer->setLineWidth(3);
    progressLineLayer->setLineWidth(2);
    squareLayer->setLineWidth(1);
    squareDiameter = 6;
    cloudImage = image;
    AttributedString attributed { title, {} };
    attributed.attributes.font = systemFont(14);
    attributed.attributes.foregroundColor = colorFromHexString(QStringLiteral("#525252"));
    setAttributedTitle(attributed);
    imageLeading = true;
    progressView = view;
    // The image and progressView must be in place before the layout, which takes the circle's size
    // and height from them.
    setImage(cloudImage);
    layoutProgressLayers(false);
    retryImage = retry;
    progressOnly = true;
}

void DownloadProgressButton::updateLayer()
{
    progressLayer->setStrokeColor(ringColor);
    progressLineLayer->setStrokeColor(white);
    squareLayer->setStrokeColor(white);
    squareLayer->setFillColor(squareLayer->strokeColor());
}

// With a leading image and a title, the image stands at the left and the title starts 4 after it:
// a 16 wide image puts the text at 20. Otherwise the image is centred, and nothing is drawn while
// the ring has cleared it.
void DownloadProgressButton::drawRect(QPainter& painter, const QRectF& rect)
{
    const QImage shown = image();
    const QSizeF logical
        = shown.isNull() ? QSizeF() : QSizeF(shown.size()) / std::max(1.0, shown.devicePixelRatio());
    const AttributedString title = attributedTitle();
    if (imageLeading && !title.string.isEmpty()) {
        double x = rect.left();
        if (!shown.isNull()) {
            painter.drawImage(QRectF(QPointF(x, rect.center().y() - logical.height() / 2), logical), shown);
            x += logical.width() + 4;
        }
        title.drawIn(painter, QRectF(x, rect.top(), rect.right() - x, rect.height()));
        return;
    }
    if (shown.isNull())
        return;
    QSizeF fitted = logical;
    // Only shrinks, keeping the proportions: 40 by 20 in a 30 by 30 area becomes 30 by 15, while a
    // smaller image keeps its size.
    if (fitted.width() > rect.width() || fitted.height() > rect.height())
        fitted.scale(rect.size(), Qt::KeepAspectRatio);
    painter.drawImage(
        QRectF(rect.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), shown);
}

void DownloadProgressButton::resizeEvent(QResizeEvent* event)
{
    BasicButton::resizeEvent(event);
    layoutProgressLayers(centerProgress);
}

// --- PercentCircleButton -----------------------------------------------------

PercentCircleButton::PercentCircleButton(QWidget* parent)
    : BasicButton(parent)
    , progressLayer(new ShapeLayer(this))
    , progressLineLayer(new ShapeLayer(this))
    , fillColor(ringColor)
    , myFillColor(restingRingColor)
{
    setWantsLayer(true);
    setupLayers(layer(), QRectF(rect()), 2, 3, defaultStartAngle);
}

void PercentCircleButton::setupLayers(
    Layer* parentLayer, const QRectF& rect, double inner, double outer, double startAngle)
{
    // Kept so that resizeEvent can rebuild the ring with the same widths.
    innerWidth = inner;
    outerWidth = outer;
    setUpPercentRing(
        progressLayer, progressLineLayer, parentLayer, fillColor, rect, inner, outer, startAngle);
}

// Does not write percent, the value from which setFillColor and updateLayer run the ring again.
void PercentCircleButton::setProgress(float value)
{
    progressLayer->setHidden(false);
    progressLineLayer->setHidden(false);
    animateStrokeEnd(progressLayer, value, DownloadProgressButton::progressAnimationDuration);
}

void PercentCircleButton::setFillColor(const QColor& color)
{
    fillColor = color;
    progressLayer->setStrokeColor(color);
    setProgress(percent);
    // Must be set before updateLayer, which copies it into fillColor and would otherwise bring the
    // old colour back.
    myFillColor = color;
    updateLayer();
}

// myFillColor is the colour that lasts. Until setFillColor is called it is the pale resting
// colour, so the first run of this replaces the ring colour given in the constructor.
void PercentCircleButton::updateLayer()
{
    fillColor = myFillColor;
    progressLayer->setStrokeColor(fillColor);
    setProgress(percent);
}

void PercentCircleButton::resizeEvent(QResizeEvent* event)
{
    BasicButton::resizeEvent(event);
    // Saved because setupLayers sets the stroke end to zero; putting it back directly avoids an
    // animation on each resize.
    const double end = progressLayer->strokeEnd();
    setupLayers(layer(), QRectF(rect()), innerWidth, outerWidth, startAngle1);
    progressLayer->setStrokeEnd(end);
}

// --- PercentCircleView -------------------------------------------------------

PercentCircleView::PercentCircleView(QWidget* parent)
    : ImageView(parent)
    , LayerBacked(this)
    , progressLayer(new ShapeLayer(this))
    , progressLineLayer(new ShapeLayer(this))
    , fillColor(ringColor)
    , myFillColor(restingRingColor)
    , trackColor(trackGrey)
{
    // The layer has to be asked for before layer() is handed to setupLayers.
    layerSupport_.setWantsLayer(true);
    setupLayers(layer(), QRectF(rect()), 16, 18, defaultStartAngle);
}

void PercentCircleView::setupLayers(
    Layer* parentLayer, const QRectF& rect, double inner, double outer, double startAngle)
{
    innerWidth = inner;
    outerWidth = outer;
    setUpPercentRing(
        progressLayer, progressLineLayer, parentLayer, fillColor, rect, inner, outer, startAngle);
}

void PercentCircleView::setProgress(float value)
{
    progressLayer->setHidden(false);
    progressLineLayer->setHidden(false);
    animateStrokeEnd(progressLayer, value, DownloadProgressButton::progressAnimationDuration);
}

void PercentCircleView::setFillColor(const QColor& color)
{
    fillColor = color;
    progressLayer->setStrokeColor(color);
    setProgress(percent);
    myFillColor = color;
    updateLayer();
}

void PercentCircleView::setTrackColor(const QColor& color)
{
    // Kept as well as applied, because a resize styles the track afresh.
    trackColor = color;
    progressLineLayer->setStrokeColor(color);
    update();
}

void PercentCircleView::updateLayer()
{
    fillColor = myFillColor;
    progressLayer->setStrokeColor(fillColor);
    setProgress(percent);
}

void PercentCircleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The image goes first so that the ring lies over it.
    paintImage(painter);
    layerSupport_.paint(painter);
}

void PercentCircleView::resizeEvent(QResizeEvent* event)
{
    ImageView::resizeEvent(event);
    const double end = progressLayer->strokeEnd();
    setupLayers(layer(), QRectF(rect()), innerWidth, outerWidth, startAngle1);
    // setUpPercentRing gives the track its standard grey, so a colour from setTrackColor is
    // applied again here.
    progressLineLayer->setStrokeColor(trackColor);
    progressLayer->setStrokeEnd(end);
}

// --- PercentHalfCircleView ---------------------------------------------------

PercentHalfCircleView::PercentHalfCircleView(QWidget* parent)
    : ImageView(parent)
    , LayerBacked(this)
    , progressLayer1(new ShapeLayer(this))
    , progressLayer2(new ShapeLayer(this))
    , progressLayer3(new ShapeLayer(this))
    , progressLayerLast(new ShapeLayer(this))
    , fillColor1(ringColor)
    , fillColor2(ringColor)
    , fillColor3(ringColor)
{
    layerSupport_.setWantsLayer(true);
    setupLayers(layer(), QRectF(rect()), 12, 12);
}

// Uses innerWidth, so setupLayers must store the widths first. It also resets the stroke range,
// which updateSegments sets again.
void PercentHalfCircleView::styleLayer(ShapeLayer* shape, const QColor& color)
{
    shape->setFillColor(std::nullopt);
    shape->setStrokeColor(color);
    shape->setLineWidth(innerWidth);
    shape->setStrokeStart(0);
    shape->setStrokeEnd(0);
    QColor shade(Qt::black);
    shade.setAlphaF(0.5);
    shape->setShadow(ShapeLayer::Shadow { 0.5, shade, QPointF(2, 2), 2 });
}

// Styles the four layers and gives them one shared circle centred on the bottom edge, so that only
// its upper half falls inside the rect. For that reason the diameter may be up to twice the
// height: 200 by 80 with an outer width of 12 gives 160 less 13, so 147, around (99, 80).
void PercentHalfCircleView::setupLayers(Layer* parentLayer, const QRectF& rect, double inner, double outer)
{
    innerWidth = inner;
    outerWidth = outer;
    styleLayer(progressLayer1, fillColor1);
    styleLayer(progressLayer2, fillColor2);
    styleLayer(progressLayer3, fillColor3);
    styleLayer(progressLayerLast, white);
    progressLayer1->setStrokeStart(0.5);
    progressLayerLast->setStrokeEnd(1.0);
    // The four layers are added together, so testing the first is enough. The white remainder goes
    // to the bottom, below the coloured segments.
    if (parentLayer && progressLayer1->superlayer() != parentLayer) {
        parentLayer->addSublayer(progressLayer1);
        parentLayer->insertSublayerAbove(progressLayer2, progressLayer1);
        parentLayer->insertSublayerAbove(progressLayer3, progressLayer2);
        parentLayer->insertSublayerBelow(progressLayerLast, progressLayer1);
    }
    const double w = rect.width();
    const double h = rect.height();
    double d = w > 2 * h ? 2 * h : w;
    d = std::max(0.0, d - (outer + 1));
    const QPointF centre(w / 2 - 1, h);
    const QRectF square(centre.x() - d / 2, centre.y() - d / 2, d, d);
    const QPainterPath path = rotated(circleIn(square), centre, startAngle);
    const QRectF bounds(QPointF(0, 0), rect.size());
    for (ShapeLayer* shape :
        { progressLayer1.data(), progressLayer2.data(), progressLayer3.data(), progressLayerLast.data() }) {
        shape->setFrame(bounds);
        shape->setPath(path);
    }
    // Brings back the ranges that styleLayer has just reset, so a resize keeps the progress.
    updateSegments();
}

// Lays the segments end to end over the second half of the circle, from 0.5 to 1.0. Parts of 0.1,
// 0.2 and 0.05 cover 0.5 to 0.6, 0.6 to 0.8 and 0.8 to 0.85, and the white remainder takes the
// rest. Empty segments are hidden, as is the remainder once the parts fill the half.
void PercentHalfCircleView::updateSegments()
{
    progressLayer1->setHidden(progress1 == 0);
    progressLayer2->setHidden(progress2 == 0);
    progressLayer3->setHidden(progress3 == 0);
    const double total = progress1 + progress2 + progress3;
    progressLayerLast->setHidden(total >= 0.5);
    progressLayer1->setStrokeStart(0.5);
    progressLayer1->setStrokeEnd(0.5 + progress1);
    progressLayer2->setStrokeStart(0.5 + progress1);
    progressLayer2->setStrokeEnd(0.5 + progress1 + progress2);
    progressLayer3->setStrokeStart(0.5 + progress1 + progress2);
    progressLayer3->setStrokeEnd(0.5 + total);
    progressLayerLast->setStrokeStart(0.5 + total);
    progressLayerLast->setStrokeEnd(1.0);
}

void PercentHalfCircleView::setFillColors(const QColor& first, const QColor& second, const QColor& third)
{
    // Stored because each resize styles the layers from these fields.
    fillColor1 = first;
    fillColor2 = second;
    fillColor3 = third;
    progressLayer1->setStrokeColor(first);
    progressLayer2->setStrokeColor(second);
    progressLayer3->setStrokeColor(third);
    updateSegments();
}

// Takes percentages of the gauge; dividing by 200 makes 100 equal to half a circle. Earlier parts
// have priority when the sum is too large: 60, 30 and 30 become 0.3, 0.15 and 0.15, and the third
// is cut to 0.05 so that the total is 0.5. Negative input counts as zero.
void PercentHalfCircleView::setProgress(int first, int second, int third)
{
    float p1 = std::clamp(first / 200.0f, 0.0f, 0.5f);
    float p2 = std::max(0.0f, second / 200.0f);
    if (p1 + p2 > 0.5f)
        p2 = 0.5f - p1;
    float p3 = std::max(0.0f, third / 200.0f);
    if (p1 + p2 + p3 > 0.5f)
        p3 = 0.5f - (p1 + p2);
    progress1 = p1;
    progress2 = p2;
    progress3 = p3;
    updateSegments();
}

void PercentHalfCircleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintImage(painter);
    layerSupport_.paint(painter);
}

void PercentHalfCircleView::resizeEvent(QResizeEvent* event)
{
    ImageView::resizeEvent(event);
    // Nothing has to be saved first, unlike in the full rings: the segments are worked out again
    // from the stored progress.
    setupLayers(layer(), QRectF(rect()), innerWidth, outerWidth);
}

} // namespace toolkit
