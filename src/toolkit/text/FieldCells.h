#pragma once

#include "toolkit/views/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;
class QWidget;

namespace toolkit {

// How a text field draws and places its text. A field with a cell draws
// through it while it is not being edited, and places its editor over the
// cell's editing frame while it is.
class TextFieldCell {
public:
    // The inherited title rectangle stands this far inside the bounds on the
    // left and on the right.
    static constexpr double titleInset = 2;

    virtual ~TextFieldCell() = default;

    // Kept up to date by the field before every use.
    AttributedString attributedStringValue;
    std::optional<QFont> font;
    bool drawsBackground = false;
    std::optional<QColor> backgroundColor;

    virtual QRectF titleRectForBounds(const QRectF& bounds) const;
    virtual void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* view) const;
    virtual void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* view) const;
    // Where the editor goes for a frame.
    virtual QRectF editingFrame(const QRectF& frame) const { return frame; }
    // Whether the field shows its text as bullets.
    virtual bool isSecure() const { return false; }

protected:
    // The plain interior drawing: the text in the rectangle.
    void drawText(QPainter& painter, const QRectF& rect) const;
};

// Centres its text vertically and draws a rounded border (radius 4,
// cloud6Color) around the frame.
class VerticallyCenteredTextFieldCell : public TextFieldCell {
public:
    static constexpr double borderRadius = 4;

    QRectF titleRectForBounds(const QRectF& bounds) const override;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* view) const override;
    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* view) const override;
    QRectF editingFrame(const QRectF& frame) const override { return titleRectForBounds(frame); }
};

// The secure version: the same drawing, the text shown as bullets.
class VerticallyCenteredSecureTextFieldCell : public VerticallyCenteredTextFieldCell {
public:
    bool isSecure() const override { return true; }
};

// Centres a block of at most maxRows lines vertically; no border of its own.
class NoBorderVerticallyCenteredTextFieldCell : public TextFieldCell {
public:
    double maxRows = 2.0;

    QRectF titleRectForBounds(const QRectF& bounds) const override;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* view) const override;
    QRectF editingFrame(const QRectF& frame) const override { return titleRectForBounds(frame); }
};

// Underlines the first two lines of its text with bars of underlineColor.
class UnderlinedTextFieldCell : public TextFieldCell {
public:
    static constexpr double barHeight = 3;
    static constexpr double barX = 2;

    std::optional<QColor> underlineColor;

    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* view) const override;
};

// The bars under a text laid out at a width in the system font of size 14:
// one bar per line for the first two lines (x 2, height 3, no wider than the
// used width), the second one glyph wider when a third line follows. In the
// view's own coordinates. Empty for an empty text.
std::vector<QRectF> underlineBars(const QString& text, double width);

// The shared centring step: the title rectangle t moved down by half of what
// the text height h leaves free, measured from the bounds' top.
QRectF centredTitleRect(const QRectF& bounds, const QRectF& t, double h);

} // namespace toolkit
