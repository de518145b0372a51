#pragma once

#include <QColor>
#include <QRectF>
#include <QSlider>

#include <utility>

namespace toolkit {

// The filled and empty parts of a slider bar for a value between the
// minimum and the maximum: the filled part grows from the left (from the
// right in a right-to-left layout). A slider whose maximum equals its
// minimum has no range to fill: its bar is all empty.
std::pair<QRectF, QRectF> sliderBarParts(
    double value, double minimum, double maximum, const QRectF& bar, bool rightToLeft);

// A slider drawn as a two-colour bar (filledColor up to the value,
// emptyColor after it) whose knob can be hidden.
class CustomSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr double barHeight = 4;
    static constexpr double knobDiameter = 16;

    explicit CustomSlider(QWidget* parent = nullptr);

    QColor filledColor;
    QColor emptyColor;
    bool knobVisible = true;

    // The bar's rectangle in the slider.
    QRectF barRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace toolkit
