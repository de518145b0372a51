#pragma once

#include "platform/Geometry.h"

#include <QPointer>
#include <QScreen>

#include <optional>
#include <vector>

class QWidget;

namespace platform {

// One display, with its whole frame and the part left to windows (without
// panels and docks), both in the desktop convention of Geometry.h. The first
// screen is the primary one, whose bottom-left corner is the origin.
//
// Tests can replace the list of screens by screens of their own (any
// origins and sizes), so placement arithmetic can be checked for displays
// that stand left of, below or above the primary one.
class Screen {
public:
    Screen() = default;
    Screen(const Rect& frame, const Rect& visibleFrame, QScreen* qtScreen = nullptr)
        : frame_(frame)
        , visibleFrame_(visibleFrame)
        , qtScreen_(qtScreen)
    {
    }

    Rect frame() const { return frame_; }
    Rect visibleFrame() const { return visibleFrame_; }
    // The Qt screen behind it; none for a screen made by a test.
    QScreen* qtScreen() const { return qtScreen_; }

    // Every screen, the primary one first; the order stays for the session.
    static std::vector<Screen> screens();
    // The screen of the key window, else the primary one; none without any
    // screen.
    static std::optional<Screen> main();
    // The screen that holds the centre of a window's frame, else the main
    // screen.
    static std::optional<Screen> of(const QWidget* window);

    // Replaces the screens (and which of them is the main one) until called
    // again with none.
    static void setScreensForTesting(std::optional<std::vector<Screen>> screens, std::size_t mainIndex = 0);

    friend bool operator==(const Screen& a, const Screen& b)
    {
        return a.frame_ == b.frame_ && a.visibleFrame_ == b.visibleFrame_;
    }

private:
    Rect frame_;
    Rect visibleFrame_;
    QPointer<QScreen> qtScreen_;
};

} // namespace platform
