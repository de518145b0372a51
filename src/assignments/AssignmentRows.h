#pragma once

#include "assignments/model/AssignmentListViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/views/ViewAnimation.h"

#include "platform/ViewController.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/ProgressButtons.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Protocols.h"

#include <QLabel>
#include <QPointer>

#include <functional>
#include <memory>

namespace assignments {

// What the assignment rows ask of the library's coordinator besides the
// archive call of its protocol: opening an assignment, on a reading or from
// its start. The coordinator adopts it; without it a row opens the
// assignment by its identifier.
class AssignmentOpeningProtocol {
public:
    virtual ~AssignmentOpeningProtocol() = default;
    virtual void openAssignment(const std::shared_ptr<AssignmentViewModel>& assignment,
        std::optional<AssignmentReadingViewModel> reading, std::optional<int> readingIndex)
        = 0;
};

// One assignment as an expandable row: the title with its disclosure arrow,
// the progress circle that starts the assignment, and expanded the readings
// and "Archive this assignment" or "Unarchive this assignment".
class InfoPanelAssignmentItem : public platform::ViewController,
                                public toolkit::FocusMeProtocol,
                                public toolkit::MouseClickProtocol {
    Q_OBJECT
public:
    static constexpr int viewCollapsedHeight = 64;
    static constexpr int tableItemHeight = 44;
    static constexpr int archiveButtonHeight = 40;
    static constexpr double toggleSeconds = 0.3;

    InfoPanelAssignmentItem();
    ~InfoPanelAssignmentItem() override;

    QPointer<toolkit::BasicButton> titleButton;
    QPointer<toolkit::BasicButton> actionButton;
    QPointer<QWidget> readingsTableView;
    QPointer<QWidget> readingsScrollView;
    QPointer<toolkit::PercentCircleButton> progressCircle;
    QPointer<toolkit::BasicView> innerView;

    bool isExpanded = false;
    int viewExpandedHeight = 333;
    int viewHeight = viewCollapsedHeight;
    QString itemName;
    std::shared_ptr<AssignmentViewModel> assignment;
    std::weak_ptr<library::LibraryCoordinatorProtocol> delegate;
    std::function<void()> focusMethod;
    QColor color6A;
    QColor color8A;

    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    void configure(std::shared_ptr<AssignmentViewModel> assignment,
        std::weak_ptr<library::LibraryCoordinatorProtocol> delegate, bool isExpanded,
        std::function<void()> focusMethod);
    void toggleExpanded();
    std::vector<toolkit::LabelButtonCellView*> readingRows() const;

    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void applyProgress(std::int32_t value, bool animated);
    void openReading(int index);
    void expansionDidToggle();
    void setHeight(int height);
    void styleActionButton();
    void layOut();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<shell::AppConfiguration> appConfig_;
    QImage upArrowImage_;
    QImage downArrowImage_;
    rx::DisposeBag assignmentDisposeBag_;
    library::MainClockAnimator toggleAnimator_;
    bool toggling_ = false;
};

// The empty state of a book without assignments.
class InfoPanelNullItem : public platform::ViewController {
    Q_OBJECT
public:
    InfoPanelNullItem();

    QPointer<QLabel> nullImageView;
    QPointer<QLabel> helpTextField;

protected:
    void loadView() override;
};

} // namespace assignments
