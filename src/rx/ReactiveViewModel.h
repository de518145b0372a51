#pragma once

#include "rx/DisposeBag.h"
#include "rx/Subjects.h"

namespace rx {

// The base of view models: a dispose bag and an active flag whose changes
// are published (setting the current value again publishes nothing).
class ReactiveViewModel {
public:
    ReactiveViewModel() = default;
    virtual ~ReactiveViewModel() = default;
    ReactiveViewModel(const ReactiveViewModel&) = delete;
    ReactiveViewModel& operator=(const ReactiveViewModel&) = delete;

    DisposeBag disposeBag;

    bool active() const;
    void setActive(bool active);

    // One event each time the flag turns true / false.
    Observable<Unit> didBecomeActive() const { return becameActive_.asObservable(); }
    Observable<Unit> didBecomeInactive() const { return becameInactive_.asObservable(); }

private:
    std::atomic<bool> active_ { false };
    PublishRelay<Unit> becameActive_;
    PublishRelay<Unit> becameInactive_;
};

} // namespace rx
