#pragma once

#include "shell/ErrorMessage.h"

namespace account {

// The one message type of the application's view models.
using ErrorMessage = ::ErrorMessage;

} // namespace account
