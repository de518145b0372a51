/*
 * Small helpers that panel rows share for labels, tool tips, backgrounds and separators. Each
 * works on the widget it is given and keeps no state. The background helper that takes an optional
 * colour only picks a role and hands on to the one that takes a role.
 */
#include "reader/panels/PanelRowSupport.h"

#include "toolkit/palette/Theme.h"

#include "platform/accessibility/Accessibility.h"
#include "popups/Bindings.h"
#include "toolkit/tables/PanelCellView.h"
#include "toolkit/views/Layer.h"

#include <algorithm>

namespace panels {

QLabel* makeRowLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void showText(QLabel* label, const toolkit::AttributedString& text)
{
    popups::setAttributedText(label, text);
}

void setToolTipAndHelp(QWidget* widget, const QString& text)
{
    widget->setToolTip(text);
    platform::Accessibility::setHelp(widget, text);
}

void paintRowBackground(toolkit::PanelCellView* row, const std::optional<QColor>& color)
{
    // No colour is the panel's ground; a row's own colour (a highlight) is
    // kept by day and takes the selection's ground at night.
    paintRowBackground(row, color ? toolkit::ColorRole::SelectionGround : toolkit::ColorRole::Ground,
        color.value_or(QColor()));
}

void paintRowBackground(toolkit::PanelCellView* row, toolkit::ColorRole role, const QColor& day)
{
    row->setWantsLayer(true);
    row->setBackgroundColorRole(role, day);
    // The layer copies the colour the row reports back, so the role must be set on the row first.
    if (toolkit::Layer* layer = row->layer())
        layer->setBackgroundColorRole(role, row->backgroundColor());
}

void styleSeparator(QFrame* line)
{
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    toolkit::setRoleColor(line, QPalette::Window, toolkit::ColorRole::Separator);
}

void placeSeparator(QFrame* line, const QWidget* row, double indent)
{
    const int x = qRound(indent);
    line->setGeometry(x, row->height() - 1, std::max(0, row->width() - x), 1);
}

} // namespace panels
