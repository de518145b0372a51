#include "toolkit/tables/PanelCellView.h"

namespace toolkit {

PanelCellView::PanelCellView(QWidget* parent)
    : ColorView(parent)
{
}

} // namespace toolkit
