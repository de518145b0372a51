#pragma once

#include "platform/ViewController.h"
#include "popups/PopupPanelViewController.h"
#include "reader/panels/SlideAnimation.h"
#ifndef Q_MOC_RUN
#include "rx/Rx.h"
#endif

#include <QPointer>

#include <cstdint>
#include <memory>

namespace panels {

// The navigation stack of a side panel: one page shown at a time, pushed
// pages slide in from the right, popped ones give way to the page below
// sliding back from the left. Only the visible page is a child controller
// and in the view; the pages below live in the stack. Escape released inside
// the panel is reported on escapedEntered.
class PanelViewController2 : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr std::uint16_t VK_Escape = 53;

    explicit PanelViewController2(QObject* parent = nullptr);
    ~PanelViewController2() override;

    double animationDuration = 0.5;
    popups::SimpleStack<QPointer<platform::ViewController>> panelStack;
    const rx::BehaviorRelay<int> _panelPopped { 0 };
    const rx::BehaviorRelay<bool> _escapedEntered { false };
    // Kept by the reader's side-panel host; the stack never reads it.
    double width = 336;

    rx::Observable<int> panelPopped() const { return _panelPopped.asObservable(); }
    rx::Observable<bool> escapedEntered() const { return _escapedEntered.asObservable(); }

    // The page on top, or none.
    platform::ViewController* visiblePage() const;

    virtual void setRoot(platform::ViewController* viewController);
    // Answers whether a page was popped.
    virtual bool pop(bool animated);
    // A page already deeper in the stack is popped back to (never stacked
    // twice); the visible page again changes nothing.
    virtual void push(platform::ViewController* viewController, bool animated);

    bool isAnimating() const { return animation_ && animation_->isRunning(); }

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hold(platform::ViewController* page);
    void place(platform::ViewController* page, const QPoint& origin);
    void finishCovering(platform::ViewController* shown, platform::ViewController* removed);
    void recalculateKeyViewLoop(platform::ViewController* shown);

    std::shared_ptr<SlideAnimation> animation_;
};

} // namespace panels
