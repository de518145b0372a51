#include "reader/panels/PanelRowSupport.h"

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
    row->setWantsLayer(true);
    row->setBackgroundColor(color.value_or(RowColors::white));
    if (toolkit::Layer* layer = row->layer())
        layer->setBackgroundColor(row->backgroundColor());
}

void styleSeparator(QFrame* line)
{
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, RowColors::separator);
    line->setPalette(p);
}

void placeSeparator(QFrame* line, const QWidget* row, double indent)
{
    const int x = qRound(indent);
    line->setGeometry(x, row->height() - 1, std::max(0, row->width() - x), 1);
}

} // namespace panels
