/*
 * Keeps a scroll area filled with views for the items in or near sight, and takes the views of the
 * others back into a pool. A reload fixes the item count and empties the slots; layout passes then
 * ask the layout which items lie near the visible rectangle, recycle the rest and have the data
 * source make what is lacking. Scrolling, resizing and layout changes all end in such a pass. The
 * item views, their identities and the item count share one index, that of section 0. A view
 * holding the keyboard focus is kept out of the recycling, and a reload tries to hand it back to
 * the same item.
 */
#include "toolkit/collections/CollectionView.h"

#include "platform/MainClock.h"
#include "platform/input/KeyEvent.h"
#include "toolkit/accessibility/ToolkitAccessibility.h"
#include "toolkit/views/KeyViewLoop.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QScrollBar>

namespace toolkit {
namespace {

// The time in seconds between two steps of a scroll animation.
constexpr double animationFrame = 1.0 / 60.0;
// Items made beyond the visible part, so that a small scroll finds them.
constexpr double overscan = 64;

// A control inside the view counts as well, so an item stays while one of its inner controls has
// the focus.
bool holdsFocus(const QWidget* view)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && view && (focus == view || view->isAncestorOf(focus));
}

// The controls of an item view that can take the focus, in their order.
QList<QWidget*> focusableControls(QWidget* view)
{
    // The view comes first when it takes the focus itself, so a place in this list can be looked
    // up again in another view built the same way.
    QList<QWidget*> controls;
    if (view->focusPolicy() != Qt::NoFocus)
        controls.append(view);
    for (QWidget* child : view->findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus)
            controls.append(child);
    return controls;
}

} // namespace

void CollectionViewLayout::invalidateLayout()
{
    // The cache has to go before the pass, which would otherwise place the items by the old
    // attributes.
    forgetCachedLayout();
    if (collectionView_)
        collectionView_->layoutItems();
}

// The reference points into the cache and holds until the attributes are worked out again or
// forgotten.
const std::vector<flow::LayoutAttributes>& CollectionViewFlowLayout::allAttributes()
{
    static const std::vector<flow::LayoutAttributes> none;
    CollectionView* view = collectionView();
    if (!view || view->numberOfSections() == 0)
        return none;
    const int n = view->numberOfItemsInSection(0);
    const flow::Rect frame = view->frame();
    // The sizes sizeForItem answers are not part of this comparison: when they change while the
    // count stays the same, the layout must be invalidated or the data reloaded.
    if (cached_ && cached_->count == n && cached_->width == frame.width && cached_->height == frame.height
        && cached_->itemSize.width == itemSize.width && cached_->itemSize.height == itemSize.height
        && cached_->sectionInset == sectionInset && cached_->interitem == minimumInteritemSpacing
        && cached_->line == minimumLineSpacing && cached_->direction == scrollDirection)
        return cached_->attributes;
    flow::FlowLayoutSpec spec;
    // The size function is asked for every item, in sight or not, since each size can shift the
    // items after it.
    for (int i = 0; i < n; ++i)
        spec.itemSizes.push_back(sizeForItem ? sizeForItem({ 0, i }) : itemSize);
    spec.sectionInset = sectionInset;
    spec.minimumInteritemSpacing = minimumInteritemSpacing;
    spec.minimumLineSpacing = minimumLineSpacing;
    spec.direction = scrollDirection;
    cached_ = Cache { n, frame.width, frame.height, itemSize, sectionInset, minimumInteritemSpacing,
        minimumLineSpacing, scrollDirection, flow::flowLayout(spec, frame.width, frame.height) };
    return cached_->attributes;
}

std::vector<flow::LayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const flow::Rect& rect)
{
    return flow::attributesInRect(allAttributes(), rect);
}

std::optional<flow::LayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItem(
    const IndexPath& indexPath)
{
    if (indexPath.section != 0)
        return std::nullopt;
    const auto& all = allAttributes();
    if (indexPath.item < 0 || indexPath.item >= static_cast<int>(all.size()))
        return std::nullopt;
    // The attributes are taken to stand in item order, one for each item.
    return all[indexPath.item];
}

