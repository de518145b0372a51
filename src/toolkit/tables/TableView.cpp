/*
 * Keeps one record per row and gives widgets only to the rows in or near the visible part. Heights
 * come from heightOfRow or from measuring the row's view; computeOffsets adds them up into tops_,
 * and tile reads tops_ to return far views to the pool, make the missing ones and place them. A
 * change to rows_ must therefore be followed by relayout before positions are used. Inserting,
 * removing and reloading finish the layout first, then record the change.
 */
#include "toolkit/tables/TableView.h"

#include "toolkit/palette/Theme.h"

#include "platform/input/KeyEvent.h"
#include "toolkit/accessibility/ToolkitAccessibility.h"
#include "toolkit/views/KeyViewLoop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace toolkit {
namespace {

// In the same unit as revealFrame: an inserted row opens in about 0.2 / (1/60) = 12 steps.
constexpr double insertDuration = 0.2;
constexpr double revealFrame = 1.0 / 60.0;
// Rows made beyond each edge of the visible part, so that a small scroll
// finds its rows ready.
constexpr double overscan = 64;

// True also when the focus sits in a child of the view, such as a button in a row.
bool holdsFocus(const QWidget* view)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && view && (focus == view || view->isAncestorOf(focus));
}

} // namespace

TableView::TableView(QWidget* parent)
    : QScrollArea(parent)
    , document_(new QWidget)
{
    // Screen readers see the list through the toolkit's scroll-area interface.
    installToolkitAccessibility();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // computeOffsets sets the document's size; a resizable widget would be stretched by the scroll
    // area instead.
    setWidgetResizable(false);
    document_->setAutoFillBackground(true);
    setWidget(document_);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundColor(backgroundColor_);
}

TableView::~TableView()
{
    // The row views outlive this part of the table while its widgets go:
    // they stop reporting to it first.
    for (auto& r : rows_) {
        stopReveal(r);
        if (r.view)
            r.view->removeEventFilter(this);
    }
}

// Only rows that have a view can be measured; the others keep their present height until a view is
// made for them. Switching back to false leaves measured heights in place until the row is noted
// as changed or the data is reloaded.
void TableView::setUsesAutomaticRowHeights(bool automatic)
{
    automaticRowHeights_ = automatic;
    for (int i = 0; i < numberOfRows(); ++i)
        measure(i);
    relayout();
}

void TableView::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    QPalette p = document_->palette();
    p.setColor(QPalette::Window, color);
    document_->setPalette(p);
    viewport()->setPalette(p);
}

void TableView::setBackgroundColorRole(ColorRole role)
{
    // The stored colour is the Day value of the role, while the two widgets are given the role
    // itself.
    backgroundColor_ = themeColor(role, Theme::Day);
    setRoleColor(document_, QPalette::Window, role);
    setRoleColor(viewport(), QPalette::Window, role);
}

TableView::Row TableView::freshRow(int row) const
{
    Row r;
    r.height = heightOfRow(row);
    return r;
}

QWidget* TableView::makeView(const QString& identifier)
{
    return identifier.isEmpty() ? nullptr : pool_.dequeue(identifier);
}

// Makes and measures a view but neither places nor announces it: the caller brings the offsets up
// to date and then calls didAddRowView. Without a view from viewForRow the row stays empty, and a
// later tile asks again.
QWidget* TableView::makeRowView(int row)
{
    QWidget* view = viewForRow(row);
    if (!view)
        return nullptr;
    // Setting a parent hides a widget; positionViews shows it again once it has its frame.
    view->setParent(document_);
    view->installEventFilter(this);
    rows_[row].view = view;
    // Tab goes through the rows in their order, where the table is.
    QWidget* before = document_;
    // The nearest row above that has a view comes before this one. With views at rows 2 and 5, a
    // new view for row 4 follows that of row 2.
    for (int r = row - 1; r >= 0; --r) {
        if (rows_[r].view) {
            before = rows_[r].view;
            break;
        }
    }
    placeInKeyViewLoop(view, before);
    measure(row);
    return view;
}

