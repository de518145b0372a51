#pragma once

// The way to highlighter management from below the library coordinator
// (the highlight popover's gear, the notebook panels): the library
// coordinator installs what opens its Manage Highlighters popup.

#include <functional>

class QWidget;

namespace highlighters {

struct ManageHighlightersHandle {
    // Whether a user is signed in.
    std::function<bool()> signedIn;
    // Opens the popup; the argument is the view that asked, or none.
    std::function<void(QWidget*)> show;

    // Replaces the installed handle (an empty one removes it).
    static void install(ManageHighlightersHandle handle);
    // Opens management while a user is signed in; answers whether it did.
    static bool showManageHighlighters(QWidget* from = nullptr);

    // The view whose reading mode the popup takes when it is opened with no
    // view that asked (the highlight popover closes before its gear's
    // request arrives): set for the time of one request.
    class ModePlace {
    public:
        explicit ModePlace(QWidget* place);
        ~ModePlace();
        ModePlace(const ModePlace&) = delete;
        ModePlace& operator=(const ModePlace&) = delete;
        static QWidget* current();
    };
};

} // namespace highlighters