flow::Size CollectionViewFlowLayout::collectionViewContentSize()
{
    return flow::contentSize(allAttributes(), sectionInset);
}

CollectionView::CollectionView(QWidget* parent)
    : QScrollArea(parent)
    , document_(new QWidget)
{
    // Screen readers see the list through the toolkit's scroll-area interface.
    installToolkitAccessibility();
    setFrameShape(QFrame::NoFrame);
    setWidget(document_);
    // layoutItems sets the document's size from the layout; the scroll area must not resize it to
    // the viewport.
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    setCollectionViewLayout(new CollectionViewFlowLayout);
}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(CollectionViewLayout* layout)
{
    // The old layout is deleted, but setting the same one again keeps it and just runs a pass.
    // With null, no pass runs and the present views stay where they are.
    if (layout_ && layout_ != layout)
        delete layout_.data();
    layout_ = layout;
    if (layout_) {
        layout_->setParent(this);
        layout_->collectionView_ = this;
    }
    layoutItems();
}

void CollectionView::reloadData()
{
    // The view that holds the focus stays out of the pool (hidden there, it
    // would let the focus go) until its item is found again.
    QWidget* held = nullptr;
    QString heldIdentity;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i])
            continue;
        // Only a focused view with an identity is held back, because without one its item could
        // not be found again after the reload.
        if (!held && i < identities_.size() && !identities_[i].isEmpty() && holdsFocus(items_[i])) {
            held = items_[i];
            heldIdentity = identities_[i];
            continue;
        }
        pool_.enqueue(items_[i]);
    }
    items_.clear();
    identities_.clear();
    // The delegate is not told that the selection is gone.
    selection_.clear();
    applied_.clear();
    auto source = dataSource.lock();
    // A negative count is taken as zero before the cast, which would turn it into a huge size.
    if (source && source->numberOfSections(this) > 0)
        items_.resize(static_cast<std::size_t>(std::max(0, source->numberOfItems(this, 0))));
    identities_.resize(items_.size());
    // The count may be the same as before while the item sizes differ, so the cache cannot be
    // relied on to notice.
    if (layout_)
        layout_->forgetCachedLayout();
    // This comes before the layout pass, so that the held view already fills its slot and the pass
    // does not make a second one for that item.
    if (held)
        keepFocusThroughReload(held, heldIdentity);
    layoutItems();
}

void CollectionView::keepFocusThroughReload(QWidget* held, const QString& identity)
{
    // Which of the view's controls had the focus, by its place among them.
    const QList<QWidget*> before = focusableControls(held);
    const qsizetype control = before.indexOf(QApplication::focusWidget());
    auto source = dataSource.lock();
    int index = -1;
    // The first item with the identity wins. Without a match, or without a data source, the held
    // view goes to the pool and gives up the focus.
    for (int i = 0; source && i < static_cast<int>(items_.size()); ++i) {
        if (source->identityForItem(this, { 0, i }) == identity) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        pool_.enqueue(held);
        return;
    }
    // Both fields must be set before the item is made: the data source calls makeItem from within
    // that call, and makeItem compares them.
    held_ = held;
    heldIndex_ = index;
    QWidget* item = itemAtIndex(index);
    heldIndex_ = -1;
    if (held_) {
        // The data source made the item without asking for a spare view.
        QWidget* spare = held_;
        held_ = nullptr;
        if (item && item != spare) {
            const QList<QWidget*> after = focusableControls(item);
            // The control at the same place takes the focus, or the item itself when the new view
            // has fewer controls or the old place is unknown.
            QWidget* target = control >= 0 && control < after.size() ? after[control] : item;
            target->setFocus(Qt::OtherFocusReason);
        }
        // The spare goes to the pool after the focus has moved, as hiding it earlier would send
        // the focus elsewhere.
        pool_.enqueue(spare);
    }
}

QWidget* CollectionView::makeItem(const QString& identifier)
{
    if (identifier.isEmpty())
        return nullptr;
    // The held view is given out only while its own item is being made and under the same
    // identifier; a request for another item gets a view from the pool.
    if (held_ && makingIndex_ >= 0 && makingIndex_ == heldIndex_ && reuseIdentifier(held_) == identifier) {
        // The same thing again: the view keeps its focus and what it shows.
        QWidget* view = held_;
        // Clearing this tells keepFocusThroughReload that the view was taken.
        held_ = nullptr;
        return view;
    }
    return pool_.dequeue(identifier);
}

