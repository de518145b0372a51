#pragma once

namespace platform {
class Window;
}

namespace popups {

// The presenter as its content controller sees it: the content may close
// the popup it is shown in.
class PopupsProtocol {
public:
    virtual ~PopupsProtocol() = default;
    virtual void close() = 0;
};

// Adopted by content controllers that want to know their presenter. The
// presenter is handed over each time it shows the controller; adopters keep
// it weakly (it is a QObject).
class PopupsViewController {
public:
    virtual ~PopupsViewController() = default;
    virtual void setDelegate(PopupsProtocol* presenter) = 0;
};

// Told when a popup window or popover is about to go away; the window is
// none for a presenter that only showed popovers.
class PopupsWillCloseProtocol {
public:
    virtual ~PopupsWillCloseProtocol() = default;
    virtual void popupWillClose(platform::Window* window) = 0;
};

} // namespace popups
