/*
 * Gives plain widgets a small constraint layout, and adds text measuring and path conversion.
 * addConstraints stores the list as a dynamic property of the container and installs one shared
 * event filter, which reapplies the list when the container is resized or shown. The pin functions
 * only build such lists. There is no solver: constraints run one by one in list order, so a later
 * one can override an earlier one. The three height functions share textHeight and differ only in
 * the line height they pass.
 */
#include "toolkit/layout/LayoutHelpers.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QVariant>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(QList<toolkit::LayoutConstraint>)

namespace toolkit {
namespace {

constexpr const char* constraintsProperty = "rdLayoutConstraints";
using Attribute = LayoutConstraint::Attribute;

// Applies a container's constraints when it changes size.
class ConstraintApplier : public QObject {
public:
    static ConstraintApplier& shared()
    {
        // Created once and not deleted, so the filter cannot go away before the widgets it
        // watches.
        static ConstraintApplier* applier = new ConstraintApplier;
        return *applier;
    }

    // Each constraint rereads the item's geometry, changes one edge or size and writes it back, so
    // it builds on the ones before it. Leading and Top move one edge and so change the size as
    // well, while Width and Height keep the left and top edges in place.
    static void apply(QWidget* container)
    {
        for (const LayoutConstraint& c : constraints(container)) {
            QWidget* item = c.item;
            if (!item || !item->parentWidget())
                continue;
            QRect g = item->geometry();
            if (c.toItem) {
                // The container's rectangle in the item's parent.
                const QRect target(c.toItem->mapTo(item->window(), QPoint(0, 0))
                        - item->parentWidget()->mapTo(item->window(), QPoint(0, 0)),
                    c.toItem->size());
                const int k = static_cast<int>(c.constant);
                switch (c.attribute) {
                case Attribute::Leading:
                    g.setLeft(target.left() + k);
                    break;
                case Attribute::Trailing:
                    // QRect counts right as left + width - 1. Both rectangles follow this, so a
                    // constant of 0 lines the edges up exactly.
                    g.setRight(target.right() + k);
                    break;
                case Attribute::Top:
                    g.setTop(target.top() + k);
                    break;
                case Attribute::Bottom:
                    g.setBottom(target.bottom() + k);
                    break;
                case Attribute::Width:
                    g.setWidth(static_cast<int>(target.width() * c.multiplier + c.constant));
                    break;
                case Attribute::Height:
                    g.setHeight(static_cast<int>(target.height() * c.multiplier + c.constant));
                    break;
                }
            } else if (c.relation == LayoutConstraint::Relation::GreaterThanOrEqual) {
                // The minimum is left to QWidget, whose setGeometry enlarges a smaller rectangle.
                // An item pinned to an 80 wide parent with a minimum of 100 thus ends up 100 wide
                // and extends past the parent.
                if (c.attribute == Attribute::Width)
                    item->setMinimumWidth(static_cast<int>(c.constant));
                if (c.attribute == Attribute::Height)
                    item->setMinimumHeight(static_cast<int>(c.constant));
            }
            item->setGeometry(g);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The container already has its new size when Resize arrives. The cast holds because
        // addConstraints installs this filter on widgets only.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            apply(static_cast<QWidget*>(watched));
        // The event is passed on, so the container still handles it itself.
        return false;
    }
};

} // namespace

QList<LayoutConstraint> constraints(const QWidget* container)
{
    return container ? container->property(constraintsProperty).value<QList<LayoutConstraint>>()
                     : QList<LayoutConstraint>();
}

void addConstraints(QWidget* container, const QList<LayoutConstraint>& list)
{
    if (!container)
        return;
    // New constraints join the stored ones and nothing is replaced, so pinning the same view twice
    // stores its constraints twice.
    QList<LayoutConstraint> all = constraints(container);
    all.append(list);
    container->setProperty(constraintsProperty, QVariant::fromValue(all));
    // However often this is called, the filter stays registered once and one resize applies the
    // list once.
    container->removeEventFilter(&ConstraintApplier::shared());
    container->installEventFilter(&ConstraintApplier::shared());
    ConstraintApplier::apply(container);
}

void pinToSuperviewWithMinimumSize(QWidget* view)
{
    QWidget* superview = view ? view->parentWidget() : nullptr;
    if (!superview)
        return;
    using R = LayoutConstraint::Relation;
    addConstraints(superview,
        {
            { view, Attribute::Leading, R::Equal, superview, 1, 0 },
            { view, Attribute::Trailing, R::Equal, superview, 1, 0 },
            { view, Attribute::Width, R::GreaterThanOrEqual, nullptr, 1, 100 },
            { view, Attribute::Top, R::Equal, superview, 1, 0 },
            { view, Attribute::Bottom, R::Equal, superview, 1, 0 },
            { view, Attribute::Height, R::GreaterThanOrEqual, nullptr, 1, 100 },
        });
}

bool isSubview(const QWidget* view, const QWidget* container)
{
    if (!view || !container)
        return false;
    QWidget* first = nullptr;
    for (QObject* child : container->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            if (w == view)
                return true;
            if (!first)
                first = w;
        }
    }
    // Besides direct children, a child of the container's first child widget counts too, as with a
    // content widget inside a frame. Deeper nesting does not.
    return first && view->parentWidget() == first;
}

// Does nothing when isSubview says no. The view may sit one level down, in which case its geometry
// is still worked out in its own parent's coordinates.
void pinToEdges(QWidget* view, QWidget* container)
{
    if (!isSubview(view, container))
        return;
    using R = LayoutConstraint::Relation;
    addConstraints(container,
        {
            { view, Attribute::Leading, R::Equal, container, 1, 0 },
            { view, Attribute::Trailing, R::Equal, container, 1, 0 },
            { view, Attribute::Top, R::Equal, container, 1, 0 },
            { view, Attribute::Bottom, R::Equal, container, 1, 0 },
        });
}

// Ties only the size to the container; the view keeps its position.
void pinSize(QWidget* view, QWidget* container)
{
    if (!isSubview(view, container))
        return;
    using R = LayoutConstraint::Relation;
    addConstraints(container,
        {
            { view, Attribute::Width, R::Equal, container, 1, 0 },
            { view, Attribute::Height, R::Equal, container, 1, 0 },
        });
}

double textHeight(const QString& text, double width, const QFont& font, double maxLines, double h)
{
    // h is the divisor below, so zero must stop here.
    if (h <= 0)
        return 0;
    QString laidOut = text;
    // QTextLayout does not break lines at a newline character, but it does at a line separator.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double used = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where the line breaks, so it must be set before the height is read.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, used));
        used += line.height();
    }
    layout.endLayout();
    // Even empty text lays out one line. Clearing its height makes the result exactly one h.
    if (text.isEmpty())
        used = 0;
    // A maxLines of 0 means no limit. With h at 20, a laid-out height of 45 gives 60 without a
    // limit and 40 with a limit of 2.
    if (maxLines != 0 && used > maxLines * h)
        return maxLines * h;
    return h * (std::floor(used / h) + 1);
}

