/*
 * Shows the drill-down's books as rows of a table. reload turns the book list into table items,
 * and the table then calls rowView for the rows it needs, which reuses or creates a cell and
 * configures it. The cell passes keys, clicks and its size on to the single list row inside it.
 */
#include "library/views/DrillDownListSource.h"

#include "toolkit/views/ReusePool.h"

#include <QResizeEvent>

namespace library {

LibraryListCellView::LibraryListCellView(QWidget* parent)
    : BasicTableCellView(parent)
    , item_(new LibraryListViewItem(this))
{
    setFocusPolicy(Qt::StrongFocus);
}

void LibraryListCellView::configure(const std::shared_ptr<BookViewModel>& book,
    std::weak_ptr<LibraryCoordinatorProtocol> delegate, std::shared_ptr<shell::AppConfiguration> appConfig)
{
    setup(true, {}, toolkit::WeakRef<toolkit::KeyboardPressedProtocol>(this),
        toolkit::WeakRef<toolkit::MouseClickProtocol>(this), QColor(Qt::white));
    // Cells come back from the reuse pool with another book's state, so the row is reset before it
    // is configured.
    item_->prepareForReuse();
    item_->configure(book, std::move(delegate), std::move(appConfig), {}, nullptr);
    // No layout manages the inner row; its geometry is set here and again on each resize.
    item_->setGeometry(rect());
    setAccessibleName(item_->rotorTitle());
}

bool LibraryListCellView::onSpace(QWidget*, const toolkit::Context& context)
{
    return item_ && item_->onSpace(item_, context);
}

void LibraryListCellView::onSingleClick(QWidget*, const toolkit::Context& context)
{
    if (item_)
        item_->onSingleClick(item_, context);
}

QSize LibraryListCellView::sizeHint() const
{
    return { 400, LibraryListViewItem::rowHeight };
}

void LibraryListCellView::resizeEvent(QResizeEvent* event)
{
    BasicTableCellView::resizeEvent(event);
    if (item_)
        item_->setGeometry(rect());
}

void DrillDownListDataSource::reload(toolkit::BasicTableView* table)
{
    if (!table)
        return;
    // shared_from_this throws unless a shared_ptr owns this source. The table gets a weak
    // reference, so the owner has to keep the source alive while the table uses it.
    table->myDataSource = toolkit::WeakRef<toolkit::BasicTableViewDataSource>(
        std::static_pointer_cast<toolkit::BasicTableViewDataSource>(shared_from_this()));
    table->dataSourceItems.clear();
    table->dataSourceItems.reserve(bookList.size());
    // The table holds its own copies of the list's entries, so a later change of bookList shows
    // only after another reload.
    for (const auto& book : bookList)
        table->dataSourceItems.emplace_back(book);
    // One reload: rows get views only when they come into sight.
    table->reloadData();
}

QWidget* DrillDownListDataSource::rowView(toolkit::BasicTableView* table, const toolkit::TableItem& item,
    const std::any&, bool, toolkit::BasicTableViewProtocol*, bool)
{
    // The pointer form of any_cast gives null instead of throwing when the item holds another
    // type, so such items and null books get no row view.
    const auto* book = std::any_cast<std::shared_ptr<BookViewModel>>(&item);
    if (!book || !*book)
        return nullptr;
    auto* cell = qobject_cast<LibraryListCellView*>(table->makeView(LibraryListCellView::identifier));
    if (!cell) {
        cell = new LibraryListCellView;
        // The tag files the new cell under the identifier that makeView looks for, so it can be
        // reused later.
        toolkit::setReuseIdentifier(cell, LibraryListCellView::identifier);
    }
    cell->configure(*book, libraryCoordinatorDelegate, appConfig);
    return cell;
}

double DrillDownListDataSource::estimatedRowHeight(const std::any&)
{
    return LibraryListViewItem::rowHeight;
}

double DrillDownListDataSource::rowHeight(const toolkit::TableItem&, const std::any&)
{
    return LibraryListViewItem::rowHeight;
}

} // namespace library