QWidget* CollectionView::makeItemView(int index)
{
    auto source = dataSource.lock();
    if (!source)
        return nullptr;
    // Set just for the duration of the call, so that makeItem can tell which item it is asked for.
    makingIndex_ = index;
    QWidget* item = source->itemForIndexPath(this, { 0, index });
    makingIndex_ = -1;
    if (!item)
        return nullptr;
    // A widget given a new parent is hidden; place shows it again.
    if (item->parentWidget() != document_)
        item->setParent(document_);
    items_[index] = item;
    if (identities_.size() < items_.size())
        identities_.resize(items_.size());
    // The identity is stored now, because at a reload the data source may already answer for its
    // new data.
    identities_[index] = source->identityForItem(this, { 0, index });
    return item;
}

int CollectionView::itemViewCount() const
{
    return static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](const auto& i) { return !i.isNull(); }));
}

int CollectionView::numberOfSections() const
{
    // This asks the data source each time, whereas the item count is the one from the last reload.
    auto source = dataSource.lock();
    return source ? source->numberOfSections(const_cast<CollectionView*>(this)) : 0;
}

int CollectionView::numberOfItemsInSection(int section) const
{
    return section == 0 ? static_cast<int>(items_.size()) : 0;
}

// Making a view on demand changes the object behind a const method, hence the cast. The new view
// is placed at once, outside a pass; if the layout has no attributes for it, it exists but is not
// placed.
QWidget* CollectionView::itemAtIndex(int index, bool makeIfNecessary) const
{
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return nullptr;
    if (!items_[index] && makeIfNecessary) {
        auto* self = const_cast<CollectionView*>(this);
        if (QWidget* item = self->makeItemView(index)) {
            if (layout_) {
                if (auto a = layout_->layoutAttributesForItem({ 0, index })) {
                    self->applied_[index] = *a;
                    self->place(item, *a);
                }
            }
        }
    }
    return items_[index];
}

void CollectionView::selectItems(const IndexPathSet& indexPaths, unsigned scrollPosition)
{
    // Replaces the whole selection without telling the delegate.
    selection_ = indexPaths;
    if (scrollPosition != CollectionScrollPosition::None && !indexPaths.empty() && layout_) {
        if (auto a = layout_->layoutAttributesForItem(*indexPaths.begin())) {
            const flow::Rect v = visibleRect();
            // Starting from the present position leaves an axis without its flag alone. From (0,
            // 300) with the first item at (120, 900), Top leads to (0, 900) and TopLeft to (120,
            // 900).
            flow::Point target { v.x, v.y };
            if (scrollPosition & CollectionScrollPosition::Left)
                target.x = a->frame.x;
            if (scrollPosition & CollectionScrollPosition::Top)
                target.y = a->frame.y;
            scrollPoint(target);
        }
    }
}

void CollectionView::deselectAll()
{
    selection_.clear();
}

void CollectionView::deselectItems(const IndexPathSet& indexPaths)
{
    for (const auto& p : indexPaths)
        selection_.erase(p);
}

// Tells the delegate the differences only: going from items 2 and 3 to 3 and 4 reports 2 as
// deselected, then 4 as selected, and the same selection again reports nothing.
void CollectionView::changeSelection(const IndexPathSet& next)
{
    IndexPathSet removed;
    IndexPathSet added;
    for (const auto& p : selection_) {
        if (!next.count(p))
            removed.insert(p);
    }
    for (const auto& p : next) {
        if (!selection_.count(p))
            added.insert(p);
    }
    // The new selection is stored first, so a delegate that asks for it during the calls gets the
    // new one.
    selection_ = next;
    auto d = delegate.lock();
    if (d && !removed.empty())
        d->didDeselectItems(this, removed);
    if (d && !added.empty())
        d->didSelectItems(this, added);
}

