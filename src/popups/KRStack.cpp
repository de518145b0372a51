#include "popups/KRStack.h"

#include "platform/MainClock.h"
#include "platform/ViewController.h"
#include "toolkit/views/KeyViewLoop.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace popups {

struct KRStack::ReusableViewController {
    QPointer<platform::ViewController> vc;
    bool inUse = false;
    bool debugUsed = false;
    int debugID = 0;
    // Whether the view follows the items view's width.
    bool followsWidth = false;
};

struct KRStack::DataSourceItem {
    std::weak_ptr<ReusableViewController> reusableViewController;
    std::any item;
    std::weak_ptr<KRStack> stack;
    // The view's height when it last showed the item.
    std::optional<double> height;

    ~DataSourceItem()
    {
        auto entry = reusableViewController.lock();
        auto owner = stack.lock();
        if (entry && owner)
            owner->free(*entry);
    }
};

namespace {

class WidthFollower : public QObject {
public:
    explicit WidthFollower(std::function<void()> follow)
        : follow_(std::move(follow))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            follow_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> follow_;
};

bool isSubviewOf(QWidget* view, QWidget* container)
{
    return view && container && view->parentWidget() == container;
}

// A widget Tab stops at, and that the tab order can be set for.
bool isTabStop(const QWidget* w, const QWidget* window)
{
    return w && w != window && !w->isWindow() && w->window() == window && (w->focusPolicy() & Qt::TabFocus)
        && !w->focusProxy();
}

} // namespace

std::shared_ptr<KRStack> KRStack::create(QWidget* itemsView, platform::ViewController* parentVC,
    std::any context, LayoutMode layoutMode, FocusMethod focusMethod, OnResizedMethod onResizedMethod)
{
    std::shared_ptr<KRStack> stack(new KRStack(itemsView, parentVC, std::move(context), layoutMode,
        std::move(focusMethod), std::move(onResizedMethod)));
    stack->subscribeToVisibleRect();
    return stack;
}

KRStack::KRStack(QWidget* itemsView, platform::ViewController* parentVC, std::any context,
    LayoutMode layoutMode, FocusMethod focusMethod, OnResizedMethod onResizedMethod)
    : context_(std::move(context))
    , itemsView_(itemsView)
    , parentVC_(parentVC)
    , focusMethod_(std::move(focusMethod))
    , onResizedMethod_(std::move(onResizedMethod))
    , layoutMode_(layoutMode)
    , freeHolder_(std::make_unique<QObject>())
{
    widthFollower_ = std::make_unique<WidthFollower>([this] {
        if (!itemsView_)
            return;
        for (const auto& entry : pool_)
            if (entry->inUse && entry->followsWidth && entry->vc && entry->vc->isViewLoaded())
                entry->vc->view()->resize(itemsView_->width(), entry->vc->view()->height());
    });
    if (itemsView_)
        itemsView_->installEventFilter(widthFollower_.get());
}

KRStack::~KRStack()
{
    disposeBag_ = rx::DisposeBag();
    if (itemsView_)
        itemsView_->removeEventFilter(widthFollower_.get());
    // Items no longer reach this stack once it is being destroyed.
    for (auto& item : dataSourceItems_)
        item->stack.reset();
    dataSourceItems_.clear();
}

void KRStack::subscribeToVisibleRect()
{
    std::weak_ptr<KRStack> weak = weak_from_this();
    visibleRect_.asObservable()
        .distinctUntilChanged()
        .subscribe([weak](const std::optional<QRectF>& rect) {
            auto self = weak.lock();
            if (!self || !rect)
                return;
            if (self->lastSize_ && *self->lastSize_ == rect->size()) {
                // A scroll brings other items into sight.
                if (self->onlyItemsInSight_)
                    self->layoutItems();
                return;
            }
            self->lastSize_ = rect->size();
            self->itemsChanged_ = true;
            platform::mainAsync([self] { self->layoutItems(); });
        })
        .disposed(disposeBag_);
}

KRStackDataSource* KRStack::source() const
{
    auto locked = dataSource_.lock();
    return locked.get();
}

void KRStack::setItems(const std::vector<std::any>& items, const std::any& context,
    const std::shared_ptr<KRStackDataSource>& dataSource, const QRectF& visibleRect)
{
    dataSource_.set(dataSource);
    setItemsWith(items, context, dataSource.get(), visibleRect);
}

