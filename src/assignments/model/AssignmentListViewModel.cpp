#include "assignments/model/AssignmentListViewModel.h"

#include "log/Log.h"

namespace assignments {

std::shared_ptr<AssignmentListViewModel> AssignmentListViewModel::make(
    std::shared_ptr<AssignmentsProtocol> service)
{
    std::shared_ptr<AssignmentListViewModel> model(new AssignmentListViewModel(std::move(service)));
    model->bind();
    return model;
}

AssignmentListViewModel::AssignmentListViewModel(std::shared_ptr<AssignmentsProtocol> service)
    : loadAssignmentsAction([service]() -> rx::Observable<std::vector<KRAssignmentRecord>> {
        if (!service)
            return rx::empty<std::vector<KRAssignmentRecord>>();
        return service->getAssignmentList();
    })
{
}

void AssignmentListViewModel::bind()
{
    const std::weak_ptr<AssignmentListViewModel> weak = weak_from_this();
    loadAssignmentsAction.elements()
        .observeOn(rx::MainScheduler::instance())
        .subscribe(rx::weakly(weak,
            [](AssignmentListViewModel& self, const std::vector<KRAssignmentRecord>& records) {
                AssignmentList list;
                for (const KRAssignmentRecord& record : records)
                    list.push_back(std::make_shared<AssignmentViewModel>(record));
                self._assignments.accept(list);
                self._hasAssignments.accept(!list.empty());
            }))
        .disposed(disposeBag);
    loadAssignmentsAction.errors()
        .subscribe([](const rx::ActionError& error) {
            if (!error.isNotEnabled())
                LOG_INFO("the assignments were not loaded: {}", error.what());
        })
        .disposed(disposeBag);
    loadAssignmentsAction.execute();
}

} // namespace assignments
