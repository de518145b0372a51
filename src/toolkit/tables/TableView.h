#pragma once

#include <QPointer>
#include <QScrollArea>

#include <vector>

class QVariantAnimation;

namespace toolkit {

// Row animations of a table (the desktop's option values).
namespace TableRowAnimation {
constexpr unsigned None = 0;
constexpr unsigned Fade = 0x1;
constexpr unsigned SlideUp = 0x10;
constexpr unsigned SlideDown = 0x20;
} // namespace TableRowAnimation

// One structural change of a table's rows, as recorded for observers.
struct TableRowChange {
    enum class Kind { Insert, Remove, Reload };
    Kind kind = Kind::Reload;
    int row = -1;
    unsigned animation = TableRowAnimation::None;
    friend bool operator==(const TableRowChange&, const TableRowChange&) = default;
};

// A single-column, view-based list in a scroll area: one view per row,
// stacked from the top without spacing, no header, no selection highlight.
// Subclasses answer the row count, row views and heights, and hear about
// selection changes. Row views belong to the table; a reload or a removal
// deletes them. An animated insertion grows the new row in while the table
// is shown; a removal closes the gap at once. Every insertion, removal and
// reload is recorded and signalled, so observers can tell which rows
// changed.
class TableView : public QScrollArea {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    int numberOfRows() const { return static_cast<int>(rows_.size()); }
    // Asks anew for every row and its view.
    void reloadData();
    // Adds one row at the index (0 … numberOfRows), asking for its view.
    void insertRow(int row, unsigned animation);
    // Removes one row and deletes its view.
    void removeRow(int row, unsigned animation);
    // Heights of the row are asked anew.
    void noteHeightOfRowChanged(int row);

    // The existing view of a row (views are made with their rows), or none.
    QWidget* viewAtRow(int row) const;
    // The row whose view is the view or holds it; -1 when none.
    int rowForView(const QWidget* view) const;
    // The frame of a row in the document's coordinates (origin top left).
    QRectF frameOfRow(int row) const;

    int selectedRow() const { return selectedRow_; }
    // Selects one row alone (-1 deselects); tells selectionDidChange when the
    // selection changed.
    void selectRow(int row);
    void deselectRow(int row);
    void deselectAll() { selectRow(-1); }

    void scrollRowToVisible(int row);
    // The visible part of the document (origin top left, y down).
    QRectF visibleRect() const;
    void scrollToPoint(const QPointF& point);

    // Sum of the row heights.
    double fittingHeight() const;

    bool usesAutomaticRowHeights() const { return automaticRowHeights_; }
    void setUsesAutomaticRowHeights(bool automatic);
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    QColor gridColor() const { return gridColor_; }
    void setGridColor(const QColor& color) { gridColor_ = color; }
    // -1 = none (the only style the application uses).
    int selectionHighlightStyle() const { return selectionHighlightStyle_; }
    void setSelectionHighlightStyle(int style) { selectionHighlightStyle_ = style; }

    // Every insertion, removal and reload since the last clear, in order.
    const std::vector<TableRowChange>& rowChanges() const { return changes_; }
    void clearRowChanges() { changes_.clear(); }

signals:
    void rowsChanged(const TableRowChange& change);

protected:
    // Data source and delegate.
    virtual int rowCount() const = 0;
    virtual QWidget* viewForRow(int row) = 0;
    virtual double heightOfRow(int row) const = 0;
    virtual void selectionDidChange() { }
    virtual void didAddRowView(QWidget* view, int row) { (void)view, (void)row; }

    // Whether the selection change being reported comes from a left-button
    // release on a row.
    bool currentEventIsLeftMouseUp() const { return leftMouseUp_; }

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        QPointer<QWidget> view;
        double reveal = 1;
        QPointer<QVariantAnimation> animation;
    };
    Row makeRow(int row);
    double rowHeight(int row) const;
    void relayout();
    void record(const TableRowChange& change);
    void setSelection(int row, bool fromMouseUp);

    QWidget* document_;
    std::vector<Row> rows_;
    int selectedRow_ = -1;
    bool leftMouseUp_ = false;
    bool automaticRowHeights_ = false;
    QColor backgroundColor_ = Qt::white;
    QColor gridColor_ = Qt::white;
    int selectionHighlightStyle_ = -1;
    std::vector<TableRowChange> changes_;
};

} // namespace toolkit

Q_DECLARE_METATYPE(toolkit::TableRowChange)
