#pragma once

#include "engine/study/KRStudyRecords.h"
#include "rx/ReactiveViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/StudyProtocols.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace assignments {

// One reading of an assignment: its title as shown, its completion (100 is
// complete) and its record. Two are the same reading when their
// identifiers are.
struct AssignmentReadingViewModel {
    QString title;
    QString desc;
    QString uuid;
    std::int32_t completion = 0;
    KRReadingRecord rawReading;

    static AssignmentReadingViewModel fromRecord(const KRReadingRecord& record);
    bool isComplete() const { return completion == 100; }
    friend bool operator==(const AssignmentReadingViewModel& a, const AssignmentReadingViewModel& b)
    {
        return a.uuid == b.uuid && a.desc == b.desc;
    }
};

// A course assignment of the user.
class AssignmentViewModel {
public:
    AssignmentViewModel(QString identifier, QString title)
        : identifier(std::move(identifier))
        , title(std::move(title))
    {
    }
    explicit AssignmentViewModel(KRAssignmentRecord record);

    const QString identifier;
    QString title;
    std::optional<KRAssignmentRecord> assignmentRecord;
    // In the record's order.
    std::vector<AssignmentReadingViewModel> readings;
    // The integer mean of the readings' completion, 0 to 100.
    rx::BehaviorRelay<std::int32_t> overallCompletionPercent { 0 };

    bool isArchived() const { return assignmentRecord && assignmentRecord->archived; }
    // The identifier of the assignment's book (empty without a record).
    QString bookIdentifier() const { return assignmentRecord ? assignmentRecord->qzid : QString(); }
    // The integer mean of the readings' completion (0 without readings).
    std::int32_t averageCompletion() const;
    // The index of the first reading equal to the given one.
    std::optional<int> indexOfReading(const AssignmentReadingViewModel& reading) const;
};

using AssignmentList = std::vector<std::shared_ptr<AssignmentViewModel>>;

// The signed-in user's assignment list: loaded from the assignment service
// as soon as it exists, and again at every loadAssignmentsAction. It also
// carries the two writes to the service: a reading's progress and an
// assignment's archived flag.
class AssignmentListViewModel : public rx::ReactiveViewModel,
                                public std::enable_shared_from_this<AssignmentListViewModel> {
public:
    // Without a service the list stays empty and the writes do nothing.
    static std::shared_ptr<AssignmentListViewModel> make(std::shared_ptr<AssignmentsProtocol> service);
    ~AssignmentListViewModel() override;

    rx::BehaviorRelay<bool> _hasAssignments { false };
    rx::BehaviorRelay<AssignmentList> _assignments { AssignmentList() };
    // Executing it while a load runs asks for one more load after it.
    rx::Action<void, std::vector<KRAssignmentRecord>> loadAssignmentsAction;
    // The user-facing text of every progress report that failed.
    rx::PublishRelay<QString> _progressFailures;

    // Loads the list now, or right after the load that is running.
    void reload();
    bool isLoading() const { return loading_; }

    // Asks the service to store the reading's progress (0 to 100) and
    // returns at once; once the service has it, the reading's completion
    // becomes the progress, the assignment's percent the mean of its
    // readings, and the list is loaded again. Reports do not replace each
    // other: each one that the service stores is applied. A failure is
    // logged and named on _progressFailures; the reading keeps its value.
    void setReadingProgress(
        const std::shared_ptr<AssignmentViewModel>& assignment, int readingIndex, std::int32_t progress);
    // Archives (true) or unarchives the assignment; when the service has
    // answered, successfully or not, the list is loaded again. A later call
    // replaces an earlier one still running.
    void setArchived(bool archived, const QString& assignmentId);
    // Progress reports still waiting for the service.
    std::size_t pendingProgressReports() const { return progressReports_.size(); }

private:
    explicit AssignmentListViewModel(std::shared_ptr<AssignmentsProtocol> service);
    void bind();
    void loadEnded();
    void applyReadingProgress(
        AssignmentViewModel& assignment, const QString& readingId, std::int32_t progress);

    std::shared_ptr<AssignmentsProtocol> service_;
    bool loading_ = false;
    bool reloadPending_ = false;
    std::uint64_t nextReport_ = 0;
    std::map<std::uint64_t, rx::Disposable> progressReports_;
    rx::DisposeBag archiveDisposeBag_;
};

} // namespace assignments
