#pragma once

#include "engine/study/KRStudyRecords.h"
#include "rx/ReactiveViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/StudyProtocols.h"

#include <QString>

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

    // The integer mean of the readings' completion (0 without readings).
    std::int32_t averageCompletion() const;
    // The index of the first reading equal to the given one.
    std::optional<int> indexOfReading(const AssignmentReadingViewModel& reading) const;
};

using AssignmentList = std::vector<std::shared_ptr<AssignmentViewModel>>;

// The signed-in user's assignment list: loaded from the assignment service
// as soon as it exists, and again at every loadAssignmentsAction.
class AssignmentListViewModel : public rx::ReactiveViewModel,
                                public std::enable_shared_from_this<AssignmentListViewModel> {
public:
    // Without a service the list stays empty.
    static std::shared_ptr<AssignmentListViewModel> make(std::shared_ptr<AssignmentsProtocol> service);

    rx::BehaviorRelay<bool> _hasAssignments { false };
    rx::BehaviorRelay<AssignmentList> _assignments { AssignmentList() };
    rx::Action<void, std::vector<KRAssignmentRecord>> loadAssignmentsAction;

    // Asks the service to store the reading's progress (0 to 100) and
    // returns at once; once the service has it, the reading's completion
    // becomes the progress and the assignment's percent the mean of its
    // readings. A later call drops the answer of an earlier one still open.
    void setReadingProgress(
        const std::shared_ptr<AssignmentViewModel>& assignment, int readingIndex, std::int32_t progress);

private:
    explicit AssignmentListViewModel(std::shared_ptr<AssignmentsProtocol> service);
    void bind();

    std::shared_ptr<AssignmentsProtocol> service_;
    rx::DisposeBag progressBag_;
};

} // namespace assignments
