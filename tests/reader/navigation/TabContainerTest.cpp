/*
 * Builds the reader's tab strip and checks which buttons it shows, which are enabled and where
 * they sit, then drives whole reader windows to see panels open, resize and come back. The strip
 * tests create a bare container, hand it a book and then a configuration, and read the buttons
 * without a window. The window tests go through the fixture's open(), which has to succeed before
 * tabs, panels or the split view are used. From there a click changes the view model's split
 * status, and the tests compare that status with the visible pane, the tooltips and the button
 * colours.
 */
#include "reader/navigation/NavigationTestSupport.h"

#include "reader/core/model/ReaderViewModel.h"
#include "reader/navigation/BookSearchCoordinator.h"
#include "reader/panels/PanelViewController.h"
#include "support/TestEnvironment.h"

#include <QSplitterHandle>

using namespace navtest;
using reader::SplitViewControllerMasterVCType;

namespace {

// One strip to build: the brand's buttons and the switches that alter them, with the resulting
// strip as text. The defaults describe an ordinary book with flashcards on and the contents tab
// shown.
struct TabCase {
    const char* name;
    std::vector<shell::BrandedButton> brand;
    bool sideLoaded = false;
    bool flashcardsEnabled = true;
    bool hideContents = false;
    // objectName:enabled:y of every button, in strip order.
    QStringList expected;
};

// Turns the strip into text so that one comparison covers order, enabled state and position. The
// first four characters of each object name are dropped, and what remains is the name the
// expectations use. The y value is what reveals a gap left by a missing tab.
QStringList describe(const reader::BookTabContentsViewController& container)
{
    QStringList out;
    for (const auto& entry : container.buttons())
        out << QStringLiteral("%1:%2:%3")
                   .arg(entry.button->objectName().mid(4))
                   .arg(entry.button->isEnabled() ? "on" : "off")
                   .arg(entry.button->y());
    return out;
}

} // namespace

// Tabs start at y 15 and follow 55 apart, so the fourth is at 15 + 3 * 55 = 180. A tab the brand
// switches off is left out and the later ones move up: without the notebook, figures goes from 235
// to 180. A tab the book or the flashcards switch rules out keeps its place and is merely
// disabled.
TEST(TabButtons, FollowTheBrandAndTheBook)
{
    auto withDisabledNotebook = brandTabs();
    withDisabledNotebook[3].enabled = false;
    auto withUnknown = brandTabs();
    withUnknown.push_back(tabButton("oem", "Publisher"));
    const std::vector<TabCase> cases = {
        { "every tab", brandTabs(), false, true, false,
            { "contents:on:15", "search:on:70", "bookmarks:on:125", "notebook:on:180", "figures:on:235",
                "flashcards:on:290" } },
        { "a tab the brand switches off leaves no gap", withDisabledNotebook, false, true, false,
            { "contents:on:15", "search:on:70", "bookmarks:on:125", "figures:on:180", "flashcards:on:235" } },
        { "side-loaded books have no notebook, bookmarks or flashcards", brandTabs(), true, true, false,
            { "contents:on:15", "search:on:70", "bookmarks:off:125", "notebook:off:180", "figures:on:235",
                "flashcards:off:290" } },
        { "flashcards off in the brand", brandTabs(), false, false, false,
            { "contents:on:15", "search:on:70", "bookmarks:on:125", "notebook:on:180", "figures:on:235",
                "flashcards:off:290" } },
        { "an assignment hides the contents tab", brandTabs(), false, true, true,
            { "search:on:15", "bookmarks:on:70", "notebook:on:125", "figures:on:180", "flashcards:on:235" } },
        { "an unknown tab is kept", withUnknown, false, true, false,
            { "contents:on:15", "search:on:70", "bookmarks:on:125", "notebook:on:180", "figures:on:235",
                "flashcards:on:290", "oem:on:345" } },
    };
    // Opened once and shared by the cases; each case wraps it in a new ScriptedBook, so a
    // side-loaded flag does not leak into the next one.
    auto real = readertest::openBook(true, "9780000001001");
    for (const auto& c : cases) {
        auto book = std::make_shared<ScriptedBook>(real);
        book->sideLoaded = c.sideLoaded;
        auto config = brandConfig();
        config->readerLeftTabBarButtons = c.brand;
        config->setFlashcardsEnabled(c.flashcardsEnabled);
        reader::BookTabContentsViewController container;
        container.book = book;
        container.configure(config);
        // The strip already exists after configure(), so this second build has to replace it.
        // Buttons left over from the first build would show up in the list, and search would not
        // move up to 15.
        if (c.hideContents)
            container.buildTabButtons(true);
        EXPECT_EQ(describe(container), c.expected) << c.name;
        // The last button tells how names map to panel types: a name the reader does not know gets
        // none, yet still has a place in the strip. Flashcards keeps its type even in the cases
        // where it is disabled.
        EXPECT_EQ(container.buttons().back().vctype,
            c.brand.back().name == "oem" ? SplitViewControllerMasterVCType::none
                                         : SplitViewControllerMasterVCType::flashcards)
            << c.name;
    }
}

