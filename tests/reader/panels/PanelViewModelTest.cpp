/*
 * Checks what a row model stores before and after its builders run, and what a new subscriber or a
 * bare cell view sees. Most tests take a row from make(), fill a plain values struct, hand it to a
 * builder such as textOnly() or datedInfo(), and read the row's fields back. A builder writes into
 * the row it is called on and returns that same row, so the order of builder calls decides which
 * values remain. The last test leaves the model and looks at the base cell view and its layer.
 */
#include "PanelTestSupport.h"

#include "reader/panels/PanelViewModel.h"
#include "toolkit/views/Layer.h"

using namespace panels;
using panelstest::text;

namespace {

TEST(PanelViewModelTest, ARowNeverBuiltIsAFortyPointTextRowWithASeparator)
{
    const auto row = PanelViewModel::make();
    EXPECT_EQ(row->itemType, PanelViewModelItemType::textOnly);
    EXPECT_EQ(row->rowHeight, 40);
    EXPECT_EQ(row->mainText, toolkit::AttributedString {});
    EXPECT_EQ(row->mainTextIndent, 8);
    EXPECT_EQ(row->bottomLineIndent, 0);
    EXPECT_TRUE(row->hasBottomLine);
    EXPECT_FALSE(row->highlightColor);
    EXPECT_FALSE(row->showOnHover);
}

// nullopt means the caller gave no indent, and the stored pair is what the row must hold
// afterwards.
struct IndentCase {
    const char* name;
    std::optional<double> mainTextIndent;
    std::optional<double> bottomLineIndent;
    double storedMain;
    double storedLine;
};

class TextOnlyIndents : public ::testing::TestWithParam<IndentCase> { };

TEST_P(TextOnlyIndents, MissingIndentsTakeTheirDefaults)
{
    PanelViewModel::TextOnly values;
    values.mainText = text("Recent");
    values.mainTextIndent = GetParam().mainTextIndent;
    values.bottomLineIndent = GetParam().bottomLineIndent;
    values.rowHeight = 44;
    const auto row = PanelViewModel::make();
    // A fresh row already holds 8 and 0, so 99 is planted to prove that the builder writes the
    // defaults itself.
    row->mainTextIndent = 99;
    row->bottomLineIndent = 99;
    EXPECT_EQ(row->textOnly(values).get(), row.get()) << "the builder answers the same row";
    EXPECT_EQ(row->mainTextIndent, GetParam().storedMain);
    EXPECT_EQ(row->bottomLineIndent, GetParam().storedLine);
    EXPECT_EQ(row->rowHeight, 44);
}

// "explicitZero" keeps a given 0 apart from a missing value: a main indent of 0.0 stays 0, while
// nullopt becomes 8.
INSTANTIATE_TEST_SUITE_P(Indents, TextOnlyIndents,
    ::testing::Values(IndentCase { "none", std::nullopt, std::nullopt, 8, 0 },
        IndentCase { "explicitZero", 0.0, 0.0, 0, 0 }, IndentCase { "given", 20.0, 12.0, 20, 12 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelViewModelTest, NullScreenWithoutInstructionsStoresAnEmptyText)
{
    const auto row = PanelViewModel::make();
    // Seeded so that the empty text below can only come from the builder overwriting it.
    row->mainText = text("old");
    PanelViewModel::NullScreen values;
    values.leadingText = text("Nothing here!");
    values.rowHeight = 340;
    row->nullScreen(values);
    EXPECT_EQ(row->itemType, PanelViewModelItemType::nullScreen);
    EXPECT_EQ(row->mainText, toolkit::AttributedString {});
    EXPECT_EQ(row->leadingText, text("Nothing here!"));
    EXPECT_EQ(row->rowHeight, 340);
}

TEST(PanelViewModelTest, ASecondBuilderKeepsTheFieldsItDoesNotName)
{
    PanelViewModel::DatedInfo dated;
    dated.mainText = text("Chapter 1");
    dated.date = text("Dec 1");
    dated.time = text("9:41");
    dated.showOnHover = true;
    dated.bottomLineIndent = std::nullopt;
    dated.rowHeight = 60;
    const auto row = PanelViewModel::make()->datedInfo(dated);
    EXPECT_EQ(row->bottomLineIndent, 0) << "a missing separator indent stores 0";
    // datedInfo() does not write the main indent, so 30 stands until textOnly() resets it to 8.
    row->mainTextIndent = 30;

    PanelViewModel::TextOnly values;
    values.mainText = text("Menu entry");
    // Changing the kind does not clear the row: date, time and the hover flag survive, while the
    // height drops from 60 to 40.
    row->textOnly(values);
    EXPECT_EQ(row->itemType, PanelViewModelItemType::textOnly);
    EXPECT_EQ(row->date, text("Dec 1"));
    EXPECT_EQ(row->time, text("9:41"));
    EXPECT_EQ(row->showOnHover, true);
    EXPECT_EQ(row->mainTextIndent, 8) << "textOnly names the indent";
    EXPECT_EQ(row->rowHeight, 40);
}

TEST(PanelViewModelTest, DatedInfoLeavesTheMainIndentAlone)
{
    const auto row = PanelViewModel::make();
    row->mainTextIndent = 30;
    PanelViewModel::DatedInfo dated;
    dated.bottomLineIndent = 8.0;
    row->datedInfo(dated);
    EXPECT_EQ(row->mainTextIndent, 30);
    EXPECT_EQ(row->bottomLineIndent, 8);
}

TEST(PanelViewModelTest, SubscribersHearNoRowFirst)
{
    const auto row = PanelViewModel::make();
    std::vector<int> items;
    std::vector<int> trailing;
    // Declared after the vectors so that it is destroyed first, ending the subscriptions while the
    // vectors they capture still exist.
    rx::DisposeBag bag;
    row->_itemSelected.asObservable().subscribe([&](int r) { items.push_back(r); }).disposed(bag);
    row->_trailingButtonSelected.asObservable()
        .subscribe([&](const PanelRowButton& b) { trailing.push_back(b.first); })
        .disposed(bag);
    // Each subject replays its current value on subscribing, with -1 standing for no row.
    // Accepting 2 adds to the item list only, so the trailing list keeps its single -1.
    row->_itemSelected.accept(2);
    EXPECT_EQ(items, (std::vector<int> { -1, 2 }));
    EXPECT_EQ(trailing, (std::vector<int> { -1 }));
}

TEST(PanelCellViewTest, TheLayerTakesTheGreyBorderAndBackground)
{
    toolkit::PanelCellView row;
    EXPECT_EQ(row.borderColor(), QColor("#F6F6F6"));
    EXPECT_EQ(row.backgroundColor(), QColor("#F6F6F6"));
    EXPECT_FALSE(row.wantsLayer());
    // The colours are set before any layer exists, so asking for one has to copy them across.
    row.setWantsLayer(true);
    ASSERT_NE(row.layer(), nullptr);
    EXPECT_EQ(row.layer()->borderColor(), QColor("#F6F6F6"));
    EXPECT_EQ(row.layer()->backgroundColor(), QColor("#F6F6F6"));
    EXPECT_FALSE(row.handleKeyAction(nullptr)) << "the base row leaves keys to its panel";
    EXPECT_FALSE(row._itemHeight.value());
}

} // namespace
