#pragma once

#include "engine/study/KRStudyRecords.h"

#include "rx/Rx.h"

#include <memory>
#include <vector>

namespace engine {
class SessionContext;
struct CatalogueAssignment;

// An assignment of the service's catalogue as the application holds it.
KRAssignmentRecord assignmentRecord(const CatalogueAssignment& assignment);
} // namespace engine

// The signed-in user's course assignments.
class KRAssignmentService {
public:
    // The whole list, in the service's order; one element, then completion.
    rx::Observable<std::vector<KRAssignmentRecord>> getAssignmentList();
    // One empty value once the service stored the change, then completion;
    // the next getAssignmentList() shows it.
    rx::Observable<rx::Unit> archiveAssignment(const QString& assignmentId);
    rx::Observable<rx::Unit> unarchiveAssignment(const QString& assignmentId);
    // The reading's progress, clamped to 0 to 100: one empty value once the
    // service stored it, then completion (writes run one at a time).
    rx::Observable<rx::Unit> setReadingProgress(
        const QString& assignmentId, const KRReadingRecord& reading, std::int32_t progress);

    explicit KRAssignmentService(std::shared_ptr<engine::SessionContext> context);

private:
    rx::Observable<rx::Unit> setArchived(const QString& assignmentId, bool archived);

    std::shared_ptr<engine::SessionContext> context_;
};
