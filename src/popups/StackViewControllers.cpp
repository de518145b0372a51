/*
 * Provides containers that show the views of child controllers as a vertical stack, with or
 * without scrolling. Two of them keep rows in a box layout that ends in a stretch, and share
 * addRow and removeRows, which rely on that stretch being last. ScrollingStackViewController
 * instead hands its items view to a KRStack: the stack reports scroll targets and content heights
 * through callbacks, and the controller reports the visible rectangle back. embed is separate and
 * swaps the single view that fills a container.
 */
#include "popups/StackViewControllers.h"

#include "toolkit/palette/Theme.h"

#include "platform/accessibility/Accessibility.h"
#include "popups/LayoutHelpers.h"
#include "popups/Storyboards.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/views/ColorView.h"

#include <QEvent>
#include <QScrollBar>

namespace popups {
namespace {

QWidget* whiteView()
{
    auto* view = new toolkit::ColorView;
    view->setBackgroundColorRole(toolkit::ColorRole::Ground);
    view->setWantsLayer(true);
    return view;
}

// Adopts the controller unless the owner already has it, then puts its view below the existing
// rows. The measure widget supplies the width and the provisional position.
void addRow(platform::ViewController* owner, QVBoxLayout* stack, QWidget* measure,
    QList<QPointer<platform::ViewController>>& itemVCs, platform::ViewController* vc)
{
    if (vc->parentController() != owner)
        owner->addChild(vc);
    QWidget* view = vc->view();
    // Gives the row its width before its height is frozen below; the height it has at this point
    // is the one it keeps.
    view->setGeometry(0, measure->height(), measure->width(), view->height());
    // Rows keep their own height and take the stack's width.
    view->setFixedHeight(view->height());
    // The last item is the stretch, so new rows go just before it: with two rows the count is 3
    // and the new one goes in at index 2.
    stack->insertWidget(stack->count() - 1, view);
    itemVCs.append(vc);
}

// Empties the stack and also releases all of the owner's child controllers, not only those listed
// in itemVCs, so an owner should not keep other children it still needs.
void removeRows(
    platform::ViewController* owner, QVBoxLayout* stack, QList<QPointer<platform::ViewController>>& itemVCs)
{
    // Stops at one item, the trailing stretch, which addRow needs for its insert position.
    while (stack->count() > 1) {
        QLayoutItem* item = stack->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
        }
        // takeAt hands over the layout item but does not delete the widget, so the item is freed
        // here on its own.
        delete item;
    }
    for (platform::ViewController* child : owner->childControllers()) {
        child->removeFromParent();
        // Deferred, so a row whose own signal led to this call still exists until control is back
        // in the event loop.
        child->deleteLater();
    }
    itemVCs.clear();
}

QVBoxLayout* makeStack(QWidget* host)
{
    auto* stack = new QVBoxLayout(host);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The stretch takes up spare height, which keeps the rows together at the top.
    stack->addStretch(1);
    return stack;
}

} // namespace

StackViewController::StackViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

StackViewController* StackViewController::instantiate(
    const QString& accessibilityLabel, const QString& accessibilityHelp)
{
    auto* controller = instantiateController<StackViewController>("Panels", "StackViewController");
    // Loads the view first, because loadView creates the scroll view that gets the label and help.
    controller->view();
    platform::Accessibility::setLabel(controller->scrollView_, accessibilityLabel);
    platform::Accessibility::setHelp(controller->scrollView_, accessibilityHelp);
    return controller;
}

void StackViewController::loadView()
{
    auto* root = new QWidget;
    scrollView_ = new QScrollArea(root);
    scrollView_->setFrameShape(QFrame::NoFrame);
    // The scroll area sizes the items view itself: it fills the viewport when the rows are short
    // and scrolls when they need more room.
    scrollView_->setWidgetResizable(true);
    itemsView_ = new QWidget;
    stackView_ = makeStack(itemsView_);
    scrollView_->setWidget(itemsView_);
    pinToEdges(scrollView_, root);
    setView(root);
}

