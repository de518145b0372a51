#pragma once

#include "rx/Core.h"

#include <mutex>
#include <vector>

namespace rx {

// Owns subscriptions. Destroying a bag, or assigning a new bag to it,
// disposes everything it holds synchronously, in the order it was added.
class DisposeBag {
public:
    DisposeBag() = default;
    DisposeBag(DisposeBag&& other) noexcept;
    DisposeBag& operator=(DisposeBag&& other) noexcept;
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;
    ~DisposeBag();

    void add(Disposable disposable);

private:
    std::vector<Disposable> take();

    std::mutex mutex_;
    std::vector<Disposable> items_;
};

} // namespace rx
