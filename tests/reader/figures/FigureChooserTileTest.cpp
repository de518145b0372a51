/*
 * Checks a figure chooser tile through the steps its picker takes: assign a figure, clear what the
 * last use left, then configure(). The caption and tooltip can be read at once, while the
 * thumbnail arrives later and is waited for. Clicks travel from the tile's button to a recording
 * delegate, which keeps the index path the tile was given.
 */
#include "reader/figures/FiguresTestSupport.h"

#include "reader/figures/FigureChooserCollectionViewItem.h"

using namespace figures;
using namespace figurestest;

namespace {

class Picker : public toolkit::MouseClickProtocol {
public:
    void onSingleClick(QWidget*, const toolkit::Context& context) override
    {
        // The pointer form of any_cast gives null for another type instead of throwing, so a click
        // with a different context is ignored.
        if (const auto* path = std::any_cast<toolkit::IndexPath>(&context))
            clicked.push_back(*path);
    }
    std::vector<toolkit::IndexPath> clicked;
};

class FigureChooserTileTest : public FiguresTab {
protected:
    void SetUp() override
    {
        FiguresTab::SetUp();
        book = writeAndOpen(figureBook(), QStringLiteral("figure-chooser"));
        figureList = FigureListViewModel::make(book, store, {});
        figureList->setActive(true);
        // The list fills some time after it becomes active. Waiting for all four figures makes the
        // indexes passed to fill() valid.
        ASSERT_TRUE(waitUntil([&] { return figureList->_items.value().size() == 4; }));
    }

    // The picker's set-up of a tile, then configure().
    void fill(FigureChooserCollectionViewItem& tile, std::size_t figure, int item)
    {
        tile.figureViewModel = figureList->_items.value()[figure];
        tile.view();
        tile.figureButton->setIcon(QIcon());
        tile.indexPath = { 0, item };
        tile.mouseClickDelegate = picker;
        tile.checkmarkImageView->hide();
        // Old subscriptions and a running thumbnail load are ended before configure() starts new
        // ones, so a reused tile is not left tied to its previous figure.
        tile.disposeBag = rx::DisposeBag();
        if (tile.thumbImageDisposable)
            tile.thumbImageDisposable->dispose();
        tile.thumbImageDisposable.reset();
        tile.configure();
    }

    std::shared_ptr<FigureListViewModel> figureList;
    std::shared_ptr<Picker> picker = std::make_shared<Picker>();
};

TEST_F(FigureChooserTileTest, TheTileNamesItsFigureAndItsChosenStateAndReportsClicks)
{
    FigureChooserCollectionViewItem tile;
    // Figure 1 is placed at item 3 so that the two numbers differ: the click must report the
    // tile's position, not the figure's.
    fill(tile, 1, 3);
    EXPECT_EQ(tile.figureButton->toolTip(), QStringLiteral("Figure: Figure 1.1 Cell wall, not selected"));
    ASSERT_TRUE(waitUntil([&] { return !tile.figureButton->icon().isNull(); }));
    tile.updateSelection(true);
    EXPECT_FALSE(tile.checkmarkImageView->isHidden());
    EXPECT_EQ(tile.figureButton->accessibleName(), QStringLiteral("Figure: Figure 1.1 Cell wall, selected"));
    tile.updateSelection(false);
    EXPECT_EQ(tile.figureButton->toolTip(), QStringLiteral("Figure: Figure 1.1 Cell wall, not selected"));
    QTest::mouseClick(tile.figureButton, Qt::LeftButton);
    ASSERT_EQ(picker->clicked.size(), 1u);
    EXPECT_EQ(picker->clicked[0].item, 3);
}

TEST_F(FigureChooserTileTest, AReusedTileShowsOnlyTheSecondFiguresThumbnail)
{
    FigureChooserCollectionViewItem tile;
    fill(tile, 0, 0);
    fill(tile, 2, 1);
    ASSERT_TRUE(waitUntil([&] { return !tile.figureButton->icon().isNull(); }));
    EXPECT_EQ(tile.captionTitle, QStringLiteral("Figure 1.2 Mitosis"));
    // The condition never holds, so this waits out the full time and gives a late result from the
    // first figure a chance to arrive.
    waitUntil([] { return false; }, 20);
    QTest::mouseClick(tile.figureButton, Qt::LeftButton);
    ASSERT_EQ(picker->clicked.size(), 1u);
    EXPECT_EQ(picker->clicked[0].item, 1);
}

TEST_F(FigureChooserTileTest, ATileShownAgainWhileTheFirstShowingsLoadRunsStillGetsItsThumbnail)
{
    FigureChooserCollectionViewItem first;
    fill(first, 1, 0);
    // The picker shown again at once: the figure's first load still runs.
    FigureChooserCollectionViewItem again;
    // Both tiles use the same figure view model. The second must get its image even if the load
    // was started for the first.
    fill(again, 1, 0);
    ASSERT_TRUE(waitUntil([&] { return !again.figureButton->icon().isNull(); }));
    EXPECT_FALSE(again.loadedImage.isNull());
}

TEST_F(FigureChooserTileTest, WithoutAFigureConfigureChangesNothing)
{
    FigureChooserCollectionViewItem tile;
    tile.view();
    // No figure is assigned, so configure() has to cope with an empty figureViewModel and leave
    // the tooltip unset.
    tile.configure();
    EXPECT_TRUE(tile.figureButton->toolTip().isEmpty());
}

} // namespace