void TableView::measure(int row)
{
    Row& r = rows_[row];
    if (!automaticRowHeights_ || !r.view)
        return;
    const int width = rowWidth();
    const int h = r.view->hasHeightForWidth() ? r.view->heightForWidth(width) : r.view->sizeHint().height();
    // A view without a usable size hint answers -1, and the row then keeps the height it had.
    if (h > 0)
        r.height = h;
}

void TableView::recycle(Row& row)
{
    if (!row.view)
        return;
    // A pooled view must not select rows; makeRowView installs the filter again on the next use.
    row.view->removeEventFilter(this);
    pool_.enqueue(row.view);
    row.view = nullptr;
}

void TableView::stopReveal(Row& row)
{
    if (row.revealTimer)
        platform::MainClock::current().cancel(row.revealTimer);
    row.revealTimer = 0;
    // A row whose reveal is cut short counts with its full height.
    row.reveal = 1;
}

void TableView::reloadData()
{
    // The old views go back to the pool before relayout asks for new ones, so viewForRow can reuse
    // them through makeView.
    for (auto& r : rows_) {
        stopReveal(r);
        recycle(r);
    }
    rows_.clear();
    const int count = rowCount();
    const bool hadSelection = selectedRow_ >= 0;
    selectedRow_ = -1;
    rows_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rows_.push_back(freshRow(i));
    relayout();
    record({ TableRowChange::Kind::Reload, -1, TableRowAnimation::None });
    if (hadSelection)
        selectionDidChange();
}

void TableView::insertRow(int row, unsigned animation)
{
    // Below 0 inserts at the top, past the end appends. The data behind heightOfRow and viewForRow
    // must already answer for the new index.
    row = std::clamp(row, 0, numberOfRows());
    rows_.insert(rows_.begin() + row, freshRow(row));
    // The selection stays with its row: with row 3 selected, an insert at 2 or at 3 makes it row
    // 4.
    if (selectedRow_ >= row)
        ++selectedRow_;
    QWidget* view = makeRowView(row);
    if (animation != TableRowAnimation::None && isVisible() && view) {
        Row& inserted = rows_[row];
        inserted.reveal = 0;
        inserted.revealStart = platform::MainClock::current().now();
        // Later inserts and removals shift the index, so the timer finds its row by this number.
        inserted.serial = ++nextSerial_;
        revealStep(inserted.serial);
    }
    relayout();
    record({ TableRowChange::Kind::Insert, row, animation });
    if (view)
        didAddRowView(view, row);
}

void TableView::revealStep(std::uint64_t serial)
{
    // A row removed or reloaded since the last step is no longer found, and its reveal ends here.
    const auto it
        = std::find_if(rows_.begin(), rows_.end(), [serial](const Row& r) { return r.serial == serial; });
    if (it == rows_.end())
        return;
    Row& r = *it;
    r.revealTimer = 0;
    const double t = (platform::MainClock::current().now() - r.revealStart) / insertDuration;
    if (t >= 1) {
        r.reveal = 1;
        relayout();
        return;
    }
    // After 0.05 s the factor is 0.25, so a row 40 high takes up 10.
    r.reveal = std::max(0.0, t);
    QPointer<TableView> self(this);
    r.revealTimer = platform::mainAfter(revealFrame, [self, serial] {
        if (self)
            self->revealStep(serial);
    });
    // At factor 0 nothing has opened yet, and insertRow lays the table out itself right after the
    // first step.
    if (r.reveal > 0)
        relayout();
}