void StackViewController::removeAllItems()
{
    removeRows(this, stackView_, itemVCs_);
}

void StackViewController::addItem(platform::ViewController* viewController)
{
    if (!viewController)
        return;
    view();
    addRow(this, stackView_, itemsView_, itemVCs_, viewController);
}

void StackViewController::scrollToItem(platform::ViewController* viewController)
{
    if (!viewController || !viewController->isViewLoaded())
        return;
    QWidget* target = viewController->view();
    for (int i = 0; i < stackView_->count(); ++i) {
        if (stackView_->itemAt(i)->widget() == target) {
            // Rows added just before have no final geometry yet. Activating the layout places
            // them, so the position read next is current.
            itemsView_->layout()->activate();
            scrollView_->verticalScrollBar()->setValue(target->geometry().bottom() + 1);
            return;
        }
    }
}

NoScrollStackViewController::NoScrollStackViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void NoScrollStackViewController::loadView()
{
    QWidget* root = whiteView();
    stackView_ = makeStack(root);
    setView(root);
}

void NoScrollStackViewController::viewDidLoad()
{
    // The stack view sits flush with the top and the bottom.
    stackView_->setContentsMargins(0, 0, 0, 0);
}

void NoScrollStackViewController::removeAllItems()
{
    removeRows(this, stackView_, itemVCs_);
}

void NoScrollStackViewController::addItem(platform::ViewController* viewController)
{
    if (!viewController)
        return;
    addRow(this, stackView_, view(), itemVCs_, viewController);
}

// Sums the heights of the rows; the stretch has no widget and is skipped. Rows of 40 and 60 give
// 100, and an empty stack gives 0. The sum is exact only because the stack has no spacing or
// margins.
void NoScrollStackViewController::fitHeightToItems()
{
    int height = 0;
    for (int i = 0; i < stackView_->count(); ++i)
        if (QWidget* w = stackView_->itemAt(i)->widget())
            height += w->height();
    view()->resize(view()->width(), height);
}

ScrollingStackViewController::ScrollingStackViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

ScrollingStackViewController::~ScrollingStackViewController()
{
    // Taken off while this object is still whole, so events from the viewport's own teardown do
    // not reach eventFilter.
    if (scrollView_)
        scrollView_->viewport()->removeEventFilter(this);
    krStack_.reset();
}

void ScrollingStackViewController::loadView()
{
    QWidget* root = whiteView();
    scrollView_ = new QScrollArea(root);
    scrollView_->setFrameShape(QFrame::NoFrame);
    // The controller sets the items view's size from the heights the stack reports, so the scroll
    // area must not resize it.
    scrollView_->setWidgetResizable(false);
    itemsView_ = new QWidget;
    scrollView_->setWidget(itemsView_);
    pinToEdges(scrollView_, root);
    setView(root);
}

// Creates the stack once the views exist and connects the two directions. The callbacks hold a
// guarded pointer, since the stack may call them after this controller is gone.
void ScrollingStackViewController::viewDidLoad()
{
    QPointer<ScrollingStackViewController> self(this);
    krStack_ = KRStack::create(
        itemsView_, this, std::any(), layoutMode,
        [self](const std::any&, double, double y) {
            if (self && self->scrollView_)
                self->scrollView_->verticalScrollBar()->setValue(int(y));
        },
        [self](const std::any&, std::optional<double>, std::optional<double> height) {
            // A report without a height leaves the size alone; the width in the report is not
            // used, as the viewport decides it.
            if (!self || !height)
                return;
            // Compared as whole pixels, so small fractional changes cause no resize: after 120.7
            // the stored height is 120, and 120.2 changes nothing.
            if (self->itemsViewHeight_ != int(*height)) {
                self->itemsViewHeight_ = int(*height);
                self->itemsView_->resize(self->scrollView_->viewport()->width(), self->itemsViewHeight_);
                // A view inside a container keeps the room the container gives
                // it (the scroll view then scrolls); a new content height is no
                // new layout of the view, so the scroll position stays.
                QWidget* root = self->view();
                if (!root->parentWidget()) {
                    // While this flag is set, viewDidLayout does not jump to the top, so growing
                    // content keeps the reader's place.
                    self->followingContent_ = true;
                    root->resize(root->width(), self->itemsViewHeight_);
                    self->followingContent_ = false;
                }
            }
        });
    stackDelegate_ = krStack_;
    // Reports a first rectangle now, since the signals connected below fire only on a later
    // change.
    updateVisibleRect();
    // Scrolling and resizing the scroll view report the visible rectangle.
    connect(
        scrollView_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrollViewChanged(); });
    connect(
        scrollView_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrollViewChanged(); });
    scrollView_->viewport()->installEventFilter(this);
}

