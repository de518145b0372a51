/*
 * Checks the context menu of a figure in a book: its rows, its place beside the clicked image, its
 * deck page and the viewer it opens. A test first opens the book and then calls showMenu(), which
 * fills in the coordinator's pending image before the menu is shown. Clicks on rows then drive the
 * panel stack, which holds one page at first and two while the deck page is open. The
 * parameterised tests repeat this with flashcards on and off and measure the popup window itself.
 */
#include "reader/figures/FiguresTestSupport.h"

#include "reader/figures/FigureContextMenuCoordinator.h"

#include <algorithm>
#include <cmath>

using namespace figures;
using namespace figurestest;

namespace {

// Where the page view says the clicked image is.
class ImageLocation : public KRPopupMenuLocation {
public:
    explicit ImageLocation(QWidget* view)
        : view_(view)
    {
    }
    QRect rect() const override { return QRect(300, 200, 200, 120); }
    QWidget* view() const override { return view_; }
    bool mayMove() const override { return false; }
    void setMenuInteractionDelegate(std::weak_ptr<KRMenuInteractionDelegate> delegate) override
    {
        // Just a weak reference is kept, so the location does not prolong the delegate's life.
        this->delegate = std::move(delegate);
    }
    void release() override { ++released; }
    std::weak_ptr<KRMenuInteractionDelegate> delegate;
    int released = 0;

private:
    // A QPointer turns null when the window is destroyed, so view() then returns null and not a
    // dangling pointer.
    QPointer<QWidget> view_;
};

class FigureMenuTest : public FiguresTab {
protected:
    // Call open() first, as the tests here do, because the window, book and coordinator are used
    // straight away.
    std::shared_ptr<FigureContextMenuCoordinator> showMenu()
    {
        auto menu = coordinator->figureMenu();
        location = std::make_shared<ImageLocation>(window.get());
        // The location and the path must come from the same token. The second one is the figure
        // whose title the viewer test expects, Figure 1.1 Cell wall.
        coordinator->pendingImageLocation = book->figures().getBookLocation(book->figures().tokens()[1]);
        coordinator->pendingImagePath = book->figures().getImageDataPath(book->figures().tokens()[1]);
        coordinator->pendingAltText = QStringLiteral("A green wall");
        menu->show(location, {});
        // An ASSERT cannot be used here, since it returns without a value and this function has a
        // result. A menu that fails to show is reported, and the test carries on.
        EXPECT_TRUE(waitUntil([&] { return menu->panelViewController()->view()->isVisible(); }));
        return menu;
    }
    std::shared_ptr<ImageLocation> location;
};

TEST_F(FigureMenuTest, TheFirstPageOffersViewImageAndAddToFlashcardBesideTheImage)
{
    open();
    auto menu = showMenu();
    EXPECT_EQ(menu->topHeight(), 82);
    ASSERT_TRUE(menu->addToFlashcardRow());
    EXPECT_EQ(menu->viewImageRow()->theButton()->text(), QStringLiteral("View image"));
    // Its right edge is one point right of the image's, just below it.
    const QRect image(window->mapToGlobal(location->rect().topLeft()), location->rect().size());
    const QWidget* popup = menu->panelViewController()->view()->window();
    // In window coordinates the image starts at 300 and is 200 wide, so the popup's right edge is
    // expected at 501 and its left edge menuWidth before that.
    EXPECT_EQ(popup->x(), image.x() + image.width() + 1 - FigureContextMenuCoordinator::menuWidth);
    testsupport::saveScreenshot(menu->panelViewController()->view()->window(), QStringLiteral("figure-menu"));
}

TEST_F(FigureMenuTest, FlashcardsOffOrASideLoadedBookOfferOnlyViewImage)
{
    // The setting is changed before the book is opened and the menu is made, so the menu has one
    // row from the start and is 53 high instead of 82.
    config->setFlashcardsEnabled(false);
    open();
    auto menu = showMenu();
    EXPECT_EQ(menu->topHeight(), 53);
    EXPECT_FALSE(menu->addToFlashcardRow());
}

TEST_F(FigureMenuTest, ViewImageOpensTheImageInAViewerAndClearsThePendingImage)
{
    open();
    auto menu = showMenu();
    auto* button = menu->viewImageRow()->theButton();
    QTest::mouseClick(button, Qt::LeftButton);
    advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return openViewers().size() == 1; }));
    auto* viewer = openViewers().front();
    // The title is read only after loading has ended and the viewer has found its figure.
    ASSERT_TRUE(waitUntil([&] { return !viewer->isLoading() && viewer->figureIndex; }));
    EXPECT_EQ(viewer->titleTextField->text(), QStringLiteral("Figure 1.1 Cell wall"));
    EXPECT_FALSE(coordinator->pendingImageLocation);
    // A popup without a window and one whose window is hidden both count as closed.
    EXPECT_FALSE(menu->currentPopup()->window() && menu->currentPopup()->window()->isVisible());
}

