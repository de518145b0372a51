/*
 * Draws push buttons through exchangeable cells. CellButton::paintEvent hands its painter and
 * whole rectangle to the cell, which passes the title through the virtual drawTitle, so a subclass
 * can change the title's placement alone. The cell reads the image, title and enabled state back
 * from the button. The button then strokes the focus ring on top, around the mask the cell
 * reports.
 */
#include "toolkit/controls/ButtonCells.h"

#include "platform/accessibility/Accessibility.h"
#include "toolkit/palette/ColorPalette.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>

namespace toolkit {

void ButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, CellButton* button) const
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = frame.toRect();
    if (!button->isFlat())
        button->style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, button);
    QRectF titleArea = frame;
    // The image starts 4 points from the left edge and is centred vertically: 16 high in a frame
    // from 0 to 24, it starts at 12 - 8 = 4. The title area is not narrowed for it.
    if (!button->image().isNull()) {
        const QSizeF size = button->image().size();
        painter.drawImage(
            QRectF(frame.left() + 4, frame.center().y() - size.height() / 2, size.width(), size.height()),
            button->image());
    }
    drawTitle(painter, button->attributedTitle(), titleArea, button);
}

QRectF ButtonCell::drawTitle(
    QPainter& painter, const AttributedString& title, const QRectF& frame, CellButton*) const
{
    AttributedString centred = title;
    // An alignment that comes with the title wins; centring is the fallback, set on a copy.
    if (!centred.attributes.alignment)
        centred.attributes.alignment = Qt::AlignCenter;
    centred.drawIn(painter, frame);
    return frame;
}

void UndimmedNSButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, CellButton* button) const
{
    if (!button->isEnabled())
        painter.fillRect(frame, QColor(Qt::gray));
    drawTitle(painter, button->attributedTitle(), frame, button);
}

QRectF OffsetNSButtonCell::titleFrame(const QRectF& frame, std::optional<double> imageWidth, bool rightToLeft)
{
    if (rightToLeft || !imageWidth)
        return frame;
    return QRectF(*imageWidth + gap, frame.y(), frame.width() - gap, frame.height());
}

QRectF OffsetNSButtonCell::drawTitle(
    QPainter& painter, const AttributedString& title, const QRectF& frame, CellButton* button) const
{
    const bool rtl = QApplication::layoutDirection() == Qt::RightToLeft;
    const bool hasImage = !button->image().isNull();
    if (rtl || !hasImage)
        return ButtonCell::drawTitle(painter, title, frame, button);
    return ButtonCell::drawTitle(
        painter, button->attributedTitle(), titleFrame(frame, button->image().width(), false), button);
}

CellButton::CellButton(QWidget* parent)
    : QPushButton(parent)
    , cell_(std::make_unique<ButtonCell>())
{
}

CellButton::~CellButton() = default;

// The button owns its cell. Null puts the base cell back, so paintEvent can use cell_ unchecked.
// The old cell is destroyed, so pointers taken earlier from cell() go stale.
void CellButton::setCell(std::unique_ptr<ButtonCell> cell)
{
    cell_ = cell ? std::move(cell) : std::make_unique<ButtonCell>();
    update();
}

void CellButton::setImage(const QImage& image)
{
    image_ = image;
    update();
}

AttributedString CellButton::attributedTitle() const
{
    if (attributedTitle_)
        return *attributedTitle_;
    return { text(), { font(), palette().color(QPalette::ButtonText), std::nullopt, false } };
}

// Once a title is stored here, setText alone no longer changes what is drawn, because
// attributedTitle() prefers the stored one.
void CellButton::setAttributedTitle(const AttributedString& title)
{
    attributedTitle_ = title;
    setText(title.string);
    update();
}

std::optional<QRectF> CellButton::focusRingRect() const
{
    if (!hasFocus() || !platform::Accessibility::isFullKeyboardAccessEnabled())
        return std::nullopt;
    return cell_->focusRingMaskRect(QRectF(rect()));
}

void CellButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    cell_->drawWithFrame(painter, QRectF(rect()), this);
    if (const auto ring = focusRingRect()) {
        painter.setPen(QPen(focusRingColor(), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its line, so moving in by 1 keeps the stroke inside the
        // mask: a mask from 2 to 98 is stroked along 3 and 97.
        painter.drawRect(ring->adjusted(1, 1, -1, -1));
    }
}

} // namespace toolkit
