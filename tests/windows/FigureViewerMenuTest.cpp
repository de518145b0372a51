/*
 * Exercises the figure viewer entries of the main menu and the commands that raise, cascade or
 * stack the viewers. The fixture builds the menu and a main window, viewer() opens further
 * windows, and tests add menu entries separately where they need them. Results are read back from
 * the menu and from the global window list. An entry is tied to its window by the window number,
 * not by its title.
 */
#include "WindowsTestSupport.h"

#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/menu/Responder.h"
#include "windows/MainMenuCommands.h"
#include "windows/TabScreens.h"
#include "windows/WindowMenu.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::Rect;
using platform::Window;

namespace {

// The main menu with its figure-viewer submenu, a main window and figure
// viewer windows made on demand, on one 1440 x 900 screen.
class FigureViewers : public ::testing::Test {
protected:
    FigureViewers()
    {
        // A fixed screen keeps frames independent of the machine. The second rectangle ends 23
        // below the top of the first (900 - 877).
        platform::Screen::setScreensForTesting(
            std::vector<platform::Screen> { { { 0, 0, 1440, 900 }, { 0, 0, 1440, 877 } } });
        windows::buildMainMenuCommands(&bar);
        mainWindow.setTitle("Reading Desk");
        mainWindow.setFrame({ 0, 0, 1000, 700 });
        mainWindow.orderFront();
    }
    // The screen override is global to the process, so it is lifted again for tests that follow.
    ~FigureViewers() override { platform::Screen::setScreensForTesting(std::nullopt); }

    // The fixture owns the window, and the returned pointer stays valid until the test ends, even
    // when the vector grows, because only the unique_ptr moves. Each new viewer comes to the
    // front, so the last one made is frontmost.
    Window* viewer(const Rect& frame)
    {
        auto window = std::make_unique<Window>();
        window->setContentViewController(new windows::FigureViewerViewController);
        window->setFrame(frame);
        window->orderFront();
        viewers.push_back(std::move(window));
        return viewers.back().get();
    }

    QMenu* menu() const { return windows::WindowMenu::figureViewersMenu(); }

    // The viewer entries below the five fixed items: title and tool tip (an
    // item without a tool tip of its own reports its title as one).
    std::vector<std::pair<QString, QString>> entries() const
    {
        std::vector<std::pair<QString, QString>> result;
        const auto items = menu()->actions();
        for (int i = windows::WindowMenu::fixedFigureViewerItems; i < items.size(); ++i) {
            const QString tip = items[i]->toolTip();
            result.emplace_back(items[i]->text(), tip == items[i]->text() ? QString() : tip);
        }
        return result;
    }

    // The open figure viewers, frontmost first.
    std::vector<Window*> viewerOrder() const
    {
        std::vector<Window*> result;
        // The content view controller is what marks a window as a viewer; the main window has none
        // of that type and drops out. The list's front-to-back order is kept.
        for (Window* window : Window::windows())
            if (dynamic_cast<windows::FigureViewerViewController*>(window->contentViewController()))
                result.push_back(window);
        return result;
    }

    // The y axis points upwards, so the top edge is the largest y: a frame at y 200 with height
    // 500 has its top at 700.
    static platform::Point topLeft(const Window* window)
    {
        return { window->frame().minX(), window->frame().maxY() };
    }

    QMenuBar bar;
    Window mainWindow;
    std::vector<std::unique_ptr<Window>> viewers;
};

using Entries = std::vector<std::pair<QString, QString>>;

} // namespace

// An empty toolTip means that the title is shown in full and the entry has no tip of its own.
struct TitleCase {
    const char* name;
    QString title;
    QString shown;
    QString toolTip;
};

class FigureViewerTitles : public FigureViewers, public ::testing::WithParamInterface<TitleCase> { };

TEST_P(FigureViewerTitles, LongTitlesAreShortenedTo40Characters)
{
    const TitleCase& c = GetParam();
    Window* window = viewer({ 100, 100, 400, 300 });
    windows::addFigureViewerMenuItem(window, c.title);
    ASSERT_EQ(entries(), (Entries { { c.shown, c.toolTip } })) << c.name;
    QAction* item = menu()->actions().at(windows::WindowMenu::fixedFigureViewerItems);
    EXPECT_EQ(platform::selectorOf(item), "selectFigureViewer:");
    EXPECT_EQ(item->data().toInt(), window->windowNumber());
    // Retitling follows the same rule.
    windows::updateFigureViewerMenuItem(window, "Figure 1");
    EXPECT_EQ(entries(), (Entries { { "Figure 1", "" } })) << c.name;
    windows::updateFigureViewerMenuItem(window, c.title);
    EXPECT_EQ(entries(), (Entries { { c.shown, c.toolTip } })) << c.name;
}

namespace {
const QString accented = QString("e\u0301").repeated(41); // 41 characters, 82 code units
} // namespace

// A title of 41 characters keeps its first 37 and gains three dots, which makes 40 again.
// Characters are counted as the reader sees them: 40 accented letters are 80 code units and still
// fit.
INSTANTIATE_TEST_SUITE_P(Lengths, FigureViewerTitles,
    ::testing::Values(TitleCase { "short", "Figure 2.1", "Figure 2.1", "" },
        TitleCase { "exactly 40", QString(40, 'a'), QString(40, 'a'), "" },
        TitleCase { "41", QString(40, 'a') + "b", QString(37, 'a') + "...", QString(40, 'a') + "b" },
        TitleCase {
            "combined characters count once", accented, QString("e\u0301").repeated(37) + "...", accented },
        TitleCase { "40 combined characters", QString("e\u0301").repeated(40),
            QString("e\u0301").repeated(40), "" }));

