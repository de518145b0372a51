// The tabs of the tab bar under a real pointer: hover, the close cross, and
// what the window shows after a tab goes.
#include "WindowsTestSupport.h"

#include "windows/TabButtons.h"
#include "windows/TabContentViewController.h"

#include <QAccessible>
#include <QGlyphRun>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace windowstest;
using windows::TabButtonViewController;

namespace {

// A window with one book tab per title. Book n stands at tab n, behind the library at 0, and the
// book opened last is selected.
struct ShownTabs {
    Harness h;

    ShownTabs(const QStringList& titles)
    {
        int n = 0;
        for (const QString& title : titles)
            h.addBook(QString("B%1").arg(++n), title);
        h.startManager();
        h.publish();
        for (int i = 1; i <= n; ++i)
            h.manager->openBook(h.model(QString("B%1").arg(i)));
        h.window.resize(1200, 700);
        h.window.show();
        // Pointer events need a window that is really on screen, so nothing is pointed at before
        // it is exposed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&h.window));
        QCoreApplication::processEvents();
    }

    TabButtonViewController* button(int tab) const { return h.manager->tabs.at(tab).buttonController; }

    // What the window displays, as opposed to contentOf(), which is what the manager holds for a
    // tab. Comparing the two shows whether bar and content agree.
    QWidget* shownContent() const { return h.manager->tabContentViewController->tabView()->currentWidget(); }
    QWidget* contentOf(int tab) const { return h.manager->tabs.at(tab).tabViewItem->view(); }

    // Moves the real pointer to a point of a widget (in window coordinates).
    void pointAt(QWidget* widget, QPoint at = QPoint(-1, -1)) const
    {
        // The default point (-1, -1) stands for the widget's centre.
        if (at == QPoint(-1, -1))
            at = widget->rect().center();
        // The move goes to the window and not to the widget, so Qt itself finds what lies under
        // the pointer and sends the enter and leave events that hovering depends on.
        QTest::mouseMove(h.window.windowHandle(), widget->mapTo(&h.window, at));
        QCoreApplication::processEvents();
    }
};

// Whether a widget draws anything at all.
bool drawsSomething(QWidget* widget)
{
    // The corner pixel counts as background, so a widget filled with one plain colour draws
    // nothing in this sense.
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0 && image.pixel(x, y) != image.pixel(0, 0))
                return true;
    return false;
}

} // namespace

TEST(TabButtons, TheCrossShowsWhileThePointerIsOnTheTabOrTheCross)
{
    ShownTabs t({ "Alpha", "Beta" });
    TabButtonViewController* alpha = t.button(1);
    ASSERT_NE(alpha, nullptr);
    // The button stays visible all the time and only its drawing comes and goes, so isVisible()
    // says nothing about the cross.
    ASSERT_TRUE(alpha->closeButton()->isVisible());
    t.pointAt(t.button(0)->imageButton());
    EXPECT_FALSE(alpha->closeButton()->showsCross);

    // 20 points from the left edge is on the body of the tab, away from the cross at its right
    // end.
    t.pointAt(alpha->imageButton(), QPoint(20, alpha->imageButton()->height() / 2));
    EXPECT_TRUE(alpha->closeButton()->showsCross);
    // Onto the cross itself: it stays, and it is drawn.
    t.pointAt(alpha->closeButton());
    EXPECT_TRUE(alpha->closeButton()->showsCross);
    EXPECT_TRUE(drawsSomething(alpha->closeButton()));
    // Onto the next tab: this cross goes, the other one shows.
    t.pointAt(t.button(2)->imageButton(), QPoint(20, 10));
    EXPECT_FALSE(alpha->closeButton()->showsCross);
    EXPECT_TRUE(t.button(2)->closeButton()->showsCross);
    EXPECT_FALSE(drawsSomething(alpha->closeButton()));
}

// The cross keeps its 8-point look at its place on the tab; the pointer
// target around it has the platform's size, so a click just beside the drawn
// cross closes the tab.
TEST(TabButtons, TheCrossIsATargetOfThePlatformsSize)
{
    ShownTabs t({ "Alpha", "Beta" });
    TabButtonViewController* beta = t.button(2);
    ASSERT_NE(beta, nullptr);
    QWidget* cross = beta->closeButton();
    ASSERT_TRUE(cross->isVisible());
    EXPECT_GE(cross->width(), 16);
    EXPECT_GE(cross->height(), 16);

    t.pointAt(t.button(0)->imageButton());
    t.pointAt(beta->imageButton(), QPoint(20, 10));
    ASSERT_TRUE(beta->closeButton()->showsCross);
    const QImage image = cross->grab().toImage();
    // Grows to the smallest rectangle around all pixels that differ from the corner.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0 && image.pixel(x, y) != image.pixel(0, 0))
                ink |= QRect(x, y, 1, 1);
    const int w = beta->view()->width();
    const int h = beta->view()->height();
    // The cross is placed from the bottom edge, while widgets count from the top, hence the
    // subtraction. With h = 30 its bottom edge is 30 / 2 - 6 = 9 above the tab's, so its top is at
    // 30 - 9 - 8 = 13.
    const QRect drawnAt(w - 13, h - (h / 2 - 6) - 8, 8, 8);
    ASSERT_FALSE(ink.isEmpty());
    // The ink is measured inside the button, so it is moved by the button's position to compare it
    // with a place on the tab.
    EXPECT_TRUE(drawnAt.contains(ink.translated(cross->pos())));
    EXPECT_GE(ink.width(), 5) << "the cross is drawn at its full size";

    // Right of the drawn cross, inside the tab.
    const QPoint beside = drawnAt.center() + QPoint(6, 0);
    ASSERT_LT(beside.x(), w);
    QTest::mouseClick(
        t.h.window.windowHandle(), Qt::LeftButton, {}, beta->view()->mapTo(&t.h.window, beside));
    QCoreApplication::processEvents();
    EXPECT_EQ(t.h.tabTitles(), (QStringList { "Library", "Alpha" }));
}

