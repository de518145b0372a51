#pragma once

#include "platform/ViewController.h"
#include "reader/core/model/ReaderTypes.h"
#include "rx/Rx.h"
#include "shell/config/BrandedButton.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/ColorView.h"

#include <QColor>
#include <QPointer>
#include <QSplitter>

#include <memory>
#include <vector>

class BookProtocol;
class QAbstractButton;

namespace shell {
class AppConfiguration;
}

namespace reader {

class ReaderViewModel;

// The split view of a book tab. While the divider is hidden the side pane is
// collapsed and the divider may sit anywhere; while it shows, the divider
// stays 200 points away from both edges.
class MySplitView : public QSplitter {
    Q_OBJECT
public:
    static constexpr int minimumPaneWidth = 200;

    explicit MySplitView(QWidget* parent = nullptr);

    bool dividerHidden() const { return dividerHidden_; }
    void setDividerHidden(bool hidden);

    // The nearest divider position the split view allows.
    int constrainDividerPosition(int proposed) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool dividerHidden_ = false;
};

// One tab button and the panel it opens.
struct ButtonWithVCType {
    QPointer<toolkit::BasicButton> button;
    SplitViewControllerMasterVCType vctype = SplitViewControllerMasterVCType::none;
};

// The content of a book's reader tab: a strip of tab buttons (one per panel
// the brand lists) and a split view with the side panel and the reader. A
// tapped tab goes to the reader view model, which opens or closes its panel;
// the container follows the panel status to mark the open tab, to collapse
// the side pane and to remember its width.
class BookTabContentsViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double defaultPanelWidth = 336;
    static inline const QColor defaultSelectedButtonColor { 0xca, 0x50, 0x0f };
    static inline const QColor unselectedButtonColorValue { 0x2f, 0x2f, 0x39 };
    static inline const QColor enabledIconColor { 0xFA, 0xFA, 0xFA };
    static inline const QColor disabledIconColor { 0x3C, 0x3C, 0x3C };

    explicit BookTabContentsViewController(QObject* parent = nullptr);
    ~BookTabContentsViewController() override;

    std::weak_ptr<ReaderViewModel> readerViewModel;
    // The book whose tabs are offered (side-loading and figures decide
    // which are enabled).
    std::shared_ptr<BookProtocol> book;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    // The panel to open at the next layout; none opens nothing.
    SplitViewControllerMasterVCType lastOpened = SplitViewControllerMasterVCType::none;
    QColor selectedButtonColor = defaultSelectedButtonColor;
    QColor unselectedButtonColor = unselectedButtonColorValue;
    // The side panel width to come back to.
    double lastVisibleSize = defaultPanelWidth;
    bool isRTL = false;

    // Stores the configuration (without one the application cannot go on)
    // and builds the tab buttons.
    void configure(std::shared_ptr<shell::AppConfiguration> configuration);
    // Rebuilds the tab buttons; hideContents leaves out the contents tab
    // (while an assignment restricts the reader).
    void buildTabButtons(bool hideContents);
    const std::vector<ButtonWithVCType>& buttons() const { return buttons_; }
    // The button of a panel type, when exactly one has it.
    toolkit::BasicButton* buttonFor(SplitViewControllerMasterVCType type) const;
    // Gives the keyboard focus to the tab button of a panel type (after its
    // panel closed) while the tab is shown; answers whether it did.
    bool focusTabButton(SplitViewControllerMasterVCType type);

    // Hosts the controller's view on the reader side (once).
    void embedPanel(platform::ViewController* controller);
    // Shows the controller's view alone in the side pane; none empties the
    // pane. The controller stays its owner's: a view taken out of the pane
    // (or left in it when the container goes) is handed back unparented.
    void showSidePanel(platform::ViewController* controller);
    platform::ViewController* sidePanel() const { return sidePanel_; }
    void clearPanel();

    // 0 collapses the side pane and hides the divider.
    void setPanelWidth(double width);
    // The side pane's width, or the width to come back to while collapsed.
    double panelWidth() const;

    // The side panels follow the page's reading mode (0 Day, 1 Night,
    // 2 Sepia, 3 Cyan): dark in Night, as designed in the others.
    void setContentMode(int mode);
    int contentMode() const { return contentMode_; }

    QWidget* readerSide() const { return readerSide_; }
    QWidget* panelSide() const { return panelSide_; }
    MySplitView* splitView() const { return splitView_; }
    toolkit::ColorView* buttonGroup() const { return buttonGroup_; }

    // Opens the remembered panel, if any, through the reader view model.
    void reopenLastPanel();
    // True while that reopening runs (the panel then leaves the focus where
    // it is).
    bool isReopeningPanel() const { return reopening_; }
    void resetTabButtons();
    void updateTabButtons(const SplitViewControllerStatus& status);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override { reopenLastPanel(); }

private:
    toolkit::BasicButton* makeTabButton(const shell::BrandedButton& branded, int y);
    void bindViewModel();
    void setButtonLook(const ButtonWithVCType& entry, bool selected);
    static QString buttonTitle(const ButtonWithVCType& entry);

    QPointer<toolkit::ColorView> buttonGroup_;
    QPointer<MySplitView> splitView_;
    QPointer<QWidget> panelSide_;
    QPointer<QWidget> readerSide_;
    QPointer<toolkit::ThemeScope> panelTheme_;
    int contentMode_ = 0;
    QPointer<platform::ViewController> sidePanel_;
    std::vector<ButtonWithVCType> buttons_;
    bool reopening_ = false;
    rx::PublishRelay<SplitViewControllerMasterVCType> taps_;
    rx::DisposeBag disposeBag_;
    // The last rebuild's choice, for the rebuild once the book's index is in.
    bool hideContents_ = false;
    // Waits for the book's index while it tells of no figures yet.
    rx::DisposeBag indexWait_;
    bool waitingForIndex_ = false;
};

} // namespace reader
