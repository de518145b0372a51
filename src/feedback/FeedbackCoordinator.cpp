#include "feedback/FeedbackCoordinator.h"

namespace feedback {

FeedbackCoordinator::FeedbackCoordinator(
    std::shared_ptr<account::UserViewModel> userViewModel, std::shared_ptr<shell::AppConfiguration> appConfig)
    : userViewModel_(std::move(userViewModel))
    , appConfig_(std::move(appConfig))
    , locations_(std::make_shared<std::optional<KRNetworkLocations>>())
{
    std::weak_ptr<std::optional<KRNetworkLocations>> target = locations_;
    userViewModel_->locations()
        .catchErrorComplete()
        .subscribe([target](const std::optional<KRNetworkLocations>& value) {
            if (auto locations = target.lock())
                *locations = value;
        })
        .disposed(disposeBag_);
}

} // namespace feedback
