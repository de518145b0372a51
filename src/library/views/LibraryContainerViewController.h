#pragma once

#include "library/model/LibraryCoordinatorProtocol.h"

#include "platform/ViewController.h"

#include <QPointer>

#include <functional>
#include <memory>

class QHBoxLayout;
class QPushButton;
class QStackedWidget;

namespace library {

// The Library tab: the Library, Classes and Explore buttons over one view at
// a time, and the info panel slid in at the side.
class LibraryContainerViewController : public platform::ViewController {
    Q_OBJECT
public:
    std::weak_ptr<LibraryCoordinatorProtocol> delegate;

    // Adds a child and shows it.
    void embed(platform::ViewController* child);
    // Replaces the current child by the given one.
    void transition(platform::ViewController* to);
    platform::ViewController* current() const { return current_; }

    QPushButton* tabButton1() const { return tab1_; }
    QPushButton* tabButton2() const { return tab2_; }
    QPushButton* tabButton3() const { return tab3_; }
    void selectTabButton(QPushButton* button);
    // Accessibility texts of the tab bar for the selected tab (from 1).
    void updateTabAccessibility(int selectedTab);
    // Shows the Classes and Explore buttons as the delegate has them (only
    // when the library is not empty).
    void setupTabButtons(bool libraryIsEmpty);

    void showInfoPanel(platform::ViewController* panel, std::function<void()> completion);
    void hideInfoPanel();
    platform::ViewController* infoPanel() const { return panel_; }

protected:
    void loadView() override;

private:
    void tabClicked(int tab);

    QPushButton* tab1_ = nullptr;
    QPushButton* tab2_ = nullptr;
    QPushButton* tab3_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QHBoxLayout* body_ = nullptr;
    QPointer<platform::ViewController> current_;
    QPointer<platform::ViewController> panel_;
};

} // namespace library
