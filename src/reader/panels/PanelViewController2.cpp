/*
 * Keeps a stack of pages and shows the top one inside a single container view, sliding pages
 * sideways as they come and go. Pushing and popping change the stack at once, then run a slide or
 * skip it; both routes end in the same completion step, which settles the shown page and detaches
 * the other. A page that is covered but still stacked therefore has no place in the view tree
 * until a pop brings it back. Pops and the Escape key are reported through relays.
 */
#include "reader/panels/PanelViewController2.h"

#include "platform/input/KeyEvent.h"
#include "toolkit/layout/LayoutHelpers.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/KeyViewLoop.h"

#include <QKeyEvent>

#include <algorithm>

namespace panels {

PanelViewController2::PanelViewController2(QObject* parent)
    : platform::ViewController(parent)
{
}

PanelViewController2::~PanelViewController2()
{
    // This runs in the destructor's body because the members are destroyed right after it.
    if (animation_)
        animation_->finish();
}

void PanelViewController2::loadView()
{
    auto* container = new toolkit::ColorView;
    container->resize(int(width), 600);
    setView(container);
}

void PanelViewController2::viewDidLoad()
{
    view()->installEventFilter(this);
    _panelPopped.accept(0);
    _escapedEntered.accept(false);
}

// Null means either an empty stack or a top page that has been destroyed, since the stack's
// entries are QPointers.
platform::ViewController* PanelViewController2::visiblePage() const
{
    const auto* top = panelStack.top();
    return top ? top->data() : nullptr;
}

void PanelViewController2::hold(platform::ViewController* page)
{
    // The stack keeps the pages that nobody else owns.
    if (!page->parent())
        page->setParent(this);
}

void PanelViewController2::place(platform::ViewController* page, const QPoint& origin)
{
    QWidget* pageView = page->view();
    pageView->resize(view()->size());
    pageView->move(origin);
    toolkit::pinSize(pageView, view());
}

void PanelViewController2::setRoot(platform::ViewController* viewController)
{
    if (!viewController)
        return;
    while (pop(false)) { }
    hold(viewController);
    if (!childControllers().contains(viewController))
        addChild(viewController);
    QWidget* pageView = viewController->view();
    pageView->setParent(view());
    // Tab reaches the page where the panel is.
    toolkit::placeInKeyViewLoop(pageView);
    pageView->raise();
    pageView->show();
    place(viewController, QPoint(0, 0));
    panelStack.push(viewController);
}

void PanelViewController2::push(platform::ViewController* viewController, bool animated)
{
    if (!viewController)
        return;
    // The first page has nothing to slide over, so it becomes the root at once and the animated
    // flag is ignored.
    if (panelStack.isEmpty()) {
        setRoot(viewController);
        return;
    }
    if (visiblePage() == viewController)
        return;
    const auto& items = panelStack.items;
    if (std::find(items.begin(), items.end(), QPointer<platform::ViewController>(viewController))
        != items.end()) {
        // Already on the stack: go back to it.
        while (visiblePage() != viewController && pop(animated)) { }
        return;
    }
    if (animation_)
        animation_->finish();
    platform::ViewController* previous = visiblePage();
    const int w = view()->width();
    hold(viewController);
    QWidget* pageView = viewController->view();
    pageView->setGeometry(w, 0, w, view()->height());
    panelStack.push(viewController);
    pageView->setParent(view());
    toolkit::placeInKeyViewLoop(pageView);
    if (previous && previous->isViewLoaded())
        pageView->stackUnder(previous->view());
    pageView->raise();
    pageView->show();
    if (!childControllers().contains(viewController))
        addChild(viewController);
    toolkit::pinSize(pageView, view());

    // Any of the three objects may be destroyed before the slide ends; the QPointers then read
    // null instead of dangling.
    QPointer<platform::ViewController> shown(viewController);
    QPointer<platform::ViewController> covered(previous);
    QPointer<PanelViewController2> self(this);
    const auto completion = [self, shown, covered] {
        if (self)
            self->finishCovering(shown, covered);
    };
    if (animated) {
        // At a width of 336 the new page moves from x 336 to 0 while the previous one moves from 0
        // to -336.
        std::vector<SlideAnimation::Move> moves { { pageView, QPoint(w, 0), QPoint(0, 0) } };
        if (previous)
            moves.push_back({ previous->view(), QPoint(0, 0), QPoint(-w, 0) });
        animation_ = SlideAnimation::run(std::move(moves), animationDuration, completion);
    } else {
        completion();
    }
}

bool PanelViewController2::pop(bool animated)
{
    // The last page is never popped; this refusal also ends the loops that call pop until it
    // returns false.
    if (panelStack.count() < 2)
        return false;
    if (animation_)
        animation_->finish();
    // The entry is copied before the stack drops it, because top() gives a pointer to the entry.
    QPointer<platform::ViewController> removed = *panelStack.top();
    panelStack.pop();
    QPointer<platform::ViewController> shown = *panelStack.top();
    const int w = view()->width();
    if (shown) {
        // The page below was detached when it was covered, so its controller and view are attached
        // again here.
        if (!childControllers().contains(shown))
            addChild(shown);
        QWidget* shownView = shown->view();
        shownView->setGeometry(-w, 0, w, view()->height());
        shownView->setParent(view());
        toolkit::placeInKeyViewLoop(shownView);
        if (removed && removed->isViewLoaded())
            shownView->stackUnder(removed->view());
        shownView->show();
        place(shown, QPoint(-w, 0));
    }
    QPointer<PanelViewController2> self(this);
    const auto completion = [self, shown, removed] {
        if (self)
            self->finishCovering(shown, removed);
    };
    // If the page below has been destroyed there is nothing to slide in, and the completion runs
    // at once to detach the removed page.
    if (animated && shown) {
        std::vector<SlideAnimation::Move> moves { { shown->view(), QPoint(-w, 0), QPoint(0, 0) } };
        if (removed)
            moves.push_back({ removed->view(), QPoint(0, 0), QPoint(w, 0) });
        animation_ = SlideAnimation::run(std::move(moves), animationDuration, completion);
    } else {
        completion();
    }
    // The value is the page count before this pop: going from 3 pages to 2 reports 3. It is sent
    // without waiting for the slide to end.
    _panelPopped.accept(int(panelStack.count()) + 1);
    return true;
}

// After a push, "removed" is the covered page, which is still on the stack; after a pop it has
// left the stack. Either page may be null.
void PanelViewController2::finishCovering(platform::ViewController* shown, platform::ViewController* removed)
{
    if (shown) {
        shown->view()->move(0, 0);
        toolkit::pinSize(shown->view(), view());
    }
    if (removed && removed != shown) {
        // A view that has meanwhile been given another parent is left where it is.
        if (removed->isViewLoaded() && removed->view()->parentWidget() == view()) {
            removed->view()->hide();
            removed->view()->setParent(nullptr);
        }
        if (childControllers().contains(removed))
            removed->removeFromParent();
        // Still the stack's to free, with the stack.
        if (!removed->parent())
            removed->setParent(this);
    }
    recalculateKeyViewLoop(shown);
}

void PanelViewController2::recalculateKeyViewLoop(platform::ViewController* shown)
{
    // Qt's focus chain follows the widget tree; nothing to recalculate.
    (void)shown;
}

bool PanelViewController2::eventFilter(QObject* watched, QEvent* event)
{
    // The base class sees each event first, but an Escape release on the panel's view is taken
    // whatever it answered.
    const bool handled = platform::ViewController::eventFilter(watched, event);
    if (watched == view() && event->type() == QEvent::KeyRelease) {
        const auto key = platform::KeyEvent::fromQt(*static_cast<QKeyEvent*>(event));
        if (key.keyCode == VK_Escape) {
            _escapedEntered.accept(true);
            return true;
        }
    }
    return handled;
}

} // namespace panels
