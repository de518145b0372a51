#pragma once

#include "toolkit/views/AttributedString.h"

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace toolkit {

// Edge and size constraints between a view and a container. A container
// keeps its constraints and applies them whenever it is resized.
struct LayoutConstraint {
    enum class Attribute { Leading, Trailing, Top, Bottom, Width, Height };
    enum class Relation { Equal, GreaterThanOrEqual };

    QPointer<QWidget> item;
    Attribute attribute = Attribute::Leading;
    Relation relation = Relation::Equal;
    // None = a constant (minimum sizes).
    QPointer<QWidget> toItem;
    double multiplier = 1;
    double constant = 0;
};

QList<LayoutConstraint> constraints(const QWidget* container);
void addConstraints(QWidget* container, const QList<LayoutConstraint>& list);

// The view fills its superview edge to edge and is at least 100 by 100.
void pinToSuperviewWithMinimumSize(QWidget* view);
// Whether the view is a direct subview of the container or of the
// container's first subview.
bool isSubview(const QWidget* view, const QWidget* container);
// Leading, trailing, top and bottom of the view equal the container's (when
// isSubview holds).
void pinToEdges(QWidget* view, QWidget* container);
// Width and height of the view equal the container's (when isSubview holds).
void pinSize(QWidget* view, QWidget* container);

// Heights of a text laid out in a width, always a whole number of lines of
// height h, one more than the used height holds (an empty text measures one
// line); maxLines 0 = no limit. The font replaces the string's fonts.
double heightForWidth(const AttributedString& text, double width, const QFont& font, double maxLines);
double heightUsingCapHeight(const AttributedString& text, double width, const QFont& font, double maxLines);
double heightUsingOwnLineHeight(
    const AttributedString& text, double width, const QFont& font, double maxLines);
// The step the three share, for a given line height.
double textHeight(const QString& text, double width, const QFont& font, double maxLines, double lineHeight);

// A path described by its elements, as drawing code builds it.
struct BezierPath {
    enum class ElementType { MoveTo, LineTo, CurveTo, ClosePath };
    struct Element {
        ElementType type;
        std::vector<QPointF> points;
    };
    std::vector<Element> elements;

    void moveTo(const QPointF& p) { elements.push_back({ ElementType::MoveTo, { p } }); }
    void lineTo(const QPointF& p) { elements.push_back({ ElementType::LineTo, { p } }); }
    void curveTo(const QPointF& end, const QPointF& c1, const QPointF& c2)
    {
        elements.push_back({ ElementType::CurveTo, { c1, c2, end } });
    }
    void closePath() { elements.push_back({ ElementType::ClosePath, {} }); }
};

// The same shape as a drawing path, always closed at the end; none for a
// path without elements.
std::optional<QPainterPath> cgPath(const BezierPath& path);

} // namespace toolkit