double heightForWidth(const AttributedString& text, double width, const QFont& font, double maxLines)
{
    return textHeight(text.string, width, font, maxLines, QFontMetricsF(font).height());
}

double heightUsingCapHeight(const AttributedString& text, double width, const QFont& font, double maxLines)
{
    const QFontMetricsF metrics(font);
    // The text is still laid out with the full font; the smaller unit only changes the rounding
    // step and the limit.
    return textHeight(text.string, width, font, maxLines, metrics.capHeight() + metrics.xHeight());
}

double heightUsingOwnLineHeight(
    const AttributedString& text, double width, const QFont& font, double maxLines)
{
    return textHeight(text.string, width, font, maxLines, text.size().height());
}

// Converts the elements one for one and closes the last subpath if it was left open, so a move and
// two lines become a closed triangle. An empty path gives no value rather than an empty
// QPainterPath.
std::optional<QPainterPath> cgPath(const BezierPath& path)
{
    if (path.elements.empty())
        return std::nullopt;
    QPainterPath result;
    bool open = false;
    for (const auto& e : path.elements) {
        switch (e.type) {
        case BezierPath::ElementType::MoveTo:
            result.moveTo(e.points.at(0));
            break;
        case BezierPath::ElementType::LineTo:
            result.lineTo(e.points.at(0));
            open = true;
            break;
        case BezierPath::ElementType::CurveTo:
            // The first two points are the control points and the third is the end, so a curve
            // element must carry three.
            result.cubicTo(e.points.at(0), e.points.at(1), e.points.at(2));
            open = true;
            break;
        case BezierPath::ElementType::ClosePath:
            result.closeSubpath();
            open = false;
            break;
        }
    }
    if (open)
        result.closeSubpath();
    return result;
}

} // namespace toolkit
