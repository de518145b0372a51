#include "toolkit/collections/KRCollectionView.h"

#include "platform/ViewController.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/input/KeyEvent.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/accessibility/ToolkitAccessibility.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/views/KeyViewLoop.h"
#include "toolkit/views/ResponderMessages.h"
#include "toolkit/views/TrackingArea.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <utility>

namespace toolkit {

using platform::KeyCode::DownArrow;
using platform::KeyCode::LeftArrow;
using platform::KeyCode::Return;
using platform::KeyCode::RightArrow;
using platform::KeyCode::Space;
using platform::KeyCode::Tab;
using platform::KeyCode::UpArrow;

namespace {

// Whether the focus is being handed on from a focused view that went out
// of sight (a reloaded strip's item, a card that changed its look): the
// window passes it along its chain with the reason Tab, though no key was
// pressed.
class FocusHandOverWatch : public QObject {
public:
    static bool handingOver()
    {
        static FocusHandOverWatch* watch = [] {
            auto* made = new FocusHandOverWatch;
            made->setParent(qApp);
            qApp->installEventFilter(made);
            return made;
        }();
        return watch->handingOver_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide || handingOver_ || !watched->isWidgetType())
            return false;
        auto* hidden = static_cast<QWidget*>(watched);
        QWidget* focused = QApplication::focusWidget();
        if (focused && !hidden->isWindow() && (focused == hidden || hidden->isAncestorOf(focused))) {
            handingOver_ = true;
            QTimer::singleShot(0, this, [this] { handingOver_ = false; });
        }
        return false;
    }

private:
    bool handingOver_ = false;
};

} // namespace

// KRCollectionViewItem

KRCollectionViewItem::KRCollectionViewItem(QWidget* parent)
    : QWidget(parent)
{
    installToolkitAccessibility();
    new FixedDelayClicks(
        this, this, [this] { takeAction(); }, [this] { takeAction(); });
}

void KRCollectionViewItem::setItemsResponders(
    std::optional<std::vector<KRCollectionViewResponders>> responders)
{
    itemsResponders_ = std::move(responders);
    currentResponder.reset();
    // The collection view walks the elements itself: the window's key-view
    // loop passes over them and every other view of the item (a card's
    // body), so that Tab visits each element once and lands on nothing else.
    for (QWidget* view : findChildren<QWidget*>()) {
        if (view->focusPolicy() & Qt::TabFocus)
            view->setFocusPolicy(static_cast<Qt::FocusPolicy>(view->focusPolicy() & ~Qt::TabFocus));
    }
    if (itemsResponders_) {
        for (const auto& element : *itemsResponders_) {
            if (element.view)
                element.view->setFocusPolicy(
                    static_cast<Qt::FocusPolicy>(element.view->focusPolicy() & ~Qt::TabFocus));
        }
    }
}

void KRCollectionViewItem::setFocusRing(bool on)
{
    focusRing_ = on;
    if (on && !focusWatch_)
        focusWatch_ = connect(
            qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    else if (!on && focusWatch_)
        disconnect(std::exchange(focusWatch_, {}));
    // Without the ring no element keeps the focused look the collection
    // view's walk gave it (nor carries it to the next item of a reused view).
    if (!on)
        resignElements();
    update();
}

void KRCollectionViewItem::resignElements()
{
    if (!itemsResponders_ || !currentResponder)
        return;
    for (const auto& element : *itemsResponders_)
        if (element.view && !element.view->hasFocus())
            sendResignFirstResponder(element.view);
    currentResponder.reset();
}

void KRCollectionViewItem::focusMoved(QWidget* now)
{
    // No focus widget at all (the window went to the background) leaves the
    // ring where it is, as does the focus inside the item or on the
    // collection view that walks its items.
    if (!focusRing_ || !now || now == this || isAncestorOf(now))
        return;
    if (qobject_cast<KRCollectionView*>(now) && now->isAncestorOf(this))
        return;
    setFocusRing(false);
}

void KRCollectionViewItem::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (focusRing_) {
        QPainter painter(this);
        drawFocusRing(painter, QRectF(rect()));
    }
}

