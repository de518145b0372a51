#pragma once

#include "platform/ViewController.h"
#include "popups/KRStack.h"
#include "toolkit/views/ColorView.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace popups {

// A scrolling vertical stack of child view controllers.
class StackViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit StackViewController(QObject* parent = nullptr);

    // From the "Panels" storyboard, view loaded, with the scroll view's
    // accessibility label and help.
    static StackViewController* instantiate(
        const QString& accessibilityLabel, const QString& accessibilityHelp);

    virtual void removeAllItems();
    virtual void addItem(platform::ViewController* viewController);
    // Scrolls so that the row's view is reached.
    virtual void scrollToItem(platform::ViewController* viewController);

    QScrollArea* scrollView() const { return scrollView_; }
    QWidget* itemsView() const { return itemsView_; }
    QVBoxLayout* stackView() const { return stackView_; }
    const QList<QPointer<platform::ViewController>>& itemVCs() const { return itemVCs_; }

protected:
    void loadView() override;

private:
    QPointer<QScrollArea> scrollView_;
    QPointer<QWidget> itemsView_;
    QVBoxLayout* stackView_ = nullptr;
    QList<QPointer<platform::ViewController>> itemVCs_;
};

// The same stack without a scroll view; its view can take the rows' height.
class NoScrollStackViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit NoScrollStackViewController(QObject* parent = nullptr);

    virtual void removeAllItems();
    virtual void addItem(platform::ViewController* viewController);
    // The view's height becomes the sum of its rows' heights.
    virtual void fitHeightToItems();

    QVBoxLayout* stackView() const { return stackView_; }
    const QList<QPointer<platform::ViewController>>& itemVCs() const { return itemVCs_; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QVBoxLayout* stackView_ = nullptr;
    QList<QPointer<platform::ViewController>> itemVCs_;
};

// A scroll view hosting a KRStack, keeping the stack's visible rectangle,
// its content height and its scroll requests in step with the scroll view.
class ScrollingStackViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit ScrollingStackViewController(QObject* parent = nullptr);
    ~ScrollingStackViewController() override;

    // Set before the view loads.
    KRStack::LayoutMode layoutMode = KRStack::LayoutMode::vertical;

    virtual void scrollViewChanged();
    virtual void updateVisibleRect();

    QScrollArea* scrollView() const { return scrollView_; }
    QWidget* itemsView() const { return itemsView_; }
    int itemsViewHeight() const { return itemsViewHeight_; }
    const std::shared_ptr<KRStack>& krStack() const { return krStack_; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QScrollArea> scrollView_;
    QPointer<QWidget> itemsView_;
    int itemsViewHeight_ = 0;
    // Set while the view takes the content's height.
    bool followingContent_ = false;
    std::shared_ptr<KRStack> krStack_;
    std::weak_ptr<KRStackProtocol> stackDelegate_;
};

// A stack container that paints the popup grey (#F6F6F6) once layer-backed.
class ColorStackView : public toolkit::ColorView {
    Q_OBJECT
public:
    explicit ColorStackView(QWidget* parent = nullptr);
};

// Puts a view controller's view into a container, replacing what was there;
// without one the container is hidden. The height (when given) follows the
// view's height, or becomes 0.
void embed(platform::ViewController* viewController, QWidget* container, int* heightConstraint = nullptr);

} // namespace popups