struct CloseCase {
    const char* name;
    int selected;
    int closed;
    QStringList tabsAfter;
    int selectedAfter;
};

TEST(TabButtons, ClosingWithTheCrossShowsTheTabTheBarSelects)
{
    // Closing the selected tab selects its left neighbour, which for the first book is the
    // library. Closing a tab further left keeps Gamma selected, but its number drops from 3 to 2;
    // closing one further right changes nothing.
    const CloseCase cases[] = {
        { "the selected tab in the middle", 2, 2, { "Library", "Alpha", "Gamma" }, 1 },
        { "the selected last tab", 3, 3, { "Library", "Alpha", "Beta" }, 2 },
        { "the selected first book", 1, 1, { "Library", "Beta", "Gamma" }, 0 },
        { "a tab left of the selection", 3, 1, { "Library", "Beta", "Gamma" }, 2 },
        { "a tab right of the selection", 1, 3, { "Library", "Alpha", "Beta" }, 1 },
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with a new window, as the one before has lost a tab.
        ShownTabs t({ "Alpha", "Beta", "Gamma" });
        t.h.manager->selectTab(c.selected);
        TabButtonViewController* closing = t.button(c.closed);
        ASSERT_NE(closing, nullptr);
        t.pointAt(closing->imageButton());
        QTest::mouseClick(closing->closeButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(t.h.tabTitles(), c.tabsAfter);
        EXPECT_EQ(t.h.manager->selectedTabNumber, c.selectedAfter);
        // The number, the displayed content and the checked button are compared separately,
        // because each could fall out of step with the others.
        EXPECT_EQ(t.shownContent(), t.contentOf(c.selectedAfter));
        ASSERT_NE(t.button(c.selectedAfter), nullptr);
        EXPECT_TRUE(t.button(c.selectedAfter)->imageButton()->isChecked());
    }
}

TEST(TabButtons, AClickOnTheBodySelectsItsTab)
{
    ShownTabs t({ "Alpha", "Beta" });
    ASSERT_EQ(t.h.manager->selectedTabNumber, 2);
    // Clicks near the left end, so that the click cannot land on the cross and close the tab.
    QTest::mouseClick(t.button(1)->imageButton(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(t.h.manager->selectedTabNumber, 1);
    EXPECT_EQ(t.shownContent(), t.contentOf(1));
    EXPECT_TRUE(t.button(1)->imageButton()->isChecked());
    EXPECT_FALSE(t.button(2)->imageButton()->isChecked());
}

// A title in a script the default font lacks is drawn with a fallback font
// that has its characters, not with empty boxes.
TEST(TabButtons, ATitleInANonLatinScriptHasItsGlyphs)
{
    // Written as UTF-8 bytes, so the title does not depend on the encoding the compiler assumes
    // for the source.
    const QString title = QString::fromUtf8("\xE6\x95\xB0\xE5\xAD\xA6\xE5\x85\xA5\xE9\x97\xA8"); // 数学入门
    ShownTabs t({ title });
    TabButtonViewController* tab = t.button(1);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->imageButton()->text(), title);
    QFont font = tab->imageButton()->font();
    font.setPixelSize(14);
    QTextLayout layout(title, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const quint32 index : run.glyphIndexes()) {
            ++glyphs;
            // Index 0 is the glyph a font uses for characters it lacks, usually drawn as an empty
            // box.
            EXPECT_NE(index, 0u) << "no glyph in " << run.rawFont().familyName().toStdString();
        }
    // One glyph per character, four in all; this also fails if the layout gave no glyphs and the
    // loop checked nothing.
    EXPECT_EQ(glyphs, title.size());
}

TEST(TabButtons, TheCrossIsNamedForScreenReadersAndClosesItsTab)
{
    ShownTabs t({ "Alpha", "Beta" });
    QAccessibleInterface* cross = QAccessible::queryAccessibleInterface(t.button(2)->closeButton());
    ASSERT_TRUE(cross);
    EXPECT_EQ(cross->role(), QAccessible::Button);
    // The name includes the title, so that the crosses of several tabs can be told apart by ear.
    EXPECT_EQ(cross->text(QAccessible::Name), "Close Beta");
    ASSERT_TRUE(cross->actionInterface());
    // A screen reader presses it as a click, after a short animation.
    cross->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press takes effect later than the call, so the tabs are polled instead of read at once.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return t.h.tabTitles() == QStringList { "Library", "Alpha" };
    }));
}
