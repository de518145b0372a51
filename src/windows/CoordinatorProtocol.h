#pragma once

#include "shell/AppCoordinatorProtocol.h"

namespace windows {

// A coordinator that takes over a screen when started.
class CoordinatorProtocol {
public:
    virtual ~CoordinatorProtocol() = default;
    virtual void start() = 0;
};

// The top coordinator as the main window's controller holds it. It sits above
// the windows layer and is made by the application.
class RootCoordinatorProtocol : public CoordinatorProtocol, public shell::AppCoordinatorProtocol { };

} // namespace windows
