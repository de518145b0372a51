/*
 * Keeps a table's rows in step with a changing list and walks the keyboard focus through them. A
 * new list goes from setItems to applyItems, which edits dataSourceItems and the table's rows side
 * by side, or answers true when a full reload is due. Row views are built from dataSourceItems
 * through the owner's data source, so the list is changed before the matching row is inserted,
 * removed or reloaded. Key, focus and selection handlers share currentlySelectedRow and
 * selectedItemView: a cell first tries to move inside itself, then the table changes rows, and at
 * either end the focus leaves for the window's key-view loop.
 */
#include "toolkit/tables/BasicTableView.h"

#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/input/KeyEvent.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/views/KeyViewLoop.h"
#include "toolkit/views/ResponderMessages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

#include <set>

namespace toolkit {
namespace {

// The merge key of an item of a notebook list, when the whole list is of the
// kind's element type.
using MergeKey = std::variant<std::int32_t, QString, int>;

// One item of another type makes the whole answer empty, and applyItems then skips its removal
// pass instead of dropping rows it cannot identify. An empty list still gives an empty set of
// keys.
std::optional<std::vector<MergeKey>> mergeKeys(NotebookListKind kind, const TableItems& items)
{
    std::vector<MergeKey> keys;
    keys.reserve(items.size());
    for (const auto& item : items) {
        switch (kind) {
        case NotebookListKind::NotebookContent:
            if (const auto* h = std::any_cast<HighlightItem>(&item)) {
                // The alternative is chosen by index because std::int32_t and int are usually the
                // same type, and choosing by type would then be ambiguous.
                keys.emplace_back(std::in_place_index<0>, h->tokenId);
                continue;
            }
            return std::nullopt;
        case NotebookListKind::Chapter:
            if (const auto* s = std::any_cast<HighlightListSection>(&item)) {
                keys.emplace_back(std::in_place_index<1>, s->header);
                continue;
            }
            return std::nullopt;
        case NotebookListKind::RecentSearches:
            if (const auto* i = std::any_cast<int>(&item)) {
                keys.emplace_back(std::in_place_index<2>, *i);
                continue;
            }
            return std::nullopt;
        }
    }
    return keys;
}

// False both for a cell without a list of focusable elements and for one whose list is empty. The
// cell itself must not be null.
bool hasElements(const BasicTableCellView* cell)
{
    return cell->itemsResponders && !cell->itemsResponders->isEmpty();
}

void ringOff(BasicTableCellView* cell)
{
    if (cell && cell->layer() && platform::Accessibility::isFullKeyboardAccessEnabled())
        clearFocusRing(cell->layer());
}

} // namespace

BasicTableView::BasicTableView(QWidget* parent)
    : TableView(parent)
{
    trackFocusChanges();
}

BasicTableView::~BasicTableView() = default;

// Has to run before rows are wanted, since viewForRow builds nothing while the delegate is
// missing.
void BasicTableView::configure(const Context& ctx, WeakRef<BasicTableViewProtocol> delegate,
    const QString& name, ResizedMethod onResized, FocusMethod focus)
{
    context = ctx;
    onResizedMethod = std::move(onResized);
    focusMethod = std::move(focus);
    basicTableViewDelegate = std::move(delegate);
    debugName = name;
    setUsesAutomaticRowHeights(true);
    setBackgroundColor(neutral2GColor());
    setGridColor(neutral2GColor());
    setSelectionHighlightStyle(-1);
}

QString BasicTableView::rotorTitle() const
{
    return accessibilityLabelOrEmpty(this);
}

BasicTableCellView* BasicTableView::cellAt(int row) const
{
    return qobject_cast<BasicTableCellView*>(viewAtRow(row));
}

QWidget* BasicTableView::viewForRow(int row)
{
    auto delegate = basicTableViewDelegate.lock();
    if (!delegate || row < 0 || row >= rowCount())
        return nullptr;
    // selectionDidChange clears currentlySelectedRow and restores it only if the row has a cell
    // view, so building the selected row's view sets it as well.
    if (row == selectedRow())
        currentlySelectedRow = row;
    auto source = myDataSource.lock();
    if (!source)
        return nullptr;
    bool firstItemIsTwo = false;
    if (!dataSourceItems.empty()) {
        // The cast matches the exact type: a first item that holds anything but an int leaves the
        // flag false.
        if (const auto* first = std::any_cast<int>(&dataSourceItems.front()))
            firstItemIsTwo = *first == 2;
    }
    return source->rowView(
        this, dataSourceItems[row], dataContext, row == rowCount() - 1, delegate.get(), firstItemIsTwo);
}

// The estimate depends on the context alone, so the rows of one list all start from the same
// height.
double BasicTableView::heightOfRow(int row) const
{
    auto source = myDataSource.lock();
    if (row < 0 || row >= rowCount() || !source)
        return fallbackRowHeight;
    return source->estimatedRowHeight(dataContext);
}

void BasicTableView::didAddRowView(QWidget*, int)
{
    reportFittingHeight(dataSourceItems.empty());
}

// An empty list is told as 0 without asking the table for its fitting height. The width is left
// open.
void BasicTableView::reportFittingHeight(bool listEmpty)
{
    if (onResizedMethod)
        onResizedMethod(context, std::nullopt, listEmpty ? 0.0 : fittingHeight());
}

// The item goes before the row, so rowCount() already answers the new length while the table
// removes the row. Each bound is checked against its own count, because the list and the table can
// differ in length.
void BasicTableView::removeItemAndRow(int index)
{
    if (index < 0)
        return;
    if (index < static_cast<int>(dataSourceItems.size()))
        dataSourceItems.erase(dataSourceItems.begin() + index);
    if (index < numberOfRows())
        removeRow(index, TableRowAnimation::SlideUp);
}

// Serves the rows a merge keeps. Chapters match by header alone, so a chapter that grew from 3 to
// 4 highlights keeps its view, and only its label changes, to "(4)".
void BasicTableView::refreshChapterRow(int row, const TableItem& item)
{
    const auto* section = std::any_cast<HighlightListSection>(&item);
    if (!section)
        return;
    // A row out of sight has no view to refresh: its view is made from the
    // new item when it comes into sight.
    auto* chapter = dynamic_cast<NotebookChapterRow*>(viewAtRow(row, false));
    if (!chapter)
        return;
    if (QLabel* count = chapter->trailingTextField()) {
        count->setText(QStringLiteral("(%1)").arg(section->items.size()));
        count->setFont(systemFont16());
        QPalette p = count->palette();
        p.setColor(QPalette::WindowText, cloud6Color());
        count->setPalette(p);
    }
    // The nested table merges the highlights in its own turn. A closed chapter's nested list is
    // left as it is.
    if (chapter->isExpanded()) {
        if (BasicTableView* nested = chapter->nestedTableView())
            nested->setItems(TableItems(section->items.begin(), section->items.end()));
    }
}

bool BasicTableView::applyItems(const TableItems& next)
{
    TableItems& shown = dataSourceItems;
    // Both early answers of true leave the table's rows untouched and rely on the caller's reload
    // to match them to the list.
    if (next.empty() || !myDataSource) {
        if (onResizedMethod)
            onResizedMethod(context, std::nullopt, 0.0);
        shown.clear();
        return true;
    }
    if (shown.empty()) {
        shown = next;
        return true;
    }

    // Removal pass: rows whose item no longer exists in a notebook list.
    std::vector<int> removals;
    // Keys are coarser than isSameItem: a highlight whose note changed keeps its token identifier,
    // stays through this pass and is replaced in the walk below.
    if (const auto kind = notebookListKind(dataContext)) {
        const auto nextKeys = mergeKeys(*kind, next);
        const auto shownKeys = mergeKeys(*kind, shown);
        if (nextKeys && shownKeys) {
            const std::set<MergeKey> keep(nextKeys->begin(), nextKeys->end());
            // Indexes are gathered from the highest down, so a removal does not shift those still
            // to come. With A B C D shown and B D wanted, 2 goes first and then 0.
            for (int i = static_cast<int>(shownKeys->size()) - 1; i >= 0; --i) {
                if (!keep.count((*shownKeys)[i]))
                    removals.push_back(i);
            }
        }
    }
    for (int index : removals)
        removeItemAndRow(index);

    // Walk: keep matching rows, keep swapped neighbours in place, insert the
    // rest.
    const auto same
        = [this](const TableItem& a, const TableItem& b) { return isSameItem(dataContext, a, b); };
    // A mismatch inserts the new item and pushes the old one down, to be trimmed after the walk.
    // With A B shown and a changed A' B wanted, the list grows to A' B A B and the last two rows
    // go, so B is rebuilt too. Outside the notebook kinds nothing matches, and every row is
    // replaced this way.
    const int n = static_cast<int>(next.size());
    int f = 0;
    while (f < static_cast<int>(shown.size()) && f < n) {
        const int count = static_cast<int>(shown.size());
        if (same(next[f], shown[f])) {
            shown[f] = next[f];
            refreshChapterRow(f, next[f]);
            f += 1;
        } else if (f < n - 1 && f < count - 1 && same(next[f], shown[f + 1]) && same(next[f + 1], shown[f])) {
            // Each fresh item goes to the position where its old copy stands, so items and rows
            // stay paired without animation. With Y X shown and X Y given, the table goes on
            // showing Y X.
            shown[f + 1] = next[f];
            shown[f] = next[f + 1];
            refreshChapterRow(f + 1, shown[f + 1]);
            refreshChapterRow(f, shown[f]);
            f += 2;
        } else {
            shown.insert(shown.begin() + f, next[f]);
            insertRow(f, TableRowAnimation::SlideDown);
            f += 1;
        }
    }
    // At most one of the two loops from here has work: old rows are left over when the new list
    // ran out first, new items when the shown list did. Trimming runs from the end so the indexes
    // stay valid.
    for (int i = static_cast<int>(shown.size()) - 1; i >= f; --i)
        removeItemAndRow(i);
    for (int i = f; i < n; ++i) {
        shown.push_back(next[i]);
        insertRow(static_cast<int>(shown.size()) - 1, TableRowAnimation::SlideDown);
    }
    return false;
}

// Without a data source nothing happens, not even a height report.
void BasicTableView::setItems(const TableItems& items)
{
    if (!myDataSource)
        return;
    if (!dataSourceItems.empty() && items.empty()) {
        dataSourceItems.clear();
        if (onResizedMethod)
            onResizedMethod(context, std::nullopt, 0.0);
        reloadData();
    } else if (applyItems(items)) {
        reloadData();
    }
    const bool empty = items.empty();
    reportFittingHeight(empty);
    // The pointer turns null when the table is destroyed, so the delayed report then does nothing.
    QPointer<BasicTableView> self(this);
    platform::mainAfter(lateHeightReportDelay, [self, empty] {
        if (self)
            self->reportFittingHeight(empty);
    });
}

void BasicTableView::setItems(
    const TableItems& items, const std::any& newContext, WeakRef<BasicTableViewDataSource> dataSource)
{
    myDataSource = std::move(dataSource);
    // The kinds are compared before dataContext is overwritten, as the old context is needed here.
    const bool sameKind = isSameNotebookContext(dataContext, newContext);
    dataContext = newContext;
    // Once the list is empty, applyItems takes the new one whole and asks for a reload, so items
    // of different kinds are not matched against each other.
    if (!sameKind) {
        dataSourceItems.clear();
        if (onResizedMethod)
            onResizedMethod(context, std::nullopt, 0.0);
        reloadData();
    }
    setItems(items);
}

void BasicTableView::removeAllItems()
{
    dataSourceItems.clear();
    if (onResizedMethod)
        onResizedMethod(context, std::nullopt, 0.0);
    reloadData();
}

void BasicTableView::noteHeightChanged(QWidget* cellView)
{
    // The table hears of the row's change first, so that the fitting height reported next can
    // include it.
    noteHeightOfRowChanged(rowForView(cellView));
    reportFittingHeight(dataSourceItems.empty());
    if (focusMethod)
        focusMethod(context, cellView);
}

void BasicTableView::scrollToShow(QWidget* view, const QRectF& rect)
{
    const int row = rowForView(view);
    if (row < 0)
        return;
    // The rectangle is moved from the row's coordinates to the table's. With the row at 300, a
    // rectangle from 10 to 50 becomes 310 to 350; if 0 to 200 is visible, the table scrolls to 350
    // - 200 = 150 and the rectangle sits at the bottom edge. One that lies above, or is at least
    // as tall as the visible part, is aligned at its top.
    const QRectF target = rect.translated(0, frameOfRow(row).top());
    const QRectF visible = visibleRect();
    if (target.top() >= visible.top() && target.bottom() <= visible.bottom())
        return;
    if (target.top() > visible.top() && visible.height() > target.height())
        scrollToPoint(QPointF(0, target.bottom() - visible.height()));
    else
        scrollToPoint(QPointF(0, target.top()));
}

// Falls back to row 0 even when the table is empty, so callers check the cell they get for it.
int BasicTableView::clampedCurrentRow() const
{
    if (currentlySelectedRow && *currentlySelectedRow >= 0 && *currentlySelectedRow < rowCount())
        return *currentlySelectedRow;
    return 0;
}

void BasicTableView::focusFirstRow()
{
    if (numberOfRows() == 0)
        return;
    BasicTableCellView* cell = cellAt(0);
    if (!cell)
        return;
    currentlySelectedRow = 0;
    // Only one row is looked ahead: a first row without focusable elements, such as a heading,
    // gives way to the second, whether or not that one has any.
    if (!hasElements(cell) && numberOfRows() > 1) {
        if (BasicTableCellView* second = cellAt(1)) {
            cell = second;
            currentlySelectedRow = 1;
        }
    }
    cell->myPreviousKeyView = keyViewPreceding(this, KeyViewScope::SkipDescendants);
    sendBecomeFirstResponder(cell);
    selectedItemView = cell;
    cell->focusFirstItem();
}

bool BasicTableView::focusNextItem(bool skipFirst)
{
    const int b = clampedCurrentRow();
    BasicTableCellView* cell = cellAt(b);
    if (!cell)
        return false;
    if (cell->focusNextItem(skipFirst))
        return true;
    // The row is used up. Its place is forgotten, so a later visit does not resume at its last
    // element.
    cell->currentResponder.reset();
    if (b == rowCount() - 1)
        return false;
    selectRow(b + 1);
    scrollRowToVisible(b + 1);
    // Set after the selection call, because selectionDidChange resets the value and restores it
    // only when the row has a cell view.
    currentlySelectedRow = b + 1;
    return true;
}

bool BasicTableView::focusPreviousItem()
{
    const int a = clampedCurrentRow();
    BasicTableCellView* cell = cellAt(a);
    if (!cell)
        return false;
    if (cell->focusPreviousItem())
        return true;
    if (a == 0)
        return false;
    selectRow(a - 1);
    scrollRowToVisible(a - 1);
    BasicTableCellView* previous = cellAt(a - 1);
    // A previous row without focusable elements answers false although it is now selected, and
    // keyPressEvent then moves on to the view before the table.
    return !(previous && !hasElements(previous));
}

void BasicTableView::selectionDidChange()
{
    const bool mouseUp = currentEventIsLeftMouseUp();
    if (currentlySelectedRow) {
        // The earlier row may have been removed since, hence the bound. Its view is looked up
        // without being made, as a row without a view has no ring to clear.
        if (*currentlySelectedRow < numberOfRows())
            ringOff(qobject_cast<BasicTableCellView*>(viewAtRow(*currentlySelectedRow, false)));
        currentlySelectedRow.reset();
    }
    selectedItemView = nullptr;
    const int row = selectedRow();
    if (row < 0 || row >= rowCount())
        return;
    BasicTableCellView* cell = cellAt(row);
    if (!cell)
        return;
    if (isFirstResponder)
        animateFocusRing(cell->layer(), true);
    selectedItemView = cell;
    currentlySelectedRow = row;
    // A mouse click acts at once through sendSpace, and deselecting lets the same row be selected
    // afresh by the next click.
    if (mouseUp) {
        cell->sendSpace();
        deselectRow(row);
    }
    cell->focusFirstItem();
}

bool BasicTableView::event(QEvent* event)
{
    // Qt's own event handling uses Tab to change the focus before keyPressEvent is reached, so Tab
    // is taken out here.
    if (event->type() == QEvent::KeyPress && isTabKey(*static_cast<QKeyEvent*>(event))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return TableView::event(event);
}

void BasicTableView::keyPressEvent(QKeyEvent* event)
{
    const auto key = platform::KeyEvent::fromQt(*event);
    switch (key.keyCode) {
    case platform::KeyCode::Return:
    case platform::KeyCode::Space:
        // The press is only noted; the action follows in keyReleaseEvent.
        spaceKeyDown_ = true;
        return;
    case platform::KeyCode::Tab: {
        const bool shift = key.hasShift();
        if (offerTab(keyboardPressedDelegate, this, context, shift))
            return;
        // Moving the focus can run code that destroys the table, so it is checked again before the
        // key-view loop is used.
        QPointer<BasicTableView> self(this);
        const bool moved = shift ? focusPreviousItem() : focusNextItem(true);
        if (!moved && self)
            shift ? selectKeyViewPreceding(this, KeyViewScope::SkipDescendants)
                  : selectKeyViewFollowing(this, KeyViewScope::SkipDescendants);
        return;
    }
    default:
        TableView::keyPressEvent(event);
    }
}

void BasicTableView::keyReleaseEvent(QKeyEvent* event)
{
    const auto key = platform::KeyEvent::fromQt(*event);
    // A release counts only if its press was seen here. Otherwise the key went down in another
    // view, and the release is passed on.
    if ((key.keyCode == platform::KeyCode::Return || key.keyCode == platform::KeyCode::Space)
        && spaceKeyDown_) {
        spaceKeyDown_ = false;
        if (BasicTableCellView* cell = cellAt(selectedRow()))
            cell->takeAction();
        else if (selectedItemView)
            selectedItemView->takeAction();
        return;
    }
    TableView::keyReleaseEvent(event);
}

void BasicTableView::focusInEvent(QFocusEvent* event)
{
    TableView::focusInEvent(event);
    // Coming back to the window or closing a popup is no new visit: the current row and element
    // are kept.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // Shift-Tab from the first element of the table's rows reaches the
    // table on its way back: it goes on to the view before the table.
    if (event->reason() == Qt::BacktabFocusReason) {
        QWidget* from = previousFocusWidget();
        if (from && isAncestorOf(from)) {
            selectKeyViewPreceding(this, KeyViewScope::SkipDescendants);
            retellFocusPassedOn();
            return;
        }
    }
    isFirstResponder = true;
    // A fresh visit starts at the top, and the first cell forgets the element it was last at.
    currentlySelectedRow = 0;
    if (numberOfRows() > 0) {
        if (BasicTableCellView* cell = cellAt(0))
            cell->currentResponder.reset();
    }
    focusFirstRow();
    retellFocusPassedOn();
}

void BasicTableView::retellFocusPassedOn()
{
    // The focus handed on from inside this handler is told to a screen
    // reader before the table's own focus is (Qt tells the table's once
    // the handler returns): the view that has it is told again after.
    QWidget* now = QApplication::focusWidget();
    if (!now || now == this)
        return;
    QPointer<QWidget> target(now);
    // The queued call runs after this handler has returned, and the focus may have moved by then,
    // so hasFocus is asked once more.
    QMetaObject::invokeMethod(
        this,
        [target] {
            if (target && target->hasFocus())
                platform::Accessibility::postFocusChanged(target);
        },
        Qt::QueuedConnection);
}

void BasicTableView::focusOutEvent(QFocusEvent* event)
{
    TableView::focusOutEvent(event);
    // isFirstResponder and the ring outlast a window switch or a popup, matching the early return
    // in focusInEvent.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    isFirstResponder = false;
    ringOff(selectedItemView);
}

} // namespace toolkit