flow::Rect CollectionView::frame() const
{
    return { static_cast<double>(x()), static_cast<double>(y()), static_cast<double>(width()),
        static_cast<double>(height()) };
}

// In document coordinates: the scroll bar values are the origin.
flow::Rect CollectionView::visibleRect() const
{
    return { static_cast<double>(horizontalScrollBar()->value()),
        static_cast<double>(verticalScrollBar()->value()), static_cast<double>(viewport()->width()),
        static_cast<double>(viewport()->height()) };
}

void CollectionView::scrollPoint(const flow::Point& point)
{
    // The scroll bars limit the values to their range, and a change of either comes back through
    // scrollContentsBy, which lays out the items.
    horizontalScrollBar()->setValue(qRound(point.x));
    verticalScrollBar()->setValue(qRound(point.y));
}

void CollectionView::animateScrollPoint(const flow::Point& point, double seconds, std::function<void()> done)
{
    // Starting another animation ends this one at its next step, and its done is then not called.
    const int generation = ++animationGeneration_;
    const flow::Rect start = visibleRect();
    // A duration of 0.11 s gives 6 frames. One shorter than two frames gives a single step, which
    // jumps to the point and calls done before this method returns.
    const int frames = std::max(1, static_cast<int>(seconds / animationFrame));
    QPointer<CollectionView> self(this);
    // The pending frame holds the step, the step itself only a weak
    // reference: the animation is freed when its last frame has run.
    auto step = std::make_shared<std::function<void(int)>>();
    const std::weak_ptr<std::function<void(int)>> weakStep = step;
    *step = [self, generation, start, point, frames, done, weakStep](int frame) {
        if (!self || self->animationGeneration_ != generation)
            return;
        if (frame >= frames) {
            self->scrollPoint(point);
            if (done)
                done();
            return;
        }
        // Each position is worked out from the start, so rounding does not add up: from 0 to 600
        // in 6 frames, the first step lands on 100.
        const double t = static_cast<double>(frame) / frames;
        self->scrollPoint({ start.x + (point.x - start.x) * t, start.y + (point.y - start.y) * t });
        if (auto next = weakStep.lock())
            platform::mainAfter(animationFrame, [next, frame] { (*next)(frame + 1); });
    };
    (*step)(1);
}

void CollectionView::place(QWidget* item, const flow::LayoutAttributes& a)
{
    item->setGeometry(qRound(a.frame.x), qRound(a.frame.y), qRound(a.frame.width), qRound(a.frame.height));
    // The effect exists only while the item is translucent. A recycled view may still carry one
    // from its last use, so a full alpha removes it, and Qt deletes it with that.
    if (a.alpha < 1) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(item->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(item);
            item->setGraphicsEffect(effect);
        }
        effect->setOpacity(a.alpha);
    } else if (item->graphicsEffect()) {
        item->setGraphicsEffect(nullptr);
    }
    // Asked relative to the document, so an item is not shown again on each pass while the
    // collection view itself is hidden.
    if (!item->isVisibleTo(document_))
        item->show();
}

void CollectionView::layoutItems()
{
    // Resizing the document can move the scroll bars, which calls this again through
    // scrollContentsBy; the inner call must not touch the slots while a pass is running.
    if (laying_ || !layout_)
        return;
    laying_ = true;
    ++layoutPasses_;
    const flow::Size content = layout_->collectionViewContentSize();
    // The document is never smaller than the viewport, even with no items.
    document_->resize(std::max(qRound(content.width), viewport()->width()),
        std::max(qRound(content.height), viewport()->height()));
    // Widened on all sides: an 800 x 600 viewport scrolled to (0, 1000) asks for 928 x 728 from
    // (-64, 936).
    flow::Rect sight = visibleRect();
    sight.x -= overscan;
    sight.y -= overscan;
    sight.width += 2 * overscan;
    sight.height += 2 * overscan;
    const auto attributes = layout_->layoutAttributesForElementsInRect(sight);
    applied_.clear();
    std::vector<bool> shown(items_.size(), false);
    for (const auto& a : attributes) {
        if (a.item >= 0 && a.item < static_cast<int>(items_.size()))
            shown[a.item] = true;
    }
    // Items out of sight go back first (except one holding the focus), so
    // that the items coming into sight can have them.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // A focused view out of sight stays at its old place but gets no applied attributes in
        // this pass.
        if (shown[i] || !items_[i] || holdsFocus(items_[i]))
            continue;
        pool_.enqueue(items_[i]);
        items_[i] = nullptr;
        if (i < identities_.size())
            identities_[i].clear();
    }
    for (const auto& a : attributes) {
        if (a.item < 0 || a.item >= static_cast<int>(items_.size()))
            continue;
        // A view already in its slot is only placed again; its content is not refreshed, which
        // takes a reload.
        QWidget* item = items_[a.item] ? items_[a.item].data() : makeItemView(a.item);
        // The slot stays empty, and the next pass that has the item in sight asks for it again.
        if (!item)
            continue;
        applied_[a.item] = a;
        place(item, a);
    }
    laying_ = false;
}

