#pragma once

#include "rx/Rx.h"
#include "toolkit/views/WeakRef.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class ViewController;
}

namespace popups {

class KRStack;

// What a stack offers the data sources it hands itself to.
class KRStackProtocol {
public:
    virtual ~KRStackProtocol() = default;
    virtual void itemDidResize(platform::ViewController* viewController) = 0;
    virtual void scrollToItemLater(platform::ViewController* viewController) = 0;
    virtual void layoutItems() = 0;
    virtual void resetContentHeight() = 0;
};

// Makes, configures and sizes the item view controllers of a stack and
// decides which items are the same. Items and the data context are opaque
// values of the data source's own choosing.
class KRStackDataSource {
public:
    virtual ~KRStackDataSource() = default;
    virtual platform::ViewController* makeItemViewController(
        const std::any& item, const std::any& context, bool isLast, KRStackProtocol* stack)
        = 0;
    virtual void reuseItemViewController(platform::ViewController* viewController, const std::any& item,
        const std::any& context, bool isLast, KRStackProtocol* stack)
        = 0;
    virtual void refreshItemViewController(platform::ViewController* viewController, const std::any& item,
        const std::any& context, bool isLast, KRStackProtocol* stack)
        = 0;
    virtual bool isSameContext(const std::any& newContext, const std::any& currentContext) = 0;
    virtual bool isSameItem(const std::any& context, const std::any& newItem, const std::any& oldItem) = 0;
    virtual bool containsItem(
        const std::any& oldItem, const std::vector<std::any>& items, const std::any& context)
        = 0;
    // No item: the common cell size.
    virtual QSizeF itemSize(const std::any& item, const std::any& context) = 0;
};

// Lays out a list of items, each shown by a child view controller, inside one
// items view: one below the other (vertical, horizontal) or in rows of equal
// cells (grid). Every item view controller ever made stays in a pool and is
// handed to the next item that needs one. The content height and the scroll
// position wanted for an item go to the host through two callbacks; a change
// of the visible area's size lays the stack out again.
class KRStack : public KRStackProtocol, public std::enable_shared_from_this<KRStack> {
public:
    enum class LayoutMode { vertical, horizontal, grid };

    // (context, x, y): scroll so that (x, y) of the items view is at the top.
    using FocusMethod = std::function<void(const std::any& context, double x, double y)>;
    // (context, width, height): the content size; width is always none.
    using OnResizedMethod = std::function<void(
        const std::any& context, std::optional<double> width, std::optional<double> height)>;

    static constexpr double verticalSpacing = 6.0;

    static std::shared_ptr<KRStack> create(QWidget* itemsView, platform::ViewController* parentVC,
        std::any context, LayoutMode layoutMode, FocusMethod focusMethod, OnResizedMethod onResizedMethod);
    ~KRStack() override;

    // The usual entry point: a new list with its data context and source.
    void setItems(const std::vector<std::any>& items, const std::any& context,
        const std::shared_ptr<KRStackDataSource>& dataSource, const QRectF& visibleRect);
    void setItems(const std::vector<std::any>& items, const std::any& context, KRStackDataSource* dataSource,
        const QRectF& visibleRect);
    void replaceItems(const std::vector<std::any>& items);
    void layoutItems() override;
    void resetContentHeight() override;
    void scrollToItem(platform::ViewController* viewController);
    void scrollToItemLater(platform::ViewController* viewController) override;
    void itemDidResize(platform::ViewController* viewController) override;

    // The visible part of the items view; hosts push into it.
    const rx::BehaviorRelay<std::optional<QRectF>>& visibleRect() const { return visibleRect_; }

    LayoutMode layoutMode() const { return layoutMode_; }
    // A vertical or grid stack that binds view controllers only to the items
    // in the visible rectangle (and to the one holding the keyboard focus);
    // the others keep their last known height, or the data source's item size
    // (a grid's cells all have the common size), and scrolling hands the
    // views that leave to the items that come in.
    void setOnlyItemsInSight(bool onlyInSight) { onlyItemsInSight_ = onlyInSight; }
    bool onlyItemsInSight() const { return onlyItemsInSight_; }
    // How many view controllers show an item now.
    std::size_t boundCount() const;
    // Read access for hosts and tests.
    std::size_t itemCount() const { return dataSourceItems_.size(); }
    std::size_t poolSize() const { return pool_.size(); }
    std::vector<platform::ViewController*> poolViewControllers() const;
    // The view controller bound to the item at an index, or none.
    platform::ViewController* viewControllerAt(std::size_t index) const;
    std::any itemAt(std::size_t index) const;

private:
    struct ReusableViewController;
    struct DataSourceItem;

    KRStack(QWidget* itemsView, platform::ViewController* parentVC, std::any context, LayoutMode layoutMode,
        FocusMethod focusMethod, OnResizedMethod onResizedMethod);
    void subscribeToVisibleRect();
    void setItemsWith(const std::vector<std::any>& items, const std::any& context,
        KRStackDataSource* dataSource, const QRectF& visibleRect);
    QRectF placeItem(std::size_t index, double x, double y, double width, bool isLast);
    void bind(
        const std::shared_ptr<ReusableViewController>& entry, const std::shared_ptr<DataSourceItem>& item);
    void attach(platform::ViewController* vc, double x, double y, double width, double height);
    double heightFor(QWidget* view, const std::any& item, KRStackDataSource* ds) const;
    void free(ReusableViewController& entry);
    void report(std::optional<double> height);
    void layoutInSight(const QRectF& visible, KRStackDataSource* ds);
    void layoutGridInSight(const QRectF& visible, KRStackDataSource* ds);
    bool holdsFocus(platform::ViewController* vc) const;
    // Tab goes through the shown item views by item index, from the last tab
    // stop before the items view.
    void orderFocusChain();
    std::shared_ptr<DataSourceItem> newItem(const std::any& item);
    KRStackDataSource* source() const;

    std::vector<std::shared_ptr<DataSourceItem>> dataSourceItems_;
    std::vector<std::shared_ptr<ReusableViewController>> pool_;
    toolkit::WeakRef<KRStackDataSource> dataSource_;
    std::any dataContext_;
    std::any context_;
    QPointer<QWidget> itemsView_;
    QPointer<platform::ViewController> parentVC_;
    FocusMethod focusMethod_;
    OnResizedMethod onResizedMethod_;
    rx::DisposeBag disposeBag_;
    rx::BehaviorRelay<std::optional<QRectF>> visibleRect_ { std::nullopt };
    std::optional<QSizeF> lastSize_;
    LayoutMode layoutMode_;
    int debugID_ = 0;
    bool onlyItemsInSight_ = false;
    // Set while laying out; a layout asked for meanwhile runs after it.
    bool layingOut_ = false;
    bool layoutAgain_ = false;
    // Whether the items or the visible size changed since the last layout in
    // sight of a grid (else a layout only moves the views it keeps).
    bool itemsChanged_ = true;
    // Owns the view controllers of free pool entries.
    std::unique_ptr<QObject> freeHolder_;
    // Keeps item views as wide as the items view outside grid mode.
    std::unique_ptr<QObject> widthFollower_;
};

} // namespace popups
