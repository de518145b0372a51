#pragma once

#include "account/model/UserViewModel.h"
#include "shell/config/AppConfiguration.h"

#include <memory>
#include <optional>

namespace feedback {

// The feedback flow. It keeps the user's network locations current, which
// hold the feedback form's address.
class FeedbackCoordinator {
public:
    FeedbackCoordinator(std::shared_ptr<account::UserViewModel> userViewModel,
        std::shared_ptr<shell::AppConfiguration> appConfig);

    const std::optional<KRNetworkLocations>& locations() const { return *locations_; }

private:
    std::shared_ptr<account::UserViewModel> userViewModel_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    std::shared_ptr<std::optional<KRNetworkLocations>> locations_;
    rx::DisposeBag disposeBag_;
};

} // namespace feedback
