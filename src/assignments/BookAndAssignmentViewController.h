#pragma once

#include "assignments/model/AssignmentListViewModel.h"
#include "engine/books/KRBookLocation.h"
#include "platform/ViewController.h"
#include "popups/PopupsProtocols.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace assignments {

// How far an assignment has come: the mean completion, the number of
// readings and how many of them are complete.
struct AssignmentProgress {
    std::int32_t average = 0;
    int readings = 0;
    int completed = 0;
};

// One of the assignment screens shown in place of the book: a title, the
// progress, and buttons (a reading's button per reading in the full view).
class AssignmentStatusViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit AssignmentStatusViewController(const QString& identifier, QObject* parent = nullptr);
    ~AssignmentStatusViewController() override;

    QPointer<QLabel> titleLabel;
    QPointer<QLabel> progressLabel;
    // Empties the buttons and adds the given ones in order.
    void setButtons(const std::vector<std::pair<QString, std::function<void()>>>& buttons);
    std::vector<QPushButton*> buttons() const;

protected:
    void loadView() override;

private:
    QPointer<QWidget> buttonArea_;
};

// The content of a reader tab: shows one child at a time, the book
// container or one of the assignment views (the full view with the
// readings, the in-progress view, the completed view).
class BookAndAssignmentViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit BookAndAssignmentViewController(QObject* parent = nullptr);
    ~BookAndAssignmentViewController() override;

    // The book container, made by the reader.
    QPointer<platform::ViewController> bookContainerVC;
    // The assignment the views show (held weakly) and the book's texts.
    std::weak_ptr<AssignmentViewModel> assignment;
    QString bookTitle;
    QString bookVersion;
    // Filled by the reader: the container's progress, its selected reading
    // and its reading commands, and leaving the assignment.
    std::function<AssignmentProgress()> progress;
    std::function<std::optional<int>()> selectedReading;
    std::function<void(int)> selectReading;
    std::function<void()> goToNextReading;
    std::function<void()> leaveAssignment;

    void setCurrentSubViewController(platform::ViewController* controller);
    platform::ViewController* currentSubViewController() const { return current_; }

    // The readings, each opening its reading, and Start (the first).
    void showAssignmentFullView();
    // Continue goes to the next reading.
    void showAssignmentInProgressView();
    // Close leaves the assignment; Read again starts at the first reading.
    void showAssignmentCompletedView();
    void showBookContainer();

    AssignmentStatusViewController* fullView();
    AssignmentStatusViewController* inProgressView();
    AssignmentStatusViewController* completedView();

    // "2 of 3 readings complete".
    static QString progressText(const AssignmentProgress& progress);

protected:
    void loadView() override;

private:
    QString headline() const;
    void fill(AssignmentStatusViewController* view);

    QPointer<platform::ViewController> current_;
    QPointer<AssignmentStatusViewController> fullView_;
    QPointer<AssignmentStatusViewController> inProgressView_;
    QPointer<AssignmentStatusViewController> completedView_;
};

// Asks whether to leave the assignment for a page outside it: "No, stay in
// assignment" closes the question, "Yes, open in full book" opens the
// location in the book's own tab.
class GoToFullBookViewController : public platform::ViewController, public popups::PopupsViewController {
    Q_OBJECT
public:
    explicit GoToFullBookViewController(QObject* parent = nullptr);
    ~GoToFullBookViewController() override;

    // The page outside the assignment.
    std::optional<KRBookLocation> location;
    // Opens the location in the full book (the reader coordinator).
    std::function<void(const KRBookLocation&)> openInFullBook;

    QPointer<QLabel> messageLabel;
    QPointer<QPushButton> stayButton;
    QPointer<QPushButton> openButton;

    void setDelegate(popups::PopupsProtocol* presenter) override { presenter_ = presenter; }

protected:
    void loadView() override;

private:
    void close();
    popups::PopupsProtocol* presenter_ = nullptr;
};

} // namespace assignments
