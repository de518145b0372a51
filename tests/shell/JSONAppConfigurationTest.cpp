/*
 * Tests how a brand's JSON text becomes a configuration: required keys, defaults, optional groups,
 * buttons, theme colours and derived values. brand() builds a complete object, with() returns a
 * copy that differs in one key, parse() hands its bytes to the class, and errorOf() turns the
 * thrown error into text to compare. Parsing reads and changes process-wide state, such as the
 * login server setting, the colour palette and the forced appearance. The fixture therefore clears
 * it on both sides of a test.
 */
#include "shell/config/JSONAppConfiguration.h"
#include "shell/config/BrandConfigurationError.h"

#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/ProcessInfo.h"
#include "platform/UserDefaults.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/palette/ColorPalette.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using shell::BrandConfigurationError;
using shell::JSONAppConfiguration;

namespace {

// All texts derive from the name, so a test can predict them: "b" gives the icon "b_icon", the
// title "B" and the hint "b hint".
QJsonObject button(const QString& name, bool enabled = true)
{
    return { { "name", name }, { "enabled", enabled }, { "icon", name + "_icon" },
        { "title", name.toUpper() }, { "label", name + " label" }, { "hint", name + " hint" } };
}

QJsonObject palette(bool withDefault)
{
    QJsonObject p;
    // The number is padded to two decimal digits, so entry 7 is #000007 and entry 10 is #000010.
    // Each entry thus has its own colour, and a mix-up shows.
    for (int i = 1; i <= 10; ++i)
        p.insert("color" + QString::number(i), QString("#0000%1").arg(i, 2, 10, QChar('0')));
    if (withDefault)
        p.insert("default", "#123456");
    return p;
}

// A complete brand file.
QJsonObject brand()
{
    // Holds no optional group such as Help or MainMenu, so tests add these themselves.
    // theme_colors_c has no default entry and still parses.
    return {
        { "brand", "Brand" },
        { "brand_key", "brandkey" },
        { "company_name", "Company" },
        { "theme_a", "ThemeA" },
        { "theme_c", "ThemeC" },
        { "enable_wren", true },
        { "enable_shop_now", false },
        { "SignIn",
            QJsonObject { { "logo", "logo" }, { "logo_loader", "loader" }, { "show_webview_signin", false },
                { "skip_terms_of_service", false }, { "enable_account_creation", true },
                { "enable_support_link", true } } },
        { "Onboarding", QJsonObject { { "enabled", false } } },
        { "Library", QJsonObject { { "enable_assignments", true }, { "enable_flashcards", true } } },
        { "Reader", QJsonObject {} },
        { "theme_colors_a", palette(true) },
        { "theme_colors_b", palette(true) },
        { "theme_colors_c", palette(false) },
    };
}

QByteArray bytes(const QJsonObject& o)
{
    return QJsonDocument(o).toJson();
}

std::shared_ptr<JSONAppConfiguration> parse(const QJsonObject& o)
{
    return JSONAppConfiguration::parse(bytes(o), "brand");
}

// Catches just the configuration error; another exception type goes on to the test runner and
// fails the test. "no error" means that f returned normally.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const BrandConfigurationError& e) {
        return e.message;
    }
    return "no error";
}

// Follows a dotted path and changes one key. The object is taken by value, so the caller's stays
// as it was. An undefined value removes the key, while Null stores a JSON null; the tests need
// both.
QJsonObject with(QJsonObject o, const QString& path, const QJsonValue& value)
{
    const QStringList parts = path.split('.');
    if (parts.size() == 1) {
        if (value.isUndefined())
            o.remove(path);
        else
            o.insert(path, value);
        return o;
    }
    // value() returns a copy, so the changed group has to be inserted again. A missing group is
    // read as an empty object, so a path may also create one.
    QJsonObject inner = o.value(parts[0]).toObject();
    o.insert(parts[0], with(inner, parts.mid(1).join('.'), value));
    return o;
}

class JSONAppConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A saved login server could select the development service, which changes the colours
        // that parse() yields.
        platform::UserDefaults::standard().removeObject("KRLoginServer");
        toolkit::ColorPalette::resetForTesting();
        platform::AppearanceState::setForced(std::nullopt);
    }
    void TearDown() override
    {
        // Goes further than SetUp: the bundle root, reported version and asset catalogue that
        // single tests replace must not reach the next test.
        platform::Bundle::setMainRootForTesting({});
        platform::ProcessInfo::resetForTesting();
        platform::UserDefaults::standard().removeObject("KRLoginServer");
        toolkit::ColorPalette::resetForTesting();
        platform::AssetCatalog::resetForTesting();
        platform::AppearanceState::setForced(std::nullopt);
    }
};

} // namespace

TEST_F(JSONAppConfigurationTest, TheShippedBrandFileLoads)
{
    // The file's contents may change, so most fields are checked for presence alone; the URL
    // scheme is compared exactly.
    const auto config = JSONAppConfiguration::read("brand");
    EXPECT_FALSE(config->brand.isEmpty());
    EXPECT_EQ(config->urlScheme, "readingdesk");
    EXPECT_FALSE(config->mainMenuButtons.empty());
    EXPECT_FALSE(config->readerLeftTabBarButtons.empty());
    EXPECT_TRUE(config->defaultThemeColorA.isValid());
}

TEST_F(JSONAppConfigurationTest, FileLevelErrorsGiveTheirMessages)
{
    QTemporaryDir dir;
    platform::Bundle::setMainRootForTesting(dir.path());
    EXPECT_EQ(
        errorOf([] { JSONAppConfiguration::read("brand"); }), "BrandedAppConfiguration json is missing");

    QDir(dir.path()).mkdir("brand.json"); // exists but cannot be read as a file
    EXPECT_EQ(errorOf([] { JSONAppConfiguration::read("brand"); }), "Unable to load brand.json");

    EXPECT_EQ(
        errorOf([] { JSONAppConfiguration::parse("{not json", "brand"); }), "Unable to parse brand.json");
    // Valid JSON, but the root is an array and not an object, which has its own message.
    EXPECT_EQ(
        errorOf([] { JSONAppConfiguration::parse("[1, 2]", "brand"); }), "Failed to parse property list");
}

TEST_F(JSONAppConfigurationTest, EachRequiredKeyMissingOrMistypedIsFatalAndNamed)
{
    // A group stands here beside its keys, because a missing group must be named itself and not by
    // its first key. theme_colors_c.default is left out, as brand() has none.
    const QStringList required = {
        "brand",
        "brand_key",
        "company_name",
        "enable_wren",
        "enable_shop_now",
        "SignIn",
        "SignIn.logo",
        "SignIn.logo_loader",
        "SignIn.show_webview_signin",
        "SignIn.skip_terms_of_service",
        "SignIn.enable_account_creation",
        "SignIn.enable_support_link",
        "Onboarding",
        "Onboarding.enabled",
        "Library",
        "Library.enable_assignments",
        "Library.enable_flashcards",
        "Reader",
        "theme_colors_a",
        "theme_colors_a.color1",
        "theme_colors_a.default",
        "theme_colors_b.color10",
        "theme_colors_c",
        "theme_colors_c.color5",
    };
    for (const QString& key : required) {
        const QString expected = "brand.json: the required key \"" + key + "\"";
        EXPECT_TRUE(errorOf([&] { parse(with(brand(), key, QJsonValue::Undefined)); }).startsWith(expected))
            << key.toStdString();
        EXPECT_TRUE(errorOf([&] { parse(with(brand(), key, QJsonValue::Null)); }).startsWith(expected))
            << key.toStdString();
        // A number is no text; a text is no Boolean or object.
        const bool isBoolKey = key.contains("enable") || key.contains("show_") || key.contains("skip_")
            || key == "Onboarding.enabled";
        const QJsonValue wrong = isBoolKey ? QJsonValue("yes") : QJsonValue(7);
        EXPECT_TRUE(errorOf([&] { parse(with(brand(), key, wrong)); }).startsWith(expected))
            << key.toStdString();
    }
}

TEST_F(JSONAppConfigurationTest, BooleansAcceptOneAndZeroButNoOtherNumber)
{
    EXPECT_TRUE(parse(with(brand(), "enable_wren", 1))->wrenEnabled);
    EXPECT_FALSE(parse(with(brand(), "enable_wren", 0))->wrenEnabled);
    EXPECT_NE(errorOf([] { parse(with(brand(), "enable_wren", 2)); }), "no error");
}

