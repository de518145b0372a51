#pragma once

#include "assignments/BookAndAssignmentViewController.h"
#include "assignments/model/AssignmentListViewModel.h"
#include "engine/pageview/KRBookReaderProtocol.h"
#include "platform/ViewController.h"
#include "popups/InfoPopups.h"
#include "popups/Menus.h"
#include "popups/Popups.h"
#include "popups/StackViewControllers.h"
#include "reader/core/model/ReaderBookModel.h"
#include "reader/core/model/ReaderCoordinatorProtocol.h"
#include "reader/core/model/ReaderViewModel.h"
#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/Protocols.h"

#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QListWidget;
class QVBoxLayout;
class QLineEdit;
class QSlider;

namespace toolkit {
class PercentCircleView;
}

namespace reader {

class HeightAnimation;
class PageKeyFocus;

// The reader chrome of one book tab around the page view: the page area and
// the bottom navigation bar with its chapter and page buttons, location
// slider, page-number field, jump buttons and the brand's tool bar; the page
// toast; keyboard page turns.
class BookContainerViewController : public platform::ViewController,
                                    public popups::GoToPageProtocol,
                                    public toolkit::MouseClickProtocol {
    Q_OBJECT
public:
    static inline const QString navBarOpenKey = QStringLiteral("NavBarOpenKey");
    static inline const QString navBarOptionsExpandedKey = QStringLiteral("NavBarOptionsExpandedKey");
    static inline const QString seenContentControlsKey = QStringLiteral("UserHasSeenContentControlsTooltip");
    static inline const QString hasSeenContinuousScrollingKey
        = QStringLiteral("UserHasSeenContinuousScrollingTooltip");
    static constexpr int bottomBarShownSize = 50;
    static constexpr int drawerOpenHeight = 445;
    static constexpr int drawerRingSide = 170;
    static constexpr int bottomBarCollapsedSize = 5;
    // The slider's steps for the fraction 0 to 1.
    static constexpr int sliderSteps = 1000;

    explicit BookContainerViewController(QObject* parent = nullptr);
    ~BookContainerViewController() override;

    // Filled by the reader coordinator before the view loads.
    std::shared_ptr<KRBookReaderProtocol> bookVC;
    std::weak_ptr<ReaderBookModel> bookViewModel;
    std::weak_ptr<ReaderViewModel> readerViewModel;
    std::shared_ptr<StorageEntityProtocol> userStorageEntity;
    std::weak_ptr<ReaderCoordinatorProtocol> delegate;

    // Colours and the tool bar (once, after the view has loaded).
    void configure(const std::shared_ptr<shell::AppConfiguration>& appConfig);
    // The page's background for a content mode.
    void refreshAppearance(int contentMode);
    // A page label chosen or typed elsewhere (the go-to-page popup, the
    // assignment's page list).
    void goToPage(const QString& label) override;
    // A click on a reading row of the assignment drawer selects that reading.
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    // A tap on play/pause of the read-aloud bar.
    void playPause();
    // The slider moved to a fraction by the keyboard or a command.
    void scrub(float value);
    void goToNextPage();
    void goToPreviousPage();
    // Opens or collapses the navigation bar; `animated` takes its height
    // there over navigationBarAnimationDuration.
    void setNavigationBarOpen(bool open, bool animated = false);
    static constexpr double navigationBarAnimationDuration = 0.2;
    // The read-aloud bar, shown while read-aloud is on.
    void showReadAloudControls();
    void hideReadAloudControls();
    bool isReadAloudBarShown() const { return ttsBarShown_; }
    bool readAloudPaused = false;
    // Both skip buttons of the read-aloud bar are enabled.
    bool canSkipReadAloud() const
    {
        return skipBackButton && skipForwardButton && skipBackButton->isEnabled()
            && skipForwardButton->isEnabled();
    }
    bool isNavigationBarOpen() const { return navBarOpen_; }

    // ---- assignment reading mode ----
    // The tab's assignment views and the user's assignment list (which
    // stores reading progress); filled by the reader coordinator.
    QPointer<assignments::BookAndAssignmentViewController> bookAndAssignmentDelegate;
    std::function<std::shared_ptr<assignments::AssignmentListViewModel>()> assignmentListViewModel;
    // Turns the container into the assignment reader (for the tab's life);
    // an assignment without readings is left at the next main-loop turn.
    void setAssignment(const std::shared_ptr<assignments::AssignmentViewModel>& assignment,
        std::optional<assignments::AssignmentReadingViewModel> reading);
    const std::shared_ptr<assignments::AssignmentViewModel>& assignment() const { return assignment_; }
    assignments::AssignmentProgress assignmentProgress() const;
    std::int32_t updateAssignmentDrawer();
    void selectReading(int index);
    std::optional<int> nextReadingIndex() const;
    void goToNextReading();
    // The reading's end was passed: its progress becomes 100.
    void readingFinished();
    void toggleAssignmentDrawer();
    void closeAssignmentDrawer();
    bool isAssignmentDrawerOpen() const { return drawerOpen_; }
    // The selected reading's range: the content limit, its page labels and
    // the page button; a reading whose range cannot be made leaves the
    // assignment at the next main-loop turn with an alert.
    void setPagePopupContentsAndPageRange();
    std::optional<KRBookTextRange> assignmentTextRange(int readingIndex) const;
    void goToSelectedAssignmentPage();
    void showAssignmentPagePopup();
    std::optional<int> selectedReading;
    bool readAgainMode = false;
    int selectedReadingPageNumber = 0;
    PageLabelItemList assignmentPageLabels;
    bool pageRangeSet = false;
    bool pageRangeApplied = false;
    // While a page turn of the user runs: whether the range refused it.
    bool turningPage = false;
    bool turnBlocked = false;

    QPointer<QWidget> assignmentNavBar;
    QPointer<QPushButton> assignmentNavBarShowDrawerButton;
    QPointer<QPushButton> assignmentPageButton;
    QPointer<QPushButton> assignmentBookmarkButton;
    QPointer<QPushButton> assignmentReadAloudButton;
    QPointer<QPushButton> assignmentReaderOptions;
    QPointer<QWidget> assignmentDrawerView;
    QPointer<QLabel> drawerViewXofXLabel;
    QPointer<QLabel> drawerViewAssignmentLabel;
    QPointer<QLabel> drawerViewBookTitle;
    QPointer<QLabel> drawerViewBookVersion;
    QPointer<toolkit::PercentCircleView> drawerViewProgressCircle;
    QPointer<QListWidget> drawerViewReadingsTable;
    QPointer<toolkit::ThemeScope> drawerTheme_;
    QPointer<toolkit::ThemeScope> barTheme_;
    popups::Popups* assignmentPageSelectPopup() const { return assignmentPageSelectPopup_.get(); }

    // The Go menu's titles of the jump buttons: none while a button is
    // hidden, else "Jump to: " and the button's title.
    std::optional<QString> jumpBackMenuTitle() const;
    std::optional<QString> jumpForwardMenuTitle() const;

    // The one-time tips at the view-options button.
    void showContentControlsTip(const QString& text);
    void showContinuousScrollingTip();
    popups::Popups* instructionPopup() const { return instructionPopup_.get(); }
    popups::InfoViewController* infoPopupVC();
    // A per-book flag of the user's storage; the default when absent.
    bool storedBool(const QString& key, bool defaultValue) const;
    void storeBool(bool value, const QString& key);

    // Views (present once the view has loaded).
    QPointer<QWidget> contentsView;
    QPointer<QWidget> bottomNavBar;
    QPointer<QPushButton> navbarButton;
    QPointer<QPushButton> backButton;
    QPointer<QPushButton> forwardButton;
    QPointer<QPushButton> previousPageButton;
    QPointer<QPushButton> nextPageButton;
    QPointer<QPushButton> jumpBackButton;
    QPointer<QPushButton> jumpForwardButton;
    QPointer<QSlider> bookLocationSlider;
    QPointer<QLineEdit> pageLabel;
    QPointer<QLabel> toastTextField;
    QPointer<QWidget> ttsControlBar;
    QPointer<QPushButton> skipBackButton;
    QPointer<QPushButton> playPauseButton;
    QPointer<QPushButton> skipForwardButton;
    QPointer<QPushButton> closeTTSButton;
    // Back to the spoken text (shown while the page stays where the user
    // put it), and the read-aloud settings.
    QPointer<QPushButton> recenterButton;
    QPointer<QPushButton> settingsButton;
    // The tool bar: the first button and the others, in configured order.
    QPointer<QAbstractButton> firstButton;
    std::vector<QPointer<QAbstractButton>> expandableButtons;
    QPointer<QAbstractButton> fontControlButton;
    QPointer<QAbstractButton> printButton;
    QPointer<QAbstractButton> ttsButton;

    rx::BehaviorRelay<bool> scrubbing { false };
    rx::BehaviorRelay<bool> scrubberReleased { false };
    rx::BehaviorRelay<float> scrubberValue { 0.0f };
    rx::PublishSubject<rx::Unit> userChangedPage;
    // One event for each drag of the page the user starts.
    rx::PublishSubject<rx::Unit> userScrolledPage;
    rx::BehaviorRelay<QString> _goToPageRequests { QString() };
    rx::BehaviorRelay<QString> pageToastValue { QString() };
    std::optional<KRBookLocation> previousLocation;
    int contentMode = 0;
    rx::DisposeBag disposeBag;

    // Key handling of the container's view (public for the view).
    bool handleKeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool handleKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // The page view placed in contentsView: it takes the tab's keys.
    void pageViewEmbedded(QWidget* pageRoot);
    // The widget that has the tab's keys (the page once it is embedded).
    QWidget* pageKeyWidget();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear() override;
    void viewDidAppear() override;

private:
    // Runs a page turn; true when the reading's range refused it.
    bool turnRefused(const std::function<void()>& turn);
    void buildToolbar();
    QAbstractButton* makeToolbarButton(const shell::BrandedButton& branded);
    void toolbarButtonTapped(const shell::BrandedButton& branded, QAbstractButton* button);
    void bindReaderViewModel();
    void bindPageView();
    void updatePageButtons();
    void updatePageLabel(const KRBookLocation& location);
    void pageLabelChanged();
    void sliderPressed();
    void sliderMoved(int value);
    void sliderReleased();
    void showToast(const QString& text);
    void hideToast();
    void didFinishLoadingPage();
    void observeReadAloud();
    void buildAssignmentViews(QWidget* root, QVBoxLayout* layout);
    void updateAssignmentPageButtonTitle();
    void setDrawerCircle(std::int32_t average, bool complete);
    void leaveAssignmentWithAlert();
    std::shared_ptr<StorageEntityProtocol> bookState() const;
    std::shared_ptr<BookProtocol> book() const;
    bool isEpub() const;

    std::shared_ptr<shell::AppConfiguration> appConfig_;
    bool navBarOpen_ = true;
    bool defaultSizeSet_ = false;
    bool settingSlider_ = false;
    bool ttsBarShown_ = false;
    bool scrolledByUser_ = false;
    bool ttsBound_ = false;
    rx::PublishSubject<rx::Unit> skipBackTaps_;
    rx::PublishSubject<rx::Unit> playPauseTaps_;
    rx::PublishSubject<rx::Unit> skipForwardTaps_;
    rx::PublishSubject<rx::Unit> recenterTaps_;
    rx::DisposeBag observingTTSBag_;
    std::shared_ptr<assignments::AssignmentViewModel> assignment_;
    std::optional<assignments::AssignmentReadingViewModel> reading_;
    bool drawerOpen_ = false;
    rx::DisposeBag assignmentDisposeBag_;
    rx::DisposeBag assignmentPageLabelsDisposeBag_;
    // The failed progress reports of the list this container reports to.
    rx::DisposeBag progressFailuresBag_;
    std::weak_ptr<assignments::AssignmentListViewModel> progressFailuresList_;
    std::unique_ptr<popups::Popups> assignmentPageSelectPopup_;
    QPointer<PageKeyFocus> keyFocus_;
    QPointer<popups::PopupMenuViewController> popupMenuVC_;
    bool haveShownContentControlHelp_ = false;
    std::unique_ptr<popups::Popups> instructionPopup_;
    std::shared_ptr<HeightAnimation> navBarAnimation_;
    QPointer<popups::InfoViewController> infoPopupVC_;
    void showTip(const QString& text, const QString& emphasis, const std::optional<QColor>& emphasisColor);
};

} // namespace reader
