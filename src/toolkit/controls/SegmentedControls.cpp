/*
 * Draws and runs rows of segments, either as one widget or as separate buttons shaped to fit
 * together. SegmentedControl holds the segments, the selected index and the keyboard index, and
 * computes segmentFrame, which both drawing and hit testing use. Its paintEvent calls the cell's
 * drawWithFrame, which calls the virtual drawSegment for each segment; the styled cells override
 * both to change colours and outline. Clicks and the select keys meet in pressSegment, which
 * changes the selection and then emits action. MySegmentedButton takes no part in this: it paints
 * itself from its own colours and checked state.
 */
#include "toolkit/controls/SegmentedControls.h"

#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/accessibility/ToolkitAccessibility.h"

#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/AttributedString.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace toolkit {

// SegmentedCell

void SegmentedCell::drawWithFrame(QPainter& painter, const QRectF&, SegmentedControl* control)
{
    // Segments are placed by the control's segmentFrame, not by the frame passed in. They are
    // drawn in index order, so where one paints past its right edge the next one covers it.
    for (int s = 0; s < control->segmentCount(); ++s)
        drawSegment(painter, s, control->segmentFrame(s), control);
}

void SegmentedCell::drawSegment(
    QPainter& painter, int segment, const QRectF& frame, SegmentedControl* control)
{
    const bool selected = segment == control->selectedSegment();
    painter.fillRect(frame, selected ? control->palette().highlight() : control->palette().button());
    painter.setPen(control->palette().color(QPalette::Mid));
    // A one-pixel pen draws its right and bottom lines just outside the rectangle; the -1 keeps
    // them within the frame.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    if (auto label = control->labelForSegment(segment)) {
        painter.setPen(control->palette().color(selected ? QPalette::HighlightedText : QPalette::ButtonText));
        painter.drawText(frame, Qt::AlignCenter, *label);
    }
}

// SegmentedControl

SegmentedControl::SegmentedControl(QWidget* parent)
    : QWidget(parent)
    , LayerBacked(this)
    , cell_(std::make_unique<SegmentedCell>())
{
    installToolkitAccessibility();
    setFocusPolicy(Qt::StrongFocus);
}

SegmentedControl::~SegmentedControl() = default;

// Remaining segments keep their label and width; added ones start without a label and with width
// 0. A negative count becomes 0. A selection that is cut off becomes -1, but focused_ is left
// alone and may lie past the end for a while, which is why paintEvent and pressSegment check the
// range.
void SegmentedControl::setSegmentCount(int count)
{
    segments_.resize(std::max(0, count));
    if (selected_ >= segmentCount())
        selected_ = -1;
    update();
}

std::optional<QString> SegmentedControl::labelForSegment(int segment) const
{
    if (segment < 0 || segment >= segmentCount())
        return std::nullopt;
    return segments_[segment].label;
}

void SegmentedControl::setLabel(const QString& label, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        segments_[segment].label = label;
    update();
}

void SegmentedControl::setWidth(double width, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        segments_[segment].width = width;
    update();
}

// An index out of range clears the selection to -1. No signal is sent from here; action comes from
// pressSegment.
void SegmentedControl::setSelectedSegment(int segment)
{
    selected_ = segment >= 0 && segment < segmentCount() ? segment : -1;
    update();
}

QRectF SegmentedControl::segmentFrame(int segment) const
{
    if (segment < 0 || segment >= segmentCount())
        return {};
    // Segments with a width of their own take it first, and the others share what is left. In a
    // control 300 wide with widths 100, 0 and 0, fixed is 100, flexible is 2 and share is 100, so
    // segment 2 starts at x = 200.
    double fixed = 0;
    int flexible = 0;
    for (const auto& s : segments_) {
        fixed += s.width;
        flexible += s.width > 0 ? 0 : 1;
    }
    // Without flexible segments there is nothing to divide by, and when the fixed widths already
    // exceed the control the share is 0 rather than negative.
    const double share = flexible ? std::max(0.0, width() - fixed) / flexible : 0;
    double x = 0;
    for (int i = 0; i < segment; ++i)
        x += segments_[i].width > 0 ? segments_[i].width : share;
    const double w = segments_[segment].width > 0 ? segments_[segment].width : share;
    return QRectF(x, 0, w, height());
}

