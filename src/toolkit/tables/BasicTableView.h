#pragma once

#ifndef Q_MOC_RUN // moc cannot read the reactive library's concepts
#include "rx/Rx.h"
#endif
#include "toolkit/accessibility/RotorItemProtocol.h"
#include "toolkit/tables/NotebookListItems.h"
#include "toolkit/tables/TableView.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace toolkit {

class BasicTableView;
class BasicTableCellView;

// An item of a table's list; an empty value is a missing item.
using TableItem = std::any;
using TableItems = std::vector<TableItem>;

// The delegate the owners hand to the table (the table itself); it is only
// passed on to the data source, and rows are built only while it exists.
class BasicTableViewProtocol {
public:
    virtual ~BasicTableViewProtocol() = default;
};

// Builds the row views of a table and answers their heights.
class BasicTableViewDataSource {
public:
    virtual ~BasicTableViewDataSource() = default;
    virtual QWidget* rowView(BasicTableView* tableView, const TableItem& item, const std::any& context,
        bool isLastRow, BasicTableViewProtocol* delegate, bool firstItemIsTwo)
        = 0;
    virtual double estimatedRowHeight(const std::any& context) = 0;
    virtual double rowHeight(const TableItem& item, const std::any& context) = 0;
};

// What the table touches of a notebook chapter row when it refreshes it in
// place: the item-count label, whether the chapter is open, and its nested
// list of highlights.
class NotebookChapterRow {
public:
    virtual ~NotebookChapterRow() = default;
    virtual QLabel* trailingTextField() const = 0;
    virtual bool isExpanded() const = 0;
    virtual BasicTableView* nestedTableView() const = 0;
};

// The single-column list of the keyboard-navigable lists. It is its own data
// source and delegate: it keeps the shown list, asks the owner's data source
// for row views, merges a new list into the shown one with animated row
// insertions and removals instead of reloading, tells its owner the fitting
// height, and moves the keyboard focus between rows and between the
// focusable elements of a row. Keyboard behaviour applies to rows whose view
// is a BasicTableCellView.
class BasicTableView : public TableView, public RotorItemProtocol, public BasicTableViewProtocol {
    Q_OBJECT
public:
    static constexpr std::uint16_t VK_Return = 36;
    static constexpr std::uint16_t VK_Space = 49;
    static constexpr std::uint16_t VK_DownArrow = 125;
    static constexpr std::uint16_t VK_UpArrow = 126;
    static constexpr std::uint16_t VK_Tab = 48;
    static constexpr std::uint16_t VK_Escape = 53;
    // How long after an update the fitting height is reported once more.
    static constexpr double lateHeightReportDelay = 1.0;
    // Height of rows outside the list or without a data source.
    static constexpr double fallbackRowHeight = 10;

    using ResizedMethod = std::function<void(
        const Context& context, std::optional<double> width, std::optional<double> height)>;
    using FocusMethod = std::function<void(const Context& context, QWidget* cellView)>;

    explicit BasicTableView(QWidget* parent = nullptr);
    ~BasicTableView() override;

    TableItems dataSourceItems;
    WeakRef<BasicTableViewDataSource> myDataSource;
    std::any dataContext;
    ResizedMethod onResizedMethod;
    FocusMethod focusMethod;
    Context context;
    WeakRef<BasicTableViewProtocol> basicTableViewDelegate;
    std::optional<int> currentlySelectedRow;
    QString debugName;
    // Between nested tables and their owners; the table never publishes.
    const rx::BehaviorRelay<bool> tabToNext { true };
    bool isFirstResponder = false;
    QPointer<BasicTableCellView> selectedItemView;
    // Offered Tab and Shift-Tab first; without it (or when it declines) the
    // table walks its rows and then the window's key-view loop.
    WeakRef<KeyboardPressedProtocol> keyboardPressedDelegate;

    // Merges the list into the shown one; answers true when the caller must
    // reload.
    virtual bool applyItems(const TableItems& items);
    virtual void setItems(const TableItems& items);
    virtual void removeAllItems();
    virtual void noteHeightChanged(QWidget* cellView);
    // Scrolls just enough to show the rectangle (in the row's coordinates)
    // of the row that holds the view.
    virtual void scrollToShow(QWidget* view, const QRectF& rect);
    virtual void focusFirstRow();
    virtual bool focusNextItem(bool skipFirst);
    virtual bool focusPreviousItem();

    void configure(const Context& context, WeakRef<BasicTableViewProtocol> delegate, const QString& debugName,
        ResizedMethod onResized, FocusMethod focus);
    // Binds a list to a data source and a list kind; a different kind (or a
    // context that is no notebook list kind) empties the list first.
    void setItems(
        const TableItems& items, const std::any& context, WeakRef<BasicTableViewDataSource> dataSource);

    QString rotorTitle() const override;
    QWidget* rotorCell() const override { return nullptr; }

protected:
    int rowCount() const override { return static_cast<int>(dataSourceItems.size()); }
    QWidget* viewForRow(int row) override;
    double heightOfRow(int row) const override;
    void selectionDidChange() override;
    void didAddRowView(QWidget* view, int row) override;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void retellFocusPassedOn();

private:
    BasicTableCellView* cellAt(int row) const;
    void reportFittingHeight(bool listEmpty);
    void refreshChapterRow(int row, const TableItem& item);
    void removeItemAndRow(int index);
    int clampedCurrentRow() const;

    bool spaceKeyDown_ = false;
};

} // namespace toolkit
