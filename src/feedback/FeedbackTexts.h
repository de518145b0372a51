#pragma once

#include "feedback/GiveFeedbackViewModel.h"
#include "shell/config/AppConfiguration.h"

#include <QString>

namespace feedback {

// The suffix of every report: " - MAC Version: ", the bundle name, the
// version, the build number and the system's version text joined by "_",
// every blank of the whole text turned into "_".
QString feedbackVersionText(const shell::AppConfiguration& appConfig);

// The thank-you alert, run modally; returns once it is dismissed.
void showThanksAlert(const shell::AppConfiguration& appConfig, bool withApplicationIcon);

// The alert that says a report did not reach the service: too long for it
// when it answered 413, else why it failed.
void showFailureAlert(const FeedbackResult& result);

} // namespace feedback