// The counterpart of the sample book: the same contents with the figures taken out, written to a
// real file so that the answer comes from the index and not from a scripted flag.
TEST(TabButtons, ABookWithoutFiguresHasTheFiguresTabDisabled)
{
    auto spec = epubgen::sampleBook();
    // Figures hang on chapters and on their sections alike, so both levels are emptied. One figure
    // left in a section would be enough to make the book have figures.
    for (auto& chapter : spec.chapters) {
        chapter.figures.clear();
        for (auto& section : chapter.sections)
            section.figures.clear();
    }
    const QString path = QDir(testsupport::scratchDir()).filePath("navigation-no-figures.epub");
    QString error;
    ASSERT_TRUE(epubgen::writeEpub(spec, path, epubgen::Breakage::None, &error)) << error.toStdString();
    auto krBook = KRBook::fromFile(path, "9780000001002");
    // Waits for the index before the container is built. Without it a disabled figures tab could
    // simply mean that the index was not ready yet, which is the situation the next test is about.
    krBook->index().wait();
    reader::BookTabContentsViewController container;
    container.book = KRBookAdapter::wrap(krBook);
    container.configure(brandConfig());
    EXPECT_FALSE(container.buttonFor(SplitViewControllerMasterVCType::figures)->isEnabled());
    // Shows that the figures tab is disabled for its own reason and not because the whole strip
    // is.
    EXPECT_TRUE(container.buttonFor(SplitViewControllerMasterVCType::toc)->isEnabled());
}

TEST(TabButtons, ASideLoadedBooksFiguresTabTurnsOnOnceItsIndexIsIn)
{
    // A book opened from a file: its index is built on a worker after the
    // tabs are, so at first it tells of no figures.
    const QString path = QDir(testsupport::scratchDir()).filePath("navigation-side-loaded-figures.epub");
    QString error;
    ASSERT_TRUE(epubgen::writeEpub(epubgen::sampleBook(), path, epubgen::Breakage::None, &error))
        << error.toStdString();
    // Unlike the test above, nothing waits for the index here, so the container is configured
    // while the worker may still be busy.
    auto krBook = KRBook::fromFile(path, "9780000001007");
    auto book = std::make_shared<ScriptedBook>(KRBookAdapter::wrap(krBook));
    book->sideLoaded = true;
    // The contents as the book gives them: once its index is built.
    book->contents = [krBook] { return krBook->loadTableOfContents(); };
    reader::BookTabContentsViewController container;
    container.book = book;
    container.configure(brandConfig());
    // Two waits keep the failures apart: this one ends when the book is indexed, the later one
    // when the tab has followed. The tab may change some turns of the event loop after the index
    // is in, so it cannot be read straight away.
    ASSERT_TRUE(testsupport::waitUntil([&] { return krBook->isIndexed(); }));
    ASSERT_TRUE(krBook->hasFigures());
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return container.buttonFor(SplitViewControllerMasterVCType::figures)->isEnabled();
    })) << "the Figures tab stays grey once the book's figures are known";
    EXPECT_FALSE(container.buttonFor(SplitViewControllerMasterVCType::flashcards)->isEnabled())
        << "a side-loaded book has no flashcards";
    EXPECT_FALSE(container.buttonFor(SplitViewControllerMasterVCType::notebook)->isEnabled());
}

class TabContainerTest : public ReaderTabFixture { };

TEST_F(TabContainerTest, ATabClickOpensItsPanelAndASecondClickClosesIt)
{
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000001003"))));
    // The same button is held through the whole test: opening and closing change its tooltip and
    // colour in place.
    auto* search = tab("search");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->toolTip(), "Open Search Panel");
    EXPECT_TRUE(container()->panelSide()->isHidden());

    clickTab("search");
    EXPECT_EQ(coordinator->readerViewModel()->_splitVCStatus.value(),
        reader::SplitViewControllerStatus::open(SplitViewControllerMasterVCType::search));
    EXPECT_FALSE(container()->panelSide()->isHidden());
    // The pane's width when no divider has been dragged; the right-to-left test expects the same
    // 336.
    EXPECT_EQ(container()->panelSide()->width(), 336);
    EXPECT_EQ(container()->sidePanel(), panels().search().panelViewController());
    EXPECT_TRUE(panels().search().panelViewController()->view()->isVisible());
    EXPECT_EQ(search->toolTip(), "Close Search Panel");
    EXPECT_EQ(search->backgroundColor(), container()->selectedButtonColor);
    testsupport::saveScreenshot(window.get(), "tabs-plain");

    clickTab("search");
    EXPECT_FALSE(coordinator->readerViewModel()->_splitVCStatus.value().isOpen());
    EXPECT_TRUE(container()->panelSide()->isHidden());
    EXPECT_EQ(search->toolTip(), "Open Search Panel");
    EXPECT_EQ(search->backgroundColor(), container()->unselectedButtonColor);

    // Another tab replaces the panel in the pane.
    clickTab("bookmarks");
    EXPECT_EQ(container()->sidePanel(), panels().bookmarks().panelViewController());
    EXPECT_EQ(tab("bookmarks")->toolTip(), "Close Bookmarks Panel");
    EXPECT_EQ(search->toolTip(), "Open Search Panel");
}