// The row goes at once; the animation is only passed on in the change record.
void TableView::removeRow(int row, unsigned animation)
{
    if (row < 0 || row >= numberOfRows())
        return;
    // A copy, because the view and the timer are still needed after the record is erased.
    Row removed = rows_[row];
    rows_.erase(rows_.begin() + row);
    if (removed.revealTimer)
        platform::MainClock::current().cancel(removed.revealTimer);
    if (removed.view) {
        removed.view->removeEventFilter(this);
        pool_.enqueue(removed.view);
    }
    bool selectionChanged = false;
    // With row 5 selected, removing row 3 makes it row 4 without a notice; removing row 5 itself
    // clears the selection, which is reported after the layout.
    if (selectedRow_ == row) {
        selectedRow_ = -1;
        selectionChanged = true;
    } else if (selectedRow_ > row) {
        --selectedRow_;
    }
    relayout();
    record({ TableRowChange::Kind::Remove, row, animation });
    if (selectionChanged)
        selectionDidChange();
}

void TableView::noteHeightOfRowChanged(int row)
{
    if (row < 0 || row >= numberOfRows())
        return;
    // With automatic heights a row's view decides; heightOfRow counts only while there is no view
    // to measure.
    if (!(automaticRowHeights_ && rows_[row].view))
        rows_[row].height = heightOfRow(row);
    measure(row);
    relayout();
}

QWidget* TableView::viewAtRow(int row, bool makeIfNecessary) const
{
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    if (!rows_[row].view && makeIfNecessary) {
        auto* self = const_cast<TableView*>(this);
        if (QWidget* view = self->makeRowView(row)) {
            // Offsets and frames only: a full relayout would tile, and so take the new view back
            // if its row is out of sight.
            self->updateOffsets();
            self->didAddRowView(view, row);
        }
    }
    return rows_[row].view;
}

// Climbs from a nested widget to the direct child of the document, which is what a row holds. A
// view in no row gives -1.
int TableView::rowForView(const QWidget* view) const
{
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        if (w == document_ || w == this)
            break;
        if (w->parentWidget() != document_)
            continue;
        for (int i = 0; i < numberOfRows(); ++i) {
            if (rows_[i].view == w)
                return i;
        }
    }
    return -1;
}

int TableView::rowViewCount() const
{
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return !r.view.isNull(); }));
}

// The full height even while the row is opening, unlike frameOfRow; row must be a valid index.
double TableView::rowHeight(int row) const
{
    return rows_[row].height;
}

QRectF TableView::frameOfRow(int row) const
{
    // tops_ holds one entry more than rows_. Between a change to rows_ and the next computeOffsets
    // the sizes differ, and the answer is an empty rectangle.
    if (row < 0 || row >= numberOfRows() || tops_.size() != rows_.size() + 1)
        return {};
    return QRectF(0, tops_[row], rowWidth(), tops_[row + 1] - tops_[row]);
}

int TableView::rowWidth() const
{
    const int width = viewport()->width();
    if (verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded || tops_.empty())
        return width;
    const QScrollBar* bar = verticalScrollBar();
    // A bar drawn over the content takes no room.
    if (style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar))
        return width;
    // The scroll bar may not have caught up with the new total, so the width is worked out as it
    // will be: with a viewport of 300 and a bar of 15 about to appear, rows get 285.
    const bool needed = qRound(tops_.back()) > viewport()->height();
    const bool shown = bar->isVisibleTo(this);
    if (needed == shown)
        return width;
    const int barWidth = bar->sizeHint().width();
    return needed ? std::max(0, width - barWidth) : width + barWidth;
}

// Heights 20, 30 and 30 with the middle row half open give tops 0, 20, 35 and 65.
void TableView::computeOffsets()
{
    tops_.assign(rows_.size() + 1, 0.0);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        tops_[i + 1] = tops_[i] + rows_[i].height * rows_[i].reveal;
    document_->resize(rowWidth(), std::max(qRound(tops_.back()), viewport()->height()));
}

void TableView::updateOffsets()
{
    computeOffsets();
    positionViews();
}

void TableView::relayout()
{
    ++layoutPasses_;
    computeOffsets();
    tile();
}

