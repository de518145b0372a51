#pragma once

#include "library/model/LibraryCoordinatorProtocol.h"

#include "platform/ViewController.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/accessibility/RotorProtocols.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/BaseViews.h"
#include "toolkit/views/ColorView.h"

#include <QColor>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

class QStackedWidget;

namespace library {

// The Library tab: a tab bar with "My Library" and, by the user's flags,
// "Classes" and "Explore", over a main view that shows one library screen
// at a time; the book information panel slides in over it from the right.
class LibraryContainerViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr int tabBarHeight = 44;
    static constexpr double infoPanelSlideSeconds = 0.5;
    static constexpr int infoPanelWidth = 420;

    LibraryContainerViewController();

    std::weak_ptr<LibraryCoordinatorProtocol> delegate;
    // The window's rotor lists: the tab bar and its shown tabs register
    // whenever the tab accessibility changes, until the container goes.
    toolkit::RotorRegistrar rotors;
    void addRotorItems();

    // Applies the brand's colours (the view must be loaded).
    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    const std::shared_ptr<shell::AppConfiguration>& appConfig() const { return appConfig_; }

    // Adds a child and shows it at once.
    void embed(platform::ViewController* child);
    // Replaces the current screen by another; the library view selects tab 1.
    void transition(platform::ViewController* to);
    platform::ViewController* current() const { return current_; }

    toolkit::BasicButton* tabButton1() const { return tab1_; }
    toolkit::BasicButton* tabButton2() const { return tab2_; }
    toolkit::BasicButton* tabButton3() const { return tab3_; }
    toolkit::BasicBox* tabContainerBox() const { return tabBox_; }
    QPushButton* lastButton() const { return lastButton_; }
    // The main view's distance from the top: 44 with a tab bar, else 0.
    int mainViewTop() const { return mainViewTop_; }
    QWidget* mainView() const { return mainView_; }

    void selectTabButton(QPushButton* button);
    // Accessibility texts of the tab bar for the selected tab (from 1).
    void updateTabAccessibility(int selectedTab);
    // The tabs' descriptions only ("Tab %d of %d, selected").
    void updateTabDescriptions(int selectedTab);
    // Shows and titles the tab buttons from the delegate's flags and picks
    // the first selected tab; an empty library opens on a web page.
    void setupTabButtons(bool libraryIsEmpty);
    void selectSecondTab();

    // The panel slides in over 0.5 s; the completion runs at its end.
    void showInfoPanel(platform::ViewController* panel, std::function<void()> completion);
    // Removes the panel at once.
    void hideInfoPanel();
    platform::ViewController* infoPanel() const { return panel_; }

    QColor buttonUnselectedColor;
    QColor buttonSelectedColor;
    QImage selectedButtonImage;

protected:
    void viewWillDisappear() override;
    void loadView() override;
    void viewDidLoad() override;

private:
    void bindTabButtons();
    void styleTab(toolkit::BasicButton* button, const QString& title);
    void setTabTitle(toolkit::BasicButton* button, const QString& title);
    void placeMainView();
    void placePanel(double offset);
    void slideStep(int generation, double start);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<shell::AppConfiguration> appConfig_;
    QPointer<toolkit::ColorView> theView_;
    QPointer<toolkit::ColorView> topBorder_;
    QPointer<toolkit::BasicBox> tabBox_;
    QPointer<toolkit::BasicButton> tab1_;
    QPointer<toolkit::BasicButton> tab2_;
    QPointer<toolkit::BasicButton> tab3_;
    QPointer<QWidget> mainView_;
    QStackedWidget* stack_ = nullptr;
    QPointer<QPushButton> lastButton_;
    QPointer<platform::ViewController> current_;
    QPointer<platform::ViewController> panel_;
    QPointer<QWidget> panelView_;
    int mainViewTop_ = 0;
    double panelOffset_ = 0;
    int slideGeneration_ = 0;
};

} // namespace library
