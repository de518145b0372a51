/*
 * Lists the displays and picks the one a window belongs to. Every query looks first at a list set
 * by a test and asks Qt only when there is none. Qt's rectangles go through fromQtScreen before
 * they are stored or compared, so frames and points share one coordinate convention. Screens are
 * values built anew at each call, not live views of a display.
 */
#include "platform/Screen.h"

#include "platform/Window.h"

#include <QGuiApplication>
#include <QWidget>

namespace platform {
namespace {

struct TestScreens {
    std::vector<Screen> screens;
    std::size_t mainIndex = 0;
};

std::optional<TestScreens>& testScreens()
{
    static std::optional<TestScreens> screens;
    return screens;
}

Screen fromQt(QScreen* screen)
{
    return Screen(
        fromQtScreen(QRectF(screen->geometry())), fromQtScreen(QRectF(screen->availableGeometry())), screen);
}

std::optional<Screen> containing(const std::vector<Screen>& screens, const Point& point)
{
    // Where frames overlap, the earlier screen in the list wins.
    for (const Screen& screen : screens)
        if (screen.frame().contains(point))
            return screen;
    return std::nullopt;
}

Point centreOf(const Rect& rect)
{
    return { rect.midX(), rect.midY() };
}

} // namespace

std::vector<Screen> Screen::screens()
{
    if (const auto& fake = testScreens())
        return fake->screens;
    std::vector<Screen> list;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        list.push_back(fromQt(primary));
    // The primary screen is already in the list, so it is skipped here to keep it from appearing
    // twice.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            list.push_back(fromQt(screen));
    return list;
}

std::optional<Screen> Screen::main()
{
    if (const auto& fake = testScreens()) {
        if (fake->screens.empty())
            return std::nullopt;
        // An index past the end means the last screen: 5 with two screens gives screens[1]. The
        // check for an empty list must come first, since size() - 1 would wrap around.
        return fake->screens[std::min(fake->mainIndex, fake->screens.size() - 1)];
    }
    if (Window* key = Window::keyWindow(); key && key->screen())
        return fromQt(key->screen());
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return fromQt(primary);
    return std::nullopt;
}

std::optional<Screen> Screen::of(const QWidget* window)
{
    if (!window)
        return main();
    // window() climbs to the top-level widget, because the geometry of a child is relative to its
    // parent and not to the desktop.
    const Point centre = centreOf(fromQtScreen(QRectF(window->window()->geometry())));
    if (testScreens()) {
        if (auto screen = containing(testScreens()->screens, centre))
            return screen;
        return main();
    }
    if (auto screen = containing(screens(), centre))
        return screen;
    // The centre can lie on no screen, as with a window pushed far over an edge; Qt's own choice
    // then decides.
    if (QScreen* screen = window->screen())
        return fromQt(screen);
    return main();
}

void Screen::setScreensForTesting(std::optional<std::vector<Screen>> screens, std::size_t mainIndex)
{
    if (!screens) {
        testScreens().reset();
        return;
    }
    testScreens() = TestScreens { std::move(*screens), mainIndex };
}

} // namespace platform