bool ScrollingStackViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: child events arrive while the scroll view is half destroyed.
    if (event->type() == QEvent::Resize && scrollView_ && watched == scrollView_->viewport()) {
        if (itemsView_)
            itemsView_->resize(
                scrollView_->viewport()->width(), std::max(itemsViewHeight_, itemsView_->height()));
        updateVisibleRect();
    }
    return platform::ViewController::eventFilter(watched, event);
}

// A layout that comes from outside starts again at the top; one caused by the content's own height
// is left out.
void ScrollingStackViewController::viewDidLayout()
{
    if (scrollView_ && !followingContent_)
        scrollView_->verticalScrollBar()->setValue(0);
}

void ScrollingStackViewController::updateVisibleRect()
{
    if (!krStack_ || !scrollView_)
        return;
    const QWidget* viewport = scrollView_->viewport();
    const QPoint origin(
        scrollView_->horizontalScrollBar()->value(), scrollView_->verticalScrollBar()->value());
    // The rectangle is in the items view's coordinates: scrolled down by 120 in a viewport of 300
    // by 200, it is (0, 120) with size 300 by 200.
    krStack_->visibleRect().accept(QRectF(QRect(origin, viewport->size())));
}

void ScrollingStackViewController::scrollViewChanged()
{
    updateVisibleRect();
}

ColorStackView::ColorStackView(QWidget* parent)
    : toolkit::ColorView(parent)
{
    setBackgroundColorRole(toolkit::ColorRole::SunkenGround);
}

// Replaces whatever the container shows with the controller's view. Earlier child views are
// detached but not deleted here. A null controller hides the container and reports height 0, and
// heightConstraint may be null when the caller needs no height.
void embed(platform::ViewController* viewController, QWidget* container, int* heightConstraint)
{
    if (!container)
        return;
    // findChildren returns its own list, so detaching children inside the loop does not disturb
    // it. Only direct children are taken, which leaves each detached view's own contents intact.
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (container->layout())
            container->layout()->removeWidget(child);
        child->hide();
        child->setParent(nullptr);
    }
    if (!viewController) {
        container->hide();
        if (heightConstraint)
            *heightConstraint = 0;
        return;
    }
    QWidget* view = viewController->view();
    pinToEdges(view, container);
    view->show();
    if (heightConstraint)
        *heightConstraint = view->height();
    container->show();
    // The container takes over the view's background, with its colour role when it has one. A view
    // that has no layer gives an invalid colour instead.
    auto* colorContainer = qobject_cast<toolkit::ColorView*>(container);
    auto* colorView = qobject_cast<toolkit::ColorView*>(view);
    if (colorContainer && colorContainer->layer()) {
        toolkit::Layer* viewLayer = colorView ? colorView->layer() : nullptr;
        if (viewLayer && viewLayer->backgroundColorRole())
            colorContainer->layer()->setBackgroundColorRole(
                *viewLayer->backgroundColorRole(), viewLayer->backgroundColor());
        else
            colorContainer->layer()->setBackgroundColor(viewLayer ? viewLayer->backgroundColor() : QColor());
    }
}

} // namespace popups