void KRStack::setItems(const std::vector<std::any>& items, const std::any& context,
    KRStackDataSource* dataSource, const QRectF& visibleRect)
{
    dataSource_.set(dataSource);
    setItemsWith(items, context, dataSource, visibleRect);
}

void KRStack::setItemsWith(const std::vector<std::any>& items, const std::any& context,
    KRStackDataSource* dataSource, const QRectF& visibleRect)
{
    if (!dataSource || !dataSource->isSameContext(context, dataContext_))
        resetContentHeight();
    dataContext_ = context;
    if (!dataSourceItems_.empty() && items.empty())
        resetContentHeight();
    replaceItems(items);
    if (!visibleRect_.value())
        visibleRect_.accept(visibleRect);
    layoutItems();
}

std::shared_ptr<KRStack::DataSourceItem> KRStack::newItem(const std::any& item)
{
    auto entry = std::make_shared<DataSourceItem>();
    entry->item = item;
    entry->stack = weak_from_this();
    return entry;
}

void KRStack::replaceItems(const std::vector<std::any>& items)
{
    itemsChanged_ = true;
    // Items dropped here free their views, and a view that leaves may move
    // the focus and scroll: a layout asked for meanwhile waits for the list.
    struct Holding {
        bool& flag;
        bool was;
        ~Holding() { flag = was; }
    } holding { layingOut_, std::exchange(layingOut_, true) };
    KRStackDataSource* ds = source();
    if (items.empty() || !ds) {
        report(0.0);
        dataSourceItems_.clear();
        return;
    }
    if (dataSourceItems_.empty()) {
        for (const auto& item : items)
            dataSourceItems_.push_back(newItem(item));
        return;
    }
    for (std::size_t i = dataSourceItems_.size(); i-- > 0;)
        if (!ds->containsItem(dataSourceItems_[i]->item, items, dataContext_))
            dataSourceItems_.erase(dataSourceItems_.begin() + std::ptrdiff_t(i));
    std::size_t p = 0;
    while (p < items.size() && p < dataSourceItems_.size()) {
        if (ds->isSameItem(dataContext_, items[p], dataSourceItems_[p]->item))
            dataSourceItems_[p]->item = items[p];
        else
            dataSourceItems_.insert(dataSourceItems_.begin() + std::ptrdiff_t(p), newItem(items[p]));
        ++p;
    }
    while (dataSourceItems_.size() > p)
        dataSourceItems_.pop_back();
    for (; p < items.size(); ++p)
        dataSourceItems_.push_back(newItem(items[p]));
}

void KRStack::layoutItems()
{
    KRStackDataSource* ds = source();
    const auto visible = visibleRect_.value();
    if (!ds || !visible)
        return;
    if (onlyItemsInSight_ && layoutMode_ != LayoutMode::horizontal) {
        if (layingOut_) {
            layoutAgain_ = true;
            return;
        }
        layingOut_ = true;
        // A configured item may change its height, or the scroll position
        // may follow the new content height: a few passes settle it.
        for (int pass = 0; pass < 4; ++pass) {
            layoutAgain_ = false;
            if (layoutMode_ == LayoutMode::grid)
                layoutGridInSight(*visibleRect_.value(), ds);
            else
                layoutInSight(*visibleRect_.value(), ds);
            if (!layoutAgain_ || !(ds = source()))
                break;
        }
        if (layoutMode_ == LayoutMode::grid)
            itemsChanged_ = false;
        layingOut_ = false;
        orderFocusChain();
        return;
    }
    const QRectF r = *visible;
    std::vector<std::shared_ptr<ReusableViewController>> used;
    for (const auto& entry : pool_)
        if (entry->inUse) {
            entry->debugUsed = false;
            used.push_back(entry);
        }
    const QSizeF cell = ds->itemSize({}, dataContext_);
    double w = cell.width();
    if (w == 0 && layoutMode_ == LayoutMode::vertical && itemsView_)
        w = itemsView_->width();

    double x = 0, y = 0, h = 0;
    // Items may go away while the data source configures them.
    const auto items = dataSourceItems_;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool isLast = i == items.size() - 1;
        const auto& item = items[i];
        if (auto entry = item->reusableViewController.lock(); entry && entry->vc) {
            entry->debugUsed = true;
            QWidget* view = entry->vc->view();
            view->move(int(x), int(y));
            if (layoutMode_ == LayoutMode::grid)
                view->resize(int(w), int(cell.height()));
            ds->refreshItemViewController(entry->vc, item->item, dataContext_, isLast, this);
            h = view->height();
        } else {
            h = placeItem(i, x, y, w, isLast).height();
        }
        if (layoutMode_ == LayoutMode::grid) {
            x += w;
            // A row is full when the next cell would stick out; a width of
            // exactly n cells holds n cells.
            if (x + w > r.width()) {
                y += cell.height();
                x = 0;
            }
        } else {
            y += h + verticalSpacing;
        }
    }
    for (const auto& entry : used)
        if (!entry->debugUsed)
            free(*entry);
    report(x > 0 ? y + h : y);
    orderFocusChain();
}

