#include "account/CenterMainWindow.h"

#include "platform/Screen.h"
#include "platform/Window.h"

#include <algorithm>

namespace account {

void centerMainWindow(double width, double height)
{
    platform::Window* window = platform::Window::mainWindow();
    if (!window)
        return;
    if (window->isFullScreen())
        window->showNormal();
    const auto screen = platform::Screen::of(window);
    if (!screen)
        return;
    const platform::Rect full = screen->frame();
    const double w = std::min(width, full.size.width);
    const double h = std::min(height, full.size.height);
    const double x = full.origin.x + (full.size.width - w) * 0.5;
    const double y = full.origin.y + (full.size.height - h) * 0.5;
    // The main window's minimum is the library's; a sign-in screen is
    // smaller, and a window grown to the minimum after it was centred would
    // sit off centre. The library puts its own back when it shows.
    const QSize least = window->minimumSize();
    if (least.width() > int(w) || least.height() > int(h))
        window->setMinSize({ std::min(double(least.width()), w), std::min(double(least.height()), h) });
    window->setFrame(platform::Rect(x, y, w, h), true);
}

} // namespace account