TEST_F(TabContainerTest, TheDividerStaysWithinItsLimitsAndTheWidthIsKept)
{
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000001004"))));
    clickTab("contents");
    auto* split = container()->splitView();
    // QSplitter numbers its handles from 0, but handle 0 is hidden; handle 1 is the one between
    // the first and the second widget.
    auto* handle = split->handle(1);
    ASSERT_TRUE(handle->isVisible());
    // Drags the divider so that its left edge would land at toX, given in the splitter's
    // coordinates. Mouse positions are relative to the handle, hence the subtraction: with the
    // handle at 336, a drag to 280 moves the mouse by -56. The position is worked out again for
    // the release because the handle may have moved by then.
    const auto drag = [&](int toX) {
        const QPoint start(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(handle, QPoint(start.x() + toX - handle->x(), start.y()));
        QTest::mouseRelease(
            handle, Qt::LeftButton, Qt::NoModifier, QPoint(start.x() + toX - handle->x(), start.y()));
        pump();
    };
    drag(280);
    EXPECT_EQ(container()->panelSide()->width(), 280);
    drag(40);
    EXPECT_EQ(container()->panelSide()->width(), 200) << "never narrower than 200";
    drag(split->width() - 30);
    // The upper limit depends on the window: the splitter's width less the handle and the 200 kept
    // for the reader. The drag aims 30 from the right edge, well past it.
    EXPECT_EQ(container()->panelSide()->width(), split->width() - split->handleWidth() - 200)
        << "the reader keeps 200";
    // Back to a width that is neither the default nor a limit, so the later checks can tell a
    // remembered width from a reset one.
    drag(280);
    EXPECT_EQ(container()->panelSide()->width(), 280);

    clickTab("contents");
    EXPECT_TRUE(container()->panelSide()->isHidden());
    EXPECT_EQ(container()->panelWidth(), 280) << "the width to come back to";
    EXPECT_EQ(split->constrainDividerPosition(10), 10) << "a hidden divider goes anywhere";
    // A different tab opens at 280 too: the width belongs to the container, not to the panel that
    // was open during the drag.
    clickTab("search");
    EXPECT_EQ(container()->panelSide()->width(), 280);

    // A wider window gives the room to the reader.
    window->resize(1200, 760);
    pump();
    EXPECT_EQ(container()->panelSide()->width(), 280);
}

TEST_F(TabContainerTest, ARightToLeftTabPutsThePanelOnTheRight)
{
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000001005"))));
    // The direction changes after the window is open, so the existing container has to swap its
    // sides.
    window->setLayoutDirection(Qt::RightToLeft);
    pump();
    clickTab("search");
    // Both corners are mapped to the window, which gives them one common origin to compare from.
    const QPoint panel = container()->panelSide()->mapTo(window.get(), QPoint(0, 0));
    const QPoint reader = container()->readerSide()->mapTo(window.get(), QPoint(0, 0));
    EXPECT_GT(panel.x(), reader.x());
    EXPECT_EQ(container()->panelSide()->width(), 336);
    testsupport::saveScreenshot(window.get(), "tabs-rtl");
}

TEST_F(TabContainerTest, ASideLoadedBookShowsItsDisabledTabs)
{
    auto book = std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000001006"));
    book->sideLoaded = true;
    ASSERT_TRUE(open(book));
    EXPECT_FALSE(tab("bookmarks")->isEnabled());
    // A disabled Qt button does not report clicks, so the split status must stay closed.
    QTest::mouseClick(tab("bookmarks"), Qt::LeftButton);
    pump();
    EXPECT_FALSE(coordinator->readerViewModel()->_splitVCStatus.value().isOpen());
    testsupport::saveScreenshot(window.get(), "tabs-side-loaded");
}

// Opens a panel, tears the reader down and opens the same book again without a click. The
// coordinator and the window are both destroyed in between, so the panel cannot come from live
// objects of the first opening.
TEST_F(TabContainerTest, TheOpenPanelIsRestoredAtTheNextOpening)
{
    auto real = readertest::openBook(true, "9780000001007");
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(real)));
    clickTab("bookmarks");
    coordinator.reset();
    window.reset();
    pump();
    ASSERT_TRUE(open(std::make_shared<ScriptedBook>(real)));
    // Gives work queued during the opening a turn before the panel is looked at.
    pump();
    EXPECT_EQ(container()->sidePanel(), panels().bookmarks().panelViewController());
    EXPECT_FALSE(container()->panelSide()->isHidden());
}
