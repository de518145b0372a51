#pragma once

#include "toolkit/views/LayerSupport.h"

#include <QColor>
#include <QPainterPath>
#include <QPushButton>
#include <QSize>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace toolkit {

class SegmentedControl;

// Draws a segmented control: the whole frame, then each segment.
class SegmentedCell {
public:
    virtual ~SegmentedCell() = default;
    // The base draws each segment in its frame.
    virtual void drawWithFrame(QPainter& painter, const QRectF& frame, SegmentedControl* control);
    // The base draws a plain bordered segment with its label.
    virtual void drawSegment(QPainter& painter, int segment, const QRectF& frame, SegmentedControl* control);
};

// A row of segments, one of which is selected. A click selects the segment
// under the pointer and sends the action; the arrow keys move the selection.
class SegmentedControl : public QWidget, public LayerBacked {
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget* parent = nullptr);
    ~SegmentedControl() override;

    int segmentCount() const { return static_cast<int>(segments_.size()); }
    void setSegmentCount(int count);
    // None = the segment has no label.
    std::optional<QString> labelForSegment(int segment) const;
    void setLabel(const QString& label, int segment);
    // 0 = share the free width equally.
    void setWidth(double width, int segment);
    int selectedSegment() const { return selected_; }
    void setSelectedSegment(int segment);
    // Where a segment lies in the control.
    QRectF segmentFrame(int segment) const;
    // Selects a segment as the user does (a click, Space, the screen
    // reader's press) and sends the action.
    void pressSegment(int segment);

    SegmentedCell* cell() const { return cell_.get(); }
    void setCell(std::unique_ptr<SegmentedCell> cell);

    // The segment the keyboard is on: Left and Right move it, Space (or
    // Return) selects it; the focus ring surrounds it.
    int focusedSegment() const { return focused_; }

    QSize sizeHint() const override;
    // Room for every label (or 24 points for a segment without one) beside
    // each other, and one line of text.
    QSize minimumSizeHint() const override;

signals:
    void action(int segment);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    struct Segment {
        std::optional<QString> label;
        double width = 0;
    };
    std::vector<Segment> segments_;
    int selected_ = -1;
    int focused_ = 0;
    bool selectKeyDown_ = false;
    std::unique_ptr<SegmentedCell> cell_;
};

// A segmented control whose layer takes a border colour when it becomes
// layer-backed (the owner sets the width).
class ColorSegmentedControl : public SegmentedControl {
    Q_OBJECT
public:
    explicit ColorSegmentedControl(QWidget* parent = nullptr);

    QColor borderColor;

    void setWantsLayer(bool wants);
};

// Segments in one theme colour: the selected one filled with it and
// labelled in white, the others white and labelled in it, inside a rounded
// outline of line width 2.
class StyledSegmentedControlCell : public SegmentedCell {
public:
    StyledSegmentedControlCell();

    QColor themeColor;

    void drawWithFrame(QPainter& painter, const QRectF& frame, SegmentedControl* control) override;
    void drawSegment(QPainter& painter, int segment, const QRectF& frame, SegmentedControl* control) override;

protected:
    // Fill and label colours of a segment.
    std::pair<QColor, QColor> colors(int segment, const SegmentedControl* control) const;
    void drawOutline(QPainter& painter, const QRectF& frame, double lineWidth) const;
    void drawLabel(QPainter& painter, int segment, const QRectF& rect, const QColor& color,
        const SegmentedControl* control) const;
};

// The same look with equally wide segments, rounded outer corners on the
// first and last segment, and an outline of line width 1.
class StyledSegmentedControlCell2 : public StyledSegmentedControlCell {
public:
    // The cell frame of the last drawing (zero before the first).
    QRectF frame;

    void drawWithFrame(QPainter& painter, const QRectF& frame, SegmentedControl* control) override;
    void drawSegment(QPainter& painter, int segment, const QRectF& frame, SegmentedControl* control) override;

    // The rectangle and the path of a segment for the stored frame.
    QRectF segmentRect(int segment, const QRectF& segmentFrame, int count) const;
    QPainterPath segmentPath(int segment, const QRectF& segmentFrame, int count) const;
};

// One piece of a row of buttons that together look like a segmented
// control: only the outer corners of the leading and trailing pieces are
// rounded.
class MySegmentedButton : public QPushButton, public LayerBacked {
    Q_OBJECT
public:
    enum class ButtonLocation { leading = 0, middle = 1, trailing = 2 };
    static constexpr double cornerRadius = 4;

    explicit MySegmentedButton(QWidget* parent = nullptr);

    QColor offTextColor;
    QColor onTextColor;
    QColor onButtonColor;
    QColor offButtonColor;
    ButtonLocation buttonLocation = ButtonLocation::middle;

    // Colour pairs are (on, off).
    virtual void setup(const QString& title, std::pair<QColor, QColor> textColors,
        std::pair<QColor, QColor> buttonColors, QSizeF size, const QFont& font, ButtonLocation location);

    // The outline of a piece of the size.
    static QPainterPath piecePath(ButtonLocation location, double width, double height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
};

} // namespace toolkit