// In document coordinates: scrolled to 100 with a viewport 400 high, the range is 36 to 564.
std::pair<double, double> TableView::tiledRange() const
{
    double top = verticalScrollBar()->value();
    double bottom = top + viewport()->height();
    if (enclosing_) {
        // Only what the enclosing area shows of this table counts; a table
        // not (yet) inside it shows nothing.
        QWidget* outer = enclosing_->viewport();
        if (!outer || !outer->isAncestorOf(document_))
            return { top, top };
        // mapFrom requires outer to be an ancestor of the document, which the check above ensures.
        const double outerTop = document_->mapFrom(outer, QPoint(0, 0)).y();
        top = std::max(top, outerTop);
        bottom = std::min(bottom, outerTop + outer->height());
        if (bottom < top)
            bottom = top;
    }
    return { top - overscan, bottom + overscan };
}

void TableView::setEnclosingScrollArea(QAbstractScrollArea* area)
{
    if (enclosing_ == area)
        return;
    disconnect(enclosingScroll_);
    disconnect(enclosingTiled_);
    enclosing_ = area;
    if (area) {
        enclosingScroll_
            = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { tile(); });
        // An enclosing table can move this one by placing its rows anew, without its scroll bar
        // changing.
        if (auto* table = qobject_cast<TableView*>(area))
            enclosingTiled_ = connect(table, &TableView::rowsTiled, this, [this] { tile(); });
    }
    tile();
}

void TableView::recycleOutOfSight()
{
    const auto [top, bottom] = tiledRange();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& r = rows_[i];
        if (r.view && (tops_[i + 1] < top || tops_[i] > bottom) && !holdsFocus(r.view))
            recycle(r);
    }
}

void TableView::tile()
{
    if (tiling_) {
        // A row view given its frame below may answer with a new height
        // (a nested list fitted to the new width); its place is set once
        // this pass is done.
        retilePending_ = true;
        return;
    }
    tiling_ = true;
    // Rows out of sight give their views back first (except one holding the
    // focus), so that the rows coming into sight can have them.
    recycleOutOfSight();
    // Announced only after the views are placed and tiling_ is cleared, so that a handler may
    // change the table.
    std::vector<std::pair<QWidget*, int>> made;
    // Making a view with automatic heights may change the offsets; a few
    // rounds settle them.
    for (int round = 0; round < 4; ++round) {
        const auto [top, bottom] = tiledRange();
        // The row containing the top edge: with tops 0, 20, 50 and a total of 90, a top of 30
        // gives row 1. The total is left out of the search, and a negative top gives -1, raised to
        // 0 below.
        const auto first = std::upper_bound(tops_.begin(), tops_.end() - 1, top) - tops_.begin() - 1;
        bool heightsChanged = false;
        for (auto i = std::max<std::ptrdiff_t>(first, 0);
             i < static_cast<std::ptrdiff_t>(rows_.size()) && tops_[i] < bottom; ++i) {
            if (rows_[i].view)
                continue;
            const double before = rows_[i].height;
            if (QWidget* view = makeRowView(static_cast<int>(i)))
                made.emplace_back(view, static_cast<int>(i));
            heightsChanged = heightsChanged || rows_[i].height != before;
        }
        if (!heightsChanged)
            break;
        // Grown rows can push others out of the range; those give up their views before the next
        // round.
        computeOffsets();
        recycleOutOfSight();
    }
    positionViews();
    tiling_ = false;
    for (const auto& [view, row] : made) {
        // A view may have been recycled and given to another row in a later round, or an earlier
        // handler may have changed the rows; such pairs are skipped.
        if (row < numberOfRows() && rows_[row].view == view)
            didAddRowView(view, row);
    }
    emit rowsTiled();
    // Heights changed by the views placed just now: place the rows again
    // (a few passes at most).
    if (retilePending_ && retileDepth_ < 4) {
        // Cleared first, so that only requests made during the new pass count. The depth limit
        // stops rows that keep answering with new heights.
        retilePending_ = false;
        ++retileDepth_;
        computeOffsets();
        tile();
        --retileDepth_;
    }
    retilePending_ = false;
}