// Takes ownership and destroys the previous cell. Null brings back the base cell, so cell_ is
// never null when paintEvent uses it.
void SegmentedControl::setCell(std::unique_ptr<SegmentedCell> cell)
{
    cell_ = cell ? std::move(cell) : std::make_unique<SegmentedCell>();
    update();
}

QSize SegmentedControl::sizeHint() const
{
    // Prefers 60 points a segment, but never less than the minimum: three segments ask for 180
    // unless their widths or labels need more. No segments count as one.
    const QSize least = minimumSizeHint();
    return QSize(std::max(least.width(), std::max(1, segmentCount()) * 60), std::max(least.height(), 24));
}

QSize SegmentedControl::minimumSizeHint() const
{
    constexpr int padding = 16;
    constexpr int emptySegment = 24;
    const QFontMetrics metrics(font());
    int width = 0;
    // Fixed widths are rounded up so that none is cut: a width of 40.5, a label 30 wide and a
    // segment without a label need 41 + 46 + 24 = 111.
    for (const auto& s : segments_) {
        if (s.width > 0)
            width += qCeil(s.width);
        else
            width += s.label ? metrics.horizontalAdvance(*s.label) + padding : emptySegment;
    }
    return QSize(std::max(width, emptySegment), std::max(metrics.height() + 8, 22));
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    cell_->drawWithFrame(painter, QRectF(rect()), this);
    layerSupport_.paint(painter);
    // The ring comes last so that neither the cell nor the layer paints over it. The range check
    // matters because focused_ can outlast a smaller segment count.
    if (hasFocus() && focused_ >= 0 && focused_ < segmentCount()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        drawFocusRing(painter, segmentFrame(focused_));
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    for (int s = 0; s < segmentCount(); ++s) {
        // QRectF::contains counts the edges as inside, so a click exactly on a shared border goes
        // to the segment with the lower index.
        if (segmentFrame(s).contains(event->position())) {
            focused_ = s;
            pressSegment(s);
            return;
        }
    }
}

void SegmentedControl::pressSegment(int segment)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    // The selection changes before the signal, so a slot reading selectedSegment() sees the new
    // value. Pressing the segment that is already selected still sends action.
    setSelectedSegment(segment);
    emit action(segment);
}

void SegmentedControl::focusInEvent(QFocusEvent* event)
{
    // Keyboard focus starts on the selected segment, or stays where it was if none is selected.
    // The inner max keeps the clamp's upper bound at 0 for an empty control; std::clamp must not
    // get a bound below its lower one.
    if (selected_ >= 0)
        focused_ = selected_;
    focused_ = std::clamp(focused_, 0, std::max(0, segmentCount() - 1));
    QWidget::focusInEvent(event);
}

