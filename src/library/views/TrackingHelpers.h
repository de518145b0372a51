#pragma once

#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/Protocols.h"

#include <memory>

namespace library {

// Gives a view one tracking area (entered and exited, always active, over
// its visible rectangle) whose user information names the delegate under
// "trackingDelegate"; earlier areas of the view go.
void addHoverTrackingArea(toolkit::BasicView* view, toolkit::TrackingProtocol* delegate);
// The same for a button, through its "trackingDelegate" mouse mode.
void addTrackingArea(toolkit::BasicButton* button, toolkit::TrackingProtocol* delegate);

} // namespace library
