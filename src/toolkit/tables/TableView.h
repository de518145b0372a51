#pragma once

#include "toolkit/palette/ColorRole.h"

#include "platform/MainClock.h"
#include "toolkit/views/ReusePool.h"

#include <QPointer>
#include <QScrollArea>

#include <cstdint>
#include <utility>
#include <vector>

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

// A single-column, view-based list in a scroll area: rows stacked from the
// top without spacing, no header, no selection highlight. Subclasses answer
// the row count, row views and heights, and hear about selection changes.
//
// Only the rows in sight have views: the table asks for a row's view when
// the row scrolls into sight (or when someone asks for it) and lets it go
// when the row scrolls away, unless it holds the keyboard focus. A view
// with a reuse identifier goes back to the table's pool and is handed out
// again by makeView; others are deleted. Row views belong to the table.
// Until a row has had a view its height is the estimate the subclass
// answers; with automatic row heights a made view's own height counts from
// then on. A reload, an insertion and a removal each lay the rows out once.
//
// An animated insertion grows the new row in on the main clock while the
// table is shown; a removal closes the gap at once. Every insertion,
// removal and reload is recorded and signalled, so observers can tell which
// rows changed.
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

    // The width the rows take: the viewport's once the vertical scroll bar
    // shows or goes as the rows' height asks (Qt changes it a turn later),
    // so that rows laid out now are not laid out again then.
    int rowWidth() const;
    // The view of a row; a row out of sight gets one made when asked to
    // (it goes again at the next scroll unless it holds the focus).
    QWidget* viewAtRow(int row, bool makeIfNecessary = true) const;
    // A spare view with the identifier from the pool (prepared for reuse),
    // or none: the caller then makes one and gives it the identifier.
    QWidget* makeView(const QString& identifier);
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

    // A table inside a row of another scroll area (a nested list that shows
    // all its rows at full height) makes views only for the rows that lie in
    // that area's visible part, and follows its scrolling and layout.
    void setEnclosingScrollArea(QAbstractScrollArea* area);
    QAbstractScrollArea* enclosingScrollArea() const { return enclosing_; }
    void scrollToPoint(const QPointF& point);

    // Sum of the row heights.
    double fittingHeight() const;

    bool usesAutomaticRowHeights() const { return automaticRowHeights_; }
    void setUsesAutomaticRowHeights(bool automatic);
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    // The background by role: it follows the reading theme.
    void setBackgroundColorRole(ColorRole role);
    QColor gridColor() const { return gridColor_; }
    void setGridColor(const QColor& color) { gridColor_ = color; }
    // -1 = none (the only style the application uses).
    int selectionHighlightStyle() const { return selectionHighlightStyle_; }
    void setSelectionHighlightStyle(int style) { selectionHighlightStyle_ = style; }

    // How many row views exist now, and how many wait in the pool.
    int rowViewCount() const;
    int spareViewCount() const { return pool_.size(); }
    // How many layout passes the table has made.
    int layoutPassCount() const { return layoutPasses_; }

    // Every insertion, removal and reload since the last clear, in order.
    const std::vector<TableRowChange>& rowChanges() const { return changes_; }
    void clearRowChanges() { changes_.clear(); }

signals:
    void rowsChanged(const TableRowChange& change);
    // The rows were laid out and their views placed.
    void rowsTiled();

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
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Row {
        QPointer<QWidget> view;
        // The estimate, or the made view's own height with automatic row
        // heights.
        double height = 0;
        double reveal = 1;
        double revealStart = 0;
        platform::MainClock::TimerId revealTimer = 0;
        std::uint64_t serial = 0;
    };
    Row freshRow(int row) const;
    QWidget* makeRowView(int row);
    void measure(int row);
    double rowHeight(int row) const;
    void recycle(Row& row);
    void stopReveal(Row& row);
    void revealStep(std::uint64_t serial);
    // Heights to offsets, then views for the rows in sight.
    void relayout();
    void computeOffsets();
    void updateOffsets();
    void tile();
    void recycleOutOfSight();
    void positionViews();
    void record(const TableRowChange& change);
    void setSelection(int row, bool fromMouseUp);
    // The part of the document whose rows get views (with the overscan).
    std::pair<double, double> tiledRange() const;

    QWidget* document_;
    // Mutable: asking for a row's view may make it.
    mutable std::vector<Row> rows_;
    // tops_[i] is the top of row i; tops_[n] the height of all rows.
    std::vector<double> tops_ { 0.0 };
    ReusePool pool_;
    int layoutPasses_ = 0;
    bool tiling_ = false;
    bool retilePending_ = false;
    int retileDepth_ = 0;
    std::uint64_t nextSerial_ = 0;
    int selectedRow_ = -1;
    bool leftMouseUp_ = false;
    bool automaticRowHeights_ = false;
    QColor backgroundColor_ = Qt::white;
    QColor gridColor_ = Qt::white;
    int selectionHighlightStyle_ = -1;
    std::vector<TableRowChange> changes_;
    QPointer<QAbstractScrollArea> enclosing_;
    QMetaObject::Connection enclosingScroll_;
    QMetaObject::Connection enclosingTiled_;
};

} // namespace toolkit

Q_DECLARE_METATYPE(toolkit::TableRowChange)