void KRCollectionViewItem::takeAction()
{
    if (auto d = keyDelegate.lock())
        d->onItemClicked(context);
}

void KRCollectionViewItem::prepareForReuse()
{
    resignElements();
    keyDelegate.reset();
    context.reset();
    setItemsResponders(std::nullopt);
}

// TrackingCollectionView

TrackingCollectionView::TrackingCollectionView(QWidget* parent)
    : CollectionView(parent)
    , LayerBacked(viewport())
    , borderColor(cloud2Color())
    , backgroundColor(cloud2Color())
{
}

void TrackingCollectionView::setWantsLayer(bool wants)
{
    layerSupport_.setWantsLayer(wants);
    if (Layer* l = layerSupport_.layer()) {
        l->setBorderColor(borderColor);
        l->setBackgroundColor(backgroundColor);
    }
}

void TrackingCollectionView::paintEvent(QPaintEvent* event)
{
    CollectionView::paintEvent(event);
    QPainter painter(viewport());
    layerSupport_.paint(painter);
}

void TrackingCollectionView::enterEvent(QEnterEvent*)
{
    forwardMouseEntered(this);
}

void TrackingCollectionView::leaveEvent(QEvent*)
{
    forwardMouseExited(this);
}

// KRCollectionView

namespace {

// What a screen reader is told has the focus when an item is current: its
// current element when that is a named element of its own (a card's
// button), else the item.
QWidget* elementShowingFocus(KRCollectionViewItem* item)
{
    if (item->hasResponders() && item->currentResponder
        && *item->currentResponder < static_cast<int>(item->itemsResponders()->size())) {
        QWidget* view = (*item->itemsResponders())[*item->currentResponder].view;
        const auto label = platform::Accessibility::label(view);
        if (view && view->isVisible() && platform::Accessibility::isElement(view) && label
            && !label->isEmpty()
            && (!platform::Accessibility::hasRole(view)
                || platform::Accessibility::role(view) != platform::AccessibilityRole::None))
            return view;
    }
    return item;
}

} // namespace

void KRCollectionView::showFocusOn(KRCollectionViewItem* item)
{
    platform::Accessibility::setShownFocus(this, item ? elementShowingFocus(item) : nullptr);
}

KRCollectionView::KRCollectionView(QWidget* parent)
    : TrackingCollectionView(parent)
{
    trackFocusChanges();
    FocusHandOverWatch::handingOver();
}

KRCollectionViewItem* KRCollectionView::itemAt(int index) const
{
    return qobject_cast<KRCollectionViewItem*>(itemAtIndex(index));
}

void KRCollectionView::selectOnly(int index)
{
    selectItems({ IndexPath { 0, index } }, CollectionScrollPosition::TopLeft);
}

void KRCollectionView::clearFocus(const IndexPathSet& indexPaths)
{
    for (const auto& path : indexPaths) {
        KRCollectionViewItem* item = itemAt(path.item);
        if (!item)
            continue;
        item->setFocusRing(false);
        item->currentResponder.reset();
        if (QWidget* shown = platform::Accessibility::shownFocus(this);
            shown && (shown == item || item->isAncestorOf(shown)))
            showFocusOn(nullptr);
        if (!item->itemsResponders())
            continue;
        for (const auto& element : *item->itemsResponders()) {
            if (element.focusMethod)
                element.focusMethod(false);
            sendResignFirstResponder(element.view);
        }
    }
}

void KRCollectionView::focusItem(const IndexPathSet& indexPaths)
{
    if (indexPaths.empty())
        return;
    const int index = indexPaths.begin()->item;
    if (KRCollectionViewItem* item = itemAt(index)) {
        selectOnly(index);
        focus(item, true);
    }
}

void KRCollectionView::resignItemResponders()
{
    const auto selected = selectedItemIndex();
    if (!selected)
        return;
    KRCollectionViewItem* item = itemAt(*selected);
    if (!item || !item->hasResponders())
        return;
    for (const auto& element : *item->itemsResponders())
        sendResignFirstResponder(element.view);
}