void TableView::positionViews()
{
    const int width = rowWidth();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (QWidget* v = rows_[i].view) {
            // The height is the difference of the rounded tops, so neighbours meet without gaps:
            // tops 0, 10.4 and 20.8 give heights 10 and 11.
            v->setGeometry(0, qRound(tops_[i]), width, qRound(tops_[i + 1]) - qRound(tops_[i]));
            if (!v->isVisibleTo(document_))
                v->show();
        }
    }
}

// Ignores the reveal, so it gives the final height while a row is still opening.
double TableView::fittingHeight() const
{
    double sum = 0;
    for (const auto& r : rows_)
        sum += r.height;
    return sum;
}

void TableView::setSelection(int row, bool fromMouseUp)
{
    if (row < -1 || row >= numberOfRows())
        row = -1;
    if (row == selectedRow_)
        return;
    selectedRow_ = row;
    // Set only while selectionDidChange runs, so that the handler can tell a click from a
    // selection by key or code.
    leftMouseUp_ = fromMouseUp;
    selectionDidChange();
    leftMouseUp_ = false;
}

void TableView::selectRow(int row)
{
    setSelection(row, false);
}

void TableView::deselectRow(int row)
{
    if (row == selectedRow_)
        setSelection(-1, false);
}

QRectF TableView::visibleRect() const
{
    return QRectF(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
        viewport()->height());
}

void TableView::scrollToPoint(const QPointF& point)
{
    horizontalScrollBar()->setValue(qRound(point.x()));
    verticalScrollBar()->setValue(qRound(point.y()));
}

// Scrolls no further than needed: with 0 to 100 visible, a row from 120 to 150 moves the bar to
// 50.
void TableView::scrollRowToVisible(int row)
{
    const QRectF frame = frameOfRow(row);
    if (frame.isNull())
        return;
    const QRectF visible = visibleRect();
    if (frame.top() < visible.top())
        verticalScrollBar()->setValue(qRound(frame.top()));
    else if (frame.bottom() > visible.bottom())
        verticalScrollBar()->setValue(qRound(frame.bottom() - visible.height()));
}

void TableView::keyPressEvent(QKeyEvent* event)
{
    const auto key = platform::KeyEvent::fromQt(*event);
    if (key.keyCode == platform::KeyCode::DownArrow || key.keyCode == platform::KeyCode::UpArrow) {
        if (numberOfRows() == 0)
            return;
        const bool down = key.keyCode == platform::KeyCode::DownArrow;
        // With nothing selected, Down starts at the first row and Up at the last; at either end
        // the selection stays.
        int row = selectedRow_ < 0 ? (down ? 0 : numberOfRows() - 1) : selectedRow_ + (down ? 1 : -1);
        row = std::clamp(row, 0, numberOfRows() - 1);
        selectRow(row);
        scrollRowToVisible(row);
        return;
    }
    QScrollArea::keyPressEvent(event);
}

bool TableView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const int row = rowForView(qobject_cast<QWidget*>(watched));
        if (row >= 0)
            setSelection(row, true);
    }
    // The release is not consumed here, and the base class must be asked because QScrollArea
    // watches its document through this same filter.
    return QScrollArea::eventFilter(watched, event);
}

void TableView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // A new width can change the height of wrapped rows, so they are measured before the offsets
    // are computed.
    for (int i = 0; i < numberOfRows(); ++i)
        measure(i);
    relayout();
}

void TableView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // Sideways scrolling brings no other rows into sight.
    if (dy != 0)
        tile();
}

void TableView::record(const TableRowChange& change)
{
    // Stored before the signal, so that a listener already finds the change in the list.
    changes_.push_back(change);
    emit rowsChanged(change);
}

} // namespace toolkit
