#pragma once

#include "toolkit/tables/PanelCellView.h"
#include "toolkit/tables/TableView.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>

namespace platform {
struct KeyEvent;
}

namespace panels {

class PanelTableView;

// What a panel table asks of the panel that owns it.
class PanelTableViewOwner {
public:
    virtual ~PanelTableViewOwner() = default;
    virtual int numberOfRowsInTableView(PanelTableView* tableView) = 0;
    virtual double tableViewHeightOfRow(PanelTableView* tableView, int row) = 0;
    virtual QWidget* tableViewViewForRow(PanelTableView* tableView, int row) = 0;
    // byClick: the change comes from a left-button release on a row.
    virtual void tableViewSelectionDidChange(PanelTableView* tableView, bool byClick) = 0;
    // Keys that reach the table; true = taken.
    virtual bool tableViewKeyDown(const platform::KeyEvent& event) = 0;
    virtual bool tableViewKeyUp(const platform::KeyEvent& event) = 0;
};

// The table of a side panel: rows shown by their row views, a focus ring on
// the selected row's view while the table has the keyboard focus, and row
// views made by identifier.
class PanelTableView : public toolkit::TableView {
    Q_OBJECT
public:
    using RowViewFactory = std::function<toolkit::PanelCellView*()>;

    explicit PanelTableView(QWidget* parent = nullptr);

    // The row view that carries the focus ring (the selected row's view).
    QPointer<toolkit::PanelCellView> selectedItemView;
    // Tells assistive technology that the selected row shows the focus.
    void showFocusOnSelectedRow();
    bool isFirstResponder = false;

    PanelTableViewOwner* owner = nullptr;

    // Row views by identifier: a spare view of the kind registered under the
    // identifier, else a new one (kept for reuse under the identifier), or
    // none when nothing is registered.
    void registerRowView(const QString& identifier, RowViewFactory factory);
    void unregisterRowView(const QString& identifier);
    toolkit::PanelCellView* makeViewWithIdentifier(const QString& identifier);

    // Focus gained and lost (also run by the focus events).
    bool becomeFirstResponder();
    bool resignFirstResponder();

    void clearSelection() { deselectAll(); }

protected:
    int rowCount() const override;
    QWidget* viewForRow(int row) override;
    double heightOfRow(int row) const override;
    void selectionDidChange() override;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QHash<QString, RowViewFactory> factories_;
};

} // namespace panels