void KRStack::orderFocusChain()
{
    if (!itemsView_)
        return;
    // The shown item views by item index.
    std::unordered_map<const QWidget*, std::size_t> rank;
    for (const auto& item : dataSourceItems_)
        if (auto entry = item->reusableViewController.lock();
            entry && entry->inUse && entry->vc && entry->vc->isViewLoaded())
            rank.emplace(entry->vc->view(), rank.size());
    if (rank.empty())
        return;
    // Each view's tab stops in the order they have now: a reused view keeps
    // its own order inside, wherever the window's chain holds it.
    QWidget* window = itemsView_->window();
    std::vector<std::vector<QWidget*>> stops(rank.size());
    QWidget* w = window;
    do {
        w = w->nextInFocusChain();
        if (!isTabStop(w, window) || !itemsView_->isAncestorOf(w))
            continue;
        const QWidget* view = w;
        while (view && view->parentWidget() != itemsView_)
            view = view->parentWidget();
        if (auto found = rank.find(view); found != rank.end())
            stops[found->second].push_back(w);
    } while (w && w != window);
    // They follow the last tab stop before the items view, one item after
    // the other.
    QWidget* previous = nullptr;
    for (QWidget* p = itemsView_->previousInFocusChain(); p && p != itemsView_ && p != window;
         p = p->previousInFocusChain())
        if (isTabStop(p, window) && !itemsView_->isAncestorOf(p)) {
            previous = p;
            break;
        }
    for (const auto& list : stops)
        for (QWidget* stop : list) {
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
}

bool KRStack::holdsFocus(platform::ViewController* vc) const
{
    QWidget* focus = QApplication::focusWidget();
    return focus && vc && vc->isViewLoaded() && (focus == vc->view() || vc->view()->isAncestorOf(focus));
}

void KRStack::layoutInSight(const QRectF& r, KRStackDataSource* ds)
{
    const double estimate = ds->itemSize({}, dataContext_).height();
    const double width = itemsView_ ? itemsView_->width() : r.width();
    // Items may go away while the data source configures them.
    const auto items = dataSourceItems_;
    // The item just above the visible ones keeps a view, as does the one
    // just below: Tab and Shift+Tab reach them, and the scroll view follows.
    std::size_t before = items.size();
    {
        double y = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const double guess = items[i]->height.value_or(estimate);
            if (y < r.bottom() && y + guess > r.top()) {
                before = i > 0 ? i - 1 : items.size();
                break;
            }
            y += guess + verticalSpacing;
        }
    }
    bool seenInSight = false;
    bool keptAfter = false;
    double y = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool isLast = i == items.size() - 1;
        const auto& item = items[i];
        auto entry = item->reusableViewController.lock();
        const bool bound = entry && entry->inUse && entry->vc;
        const double guess = item->height.value_or(estimate);
        const bool inSight = y < r.bottom() && y + guess > r.top();
        bool neighbour = i == before;
        if (!inSight && seenInSight && !keptAfter)
            neighbour = keptAfter = true;
        seenInSight = seenInSight || inSight;
        if (!inSight && !neighbour && !(bound && holdsFocus(entry->vc))) {
            if (bound)
                free(*entry);
            item->reusableViewController.reset();
            y += guess + verticalSpacing;
            continue;
        }
        double h = 0;
        if (bound) {
            QWidget* view = entry->vc->view();
            if (view->pos() != QPoint(0, int(y)))
                view->move(0, int(y));
            ds->refreshItemViewController(entry->vc, item->item, dataContext_, isLast, this);
            h = view->height();
        } else {
            h = placeItem(i, 0, y, width, isLast).height();
        }
        item->height = h;
        y += h + verticalSpacing;
    }
    report(y);
}