std::optional<flow::LayoutAttributes> CollectionView::appliedAttributes(int index) const
{
    const auto it = applied_.find(index);
    return it == applied_.end() ? std::nullopt : std::optional(it->second);
}

bool CollectionView::event(QEvent* event)
{
    // Tab is caught here because QWidget's own event handling would move the focus along Qt's
    // chain before keyPressEvent saw it.
    if (event->type() == QEvent::KeyPress && isTabKey(*static_cast<QKeyEvent*>(event))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QScrollArea::event(event);
}

void CollectionView::moveSelection(int qtKey)
{
    const int n = numberOfItemsInSection(0);
    if (n == 0)
        return;
    // With several items selected the lowest index counts as the current one; with none, any arrow
    // selects item 0.
    int current = selection_.empty() ? -1 : selection_.begin()->item;
    int step = 1;
    if (qtKey == Qt::Key_Up || qtKey == Qt::Key_Down) {
        // One line: the number of items that share the current item's line.
        if (layout_ && current >= 0) {
            const auto here = layout_->layoutAttributesForItem({ 0, current });
            int perLine = 0;
            for (int i = 0; i < n && here; ++i) {
                const auto a = layout_->layoutAttributesForItem({ 0, i });
                // Items are on one line when their tops are equal. With 10 items in lines of 4,
                // Down from item 5 goes to 9, and from item 7 the step to 11 is cut to 9.
                if (a && a->frame.y == here->frame.y)
                    ++perLine;
            }
            step = std::max(1, perLine);
        }
    }
    const bool forward = qtKey == Qt::Key_Right || qtKey == Qt::Key_Down;
    // In a right-to-left layout Left goes forward and Right back; Up and Down keep their sense.
    const bool visualForward
        = isRightToLeft() && (qtKey == Qt::Key_Left || qtKey == Qt::Key_Right) ? !forward : forward;
    int next = current < 0 ? 0 : current + (visualForward ? step : -step);
    next = std::clamp(next, 0, n - 1);
    // The move leaves one item selected. At either end the clamped index equals the current one,
    // so a single selection stays and the delegate hears nothing.
    changeSelection({ IndexPath { 0, next } });
    selectItems(selection_, CollectionScrollPosition::None);
}

void CollectionView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        moveSelection(event->key());
        // The arrows stop here; the scroll area would use them to scroll.
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift-Tab is recognised both as Backtab and as Tab with the Shift modifier.
        if (event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier))
            selectKeyViewPreceding(this);
        else
            selectKeyViewFollowing(this);
        return;
    default:
        QScrollArea::keyPressEvent(event);
    }
}

void CollectionView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so the pass measures the viewport after the resize.
    QScrollArea::resizeEvent(event);
    layoutItems();
}

void CollectionView::scrollContentsBy(int dx, int dy)
{
    // The base class moves the document before the pass brings in the items now in sight.
    QScrollArea::scrollContentsBy(dx, dy);
    // New items come into sight; layouts that depend on the visible part
    // are asked again too.
    if (layout_ && layout_->shouldInvalidateLayoutForBoundsChange(visibleRect()))
        layout_->forgetCachedLayout();
    layoutItems();
}

} // namespace toolkit
