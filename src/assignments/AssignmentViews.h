#pragma once

#include "assignments/model/AssignmentListViewModel.h"
#include "engine/books/KRBookLocation.h"
#include "platform/ViewController.h"
#include "popups/PopupsProtocols.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/ProgressButtons.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Protocols.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace assignments {

// How long after an assignment view shows its focus moves and it is
// announced.
constexpr double focusAndAnnouncementDelay = 2.0;

// "2/5": the complete readings over all readings.
QString completedOverTotal(int completed, int total);
// The ring colour of a mean completion: green above 99, else the brand's
// (or the default) colour.
QColor ringColor(int percent, const QColor& inProgressColor);

// One reading as a row of the reader's assignment lists: the reading's title
// as a button and a check box that shows whether it is complete. A click on
// either, or elsewhere on the row, reaches the click delegate with the
// row's context.
class ReadingsCellView : public toolkit::ColorView {
    Q_OBJECT
public:
    explicit ReadingsCellView(QWidget* parent = nullptr);

    QPointer<toolkit::ColorView> innerView;
    QPointer<toolkit::BasicButton> labelButton;
    QPointer<toolkit::BasicButton> checkBoxButton;
    toolkit::Context context;
    toolkit::WeakRef<toolkit::MouseClickProtocol> mouseClickDelegate;

    void configure(const QString& title, bool showCheckBox, bool isChecked, const QString& checkBoxTitle,
        const QString& toolTip, toolkit::MouseClickProtocol* delegate, const toolkit::Context& context,
        const std::shared_ptr<shell::AppConfiguration>& appConfig, bool isSelected, std::int32_t completion);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clicked(QWidget* sender);
};

// The base of the three assignment screens of a reader tab: the brand
// configuration, the delayed focus move and announcement.
class AssignmentScreenViewController : public platform::ViewController {
    Q_OBJECT
public:
    using platform::ViewController::ViewController;

    // After 2.0 s on the main clock: the window becomes active and, with the
    // screen reader on, the ring (or picture) takes the focus, else the
    // screen's main control; then the announcement is made.
    void scheduleFocusAndAnnouncement(const QString& title);

protected:
    virtual QWidget* voiceOverFocus() const = 0;
    virtual QWidget* keyboardFocus() const = 0;
    virtual QString announcementFormat() const = 0;
};

// The assignment summary: ring, "x/y" "Readings Complete", the assignment
// and book titles, the readings and "Start Assignment".
class AssignmentFullViewController : public AssignmentScreenViewController,
                                     public toolkit::MouseClickProtocol {
    Q_OBJECT
public:
    AssignmentFullViewController();
    ~AssignmentFullViewController() override;

    QPointer<toolkit::PercentCircleView> fullViewProgressCircle;
    QPointer<QLabel> fullViewXofXLabel;
    QPointer<QLabel> fullViewCompletedLabel;
    QPointer<QLabel> fullViewAssignmentLabel;
    QPointer<QLabel> fullViewBookTitle;
    QPointer<QLabel> fullViewBookVersion;
    QPointer<QLabel> fullViewReadingsLabel;
    QPointer<QScrollArea> tableScrollView;
    QPointer<QWidget> tableView;
    QPointer<toolkit::BasicButton> fullViewStartButton;
    int fullViewReadingsHeight = 0;

    std::shared_ptr<shell::AppConfiguration> appConfig;
    std::shared_ptr<AssignmentViewModel> assignment;
    std::optional<int> selectedReading;
    std::function<void(int)> showReading;
    std::function<void()> startFirstReading;

    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    void configure(int percent, int completed, int total, std::shared_ptr<AssignmentViewModel> assignment,
        std::optional<int> selectedReading, const QString& bookTitle, const QString& bookVersion,
        std::function<void(int)> showReading, std::function<void()> startFirstReading);
    // 60 per reading for one to three readings, 180 otherwise.
    void setReadingsHeight(int count);
    std::vector<ReadingsCellView*> readingRows() const;

    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    QWidget* voiceOverFocus() const override { return fullViewProgressCircle; }
    QWidget* keyboardFocus() const override;
    QString announcementFormat() const override
    {
        return QStringLiteral("Showing summary for assignment: %@");
    }

private:
    void layOut();
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Between readings: ring, "x/y", "%d of %d readings complete!" and
// "Next Reading".
class AssignmentInProgressViewController : public AssignmentScreenViewController {
    Q_OBJECT
public:
    AssignmentInProgressViewController();
    ~AssignmentInProgressViewController() override;

    QPointer<toolkit::PercentCircleView> fullViewIPProgressCircle;
    QPointer<QLabel> fullViewIPXofXLabel;
    QPointer<QLabel> fullViewIPCompletedLabel;
    QPointer<QLabel> fullViewIPAssignmentsLabel;
    QPointer<toolkit::BasicButton> fullViewIPNextReadingButton;

    std::shared_ptr<shell::AppConfiguration> appConfig;
    std::function<void()> nextReading;

    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    void configure(
        const QString& title, int percent, int completed, int total, std::function<void()> nextReading);
    // The ring and the counts alone (no announcement).
    void showProgress(int percent, int completed, int total);

protected:
    void loadView() override;
    void viewDidLoad() override;
    QWidget* voiceOverFocus() const override { return fullViewIPProgressCircle; }
    QWidget* keyboardFocus() const override { return fullViewIPNextReadingButton; }
    QString announcementFormat() const override
    {
        return QStringLiteral("Showing progress for assignment: %@");
    }
};

// The end of an assignment: the congratulation, the done button and "Read
// again".
class AssignmentCompletedViewController : public AssignmentScreenViewController {
    Q_OBJECT
public:
    AssignmentCompletedViewController();
    ~AssignmentCompletedViewController() override;

    QPointer<QLabel> completedImage;
    QPointer<QLabel> fullViewAssigmentCompletedLabel;
    QPointer<toolkit::BasicButton> fullViewCompletedButton;
    QPointer<toolkit::BasicButton> fullViewReadAgainButton;

    std::function<void()> closeAssignment;
    std::function<void()> startReadingAgain;

    void setAppConfig(const std::shared_ptr<shell::AppConfiguration>& config);

protected:
    void loadView() override;
    void viewDidLoad() override;
    QWidget* voiceOverFocus() const override { return completedImage; }
    QWidget* keyboardFocus() const override { return fullViewCompletedButton; }
    QString announcementFormat() const override { return QStringLiteral("Showing assignment completed: %@"); }
};

// Asks whether to leave the assignment for a page outside it: Cancel stays,
// OK opens the location in the book's own tab.
class GoToFullBookViewController : public platform::ViewController, public popups::PopupsViewController {
    Q_OBJECT
public:
    explicit GoToFullBookViewController(QObject* parent = nullptr);
    ~GoToFullBookViewController() override;

    // The page outside the assignment.
    std::optional<KRBookLocation> location;
    // Opens the location in the full book (the reader coordinator).
    std::function<void(const KRBookLocation&)> openInFullBook;

    QPointer<QLabel> question;
    QPointer<QPushButton> cancelButton;
    QPointer<QPushButton> okButton;

    void setDelegate(popups::PopupsProtocol* presenter) override { presenter_ = presenter; }
    void onOK();
    void onCancel();

protected:
    void loadView() override;

private:
    void close();
    popups::PopupsProtocol* presenter_ = nullptr;
};

} // namespace assignments
