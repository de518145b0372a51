#pragma once

#include <QSizeF>

#include <any>

class QAbstractButton;

namespace toolkit {
class PanelCellView;
}

namespace panels {

class PanelTableView;

// The data source and event receiver of a panel in delegate mode. Every call
// carries the panel's delegate context first.
class PanelDataProtocol {
public:
    virtual ~PanelDataProtocol() = default;
    virtual int numberOfRows(const std::any& context) = 0;
    // size: the room inside the table's scroll view.
    virtual double heightOfRow(const std::any& context, int row, PanelTableView* tableView, QSizeF size) = 0;
    // The panel's table takes the view; none leaves the row without one.
    virtual toolkit::PanelCellView* viewForRow(const std::any& context, int row, PanelTableView* tableView)
        = 0;
    virtual void itemSelected(const std::any& context, int row) = 0;
    virtual void refreshSelected(const std::any& context) = 0;
    virtual void action1Selected(const std::any& context, QAbstractButton* button) = 0;
    virtual void action2Selected(const std::any& context, QAbstractButton* button) = 0;
    virtual void trailingButton1Selected(const std::any& context) = 0;
    virtual void trailingButton2Selected(const std::any& context) = 0;
    virtual void escapeSelected(const std::any& context) = 0;
};

} // namespace panels
