#pragma once

#include "toolkit/collections/FlowGeometry.h"
#include "toolkit/views/ReusePool.h"
#include "toolkit/views/WeakRef.h"

#include <QPointer>
#include <QScrollArea>

#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace toolkit {

class CollectionView;

struct IndexPath {
    int section = 0;
    int item = 0;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};
using IndexPathSet = std::set<IndexPath>;

// Where selectItems scrolls the selection to (the desktop's option values).
namespace CollectionScrollPosition {
constexpr unsigned None = 0;
constexpr unsigned Top = 1;
constexpr unsigned Left = 8;
constexpr unsigned TopLeft = Top | Left;
} // namespace CollectionScrollPosition

// Gives the items of a collection view. Item views belong to the collection
// view once handed over.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView*) { return 1; }
    virtual int numberOfItems(CollectionView* view, int section) = 0;
    virtual QWidget* itemForIndexPath(CollectionView* view, const IndexPath& indexPath) = 0;
    // What the item shows, the same across reloads (a book's identifier),
    // or empty: a reload keeps the focus on the item with the same identity.
    virtual QString identityForItem(CollectionView*, const IndexPath&) { return {}; }
};

// Hears about selection changes the user made (programmatic selection is
// not reported).
class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    virtual void didSelectItems(CollectionView*, const IndexPathSet&) { }
    virtual void didDeselectItems(CollectionView*, const IndexPathSet&) { }
};

// Places the items of a collection view.
class CollectionViewLayout : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    CollectionView* collectionView() const { return collectionView_; }
    virtual std::vector<flow::LayoutAttributes> layoutAttributesForElementsInRect(const flow::Rect& rect) = 0;
    virtual std::optional<flow::LayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) = 0;
    virtual flow::Size collectionViewContentSize() = 0;
    // Whether a scroll or resize needs a new layout pass.
    virtual bool shouldInvalidateLayoutForBoundsChange(const flow::Rect&) { return false; }
    // Forgets what the layout worked out and lays the items out anew.
    void invalidateLayout();

protected:
    // Layouts that keep what they worked out forget it here.
    virtual void forgetCachedLayout() { }

private:
    friend class CollectionView;
    QPointer<CollectionView> collectionView_;
};

// The flow layout: items of one size (or of the size the size function
// answers) in rows (vertical scrolling) or columns (horizontal).
class CollectionViewFlowLayout : public CollectionViewLayout {
    Q_OBJECT
public:
    using CollectionViewLayout::CollectionViewLayout;

    flow::Size itemSize { 100, 100 };
    flow::EdgeInsets sectionInset;
    double minimumInteritemSpacing = 10;
    double minimumLineSpacing = 10;
    flow::ScrollDirection scrollDirection = flow::ScrollDirection::Vertical;
    // Per-item sizes; none = itemSize for every item.
    std::function<flow::Size(const IndexPath&)> sizeForItem;

    std::vector<flow::LayoutAttributes> layoutAttributesForElementsInRect(const flow::Rect& rect) override;
    std::optional<flow::LayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) override;
    flow::Size collectionViewContentSize() override;

protected:
    // Every item of section 0 as the plain flow layout places it, worked out
    // once for a count, a size and the layout's values.
    const std::vector<flow::LayoutAttributes>& allAttributes();
    void forgetCachedLayout() override { cached_.reset(); }

private:
    struct Cache {
        int count = 0;
        double width = 0;
        double height = 0;
        flow::Size itemSize;
        flow::EdgeInsets sectionInset;
        double interitem = 0;
        double line = 0;
        flow::ScrollDirection direction = flow::ScrollDirection::Vertical;
        std::vector<flow::LayoutAttributes> attributes;
    };
    std::optional<Cache> cached_;
};

// A collection of item views laid out by a layout in a scroll area. The
// application navigates it as one section: items are addressed by index in
// section 0. The arrow keys move the selection (Left/Right by one item,
// Up/Down by one line) and tell the delegate.
//
// Only the items in sight have views: the data source is asked for an item
// when it comes into sight (or when someone asks for it), and an item that
// leaves goes back to the pool under its reuse identifier (makeItem hands
// it out again, prepared for reuse) unless it holds the keyboard focus;
// items without an identifier are deleted.
class CollectionView : public QScrollArea {
    Q_OBJECT
public:
    explicit CollectionView(QWidget* parent = nullptr);
    ~CollectionView() override;

    WeakRef<CollectionViewDataSource> dataSource;
    WeakRef<CollectionViewDelegate> delegate;

    // The collection view owns the layout.
    void setCollectionViewLayout(CollectionViewLayout* layout);
    CollectionViewLayout* collectionViewLayout() const { return layout_; }

    void reloadData();
    int numberOfSections() const;
    int numberOfItemsInSection(int section) const;
    // The item view at an index of section 0 (made when it has none yet,
    // which goes again at the next layout pass unless it holds the focus),
    // or none.
    QWidget* itemAtIndex(int index, bool makeIfNecessary = true) const;
    // A spare item with the identifier (prepared for reuse), or none: the
    // data source then makes one and gives it the identifier.
    QWidget* makeItem(const QString& identifier);
    // How many item views exist now, and how many wait in the pool.
    int itemViewCount() const;
    int spareItemCount() const { return pool_.size(); }
    int layoutPassCount() const { return layoutPasses_; }

    IndexPathSet selectionIndexPaths() const { return selection_; }
    void selectItems(const IndexPathSet& indexPaths, unsigned scrollPosition);
    void deselectAll();
    void deselectItems(const IndexPathSet& indexPaths);

    // The collection view's own frame and the visible part of its document.
    flow::Rect frame() const;
    flow::Rect visibleRect() const;
    void scrollPoint(const flow::Point& point);
    // Scrolls to the point over the duration on the main clock, then calls
    // done (after one last exact scroll to the point).
    void animateScrollPoint(const flow::Point& point, double seconds, std::function<void()> done = {});
    bool isRightToLeft() const { return layoutDirection() == Qt::RightToLeft; }

    // Runs a layout pass over the visible rectangle now.
    void layoutItems();
    // The attributes the last pass gave an item, when it was laid out.
    std::optional<flow::LayoutAttributes> appliedAttributes(int index) const;

protected:
    // Whether the event is Tab or Shift-Tab, which the views handle
    // themselves instead of Qt's focus chain.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    // The superclass reaction to an arrow key: moves the selection.
    void moveSelection(int key);

private:
    void changeSelection(const IndexPathSet& next);
    QWidget* makeItemView(int index);
    // After a reload, the focus goes back to the item that showed the same
    // thing, wherever it is now, on the same control of its view.
    void keepFocusThroughReload(QWidget* held, const QString& identity);
    void place(QWidget* item, const flow::LayoutAttributes& a);

    QWidget* document_;
    QPointer<CollectionViewLayout> layout_;
    mutable std::vector<QPointer<QWidget>> items_;
    // The identity of each item that has a view, from when it was made.
    mutable std::vector<QString> identities_;
    // The view that held the focus before a reload, handed out again for
    // the item at heldIndex_ that shows the same thing.
    QPointer<QWidget> held_;
    int heldIndex_ = -1;
    int makingIndex_ = -1;
    ReusePool pool_;
    int layoutPasses_ = 0;
    IndexPathSet selection_;
    std::map<int, flow::LayoutAttributes> applied_;
    int animationGeneration_ = 0;
    bool laying_ = false;
};

} // namespace toolkit
