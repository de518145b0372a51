#pragma once

#include "shell/AppCoordinatorProtocol.h"

namespace windows {

// What the main window's controller needs of the top coordinator, which sits
// above the windows layer and is made by the application.
class CoordinatorProtocol : public shell::AppCoordinatorProtocol {
public:
    virtual void start() = 0;
};

} // namespace windows
