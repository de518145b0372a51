#pragma once

#include "toolkit/views/AttributedString.h"

#include <QImage>
#include <QPushButton>

#include <memory>

namespace toolkit {

class CellButton;

// How a cell button draws itself. The base draws the platform button: bezel,
// image at the leading side and the title centred.
class ButtonCell {
public:
    virtual ~ButtonCell() = default;

    virtual void drawWithFrame(QPainter& painter, const QRectF& frame, CellButton* button) const;
    // Draws the title in the frame; answers the rectangle it drew in.
    virtual QRectF drawTitle(
        QPainter& painter, const AttributedString& title, const QRectF& frame, CellButton* button) const;
    // The region the keyboard focus ring surrounds; the base: the bezel.
    virtual QRectF focusRingMaskRect(const QRectF& frame) const { return frame.adjusted(2, 2, -2, -2); }
};

// The focus ring follows the whole cell frame.
class OutsideFocusButtonCell : public ButtonCell {
public:
    QRectF focusRingMaskRect(const QRectF& frame) const override { return frame; }
};

// Only the title, never dimmed; a disabled button gets a grey background.
class UndimmedNSButtonCell : public OutsideFocusButtonCell {
public:
    void drawWithFrame(QPainter& painter, const QRectF& frame, CellButton* button) const override;
};

// The title sits 10 points to the right of the image (measured from the
// button's origin), except in a right-to-left application.
class OffsetNSButtonCell : public OutsideFocusButtonCell {
public:
    static constexpr double gap = 10;

    QRectF drawTitle(QPainter& painter, const AttributedString& title, const QRectF& frame,
        CellButton* button) const override;

    // The frame the title goes in, for an image width (none = no image).
    static QRectF titleFrame(const QRectF& frame, std::optional<double> imageWidth, bool rightToLeft);
};

// A push button drawn through its cell, with the keyboard focus ring around
// the cell's focus-ring mask while it has the focus.
class CellButton : public QPushButton {
    Q_OBJECT
public:
    explicit CellButton(QWidget* parent = nullptr);
    ~CellButton() override;

    ButtonCell* cell() const { return cell_.get(); }
    void setCell(std::unique_ptr<ButtonCell> cell);

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    // The title with its attributes (the plain title in the button's font and
    // text colour when none was set).
    AttributedString attributedTitle() const;
    void setAttributedTitle(const AttributedString& title);

    // Where the focus ring is drawn now (none while unfocused).
    std::optional<QRectF> focusRingRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<ButtonCell> cell_;
    QImage image_;
    std::optional<AttributedString> attributedTitle_;
};

} // namespace toolkit