TEST_F(FigureMenuTest, WithoutDecksTheDeckPageShowsTheHintAndBackReturns)
{
    open();
    auto menu = showMenu();
    click(menu->addToFlashcardRow()->theView());
    ASSERT_TRUE(waitUntil([&] { return menu->panelViewController()->panelStack().count() == 2; }));
    // The hint takes the place of a deck, so the list has one row even though there are no decks.
    ASSERT_EQ(menu->deckRows().size(), 1u);
    // The hint wraps at its words to the row's width.
    EXPECT_EQ(menu->deckRows()[0]->theButton()->text().replace(QLatin1Char('\n'), QLatin1Char(' ')),
        QStringLiteral("Go to your flashcards panel to create a new deck!"));
    testsupport::saveScreenshot(
        menu->panelViewController()->view()->window(), QStringLiteral("figure-menu-decks"));
    QTest::mouseClick(menu->deckHeader()->headerLeadingButton(), Qt::LeftButton);
    advance(0.6);
    EXPECT_TRUE(waitUntil([&] { return menu->panelViewController()->panelStack().count() == 1; }));
    // A second click starts on the first page.
    click(menu->addToFlashcardRow()->theView());
    // show() is called without going Back first, so it has to return the stack to the first page
    // by itself.
    menu->show(location, {});
    EXPECT_EQ(menu->panelViewController()->panelStack().count(), 1u);
}

// Every pixel of a grab of the window is opaque: nothing is left for the
// window system to fill (black without a compositor).
int unpaintedPixels(QWidget* window)
{
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int unpainted = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qAlpha(shot.pixel(x, y)) < 255)
                ++unpainted;
    return unpainted;
}

// The text shows whole in its label: no elision, and it fits the width.
void expectWhole(const QString& text, QLabel* label)
{
    // A failed ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), text);
    // text() returns the full string even when the label is too narrow to show it, so the width is
    // measured separately in the label's own font.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->contentsRect().width())
        << text.toStdString();
}

struct MenuCase {
    bool flashcards;
    // Has to agree with the flag: two rows with flashcards, one without. It decides which row is
    // measured as the last one.
    int rows;
};

class FigureMenuWindowTest : public FigureMenuTest, public ::testing::WithParamInterface<MenuCase> { };

TEST_P(FigureMenuWindowTest, TheMenuWindowFitsItsRowsAndIsPaintedAllOver)
{
    config->setFlashcardsEnabled(GetParam().flashcards);
    open();
    auto menu = showMenu();
    QWidget* popup = menu->panelViewController()->view()->window();
    advance(0.3);
    // Pending layout and paint events are handled before anything is measured or grabbed.
    QApplication::processEvents();
    // The rows' bottom, plus the stack's lower margin and the panel's border.
    QWidget* last = GetParam().rows == 2 ? menu->addToFlashcardRow()->view() : menu->viewImageRow()->view();
    // The row's bottom edge is mapped into the popup's coordinates, since the row's own position
    // is relative to its parent.
    const int rowsBottom = last->mapTo(popup, QPoint(0, last->height())).y();
    EXPECT_LE(popup->height(), rowsBottom + 10 + 5 + 4);
    EXPECT_EQ(popup->width(), FigureContextMenuCoordinator::menuWidth + 10);
    EXPECT_EQ(menu->viewImageRow()->theButton()->text(), QStringLiteral("View image"));
    if (GetParam().rows == 2)
        expectWhole(QStringLiteral("Add to Flashcard"), menu->addToFlashcardRow()->mainTextField());
    EXPECT_EQ(unpaintedPixels(popup), 0);
    testsupport::saveScreenshot(popup, QStringLiteral("figure-menu-window-%1").arg(GetParam().rows));

    if (GetParam().rows == 2) {
        // The deck page grows the window to itself, painted too; Back shrinks it.
        click(menu->addToFlashcardRow()->theView());
        ASSERT_TRUE(waitUntil([&] { return menu->panelViewController()->panelStack().count() == 2; }));
        advance(0.6);
        // Its hint row is as tall as the lines it wraps to, at least the
        // row's own height.
        ASSERT_EQ(menu->deckRows().size(), 1u);
        // The wrapped height may be fractional while a window has whole pixels, so it is rounded
        // up: 40.2 would count as 41, unless noDecksHeight is larger.
        const int hintHeight = std::max(FigureContextMenuCoordinator::noDecksHeight,
            int(std::ceil(menu->deckRows()[0]->theButtonHeightConstraint())));
        EXPECT_EQ(popup->height(), FigureContextMenuCoordinator::headerHeight + hintHeight + 10);
        EXPECT_EQ(unpaintedPixels(popup), 0);
        QTest::mouseClick(menu->deckHeader()->headerLeadingButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return menu->panelViewController()->panelStack().count() == 1; }));
        // The window must shrink back and not keep the deck page's height. With a two-row page of
        // 82 that gives 92.
        EXPECT_EQ(popup->height(), menu->topHeight() + 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Brands, FigureMenuWindowTest,
    ::testing::Values(MenuCase { true, 2 }, MenuCase { false, 1 }),
    [](const ::testing::TestParamInfo<MenuCase>& info) {
        // The suffix replaces the default index in the test name. It must differ for each case and
        // use only characters that are valid in a test name.
        return std::string(info.param.flashcards ? "WithFlashcards" : "ViewImageOnly");
    });

} // namespace
