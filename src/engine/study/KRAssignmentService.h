#pragma once

#include "engine/study/KRStudyRecords.h"

#include "rx/Rx.h"

#include <memory>
#include <vector>

namespace engine {
class SessionContext;
}

// The signed-in user's course assignments.
class KRAssignmentService {
public:
    // The whole list, in the service's order; one element, then completion.
    rx::Observable<std::vector<KRAssignmentRecord>> getAssignmentList();

    explicit KRAssignmentService(std::shared_ptr<engine::SessionContext> context);

private:
    std::shared_ptr<engine::SessionContext> context_;
};
