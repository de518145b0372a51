/*
 * Feeds book cards from a card data source to a collection view and sets that view up as a strip
 * or a grid. The view asks the source for counts, items and identities, while the flow layout asks
 * for sizes through a lambda. These queries read source_ when they are made, so a replaced source
 * shows from the next query on, and a null source gives an empty section.
 */
#include "library/views/CardCollectionSource.h"

#include "library/model/BookViewModel.h"

namespace library {

CardCollectionSource::CardCollectionSource(std::shared_ptr<SwimLaneDataSource> source)
    : source_(std::move(source))
{
}

int CardCollectionSource::numberOfItems(toolkit::CollectionView*, int section)
{
    return section == 0 && source_ ? source_->itemCount() : 0;
}

QWidget* CardCollectionSource::itemForIndexPath(
    toolkit::CollectionView* view, const toolkit::IndexPath& indexPath)
{
    auto* item
        = qobject_cast<BookCardWrapperViewItem*>(view->makeItem(BookCardWrapperViewItem::reuseIdentifier));
    if (!item)
        item = new BookCardWrapperViewItem;
    // A reused item still carries its last book, so the payload is set on each call, not only for
    // new items.
    if (source_)
        item->configure(source_->payload(indexPath.item, view->isRightToLeft()));
    item->context = indexPath.item;
    return item;
}

QString CardCollectionSource::identityForItem(
    toolkit::CollectionView* view, const toolkit::IndexPath& indexPath)
{
    if (!source_ || indexPath.section != 0)
        return {};
    // The all-assignments card is tested before a payload is read and gets a fixed key. Any other
    // item whose view model has expired, or that lacks a book or metadata, yields an empty string.
    if (source_->isAllAssignmentsCard(indexPath.item, view->isRightToLeft()))
        return QStringLiteral("all-assignments");
    const auto model = source_->payload(indexPath.item, view->isRightToLeft()).viewModel.lock();
    if (!model || !model->book)
        return {};
    const auto metadata = model->book->metadata();
    return metadata ? metadata->getBookIdentifier() : QString();
}

toolkit::flow::Size CardCollectionSource::sizeOf(int item) const
{
    const QSize size = source_ ? source_->itemSize(item) : QSize(bookCardItemWidth, swimLaneCardHeight);
    return { double(size.width()), double(size.height()) };
}

CardCollectionView::CardCollectionView(
    std::shared_ptr<SwimLaneDataSource> source, bool horizontal, QWidget* parent)
    : KRCollectionView(parent)
    , cardSource_(std::make_shared<CardCollectionSource>(std::move(source)))
{
    auto* layout = new toolkit::CollectionViewFlowLayout;
    layout->sectionInset = { 0, 10, 9, 10 };
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = horizontal ? 10 : 32;
    layout->scrollDirection
        = horizontal ? toolkit::flow::ScrollDirection::Horizontal : toolkit::flow::ScrollDirection::Vertical;
    // Sizes are looked up when the layout asks, so they follow the current source. The lambda
    // holds a bare pointer to this view, so the layout must not be used after the view is gone.
    layout->sizeForItem = [this](const toolkit::IndexPath& path) { return cardSource_->sizeOf(path.item); };
    setCollectionViewLayout(layout);
    if (horizontal)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dataSource = std::static_pointer_cast<toolkit::CollectionViewDataSource>(cardSource_);
    backgroundColor = QColor(0xF6, 0xF6, 0xF6);
    setWantsLayer(true);
}

std::vector<BookCardWrapperViewItem*> CardCollectionView::visibleCards() const
{
    std::vector<BookCardWrapperViewItem*> cards;
    const int count = numberOfItemsInSection(0);
    for (int i = 0; i < count; ++i)
        if (auto* card = qobject_cast<BookCardWrapperViewItem*>(itemAtIndex(i, false)))
            cards.push_back(card);
    return cards;
}

BookCardWrapperViewItem* CardCollectionView::cardAt(int item) const
{
    return qobject_cast<BookCardWrapperViewItem*>(itemAtIndex(item, true));
}

} // namespace library
