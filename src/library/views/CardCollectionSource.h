#pragma once

#include "library/model/SwimLaneDataSources.h"
#include "library/views/BookCardViewItem.h"

#include "toolkit/collections/KRCollectionView.h"

#include <memory>

namespace library {

// Serves a collection view the book cards of one of the card data sources:
// reused wrapper items, each configured with the item's payload.
class CardCollectionSource : public toolkit::CollectionViewDataSource {
public:
    explicit CardCollectionSource(std::shared_ptr<SwimLaneDataSource> source);

    int numberOfItems(toolkit::CollectionView* view, int section) override;
    QWidget* itemForIndexPath(toolkit::CollectionView* view, const toolkit::IndexPath& indexPath) override;
    // The book's identifier (the all-assignments card has its own).
    QString identityForItem(toolkit::CollectionView* view, const toolkit::IndexPath& indexPath) override;
    // The flow layout's per-item sizes.
    toolkit::flow::Size sizeOf(int item) const;

    const std::shared_ptr<SwimLaneDataSource>& source() const { return source_; }
    void setSource(std::shared_ptr<SwimLaneDataSource> source) { source_ = std::move(source); }

private:
    std::shared_ptr<SwimLaneDataSource> source_;
};

// A card grid or strip: a keyboard-walked collection view over a card
// source, vertical (rows) or horizontal (one strip).
class CardCollectionView : public toolkit::KRCollectionView {
    Q_OBJECT
public:
    CardCollectionView(
        std::shared_ptr<SwimLaneDataSource> source, bool horizontal, QWidget* parent = nullptr);

    CardCollectionSource& cardSource() { return *cardSource_; }
    // The card items that have views now, in item order.
    std::vector<BookCardWrapperViewItem*> visibleCards() const;
    BookCardWrapperViewItem* cardAt(int item) const;

private:
    std::shared_ptr<CardCollectionSource> cardSource_;
};

} // namespace library