void KRStack::layoutGridInSight(const QRectF& r, KRStackDataSource* ds)
{
    // Every cell has the common size: where an item lies is known without
    // its view, so only the rows in sight get views.
    const QSizeF cell = ds->itemSize({}, dataContext_);
    const double w = cell.width();
    const double h = cell.height();
    if (w <= 0 || h <= 0)
        return;
    // A row holds as many cells as fit, and at least one.
    const std::size_t columns = std::max<std::size_t>(1, std::size_t(r.width() / w));
    const auto items = dataSourceItems_;
    const auto rowInSight = [&](std::size_t i) {
        const double y = double(i / columns) * h;
        return y < r.bottom() && y + h > r.top();
    };
    // The cell just before the visible rows and the one just after them
    // keep views, so that Tab and Shift+Tab reach them.
    std::size_t first = items.size();
    std::size_t last = items.size();
    for (std::size_t i = 0; i < items.size(); i += columns)
        if (rowInSight(i)) {
            if (first == items.size())
                first = i;
            last = std::min(items.size() - 1, i + columns - 1);
        } else if (first != items.size()) {
            break;
        }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool isLast = i == items.size() - 1;
        const auto& item = items[i];
        const double x = double(i % columns) * w;
        const double y = double(i / columns) * h;
        auto entry = item->reusableViewController.lock();
        const bool bound = entry && entry->inUse && entry->vc;
        const bool neighbour = first != items.size() && (i + 1 == first || i == last + 1);
        const bool inSight = rowInSight(i) || neighbour;
        if (!inSight && !(bound && holdsFocus(entry->vc))) {
            if (bound)
                free(*entry);
            item->reusableViewController.reset();
            continue;
        }
        if (bound) {
            QWidget* view = entry->vc->view();
            view->setGeometry(int(x), int(y), int(w), int(h));
            // A scroll moves the views it keeps; only new items or a new
            // size configure them again.
            if (itemsChanged_)
                ds->refreshItemViewController(entry->vc, item->item, dataContext_, isLast, this);
        } else if (placeItem(i, x, y, w, isLast).height() != h) {
            if (auto placed = item->reusableViewController.lock(); placed && placed->vc)
                placed->vc->view()->resize(int(w), int(h));
        }
    }
    const std::size_t rows = (items.size() + columns - 1) / columns;
    report(double(rows) * h);
}

std::size_t KRStack::boundCount() const
{
    return std::size_t(std::count_if(pool_.begin(), pool_.end(), [](const auto& e) { return e->inUse; }));
}

QRectF KRStack::placeItem(std::size_t index, double x, double y, double width, bool isLast)
{
    KRStackDataSource* ds = source();
    if (index >= dataSourceItems_.size() || !ds || !itemsView_)
        return {};
    const auto item = dataSourceItems_[index];
    for (const auto& entry : pool_) {
        if (entry->inUse || !entry->vc)
            continue;
        bind(entry, item);
        ds->reuseItemViewController(entry->vc, item->item, dataContext_, isLast, this);
        attach(entry->vc, x, y, width, heightFor(entry->vc->view(), item->item, ds));
        entry->followsWidth = layoutMode_ != LayoutMode::grid && isSubviewOf(entry->vc->view(), itemsView_);
        if (entry->followsWidth)
            entry->vc->view()->resize(itemsView_->width(), entry->vc->view()->height());
        return QRectF(entry->vc->view()->geometry());
    }
    platform::ViewController* vc = ds->makeItemViewController(item->item, dataContext_, isLast, this);
    if (!vc)
        return {};
    auto entry = std::make_shared<ReusableViewController>();
    entry->vc = vc;
    entry->debugID = debugID_++;
    pool_.push_back(entry);
    bind(entry, item);
    attach(vc, x, y, width, heightFor(vc->view(), item->item, ds));
    entry->followsWidth = layoutMode_ != LayoutMode::grid && isSubviewOf(vc->view(), itemsView_);
    if (entry->followsWidth)
        vc->view()->resize(itemsView_->width(), vc->view()->height());
    return QRectF(vc->view()->geometry());
}

void KRStack::bind(
    const std::shared_ptr<ReusableViewController>& entry, const std::shared_ptr<DataSourceItem>& item)
{
    entry->inUse = true;
    item->reusableViewController = entry;
}

double KRStack::heightFor(QWidget* view, const std::any& item, KRStackDataSource* ds) const
{
    // A view that has taken a size of its own (a card that measures its text,
    // a row sized to its title, a grid cell) keeps its height; a view that
    // never had one is as tall as its data source says the item is.
    if (layoutMode_ == LayoutMode::grid || view->testAttribute(Qt::WA_Resized))
        return view->height();
    const double height = ds->itemSize(item, dataContext_).height();
    return height > 0 ? height : view->height();
}

