#pragma once

#include "platform/ViewController.h"
#include "rx/Rx.h"

#include <QParallelAnimationGroup>
#include <QPointer>

#include <vector>

namespace popups {

// A last-in-first-out list, bottom first.
template <class T> class SimpleStack {
public:
    void push(const T& item) { items.push_back(item); }
    // Does nothing when empty.
    void pop()
    {
        if (!items.empty())
            items.pop_back();
    }
    const T* top() const { return items.empty() ? nullptr : &items.back(); }
    std::size_t count() const { return items.size(); }
    bool isEmpty() const { return items.empty(); }

    std::vector<T> items;
};

// The content of small popup panels that show one page at a time: a push
// slides the new page in from the right, a pop slides the previous page back
// in from the left. Only the top page is a child and in the view hierarchy.
class PopupPanelViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr int borderSize = 5;
    static constexpr double animationDuration = 0.5;

    explicit PopupPanelViewController(QObject* parent = nullptr);
    ~PopupPanelViewController() override;

    // After each successful pop, how many pages the stack held before it.
    rx::Observable<int> panelPopped() const { return panelPopped_.asObservable(); }

    virtual void setContentSize(int width, int height);
    virtual void setRootViewController(platform::ViewController* viewController);
    virtual bool popViewController(bool animated);
    virtual void pushViewController(platform::ViewController* viewController, bool animated);

    QWidget* contentView() const { return contentView_; }
    const SimpleStack<QPointer<platform::ViewController>>& panelStack() const { return panelStack_; }
    bool isAnimating() const { return animation_ != nullptr; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void slide(QWidget* incoming, QWidget* outgoing, int outgoingX, platform::ViewController* covered);
    void finishCovering(platform::ViewController* covered);

    QPointer<QWidget> contentView_;
    SimpleStack<QPointer<platform::ViewController>> panelStack_;
    rx::BehaviorRelay<int> panelPopped_ { 0 };
    QPointer<QParallelAnimationGroup> animation_;
};

} // namespace popups
