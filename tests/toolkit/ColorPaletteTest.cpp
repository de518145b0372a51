/*
 * Checks hex colour parsing, the colour and font tables, and the lookup of named colours and
 * images in the asset catalogue. The hex tests are table driven: a row holds a text, the expected
 * channels and whether an error must be logged. The other tests call palette and platform
 * functions that share process-wide state, namely replaced entries, loaded catalogue colours, a
 * forced appearance and a reported system version. A test that overrides such state resets it
 * before it ends, so that later tests read the usual values.
 */
#include "ToolkitTestSupport.h"

#include "platform/ProcessInfo.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

using namespace toolkit;

namespace {

struct HexCase {
    const char* text;
    int red, green, blue, alpha;
    bool logsError;
};

class ColorPaletteHex : public ::testing::TestWithParam<HexCase> { };

TEST_P(ColorPaletteHex, parses)
{
    const HexCase& c = GetParam();
    // The logger is shared by the whole process, so the sink is attached just around the call: it
    // collects what is logged during this parse and does not stay behind for the next row.
    auto sink = std::make_shared<toolkittest::CapturingSink>();
    logging::Logger::shared().addSink(sink);
    const QColor color = colorFromHexString(QString::fromUtf8(c.text));
    logging::Logger::shared().removeSink(sink);
    EXPECT_EQ(color.red(), c.red) << c.text;
    EXPECT_EQ(color.green(), c.green) << c.text;
    EXPECT_EQ(color.blue(), c.blue) << c.text;
    EXPECT_EQ(color.alpha(), c.alpha) << c.text;
    EXPECT_EQ(!sink->errors().empty(), c.logsError) << c.text;
}

// A leading "#" and surrounding white space are dropped. Three digits are doubled, so "abc" gives
// AA BB CC. Eight characters put alpha first: "80FF0000" is red with alpha 128, and in "0x00FF00"
// the "0x" falls in the alpha place and reads as 0. "GGGGGG" reads as opaque black without an
// error, while the lengths 0, 5 and 10 give transparent black and log one.
INSTANTIATE_TEST_SUITE_P(Table, ColorPaletteHex,
    ::testing::Values(HexCase { "#FFF", 255, 255, 255, 255, false },
        HexCase { "abc", 0xAA, 0xBB, 0xCC, 255, false }, HexCase { "#007FAD", 0x00, 0x7F, 0xAD, 255, false },
        HexCase { " \n#007fad\t ", 0x00, 0x7F, 0xAD, 255, false },
        HexCase { "80FF0000", 255, 0, 0, 128, false }, HexCase { "0x00FF00", 0, 255, 0, 0, false },
        HexCase { "GGGGGG", 0, 0, 0, 255, false }, HexCase { "C1EBC3", 0xC1, 0xEB, 0xC3, 255, false },
        HexCase { "#12345", 0, 0, 0, 0, true }, HexCase { "", 0, 0, 0, 0, true },
        HexCase { "#", 0, 0, 0, 0, true }, HexCase { "#1234567890", 0, 0, 0, 0, true }));

TEST(ColorPalette, entriesHaveTheirTableValues)
{
    ColorPalette::resetForTesting();
    EXPECT_EQ(ColorPalette::count(), 72);
    EXPECT_EQ(cloud2Color(), QColor(0xF6, 0xF6, 0xF6));
    EXPECT_EQ(defaultColor6A(), QColor(0x00, 0x7F, 0xAD));
    EXPECT_EQ(reviewRedColor(), QColor(0xFE, 0xD7, 0xDA));
    EXPECT_EQ(transparentColor().alpha(), 0);
    EXPECT_EQ(focusRingStartColor().alpha(), 0);
    // The start colour is fully transparent yet keeps its own red, green and blue; the mask
    // removes the alpha byte before the comparison.
    EXPECT_EQ(focusRingStartColor().rgb() & 0xFFFFFF, 0x53A3F9u);
    // QColor stores its channels as integers, so a fraction such as 0.7 comes back only
    // approximately.
    EXPECT_NEAR(blackAlpha70Color().alphaF(), 0.7, 1e-3);
    EXPECT_NEAR(toastBackgroundColor().greenF(), 0.11, 1e-3);
    EXPECT_EQ(ColorPalette::name(PaletteColor::neutral2GColor), QStringLiteral("neutral2GColor"));
    EXPECT_EQ(ColorPalette::assetName(PaletteColor::cloud2Color), QStringLiteral("ColorPaletteCloud2"));
    EXPECT_EQ(ColorPalette::assetColorNames().size(), 21);
}

TEST(ColorPalette, assetColourReplacesOnlyItsEntries)
{
    ColorPalette::resetForTesting();
    EXPECT_EQ(ColorPalette::replaceAssetColor("ColorPaletteCloud2", Qt::red), 1);
    EXPECT_EQ(cloud2Color(), QColor(Qt::red));
    // This entry has the same default value as cloud2Color, so its staying unchanged shows that
    // replacement goes by asset name and not by colour.
    EXPECT_EQ(figureViewerBorderColor(), QColor(0xF6, 0xF6, 0xF6));
    EXPECT_EQ(ColorPalette::replaceAssetColor("Unknown", Qt::red), 0);
    ColorPalette::resetForTesting();
    EXPECT_EQ(cloud2Color(), QColor(0xF6, 0xF6, 0xF6));
}

TEST(ColorPalette, namedColorFallsBack)
{
    // The lookup joins name and number: "Theme6A" with 3 finds "Theme6A3", while 4 has no entry
    // and takes the fallback.
    platform::AssetCatalog::loadColorsForTesting(R"({"Theme6A3": {"light": "#102030", "dark": "#405060"}})");
    platform::AppearanceState::setForced(platform::Appearance::Light);
    EXPECT_EQ(namedColor("Theme6A", 3, Qt::blue), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(namedColor("Theme6A", 4, Qt::blue), QColor(Qt::blue));
    platform::AppearanceState::setForced(platform::Appearance::Dark);
    EXPECT_EQ(namedColor("Theme6A", 3, Qt::blue), QColor(0x40, 0x50, 0x60));
    // With 10.13 reported as the system version the fallback is returned, although the catalogue
    // still holds the entry.
    platform::ProcessInfo::setReportedVersionForTesting({ 10, 13, 0 });
    EXPECT_EQ(namedColor("Theme6A", 3, Qt::blue), QColor(Qt::blue));
    // A failed EXPECT does not leave the test, so these resets run in that case too.
    platform::ProcessInfo::resetForTesting();
    platform::AppearanceState::setForced(std::nullopt);
    platform::AssetCatalog::loadColorsForTesting({});
}

TEST(AssetCatalog, namedColoursAndImages)
{
    EXPECT_EQ(platform::AssetCatalog::color("ColorPaletteCloud2", platform::Appearance::Light),
        QColor(0xF6, 0xF6, 0xF6));
    EXPECT_TRUE(platform::AssetCatalog::color("ColorPaletteCloud2", platform::Appearance::Dark).has_value());
    EXPECT_EQ(platform::AssetCatalog::color("NoSuchColour"), std::nullopt);
    for (const char* name : { "download_icon", "download_retry_icon", "warning", "missing_image", "grid_view",
             "list_view", "search_progress", "Highlight-Unselected" })
        EXPECT_TRUE(platform::AssetCatalog::hasImage(name)) << name;
    EXPECT_TRUE(platform::AssetCatalog::image("no_such_image").isNull());
    EXPECT_EQ(platform::AssetCatalog::brandImage("no_such_image").size(),
        platform::AssetCatalog::image("missing_image").size());
    EXPECT_EQ(platform::AppearanceState::fromWindowColor(QColor(30, 30, 30)), platform::Appearance::Dark);
    EXPECT_EQ(platform::AppearanceState::fromWindowColor(QColor(240, 240, 240)), platform::Appearance::Light);
}

TEST(FontPalette, entriesAreMadeOnce)
{
    // Comparing addresses shows that the same font object is handed out again, not an equal copy.
    EXPECT_EQ(&systemFont14(), &systemFont14());
    EXPECT_EQ(systemFont14().pixelSize(), 14);
    EXPECT_EQ(boldSystemFont26().weight(), QFont::Bold);
    EXPECT_EQ(lightSystemFont16().weight(), QFont::Light);
    EXPECT_EQ(semiboldSystemFont24().weight(), QFont::DemiBold);
    EXPECT_EQ(mediumSystemFont30().pixelSize(), 30);
    EXPECT_EQ(&helveticaItalicFont13(), &helveticaItalicFont13());
    // This entry may be empty, which is not a failure, so it is tested before it is used.
    if (helveticaItalicFont13()) {
        EXPECT_TRUE(helveticaItalicFont13()->italic());
    }
}

} // namespace