void SegmentedControl::keyPressEvent(QKeyEvent* event)
{
    if (segmentCount() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool forward = (event->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
        // The arrows move only the keyboard segment and stop at both ends; the selection waits for
        // a select key.
        focused_ = std::clamp(focused_ + (forward ? 1 : -1), 0, segmentCount() - 1);
        update();
        return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Selected when the key goes up.
        selectKeyDown_ = true;
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SegmentedControl::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The flag makes sure the press also began here, so a release whose press went to another
    // widget selects nothing. A held key may send auto-repeat releases: each clears the flag, the
    // repeated press sets it again, and only the final release calls pressSegment.
    if (selectKeyDown_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        selectKeyDown_ = false;
        if (!event->isAutoRepeat())
            pressSegment(focused_);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

// ColorSegmentedControl

ColorSegmentedControl::ColorSegmentedControl(QWidget* parent)
    : SegmentedControl(parent)
    , borderColor(cloud2Color())
{
}

void ColorSegmentedControl::setWantsLayer(bool wants)
{
    // borderColor is read at this moment; assigning it later does not by itself change the layer.
    if (Layer* l = layerSupport_.setWantsLayer(wants))
        l->setBorderColor(borderColor);
}

// StyledSegmentedControlCell

StyledSegmentedControlCell::StyledSegmentedControlCell()
    : themeColor(defaultColor6A())
{
}

std::pair<QColor, QColor> StyledSegmentedControlCell::colors(
    int segment, const SegmentedControl* control) const
{
    // The two pairs are mirror images, so the label always contrasts with the fill as theme colour
    // against neutral.
    if (segment == control->selectedSegment())
        return { themeColor, neutral2GColor() };
    return { neutral2GColor(), themeColor };
}

void StyledSegmentedControlCell::drawOutline(QPainter& painter, const QRectF& f, double lineWidth) const
{
    QPainterPath outline;
    // Inset by 2 at the sides and 1 at top and bottom: a frame of 200 by 24 gives an outline of
    // 196 by 22.
    outline.addRoundedRect(QRectF(f.x() + 2, f.y() + 1, f.width() - 4, f.height() - 2), 4, 4);
    painter.setPen(QPen(themeColor, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

void StyledSegmentedControlCell::drawLabel(QPainter& painter, int segment, const QRectF& rect,
    const QColor& color, const SegmentedControl* control) const
{
    const auto label = control->labelForSegment(segment);
    if (!label)
        return;
    const AttributedString text { *label, { systemFont13(), color, std::nullopt, false } };
    const QSizeF size = text.size();
    // drawAt takes the top left corner, so half the text size is subtracted from the centre.
    text.drawAt(
        painter, QPointF(rect.center().x() - size.width() * 0.5, rect.center().y() - size.height() * 0.5));
}

void StyledSegmentedControlCell::drawWithFrame(QPainter& painter, const QRectF& f, SegmentedControl* control)
{
    // The base calls this class's drawSegment for each segment. The outline has to follow, because
    // the fills reach beyond the segments and would cover it.
    SegmentedCell::drawWithFrame(painter, f, control);
    drawOutline(painter, f, 2);
}

void StyledSegmentedControlCell::drawSegment(
    QPainter& painter, int s, const QRectF& S, SegmentedControl* control)
{
    const auto [fill, label] = colors(s, control);
    // The fill is larger than the segment, so no gap shows between neighbours: a segment of 100 by
    // 24 at the origin is filled from y = -2 to 27 and 102 wide. The next segment covers the extra
    // 2 on the right.
    painter.fillRect(QRectF(S.x(), S.y() - 2, S.width() + 2, S.height() + 5), fill);
    drawLabel(painter, s, S, label, control);
}

// StyledSegmentedControlCell2

void StyledSegmentedControlCell2::drawWithFrame(QPainter& painter, const QRectF& f, SegmentedControl* control)
{
    // Stored before the base draws, because segmentRect, called from drawSegment, takes its height
    // and width from it.
    frame = f;
    SegmentedCell::drawWithFrame(painter, f, control);
    drawOutline(painter, f, 1);
}

QRectF StyledSegmentedControlCell2::segmentRect(int, const QRectF& S, int n) const
{
    // The left edge follows the control's segment frame, one point further left, while the width
    // is an equal part of the stored frame. With three segments in 300, segment 1 starts at 100 -
    // 1 = 99 and is 100 wide. A count of 0 gives width 0 instead of a division by zero.
    return QRectF(S.x() - 1, frame.y(), n > 0 ? frame.width() / n : 0, frame.height());
}

QPainterPath StyledSegmentedControlCell2::segmentPath(int s, const QRectF& S, int n) const
{
    const QRectF r = segmentRect(s, S, n);
    QPainterPath path;
    const bool first = s == 0;
    const bool last = s == n - 1;
    if (!first && !last) {
        path.addRect(r);
        return path;
    }
    const double x = r.x();
    const double top = r.y() + 1;
    const double bottom = r.y() + r.height() - 1;
    const double right = x + r.width();
    const double radius = 4;
    if (first) {
        path.moveTo(x + radius, top);
        path.lineTo(right, top);
        path.lineTo(right, bottom);
        path.lineTo(x + radius, bottom);
        // The first control point is the corner itself and the second equals the end point, which
        // bends the curve towards the corner. The last curve ends where moveTo began, so the
        // outline is closed without closeSubpath.
        path.cubicTo(x, bottom, x, bottom - radius, x, bottom - radius);
        path.lineTo(x, top + radius);
        path.cubicTo(x, top, x + radius, top, x + radius, top);
    } else {
        path.moveTo(right - radius, top);
        path.lineTo(x, top);
        path.lineTo(x, bottom);
        path.lineTo(right - radius, bottom);
        path.cubicTo(right, bottom, right, bottom - radius, right, bottom - radius);
        path.lineTo(right, top + radius);
        path.cubicTo(right, top, right - radius, top, right - radius, top);
    }
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

void StyledSegmentedControlCell2::drawSegment(
    QPainter& painter, int s, const QRectF& S, SegmentedControl* control)
{
    const auto [fill, label] = colors(s, control);
    const int n = control->segmentCount();
    const QRectF r = segmentRect(s, S, n);
    const QPainterPath path = segmentPath(s, S, n);
    // The clip set below for an end segment must not reach the segments drawn after it or the
    // final outline, so the painter's state is saved here and restored at the end.
    painter.save();
    if (s != 0 && s != n - 1) {
        painter.fillRect(r, fill);
    } else {
        // With the clip on, the outer half of the stroke drawn further down is cut off at the
        // path. Middle segments are stroked without a clip.
        painter.setClipPath(path, Qt::IntersectClip);
        painter.fillPath(path, fill);
    }
    painter.setPen(QPen(themeColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // Centred in r, the rectangle actually filled, rather than in the control's frame S.
    drawLabel(painter, s, r, label, control);
    painter.restore();
}

// MySegmentedButton

MySegmentedButton::MySegmentedButton(QWidget* parent)
    : QPushButton(parent)
    , LayerBacked(this)
    , offTextColor(blackOrWhiteColor())
    , onTextColor(neutral2GColor())
    , onButtonColor(defaultColor6A())
    , offButtonColor(neutral2GColor())
{
}

void MySegmentedButton::setup(const QString& title, std::pair<QColor, QColor> textColors,
    std::pair<QColor, QColor> buttonColors, QSizeF size, const QFont& font, ButtonLocation location)
{
    Layer* l = layerSupport_.setWantsLayer(true);
    resize(size.toSize());
    // The layer may be null, so it is checked before use. Its border width is 0; the visible
    // outline is stroked in paintEvent.
    if (l) {
        l->setBorderColor(cloud4Color());
        l->setBorderWidth(0);
    }
    setFlat(true);
    setText(title);
    setFont(font);
    onTextColor = textColors.first;
    offTextColor = textColors.second;
    onButtonColor = buttonColors.first;
    offButtonColor = buttonColors.second;
    buttonLocation = location;
    update();
}

// Works in the button's own coordinates, from 0 to w and 0 to h. For a leading piece of 60 by 24
// with radius 4, the curves run from (4, 24) to (0, 20) and from (0, 4) to (4, 0), while the right
// side stays square to meet its neighbour.
QPainterPath MySegmentedButton::piecePath(ButtonLocation location, double w, double h)
{
    QPainterPath path;
    const double r = location == ButtonLocation::middle ? 0 : cornerRadius;
    switch (location) {
    case ButtonLocation::middle:
        path.addRect(QRectF(0, 0, w, h));
        return path;
    case ButtonLocation::leading:
        path.moveTo(r, 0);
        path.lineTo(w, 0);
        path.lineTo(w, h);
        path.lineTo(r, h);
        path.cubicTo(0, h, 0, h - r, 0, h - r);
        path.lineTo(0, r);
        path.cubicTo(0, 0, r, 0, r, 0);
        break;
    case ButtonLocation::trailing:
        path.moveTo(w - r, 0);
        path.lineTo(0, 0);
        path.lineTo(0, h);
        path.lineTo(w - r, h);
        path.cubicTo(w, h, w, h - r, w, h - r);
        path.lineTo(w, r);
        path.cubicTo(w, 0, w - r, 0, w - r, 0);
        break;
    }
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

void MySegmentedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A button that is not checkable is never checked, so it draws in the off colours.
    const bool on = isChecked();
    const QRectF r(rect());
    const QPainterPath path = piecePath(buttonLocation, r.width(), r.height());
    if (buttonLocation == ButtonLocation::middle) {
        painter.fillRect(r, on ? onButtonColor : offButtonColor);
    } else {
        // The clip stays on for the outline and the title of an end piece, so the stroke keeps
        // only its inner half there.
        painter.setClipPath(path);
        painter.fillPath(path, on ? onButtonColor : offButtonColor);
    }
    painter.setPen(QPen(cloud4Color(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    const AttributedString title { text(), { font(), on ? onTextColor : offTextColor, std::nullopt, false } };
    const QSizeF size = title.size();
    title.drawAt(painter, QPointF(width() * 0.5 - size.width() * 0.5, height() * 0.5 - size.height() * 0.5));
    // A segment of a row sits edge to edge with its neighbours: its ring is
    // drawn inside it, selected or not.
    if (hasFocus()) {
        // Otherwise the clip of a leading or trailing piece would cut the ring at the rounded
        // corners.
        painter.setClipping(false);
        drawFocusRing(painter, r);
    }
}

} // namespace toolkit
