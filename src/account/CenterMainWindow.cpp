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
    window->setFrame(platform::Rect(x, y, w, h), true);
}

} // namespace account
