#pragma once

#include "platform/ViewController.h"
#include "platform/menu/Responder.h"

#include <QPointer>
#include <QStringList>

#include <memory>

#include <QFrame>
class QPushButton;
#include <QStackedWidget>

namespace windows {

class WindowManager;
class LibraryCoordinatorProtocol;

// The main window's content while a user is signed in: the tab bar (the
// box the tab buttons go into), the line under it, the tab view with one
// page per tab and the Shop Now button. It answers the reader, library and
// tab commands while the focus is inside it.
class TabContentViewController : public platform::ViewController, public platform::Responder {
    Q_OBJECT
public:
    static constexpr int tabBarHeight = 50;

    explicit TabContentViewController(QObject* parent = nullptr);

    // The selectors this controller answers.
    static const QStringList& commands();

    void showTabBar(bool show);
    void focusLibrarySearch();

    bool shopNowEnabled = false;
    std::weak_ptr<LibraryCoordinatorProtocol> libraryCoordinatorDelegate;
    std::weak_ptr<WindowManager> windowManagerInternalDelegate;

    QWidget* tabContainer() const { return tabContainer_; }
    QFrame* tabContainerBox() const { return tabContainerBox_; }
    QFrame* lineUnderTabBar() const { return lineUnderTabBar_; }
    QStackedWidget* tabView() const { return tabView_; }
    QPushButton* shopNowButton() const { return shopNowButton_; }
    int tabViewTop() const { return tabViewTop_; }

    // platform::Responder
    bool respondsToSelector(const QString& selector) const override;
    void performSelector(const QString& selector, QObject* sender) override;
    bool validateMenuItem(QAction* item) override;

protected:
    void loadView() override;
    void viewDidLayout() override;

private:
    void layoutBar();

    QPointer<QWidget> tabContainer_;
    QPointer<QFrame> tabContainerBox_;
    QPointer<QFrame> lineUnderTabBar_;
    QPointer<QStackedWidget> tabView_;
    QPointer<QPushButton> shopNowButton_;
    int tabViewTop_ = tabBarHeight;
};

} // namespace windows