void KRCollectionView::focus(KRCollectionViewItem* item, bool fromStart)
{
    if (!item)
        return;
    item->setFocusRing(true);
    if (!item->hasResponders()) {
        showFocusOn(item);
        return;
    }
    resignItemResponders();
    const auto& elements = *item->itemsResponders();
    // An element that holds the keyboard focus already (a card's cover
    // button) is the current one: no second element shows as focused. While
    // another window is active (the download-complete popup) the element is
    // the one its own window gives the focus back to.
    QWidget* focused = item->window() ? item->window()->focusWidget() : QApplication::focusWidget();
    for (std::size_t i = 0; focused && i < elements.size(); ++i)
        if (elements[i].view == focused) {
            if (elements[i].focusMethod)
                elements[i].focusMethod(true);
            item->currentResponder = static_cast<int>(i);
            // The element has the keyboard focus itself.
            showFocusOn(nullptr);
            return;
        }
    const int index = fromStart ? 0 : static_cast<int>(elements.size()) - 1;
    if (elements[index].focusMethod)
        elements[index].focusMethod(true);
    sendBecomeFirstResponder(elements[index].view);
    item->currentResponder = index;
    showFocusOn(item);
}

std::optional<int> KRCollectionView::selectedItemIndex() const
{
    const auto selection = selectionIndexPaths();
    if (selection.empty())
        return std::nullopt;
    return selection.begin()->item;
}

void KRCollectionView::ringOffSelected()
{
    if (const auto s = selectedItemIndex()) {
        if (KRCollectionViewItem* item = qobject_cast<KRCollectionViewItem*>(itemAtIndex(*s, false)))
            item->setFocusRing(false);
    }
}

void KRCollectionView::leave(bool forwards)
{
    showFocusOn(nullptr);
    ringOffSelected();
    deselectAll();
    resignItemResponders();
    // The elements of the items were walked already: on past them.
    if (forwards)
        selectKeyViewFollowing(this, KeyViewScope::SkipDescendants);
    else
        selectKeyViewPreceding(this, KeyViewScope::SkipDescendants);
}

void KRCollectionView::moveCurrentElement(KRCollectionViewItem* item, int from, int to)
{
    const auto& elements = *item->itemsResponders();
    item->currentResponder = to;
    if (elements[from].focusMethod)
        elements[from].focusMethod(false);
    sendResignFirstResponder(elements[from].view);
    if (elements[to].focusMethod)
        elements[to].focusMethod(true);
    sendBecomeFirstResponder(elements[to].view);
    showFocusOn(item);
}

void KRCollectionView::stepFocus(bool forwards)
{
    const auto s = selectedItemIndex();
    if (!s)
        return;
    KRCollectionViewItem* item = itemAt(*s);
    if (!item)
        return;
    if (item->hasResponders()) {
        if (!item->currentResponder) {
            focus(item, forwards);
            return;
        }
        const int c = *item->currentResponder;
        const int element = forwards ? c + 1 : c - 1;
        if (element >= 0 && element < static_cast<int>(item->itemsResponders()->size())) {
            moveCurrentElement(item, c, element);
            return;
        }
    }
    // Past the item's last (first) element, or an item without elements: on
    // to the neighbouring item, or out of the collection view.
    item->setFocusRing(false);
    resignItemResponders();
    deselectAll();
    const int neighbour = forwards ? *s + 1 : *s - 1;
    if (KRCollectionViewItem* next = neighbour >= 0 ? itemAt(neighbour) : nullptr) {
        selectOnly(neighbour);
        focus(next, forwards);
        return;
    }
    leave(forwards);
}

void KRCollectionView::focusNextItem()
{
    stepFocus(true);
}

void KRCollectionView::focusPreviousItem()
{
    stepFocus(false);
}

void KRCollectionView::activateCurrentResponder()
{
    const auto s = selectedItemIndex();
    if (!s)
        return;
    KRCollectionViewItem* item = itemAt(*s);
    if (!item || !item->hasResponders() || !item->currentResponder)
        return;
    const auto& elements = *item->itemsResponders();
    const int c = *item->currentResponder;
    if (c < static_cast<int>(elements.size()) && elements[c].actionMethod)
        elements[c].actionMethod();
}