TEST_F(JSONAppConfigurationTest, OptionalKeysTakeTheirDefaults)
{
    const auto c = parse(brand());
    EXPECT_EQ(c->signInLogoAbout, "logo");
    EXPECT_TRUE(c->savedPreferOfflineDeepLinks());
    EXPECT_EQ(c->bookLinkingUrlSchemes, "");
    // An empty setting gives an empty list, not a list with one empty entry as a plain split
    // would.
    EXPECT_TRUE(c->bookLinkingURLSchemeList().isEmpty());
    EXPECT_EQ(c->helpHeroImage, "");
    EXPECT_FALSE(c->helpEnableFeedback);
    EXPECT_EQ(c->mainMenuLogo, "");
    EXPECT_FALSE(c->mainMenuShowPoweredByKRX);
    EXPECT_TRUE(c->mainMenuButtons.empty());
    EXPECT_TRUE(c->readerBottomTabBarButtons.empty());
    EXPECT_FALSE(c->expandBottomTabBar);
    EXPECT_TRUE(c->readerLeftTabBarButtons.empty());
    EXPECT_FALSE(c->appearanceEnabled);
    EXPECT_EQ(c->tessalyVersion, "");
    const QImage missing = platform::AssetCatalog::image("missing_image");
    EXPECT_EQ(c->emptyResultsImage, missing);
    EXPECT_EQ(c->emptyBookmarksImage, missing);
    // Flashcards have a default picture of their own; the other two share missing_image.
    EXPECT_EQ(c->emptyFlashcardsImage, platform::AssetCatalog::image("flashcard-empty-state"));
}

TEST_F(JSONAppConfigurationTest, OptionalKeysOfTheWrongTypeCountAsAbsent)
{
    // A text is no Boolean, so the key falls back to its default, true; "no" is not read as false.
    // The 0 below is accepted and does give false.
    EXPECT_TRUE(parse(with(brand(), "prefer_offline_deep_links", "no"))->savedPreferOfflineDeepLinks());
    EXPECT_TRUE(
        parse(with(brand(), "prefer_offline_deep_links", QJsonValue::Null))->savedPreferOfflineDeepLinks());
    EXPECT_FALSE(parse(with(brand(), "prefer_offline_deep_links", 0))->savedPreferOfflineDeepLinks());
    // An array in place of the group counts as no Help at all, so its keys are not demanded.
    const auto helpAsArray = parse(with(brand(), "Help", QJsonArray { 1 }));
    EXPECT_EQ(helpAsArray->helpHeroImage, "");
    EXPECT_FALSE(helpAsArray->helpEnableSupportArticles);
    const auto missingImage = parse(with(brand(), "Library.empty_results_image", "no_such_image"));
    EXPECT_EQ(missingImage->emptyResultsImage, platform::AssetCatalog::image("missing_image"));
    EXPECT_EQ(missingImage->emptyBookmarksImage, platform::AssetCatalog::image("missing_image"));
}

TEST_F(JSONAppConfigurationTest, AGroupThatIsPresentNeedsAllItsKeys)
{
    // enable_feedback is the one key left out, and the error must name it. Once it is added the
    // same group parses.
    QJsonObject help { { "hero_image", "h" }, { "enable_support_articles", true },
        { "enable_support_email", true }, { "enable_support_phone", true } };
    EXPECT_TRUE(errorOf([&] { parse(with(brand(), "Help", help)); }).contains("\"Help.enable_feedback\""));
    help.insert("enable_feedback", true);
    EXPECT_TRUE(parse(with(brand(), "Help", help))->helpEnableFeedback);
    EXPECT_TRUE(errorOf([] {
        parse(with(brand(), "MainMenu", QJsonObject { { "logo", "l" } }));
    }).contains("\"MainMenu.Buttons\""));
    EXPECT_TRUE(errorOf([] {
        parse(with(brand(), "Reader.BottomTab", QJsonObject { { "Buttons", QJsonArray {} } }));
    }).contains("\"Reader.BottomTab.expand_by_default\""));
}

