#include "assignments/model/AssignmentListViewModel.h"

#include "log/Log.h"

#include <algorithm>

namespace assignments {

AssignmentReadingViewModel AssignmentReadingViewModel::fromRecord(const KRReadingRecord& record)
{
    AssignmentReadingViewModel reading;
    reading.title = record.desc;
    reading.desc = record.desc;
    reading.uuid = record.uuid;
    reading.completion = std::clamp<std::int32_t>(record.completion, 0, 100);
    reading.rawReading = record;
    return reading;
}

AssignmentViewModel::AssignmentViewModel(KRAssignmentRecord record)
    : identifier(record.uuid)
    , title(record.title)
    , assignmentRecord(std::move(record))
{
    for (const KRReadingRecord& reading : assignmentRecord->readings)
        readings.push_back(AssignmentReadingViewModel::fromRecord(reading));
    overallCompletionPercent.accept(averageCompletion());
}

std::int32_t AssignmentViewModel::averageCompletion() const
{
    if (readings.empty())
        return 0;
    std::int32_t sum = 0;
    for (const auto& reading : readings)
        sum += reading.completion;
    return sum / std::int32_t(readings.size());
}

std::optional<int> AssignmentViewModel::indexOfReading(const AssignmentReadingViewModel& reading) const
{
    for (std::size_t i = 0; i < readings.size(); ++i)
        if (readings[i] == reading)
            return int(i);
    return std::nullopt;
}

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
    , service_(service)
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

void AssignmentListViewModel::setReadingProgress(
    const std::shared_ptr<AssignmentViewModel>& assignment, int readingIndex, std::int32_t progress)
{
    progressBag_ = rx::DisposeBag();
    if (!assignment || !service_ || readingIndex < 0
        || std::size_t(readingIndex) >= assignment->readings.size())
        return;
    const std::int32_t clamped = std::clamp<std::int32_t>(progress, 0, 100);
    const std::weak_ptr<AssignmentViewModel> weakAssignment = assignment;
    const QString uuid = assignment->readings[std::size_t(readingIndex)].uuid;
    progressBag_.add(service_
                         ->setReadingProgress(assignment->identifier,
                             assignment->readings[std::size_t(readingIndex)].rawReading, clamped)
                         .observeOn(rx::MainScheduler::instance())
                         .subscribe([](rx::Unit) {},
                             [](const rx::Error& error) {
                                 LOG_INFO("the reading progress was not stored: {}", error.what());
                             },
                             [weakAssignment, uuid, clamped] {
                                 auto target = weakAssignment.lock();
                                 if (!target)
                                     return;
                                 for (auto& reading : target->readings)
                                     if (reading.uuid == uuid)
                                         reading.completion = clamped;
                                 target->overallCompletionPercent.accept(target->averageCompletion());
                             }));
}

} // namespace assignments
