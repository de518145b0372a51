/*
 * Loads the user's assignments into view models and sends progress and archive changes to the
 * service. Loads run through loadAssignmentsAction: its elements fill _assignments, which in turn
 * drives _hasAssignments, while its executing signal keeps loading_ up to date. A reload asked for
 * during a load is remembered in reloadPending_ and started once by loadEnded. Both kinds of write
 * end in a reload, so the service's own list replaces what is held here. Callbacks capture weak
 * pointers, so a pending answer does not keep the model alive.
 */
#include "assignments/model/AssignmentListViewModel.h"

#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"

#include <algorithm>

namespace assignments {

// Title and description both come from the record's desc. Completion is limited to 0 to 100, so
// 120 becomes 100 and -5 becomes 0, and isComplete can test for exactly 100.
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

// The members are initialised in the order of their declaration, so identifier and title are
// copied before the record is moved from. Declaring assignmentRecord ahead of them would leave
// them reading a moved-from record.
AssignmentViewModel::AssignmentViewModel(KRAssignmentRecord record)
    : identifier(record.uuid)
    , title(record.title)
    , assignmentRecord(std::move(record))
{
    for (const KRReadingRecord& reading : assignmentRecord->readings)
        readings.push_back(AssignmentReadingViewModel::fromRecord(reading));
    // The relay starts at 0, so the mean is published once the readings are in place.
    overallCompletionPercent.accept(averageCompletion());
}

std::int32_t AssignmentViewModel::averageCompletion() const
{
    if (readings.empty())
        return 0;
    std::int32_t sum = 0;
    for (const auto& reading : readings)
        sum += reading.completion;
    // Integer division drops the fraction: 100, 50 and 50 sum to 200 and give 66. The early return
    // above keeps an empty list from dividing by zero.
    return sum / std::int32_t(readings.size());
}

// Equality compares uuid and desc, so a reading whose description has changed is not found.
std::optional<int> AssignmentViewModel::indexOfReading(const AssignmentReadingViewModel& reading) const
{
    for (std::size_t i = 0; i < readings.size(); ++i)
        if (readings[i] == reading)
            return int(i);
    return std::nullopt;
}

// Binding is a separate step because weak_from_this yields an empty pointer inside a constructor;
// it works only once a shared_ptr owns the model.
std::shared_ptr<AssignmentListViewModel> AssignmentListViewModel::make(
    std::shared_ptr<AssignmentsProtocol> service)
{
    std::shared_ptr<AssignmentListViewModel> model(new AssignmentListViewModel(std::move(service)));
    model->bind();
    return model;
}

// The action captures the service rather than the model, so it holds no reference back to its
// owner. A null service gives one empty list, which lets a load end normally.
AssignmentListViewModel::AssignmentListViewModel(std::shared_ptr<AssignmentsProtocol> service)
    : loadAssignmentsAction([service]() -> rx::Observable<std::vector<KRAssignmentRecord>> {
        if (!service)
            return rx::just(std::vector<KRAssignmentRecord>());
        return service->getAssignmentList();
    })
    , service_(service)
{
}

AssignmentListViewModel::~AssignmentListViewModel()
{
    // Progress subscriptions live in this map and not in disposeBag, so the ones still open are
    // disposed here.
    for (auto& [id, report] : progressReports_)
        report.dispose();
}

// Connects the action's outputs to the model's state. All subscriptions are made before the first
// execute at the end, so that the first load is seen by each of them.
void AssignmentListViewModel::bind()
{
    const std::weak_ptr<AssignmentListViewModel> weak = weak_from_this();
    loadAssignmentsAction.elements()
        .observeOn(rx::MainScheduler::instance())
        .subscribe(rx::weakly(weak,
            [](AssignmentListViewModel& self, const std::vector<KRAssignmentRecord>& records) {
                AssignmentList list;
                // Each load creates new view models, even for assignments already in the list. An
                // AssignmentViewModel kept from before a load is therefore no longer the one in
                // _assignments.
                for (const KRAssignmentRecord& record : records)
                    list.push_back(std::make_shared<AssignmentViewModel>(record));
                self._assignments.accept(list);
            }))
        .disposed(disposeBag);
    _assignments.asObservable()
        .subscribe(rx::weakly(weak,
            [](AssignmentListViewModel& self, const AssignmentList& list) {
                self._hasAssignments.accept(!list.empty());
            }))
        .disposed(disposeBag);
    loadAssignmentsAction.errors()
        .subscribe(rx::weakly(weak,
            [](AssignmentListViewModel& self, const rx::ActionError& error) {
                if (error.isNotEnabled()) {
                    // Asked while a load runs: once more after it.
                    self.reloadPending_ = true;
                    return;
                }
                LOG_INFO("the assignments were not loaded: {}", error.what());
            }))
        .disposed(disposeBag);
    loadAssignmentsAction.executing()
        .subscribe(rx::weakly(weak,
            [](AssignmentListViewModel& self, bool executing) {
                // Only the change from running to idle counts as an end. A first value of false,
                // with loading_ still false, does not trigger loadEnded.
                const bool ended = self.loading_ && !executing;
                self.loading_ = executing;
                if (ended)
                    self.loadEnded();
            }))
        .disposed(disposeBag);
    loadAssignmentsAction.execute();
}

void AssignmentListViewModel::loadEnded()
{
    if (!reloadPending_)
        return;
    // Cleared before the reload is queued, so that a request made from now on is recorded anew.
    // However many requests came in during one load, a single further load follows.
    reloadPending_ = false;
    // The load's last answers travel through the main queue: the next load
    // starts after them.
    const std::weak_ptr<AssignmentListViewModel> weak = weak_from_this();
    platform::mainAsync([weak] {
        if (auto self = weak.lock())
            self->reload();
    });
}

// If another load has begun by the time a queued call arrives here, the request is noted again and
// waits for that load's end.
void AssignmentListViewModel::reload()
{
    if (loading_) {
        reloadPending_ = true;
        return;
    }
    loadAssignmentsAction.execute();
}

// Sets the value on every reading with this uuid, then publishes the new mean. With readings at 0
// and 50, setting the first to 100 moves the percentage from 25 to 75.
void AssignmentListViewModel::applyReadingProgress(
    AssignmentViewModel& assignment, const QString& readingId, std::int32_t progress)
{
    for (auto& reading : assignment.readings)
        if (reading.uuid == readingId)
            reading.completion = progress;
    assignment.overallCompletionPercent.accept(assignment.averageCompletion());
}

void AssignmentListViewModel::setReadingProgress(
    const std::shared_ptr<AssignmentViewModel>& assignment, int readingIndex, std::int32_t progress)
{
    // A null assignment, a missing service or an index outside the readings ends the call without
    // a report or a failure message.
    if (!assignment || !service_ || readingIndex < 0
        || std::size_t(readingIndex) >= assignment->readings.size())
        return;
    const std::int32_t clamped = std::clamp<std::int32_t>(progress, 0, 100);
    const auto& reading = assignment->readings[std::size_t(readingIndex)];
    const std::weak_ptr<AssignmentListViewModel> weak = weak_from_this();
    // A reload may drop this view model while the report is under way. Its answer then skips the
    // local update, and the reload brings the stored value.
    const std::weak_ptr<AssignmentViewModel> weakAssignment = assignment;
    const QString readingId = reading.uuid;
    const std::uint64_t id = ++nextReport_;
    // The entry is made before subscribing, so that an answer arriving during subscribe finds
    // something to erase. The check after subscribing then sees that the entry is gone and does
    // not store a finished subscription, which would be counted as pending for good.
    progressReports_[id] = rx::Disposable();
    auto finished = [weak, id] {
        if (auto self = weak.lock())
            self->progressReports_.erase(id);
    };
    const rx::Disposable subscription
        = service_->setReadingProgress(assignment->identifier, reading.rawReading, clamped)
              .observeOn(rx::MainScheduler::instance())
              .subscribe([](rx::Unit) {},
                  [weak, finished, readingId](const rx::Error& error) {
                      finished();
                      LOG_ERROR("the progress of reading {} was not stored: {}", readingId, error.what());
                      if (auto self = weak.lock())
                          self->_progressFailures.accept(
                              platform::localized(QStringLiteral("Reading progress could not be saved")));
                  },
                  [weak, weakAssignment, finished, readingId, clamped] {
                      finished();
                      auto self = weak.lock();
                      if (!self)
                          return;
                      // Shows the stored value at once, without waiting for the reload that
                      // follows.
                      if (auto target = weakAssignment.lock())
                          self->applyReadingProgress(*target, readingId, clamped);
                      self->reload();
                  });
    if (const auto it = progressReports_.find(id); it != progressReports_.end())
        it->second = subscription;
}

void AssignmentListViewModel::setArchived(bool archived, const QString& assignmentId)
{
    // Replacing the bag disposes the previous change's subscription, so its answer no longer
    // triggers a reload.
    archiveDisposeBag_ = rx::DisposeBag();
    if (!service_)
        return;
    const std::weak_ptr<AssignmentListViewModel> weak = weak_from_this();
    auto change
        = archived ? service_->archiveAssignment(assignmentId) : service_->unarchiveAssignment(assignmentId);
    change.observeOn(rx::MainScheduler::instance())
        .subscribe([](rx::Unit) {},
            [weak, assignmentId](const rx::Error& error) {
                LOG_ERROR("assignment {} was not changed: {}", assignmentId, error.what());
                // After a failure the list is loaded too, so what is shown matches what the
                // service holds.
                if (auto self = weak.lock())
                    self->reload();
            },
            [weak] {
                if (auto self = weak.lock())
                    self->reload();
            })
        .disposed(archiveDisposeBag_);
}

} // namespace assignments