void KRCollectionView::keyPressEvent(QKeyEvent* event)
{
    const auto key = platform::KeyEvent::fromQt(*event);
    const bool shift = key.hasShift();
    auto d = keyDelegate.lock();
    switch (key.keyCode) {
    case Return:
    case Space:
        // Acted on when the key goes up.
        activateKeyDown_ = true;
        return;
    case Tab:
        if (d)
            shift ? d->onPrevious() : d->onNext();
        else
            shift ? focusPreviousItem() : focusNextItem();
        return;
    case LeftArrow:
    case RightArrow:
        if (d) {
            key.keyCode == LeftArrow ? d->onPrevious() : d->onNext();
            return;
        }
        if (shift)
            return;
        break;
    case DownArrow:
        if (d)
            d->onDownArrow();
        else
            leave(true);
        return;
    case UpArrow:
        if (d)
            d->onUpArrow();
        else
            leave(false);
        return;
    default:
        break;
    }
    TrackingCollectionView::keyPressEvent(event);
}

void KRCollectionView::keyReleaseEvent(QKeyEvent* event)
{
    const auto key = platform::KeyEvent::fromQt(*event);
    if ((key.keyCode == Return || key.keyCode == Space) && activateKeyDown_) {
        activateKeyDown_ = false;
        if (auto d = keyDelegate.lock())
            d->onActivate();
        else
            activateCurrentResponder();
        return;
    }
    TrackingCollectionView::keyReleaseEvent(event);
}

void KRCollectionView::focusInEvent(QFocusEvent* event)
{
    TrackingCollectionView::focusInEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        // Back in the window: the focus is where the collection showed it,
        // told after Qt tells of the collection view.
        if (const QPointer<QWidget> shown = platform::Accessibility::shownFocus(this))
            QTimer::singleShot(0, this, [this, shown] {
                if (shown && platform::Accessibility::shownFocus(this) == shown && hasFocus())
                    platform::Accessibility::postFocusChanged(shown);
            });
        return;
    }
    if (!platform::Accessibility::isFullKeyboardAccessEnabled())
        return;
    // Handed on from a view that hid: no key brought the focus, so nothing
    // scrolls and no item takes it.
    if (FocusHandOverWatch::handingOver())
        return;
    if (auto d = keyDelegate.lock()) {
        d->onFocusChanged(true);
        return;
    }
    if (auto* home = dynamic_cast<HomeScreenStripsProtocol*>(platform::ViewController::owning(this)))
        home->scrollToCollectionView(this);
    deselectAll();
    resignItemResponders();
    if (numberOfItemsInSection(0) > 0) {
        selectOnly(0);
        if (KRCollectionViewItem* first = itemAt(0))
            focus(first, true);
    }
}

void KRCollectionView::focusOutEvent(QFocusEvent* event)
{
    TrackingCollectionView::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (auto d = keyDelegate.lock()) {
        d->onFocusChanged(false);
        return;
    }
    showFocusOn(nullptr);
    ringOffSelected();
    deselectAll();
    resignItemResponders();
}

// KeyboardNavCollectionView

KeyboardNavCollectionView::KeyboardNavCollectionView(QWidget* parent)
    : CollectionView(parent)
{
}

void KeyboardNavCollectionView::keyPressEvent(QKeyEvent* event)
{
    const auto key = platform::KeyEvent::fromQt(*event);
    auto d = keyDelegate.lock();
    if (!d) {
        CollectionView::keyPressEvent(event);
        return;
    }
    switch (key.keyCode) {
    case Tab:
        key.hasShift() ? d->onPrevious() : d->onNext();
        return;
    case LeftArrow:
        d->onPrevious();
        return;
    case RightArrow:
        d->onNext();
        return;
    case DownArrow:
        d->onDownArrow();
        return;
    case UpArrow:
        d->onUpArrow();
        return;
    default:
        CollectionView::keyPressEvent(event);
    }
}

} // namespace toolkit