TEST_F(JSONAppConfigurationTest, ButtonsKeepTheirOrderAndEveryKeyIsRequired)
{
    const QJsonObject menu { { "Buttons", QJsonArray { button("a"), button("b", false), button("c") } },
        { "logo", "m" }, { "show_powered_by_krx", 1 } };
    const auto c = parse(with(brand(), "MainMenu", menu));
    ASSERT_EQ(c->mainMenuButtons.size(), 3u);
    // A disabled button stays in the list at its place; leaving it out is not the parser's work.
    EXPECT_EQ(
        c->mainMenuButtons[1], (shell::BrandedButton { "b", false, "b_icon", "B", "b label", "b hint" }));
    EXPECT_TRUE(c->mainMenuShowPoweredByKRX);

    QJsonObject incomplete = button("d");
    incomplete.remove("hint");
    const QJsonObject left { { "Buttons", QJsonArray { button("a"), incomplete } } };
    // The index in the message counts from zero, so [1] is the second button.
    EXPECT_TRUE(errorOf([&] {
        parse(with(brand(), "Reader.LeftTabBar", left));
    }).contains("\"Reader.LeftTabBar.Buttons[1].hint\""));
    EXPECT_NE(errorOf([] {
        parse(with(brand(), "Reader.LeftTabBar", QJsonObject { { "Buttons", QJsonArray { 3 } } }));
    }),
        "no error");
}

TEST_F(JSONAppConfigurationTest, DevelopmentServiceUsesThePinkPaletteAndNeedsNoThemeGroups)
{
    // The setting "1" selects the development service, whose built-in palette replaces the theme
    // groups, so a file without them parses.
    platform::UserDefaults::standard().setString("KRLoginServer", "1");
    QJsonObject noThemes = brand();
    noThemes.remove("theme_colors_a");
    noThemes.remove("theme_colors_b");
    noThemes.remove("theme_colors_c");
    const auto c = parse(noThemes);
    EXPECT_EQ(c->serviceTarget(), KRServiceTargetEnum::development);
    for (int i = 1; i <= 10; ++i) {
        // Colour numbers run from 1 to 10 but the palette array starts at 0, hence i - 1. The
        // three themes share one palette.
        const QColor expected
            = toolkit::colorFromHexString(JSONAppConfiguration::developmentPalette()[std::size_t(i - 1)]);
        EXPECT_EQ(c->themeColorA(i), expected);
        EXPECT_EQ(c->themeColorB(i), expected);
        EXPECT_EQ(c->themeColorC(i), expected);
    }
    EXPECT_EQ(c->defaultThemeColorA, QColor("#D81E5D"));
    EXPECT_EQ(c->defaultThemeColorB, QColor("#D81E5D"));

    // With the settings "2" and "0", and with none, the groups are required again.
    for (const char* server : { "2", "0" }) {
        platform::UserDefaults::standard().setString("KRLoginServer", server);
        EXPECT_TRUE(errorOf([&] { parse(noThemes); }).contains("theme_colors_a")) << server;
    }
    platform::UserDefaults::standard().removeObject("KRLoginServer");
    EXPECT_NE(errorOf([&] { parse(noThemes); }), "no error");
}

