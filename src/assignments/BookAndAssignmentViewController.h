#pragma once

#include "assignments/AssignmentViews.h"
#include "assignments/model/AssignmentListViewModel.h"
#include "platform/ViewController.h"
#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace assignments {

// Registers the assignment screens in the "Reader" and "Library"
// storyboards under their class names (once per process).
void registerStoryboardScenes();

// How far an assignment has come: the mean completion, the number of
// readings and how many of them are complete.
struct AssignmentProgress {
    std::int32_t average = 0;
    int readings = 0;
    int completed = 0;
};

// The content of a reader tab: shows one child at a time, the book
// container or one of the assignment views (the summary with the readings,
// the progress between readings, the completion).
class BookAndAssignmentViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit BookAndAssignmentViewController(QObject* parent = nullptr);
    ~BookAndAssignmentViewController() override;

    std::shared_ptr<shell::AppConfiguration> appConfig;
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

    void showAssignmentFullView();
    void showAssignmentInProgressView();
    void showAssignmentCompletedView();
    void showBookContainer();

    // Each made on first use and kept.
    AssignmentFullViewController* fullView();
    AssignmentInProgressViewController* inProgressView();
    AssignmentCompletedViewController* completedView();

protected:
    void loadView() override;

private:
    QString headline() const;
    template <typename T> T* make(QPointer<T>& field, const char* identifier);

    // While the progress screen shows: the assignment's percent, which moves
    // when the service has stored a finished reading.
    rx::DisposeBag progressBag_;
    QPointer<platform::ViewController> current_;
    QPointer<AssignmentFullViewController> fullView_;
    QPointer<AssignmentInProgressViewController> inProgressView_;
    QPointer<AssignmentCompletedViewController> completedView_;
};

} // namespace assignments
