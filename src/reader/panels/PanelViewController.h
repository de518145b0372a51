#pragma once

#include "platform/ViewController.h"
#include "reader/panels/PanelDataProtocol.h"
#include "reader/panels/PanelTableView.h"
#include "reader/panels/PanelViewModel.h"
#ifndef Q_MOC_RUN
#include "rx/Rx.h"
#endif
#include "toolkit/tables/TableCells.h"
#include "toolkit/text/FocusProtocol.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QFrame>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <any>
#include <cstdint>
#include <memory>
#include <optional>

namespace shell {
class AppConfiguration;
}

namespace toolkit {
class ArrowColorView;
class BasicButton;
class FocusEventSearchField;
class MouseClickTextField;
class TextField;
} // namespace toolkit

namespace panels {

// The reusable side-panel screen: a header (title, two optional buttons, an
// information line), an optional search row with recent searches, an
// optional action row, and a table of rows. The rows come from a
// PanelDataProtocol delegate or from a list of PanelViewModel rows, whose
// relays report the clicks. The panel owns no content.
class PanelViewController : public platform::ViewController,
                            public toolkit::FocusProtocol,
                            public toolkit::MouseClickProtocol,
                            public toolkit::PanelRowActivator,
                            public PanelTableViewOwner {
    Q_OBJECT
public:
    static constexpr std::uint16_t VK_Return = 36;
    static constexpr std::uint16_t VK_Space = 49;
    static constexpr std::uint16_t VK_LeftArrow = 123;
    static constexpr std::uint16_t VK_RightArrow = 124;
    static constexpr std::uint16_t VK_Tab = 48;
    static constexpr std::uint16_t VK_Escape = 53;
    static constexpr const char* recentsAutosaveName = "LibraryToolbarSearch";
    static constexpr int maximumRecents = 10;
    static constexpr double rowHeightRefreshDelay = 1.0;
    static constexpr double headerFocusDelay = 1.0;

    // The arguments of configure, in their order.
    struct Configuration {
        std::optional<toolkit::AttributedString> title;
        bool showSearch = true;
        bool showBarUnderTitle = true;
        std::optional<PanelViewModels> items;
        toolkit::WeakRef<PanelDataProtocol> delegate;
        std::any context;
        bool showBarUnderSearch = true;
        bool bottomBorder = false;
        std::optional<QImage> trailingButton1Image;
        std::optional<QString> trailingButton1ToolTip;
        std::optional<QImage> trailingButton2Image;
        std::optional<QString> trailingButton2ToolTip;
        std::optional<QString> information;
    };

    // The arguments of setActionRow, in their order.
    struct ActionRow {
        std::optional<toolkit::AttributedString> text;
        std::optional<QString> toolTip;
        std::optional<QImage> action1Image;
        std::optional<QString> action1ToolTip;
        std::optional<QImage> action2Image;
        std::optional<QString> action2ToolTip;
        bool showSearch = false;
    };

    explicit PanelViewController(QObject* parent = nullptr);
    ~PanelViewController() override;

    bool colorArrow = false;
    bool haveButton1 = false;
    bool haveButton2 = false;
    bool haveKeyDown = false;
    bool tabDownWithShift = false;
    bool searchFocusPending = false;
    std::any delegateContext;
    toolkit::WeakRef<PanelDataProtocol> delegate;
    bool searchVisible = true;
    bool haveAction = false;
    bool titleVisible = true;
    bool searchCancelVisible = false;
    bool spinnerActive = false;
    double width = 336;

    // Outlets of the scene.
    double headerLabelTrailingConstraint = 16;
    QPointer<toolkit::ArrowColorView> theView;
    QPointer<toolkit::TextField> headerLabel;
    QPointer<toolkit::BasicButton> trailingButton1;
    QPointer<toolkit::BasicButton> trailingButton2;
    QPointer<QFrame> lineBelowHeader;
    QPointer<toolkit::MouseClickTextField> informationLabel;
    QPointer<toolkit::BasicButton> refreshButton;
    double headerLabelTopConstraint = 14;
    double headerLabelBottomConstraint = 13;
    QPointer<toolkit::BasicButton> headerLeadingButton;
    double headerLeadingButtonWidthConstraint = 30;
    double headerLabelLeadingConstraint = 16;
    QPointer<toolkit::FocusEventSearchField> searchField;
    QPointer<toolkit::BasicButton> searchHistoryButton;
    QPointer<toolkit::BasicButton> inFieldCancelSearchButton;
    QPointer<toolkit::BasicButton> cancelSearchButton;
    QPointer<PanelTableView> tableView;
    double searchFieldSpaceConstraint = 10;
    double searchFieldTopConstraint = 64;
    QPointer<QFrame> lineBelowSearch;
    QPointer<QLabel> actionLabel;
    QPointer<toolkit::BasicButton> action1Button;
    QPointer<toolkit::BasicButton> action2Button;
    QPointer<QFrame> lineBelowAction;
    double actionLabelTopConstraint = 46;
    double tableViewTopConstraint = 63;
    double bottomBorderConstraint = 0;

    double topOfTable = 63;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    rx::DisposeBag disposeBag;
    const rx::BehaviorRelay<QString> _searchQuery { QString() };
    const rx::BehaviorRelay<std::optional<QString>> _searchQueryInput { std::nullopt };
    const rx::BehaviorRelay<std::optional<QString>> _searchQueryQueries { std::nullopt };
    const rx::BehaviorRelay<bool> _cancelSelected { false };
    const rx::BehaviorRelay<int> _panelPopped { 0 };
    QImage ascendImage;
    std::optional<int> currentlySelectedRow;
    QColor selectionColor { 0x00, 0x00, 0xFF };
    double animationDuration = 0.5;
    std::any context;
    bool recentSearchShowing = false;
    std::optional<int> vcIndex;
    bool showBarUnderTitle = true;
    bool showBarUnderSearch = true;
    QString searchPlaceholder;
    const rx::BehaviorRelay<bool> wantResize { false };
    std::optional<PanelViewModels> panelViewItems;
    QStringList recentSearchItems;
    std::unique_ptr<rx::DisposeBag> recentSearchBag;
    PanelViewModels recentSearchPanel;

    // Operations of the creators and owners.
    void applyBranding();
    virtual void hideHeaderControls();
    virtual void configure(const Configuration& configuration);
    virtual void setActionRow(const ActionRow& row);
    virtual void setSearchText(const QString& text);
    virtual void setSearchCancelVisible(bool visible, bool showRecentSearches);
    virtual void showRecentSearches();
    virtual void setPanelViewItems(const std::optional<PanelViewModels>& items);
    virtual void reloadData(bool scrollToTop);
    virtual void noteHeightChanged(int row);
    void activateSelectedRow() override;

    // Selection.
    virtual std::optional<int> selectedRow(bool selectFirst);
    virtual bool selectNextRow();
    virtual bool selectPreviousRow();
    // The rows shown now: none in delegate mode.
    virtual const PanelViewModels* currentRows() const;

    virtual void layoutSearchAndActionRows(bool searchVisible, bool haveAction);
    virtual void layoutTitleRow(bool visible);
    virtual void refreshRowHeights();
    virtual void focusHeaderLabelLater();
    virtual void bindControls(rx::DisposeBag& bag);

    // The row-view builder: the view of a row, or none.
    QWidget* makePanelRowView(PanelTableView* tableView, int row);

    // The search field's menu: recent searches under their heading, "No
    // Recent Searches" when there are none, "Clear Recent Searches".
    QMenu* searchMenu();

    // Whether the header label is currently offered for editing (only while
    // VoiceOver runs, and editing is refused even then).
    bool headerLabelEditable() const { return headerLabelEditable_; }

    // Keys of the panel (key down, key up); true = taken.
    bool keyDown(const platform::KeyEvent& event);
    bool keyUp(const platform::KeyEvent& event);

    // FocusProtocol: a click into the search field.
    void onFocus(QWidget* sender, const toolkit::Context& context) override;
    // MouseClickProtocol of the information label.
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    void onDoubleClick(QWidget* sender, const toolkit::Context& context) override;
    void onRightClick(QWidget* sender, const toolkit::Context& context) override;

    // PanelTableViewOwner.
    int numberOfRowsInTableView(PanelTableView* tableView) override;
    double tableViewHeightOfRow(PanelTableView* tableView, int row) override;
    QWidget* tableViewViewForRow(PanelTableView* tableView, int row) override;
    void tableViewSelectionDidChange(PanelTableView* tableView, bool byClick) override;
    bool tableViewKeyDown(const platform::KeyEvent& event) override;
    bool tableViewKeyUp(const platform::KeyEvent& event) override;

    // The text changed by the user, and the field's action.
    void controlTextDidChange();
    void searchFieldAction();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A reload asked for while one waits is the same reload: the table is
    // laid out once, for what is current when it runs.
    bool reloadQueued_ = false;
    bool reloadScrollsToTop_ = false;
    bool delegateMode() const;
    int rowsInDelegateOrList() const;
    void cancelSearch(bool clearQueries);
    void layoutPanel();
    void selectKeyView(bool following);

    bool headerLabelEditable_ = false;
    bool observesFrame_ = false;
};

} // namespace panels