TEST_F(JSONAppConfigurationTest, ThemeColoursMayComeFromTheAssetCatalogue)
{
    platform::AssetCatalog::loadColorsForTesting(
        R"({"themea6": {"light": "#010203"}, "themec8": {"light": "#0A0B0C"}})");
    const auto c = parse(brand());
    // An asset wins over the file: entry 6 has one, while entry 7 has none and keeps #000007 from
    // palette().
    EXPECT_EQ(c->themeColorA(6), QColor("#010203"));
    EXPECT_EQ(c->themeColorA(7), QColor("#000007"));
    EXPECT_EQ(c->themeColorC(8), QColor("#0A0B0C"));
    EXPECT_EQ(c->themeColorA(1), QColor("#000001"));
    // A malformed colour is no error: it is the clear colour.
    const auto bad = parse(with(brand(), "theme_colors_b.color2", "#12345"));
    EXPECT_EQ(bad->themeColorB(2).alpha(), 0);
}

TEST_F(JSONAppConfigurationTest, AppearanceDecidesWhetherAssetColoursReplacePaletteEntries)
{
    platform::AssetCatalog::loadColorsForTesting(R"({"ColorPaletteCloud2": {"light": "#010101"}})");
    const QColor cloud1 = toolkit::cloud1Color();
    const QColor cloud2 = toolkit::cloud2Color();

    parse(brand()); // appearance not enabled: nothing changes, light forced
    EXPECT_EQ(toolkit::cloud2Color(), cloud2);
    EXPECT_EQ(platform::AppearanceState::current(), platform::Appearance::Light);

    // Cloud2 has an asset and is replaced; Cloud1 has none and keeps its colour.
    const auto on = parse(with(brand(), "Library.enable_appearance", true));
    EXPECT_TRUE(on->appearanceEnabled);
    EXPECT_EQ(toolkit::cloud2Color(), QColor("#010101"));
    EXPECT_EQ(toolkit::cloud1Color(), cloud1);

    // Undoes the replacement above. Otherwise cloud2 would still hold the asset colour and the
    // last check could not tell.
    toolkit::ColorPalette::resetForTesting();
    // On a reported 10.13 the file's wish is overruled and appearance stays off.
    platform::ProcessInfo::setReportedVersionForTesting({ 10, 13, 0 });
    const auto old = parse(with(brand(), "Library.enable_appearance", true));
    EXPECT_FALSE(old->appearanceEnabled);
    EXPECT_EQ(toolkit::cloud2Color(), cloud2);
}

TEST_F(JSONAppConfigurationTest, DerivedValues)
{
    const auto c = parse(with(brand(), "book_linking_url_schemes", "one,two"));
    EXPECT_EQ(c->bookLinkingURLSchemeList(), (QStringList { "one", "two" }));
    // A leading comma yields an empty first entry, which is kept.
    EXPECT_EQ(parse(with(brand(), "book_linking_url_hostnames", ",h"))->bookLinkingURLHostnameList(),
        (QStringList { "", "h" }));
    EXPECT_TRUE(c->sideLoadFolderPath().endsWith("/Books/" + c->bundleName() + "/Sideloaded"));
    EXPECT_EQ(c->defaultHighlighterColors(), (std::vector<KRHighlighterColorEnum> { 2, 1, 6, 0 }));
    EXPECT_EQ(c->defaultHighlighterNames(),
        (QStringList { "Groovy Green", "Mellow Yellow", "Outrageous Orange", "Peachy Pink" }));
    EXPECT_EQ(c->highlighterColorName(3), "Baby Blue");
    EXPECT_EQ(c->highlighterLightColor(7), QColor("#47e6b4"));
    EXPECT_EQ(c->highlighterDarkColor(9), QColor("#9a713c"));
    EXPECT_EQ(c->highlighterColorName(10), "Need Clarification");
    EXPECT_EQ(c->highlighterLightColor(10), QColor("#ffa0ea"));
    EXPECT_EQ(c->highlighterDarkColor(-1), QColor("#ce3eae"));
    EXPECT_FALSE(c->flag15());
    EXPECT_FALSE(c->flag16());
    EXPECT_TRUE(c->flag17());
    EXPECT_EQ(c->emptyTextSetting(), "");
    EXPECT_NE(c->appAnalytics(), nullptr);
}

TEST_F(JSONAppConfigurationTest, UrlSchemeIsTheFirstSchemeOfTheFirstTypeThatHasOne)
{
    QTemporaryDir dir;
    QFile info(dir.filePath("Info.json"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    // The first type has an empty scheme list and is passed over; of the second type, "second"
    // comes before "third".
    info.write(
        R"({"CFBundleName":"B","CFBundleURLTypes":[{"CFBundleURLSchemes":[]},{"CFBundleURLSchemes":["second","third"]}]})");
    // Closing writes out buffered text before the bundle reads the file.
    info.close();
    platform::Bundle::setMainRootForTesting(dir.path());
    EXPECT_EQ(shell::AppConfiguration::bundleURLScheme(), "second");
    // Info.json holds no version, so 8.2.0 is the fallback.
    EXPECT_EQ(parse(brand())->shortVersionString(), "8.2.0");
}

TEST(JSONAppConfigurationFatal, LoadShowsTheFatalAlertWithTheMessage)
{
    // This style starts the test program anew for the child instead of just forking, which matters
    // if other threads are already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // load ends the process where read throws. The block runs in the child, so the changed bundle
    // root does not reach this process and no fixture is needed to undo it.
    EXPECT_DEATH(
        {
            platform::ScriptedAlertPresenter presenter;
            QTemporaryDir dir;
            platform::Bundle::setMainRootForTesting(dir.path());
            shell::JSONAppConfiguration::load("brand");
        },
        "Fatal error: BrandedAppConfiguration json is missing");
}
