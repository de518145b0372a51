/*
 * Shows one page controller at a time inside a bordered content view and keeps the pages beneath
 * it on a stack. Pushing and popping update the stack first, then bring in the new top page,
 * either by sliding both pages or by jumping straight to the final positions. Both routes end in
 * finishCovering(), which detaches the page that left. The stack holds weak pointers, so an entry
 * turns null if its page is deleted elsewhere.
 */
#include "popups/PopupPanelViewController.h"

#include <QPropertyAnimation>
#include <QWidget>

namespace popups {

PopupPanelViewController::PopupPanelViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

PopupPanelViewController::~PopupPanelViewController() = default;

void PopupPanelViewController::loadView()
{
    auto* root = new QWidget;
    contentView_ = new QWidget(root);
    contentView_->move(borderSize, borderSize);
    setView(root);
}

void PopupPanelViewController::viewDidLoad()
{
    view()->setAttribute(Qt::WA_TranslucentBackground);
    contentView_->setAttribute(Qt::WA_TranslucentBackground);
    // Zero cannot be mistaken for a pop, since a successful pop reports at least 2.
    panelPopped_.accept(0);
}

void PopupPanelViewController::setContentSize(int width, int height)
{
    view();
    contentView_->setFixedSize(width, height);
    // The border is added on both sides: content of 200 x 100 makes a view of 210 x 110.
    view()->resize(width + 2 * borderSize, height + 2 * borderSize);
}

void PopupPanelViewController::setRootViewController(platform::ViewController* viewController)
{
    while (popViewController(false)) { }
    if (!viewController)
        return;
    view();
    addChild(viewController);
    QWidget* page = viewController->view();
    page->setParent(contentView_);
    page->move(0, 0);
    page->show();
    panelStack_.push(viewController);
}

void PopupPanelViewController::pushViewController(platform::ViewController* viewController, bool animated)
{
    if (!viewController)
        return;
    if (panelStack_.isEmpty()) {
        setRootViewController(viewController);
        return;
    }
    platform::ViewController* top = *panelStack_.top();
    // Pushing the page already on top would otherwise stack it twice and make it cover itself.
    if (top == viewController)
        return;
    const int w = view()->width();
    QWidget* page = viewController->view();
    // Parks the page just past the right edge; slide() starts from wherever the page stands.
    page->move(w, 0);
    // Has to precede finishCovering(), which leaves the top page alone and would otherwise skip
    // the one being covered.
    panelStack_.push(viewController);
    page->setParent(contentView_);
    page->show();
    addChild(viewController);
    if (animated && top)
        slide(page, top->view(), -w, top);
    else {
        page->move(0, 0);
        finishCovering(top);
    }
}

bool PopupPanelViewController::popViewController(bool animated)
{
    // The last remaining page cannot be popped.
    if (panelStack_.count() < 2)
        return false;
    platform::ViewController* top = *panelStack_.top();
    panelStack_.pop();
    platform::ViewController* previous = *panelStack_.top();
    if (previous) {
        addChild(previous);
        QWidget* page = previous->view();
        page->move(-page->width(), 0);
        page->setParent(contentView_);
        page->show();
        if (animated && top)
            slide(page, top->view(), view()->width(), top);
        else {
            page->move(0, 0);
            finishCovering(top);
        }
    }
    // The count is already one lower here, so popping from three pages reports 3.
    panelPopped_.accept(int(panelStack_.count()) + 1);
    return true;
}

void PopupPanelViewController::slide(
    QWidget* incoming, QWidget* outgoing, int outgoingX, platform::ViewController* covered)
{
    auto* group = new QParallelAnimationGroup(this);
    auto* in = new QPropertyAnimation(incoming, "pos", group);
    in->setDuration(int(animationDuration * 1000));
    // No start value is set, so Qt animates from the position the page has when the group starts.
    in->setEndValue(QPoint(0, 0));
    auto* out = new QPropertyAnimation(outgoing, "pos", group);
    out->setDuration(int(animationDuration * 1000));
    out->setEndValue(QPoint(outgoingX, 0));
    group->addAnimation(in);
    group->addAnimation(out);
    // Either page may be deleted during the half-second slide, so the finish handler holds both
    // weakly.
    QPointer<QWidget> incomingView(incoming);
    QPointer<platform::ViewController> coveredPage(covered);
    connect(group, &QParallelAnimationGroup::finished, this, [this, incomingView, coveredPage, group] {
        if (incomingView)
            incomingView->move(0, 0);
        finishCovering(coveredPage);
        // A newer slide may have taken over animation_, and its pointer must survive the end of
        // this one.
        if (animation_ == group)
            animation_.clear();
    });
    animation_ = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// After an animated change this runs late, when the stack may have changed again. If a push is
// popped before its slide ends, the page it covered is back on top, and detaching it would empty
// the panel.
void PopupPanelViewController::finishCovering(platform::ViewController* covered)
{
    if (!covered)
        return;
    // A page that is (again) the top page stays where it is.
    if (!panelStack_.isEmpty() && *panelStack_.top() == covered)
        return;
    // Asking for view() on an unloaded page would load it just to hide it.
    if (covered->isViewLoaded()) {
        covered->view()->hide();
        covered->view()->setParent(nullptr);
    }
    covered->removeFromParent();
    // Covered and popped pages stay alive with the panel, outside its
    // children.
    covered->setParent(this);
}

} // namespace popups