void KRStack::attach(platform::ViewController* vc, double x, double y, double width, double height)
{
    if (parentVC_ && vc->parentController() != parentVC_)
        parentVC_->addChild(vc);
    QWidget* view = vc->view();
    // Reparenting walks the window's focus chain: a view kept in the items
    // view stays there.
    if (view->parentWidget() != itemsView_) {
        view->setParent(itemsView_);
        // Tab reaches the new view where the stack is, not after the
        // window's other views.
        toolkit::placeInKeyViewLoop(view);
    }
    view->setGeometry(int(x), int(y), int(width), int(height));
    view->show();
}

void KRStack::free(ReusableViewController& entry)
{
    entry.inUse = false;
    if (!entry.vc)
        return;
    if (onlyItemsInSight_) {
        // Handed to another item soon: it stays where it is, hidden. A view
        // that holds the focus gives it up first, so that hiding it does not
        // send the focus (and the scroll position) along the window.
        if (entry.vc->isViewLoaded()) {
            if (holdsFocus(entry.vc))
                QApplication::focusWidget()->clearFocus();
            entry.vc->view()->hide();
        }
        return;
    }
    if (entry.vc->isViewLoaded()) {
        entry.vc->view()->hide();
        entry.vc->view()->setParent(nullptr);
    }
    entry.vc->removeFromParent();
    entry.vc->setParent(freeHolder_.get());
}

void KRStack::report(std::optional<double> height)
{
    if (onResizedMethod_)
        onResizedMethod_(context_, std::nullopt, height);
}

void KRStack::resetContentHeight()
{
    dataSourceItems_.clear();
    for (const auto& entry : pool_) {
        if (entry->inUse)
            free(*entry);
        delete entry->vc.data();
    }
    pool_.clear();
    report(0.0);
}

void KRStack::scrollToItem(platform::ViewController* viewController)
{
    const auto visible = visibleRect_.value();
    if (!visible || !viewController)
        return;
    const QRectF r = *visible;
    const QRectF f(viewController->view()->geometry());
    if (f.top() >= r.top() && f.top() + f.height() <= r.top() + r.height())
        return;
    if (!focusMethod_)
        return;
    if (f.top() > r.top() && r.height() > f.height())
        focusMethod_(context_, 0, f.top() + f.height() - r.height());
    else
        focusMethod_(context_, 0, f.top());
}

void KRStack::scrollToItemLater(platform::ViewController* viewController)
{
    QPointer<platform::ViewController> target(viewController);
    platform::mainAsync([self = shared_from_this(), target] {
        if (target)
            self->scrollToItem(target);
    });
}

void KRStack::itemDidResize(platform::ViewController* viewController)
{
    if (layoutMode_ != LayoutMode::vertical)
        return;
    if (onlyItemsInSight_) {
        // A view that takes its height while the stack configures it is
        // placed by that layout; only a view that grows by itself (a card
        // opened for editing) is scrolled into sight.
        const bool duringLayout = layingOut_;
        layoutItems();
        if (!duringLayout)
            scrollToItem(viewController);
        return;
    }
    std::vector<std::shared_ptr<ReusableViewController>> placed;
    for (const auto& item : dataSourceItems_)
        if (auto entry = item->reusableViewController.lock(); entry && entry->inUse && entry->vc)
            placed.push_back(entry);
    std::stable_sort(placed.begin(), placed.end(),
        [](const auto& a, const auto& b) { return a->vc->view()->y() < b->vc->view()->y(); });
    double y = 0;
    bool after = false;
    for (const auto& entry : placed) {
        QWidget* view = entry->vc->view();
        if (after)
            view->move(0, int(y));
        if (entry->vc == viewController)
            after = true;
        y = view->geometry().y() + view->height() + verticalSpacing;
    }
    report(y);
    scrollToItem(viewController);
}

std::vector<platform::ViewController*> KRStack::poolViewControllers() const
{
    std::vector<platform::ViewController*> list;
    for (const auto& entry : pool_)
        list.push_back(entry->vc);
    return list;
}

platform::ViewController* KRStack::viewControllerAt(std::size_t index) const
{
    if (index >= dataSourceItems_.size())
        return nullptr;
    auto entry = dataSourceItems_[index]->reusableViewController.lock();
    return entry && entry->inUse ? entry->vc.data() : nullptr;
}

std::any KRStack::itemAt(std::size_t index) const
{
    return index < dataSourceItems_.size() ? dataSourceItems_[index]->item : std::any();
}

} // namespace popups
