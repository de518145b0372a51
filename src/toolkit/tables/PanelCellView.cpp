/*
 * Starts a side-panel row with the same light grey as border and background.
 */
#include "toolkit/tables/PanelCellView.h"

namespace toolkit {

PanelCellView::PanelCellView(QWidget* parent)
    : ColorView(parent)
{
    setBorderColor(QColor(0xF6, 0xF6, 0xF6));
    setBackgroundColor(QColor(0xF6, 0xF6, 0xF6));
}

} // namespace toolkit
