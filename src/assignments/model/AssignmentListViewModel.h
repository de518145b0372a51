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

// One reading of an assignment, passed through to the reader unchanged.
struct AssignmentReadingViewModel {
    QString title;
};

// A course assignment of the user.
class AssignmentViewModel {
public:
    AssignmentViewModel(QString identifier, QString title)
        : identifier(std::move(identifier))
        , title(std::move(title))
    {
    }
    explicit AssignmentViewModel(KRAssignmentRecord record)
        : identifier(record.uuid)
        , title(record.title)
        , assignmentRecord(std::move(record))
    {
    }

    const QString identifier;
    QString title;
    std::optional<KRAssignmentRecord> assignmentRecord;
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

private:
    explicit AssignmentListViewModel(std::shared_ptr<AssignmentsProtocol> service);
    void bind();
};

} // namespace assignments