// A shortened entry's full title shows as its tool tip when the pointer
// rests on it in the open menu.
TEST_F(FigureViewers, AShortenedEntryShowsItsWholeTitleAsATip)
{
    const QString title = QString(40, 'a') + "b";
    Window* window = viewer({ 100, 100, 400, 300 });
    windows::addFigureViewerMenuItem(window, title);
    QMenu* viewers = menu();
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    viewers->popup(QPoint(200, 200));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewers));
    QAction* item = viewers->actions().at(windows::WindowMenu::fixedFigureViewerItems);
    const QPoint at = viewers->actionGeometry(item).center();
    viewers->setActiveAction(item);
    // The event is built by hand instead of resting the pointer. It needs the spot twice, in the
    // menu's coordinates and in the screen's.
    QHelpEvent help(QEvent::ToolTip, at, viewers->mapToGlobal(at));
    QApplication::sendEvent(viewers, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), title);
    // The tip belongs to the whole application, so it is hidden before another test can find it.
    QToolTip::hideText();
    viewers->close();
}

TEST_F(FigureViewers, EntriesBelongToTheirOwnWindows)
{
    EXPECT_FALSE(windows::hasFigureViewerMenuItems());
    Window* first = viewer({ 100, 100, 400, 300 });
    Window* second = viewer({ 200, 200, 400, 300 });
    windows::addFigureViewerMenuItem(first, "Cells");
    windows::addFigureViewerMenuItem(second, "Cells");
    EXPECT_TRUE(windows::hasFigureViewerMenuItems());
    // The newest entry stands first, right after the fixed items.
    ASSERT_EQ(menu()->actions().size(), 7);
    EXPECT_EQ(menu()->actions()[5]->data().toInt(), second->windowNumber());

    windows::updateFigureViewerMenuItem(first, "Tissues");
    // Retitling leaves an entry in its place: the first window's entry stays second.
    EXPECT_EQ(entries(), (Entries { { "Cells", "" }, { "Tissues", "" } }));
    // Both entries now read the same, so the removal can only pick the right one by its window.
    windows::updateFigureViewerMenuItem(first, "Cells");
    windows::removeFigureViewerMenuItem(first);
    ASSERT_EQ(menu()->actions().size(), 6);
    EXPECT_EQ(menu()->actions()[5]->data().toInt(), second->windowNumber());
    // Removing an entry that is already gone does nothing.
    windows::removeFigureViewerMenuItem(first);
    EXPECT_EQ(menu()->actions().size(), 6);
    windows::removeFigureViewerMenuItem(second);
    EXPECT_EQ(menu()->actions().size(), 5);
    EXPECT_FALSE(windows::hasFigureViewerMenuItems());
}

// The steps are the offset from one viewer to the next, counted from the frontmost; they go unused
// when moves is false.
struct ArrangeCase {
    const char* name;
    void (*command)();
    bool moves;
    double stepX;
    double stepY;
};

class ArrangeFigureViewers : public FigureViewers, public ::testing::WithParamInterface<ArrangeCase> { };

TEST_P(ArrangeFigureViewers, FromTheLeftmostEdgeAndTheHighestTop)
{
    const ArrangeCase& c = GetParam();
    viewer({ 200, 300, 400, 300 }); // top edge 600
    viewer({ 100, 200, 400, 500 }); // top edge 700
    // The main window covers the viewers first, so that each command has to raise them.
    mainWindow.orderFront();
    const auto before = viewerOrder();
    // The frames are copied because the command may change the windows they come from.
    const Rect frames[] = { before[0]->frame(), before[1]->frame() };
    c.command();
    // Both viewers stand above the main window, in the order they had.
    const auto all = Window::windows();
    ASSERT_GE(all.size(), 3u);
    EXPECT_NE(all.front(), &mainWindow) << c.name;
    EXPECT_EQ(viewerOrder(), before) << c.name;
    for (int i = 0; i < 2; ++i) {
        if (!c.moves) {
            EXPECT_EQ(before[i]->frame(), frames[i]) << c.name;
            continue;
        }
        // The start is the smallest left edge, 100, and the highest top, 700. Cascading puts the
        // front viewer at (100, 700) and the next at (115, 670); stacking puts both at (100, 700).
        EXPECT_EQ(topLeft(before[i]).x, 100 + i * c.stepX) << c.name << " viewer " << i;
        EXPECT_EQ(topLeft(before[i]).y, 700 + i * c.stepY) << c.name << " viewer " << i;
        EXPECT_EQ(before[i]->frame().size, frames[i].size) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ArrangeFigureViewers,
    ::testing::Values(ArrangeCase { "bring to front", &windows::bringAllFigureViewersToFront, false, 0, 0 },
        ArrangeCase { "cascade", &windows::cascadeFigureViewers, true, 15, -30 },
        ArrangeCase { "stack", &windows::stackFigureViewers, true, 0, 0 }));

// With a single viewer even bringing to front leaves the order alone, so the main window stays in
// front.
TEST_F(FigureViewers, WithOnlyOneViewerNothingIsArranged)
{
    Window* only = viewer({ 200, 300, 400, 300 });
    mainWindow.orderFront();
    ASSERT_EQ(Window::windows().size(), 2u);
    for (void (*command)() : { &windows::bringAllFigureViewersToFront, &windows::cascadeFigureViewers,
             &windows::stackFigureViewers }) {
        command();
        EXPECT_EQ(Window::windows().front(), &mainWindow);
        EXPECT_EQ(only->frame(), Rect(200, 300, 400, 300));
    }
}
