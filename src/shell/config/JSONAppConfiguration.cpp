/*
 * Builds the brand configuration in a chain: load() calls read(), which fetches the bundle
 * resource and hands its bytes to parse(). parse() walks the JSON section by section through
 * nested JsonReader objects and leaves with BrandConfigurationError at the first bad required
 * value, which load() turns into the fatal alert. The service target comes from the user defaults,
 * not the file, and has to be set before the theme colours because it decides where they come
 * from. Besides filling the object, parsing can change shared state: the forced light appearance
 * and the toolkit's colour palette.
 */
#include "shell/config/JSONAppConfiguration.h"

#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/ProcessInfo.h"
#include "platform/UserDefaults.h"
#include "platform/assets/AssetCatalog.h"
#include "shell/config/BrandConfigurationError.h"
#include "shell/config/JsonReader.h"
#include "shell/fatal/PresentFatalError.h"
#include "toolkit/palette/ColorPalette.h"

#include <QFile>
#include <QJsonDocument>

namespace shell {
namespace {

// Named colours of the asset catalogue that replace palette entries.
const char* const namedPaletteColors[] = {
    "ColorPaletteCloud1",
    "ColorPaletteCloud2",
    "ColorPaletteCloud3",
    "ColorPaletteCloud4",
    "ColorPaletteCloud6",
    "ColorPaletteCloud8",
    "ColorPaletteCloud9",
    "ColorPaletteCloud10",
    "TabDivider",
    "TabDropShadow",
    "ColorPaletteNinja10C",
    "ColorPaletteCherry2D",
    "NeutralPaletteBlackOrWhite",
    "NeutralPaletteErrorText",
    "NeutralPaletteSearchResultBackground",
    "NeutralPaletteDropShadowStyle2",
    "NeutralPaletteToastBackground",
    "NeutralPaletteOpenBookHoverText",
    "NeutralPaletteInfoButtonHover",
    "NeutralPaletteColor2G",
    "NeutralPaletteColor3G",
};

// Gates both the "enable_appearance" key and the palette replacement, so the two stay in step:
// below 10.14 neither happens.
bool namedColorsAvailable()
{
    return platform::ProcessInfo::operatingSystemVersion().atLeast(10, 14);
}

// Only the exact text "1" selects development. A missing setting or any other value, "2" included,
// gives production.
KRServiceTargetEnum serviceTargetFromDefaults()
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.synchronize();
    const auto server = defaults.stringForKey("KRLoginServer");
    return server && *server == "1" ? KRServiceTargetEnum::development : KRServiceTargetEnum::production;
}

// The image of the name given, or the default image when there is no key or
// the name resolves to no image.
QImage imageFor(const JsonReader& reader, const QString& key, const QString& defaultName)
{
    // A value that is not a text counts as no key here, so a wrong type also ends in the default
    // image instead of an error.
    if (const auto name = reader.optionalString(key); name && platform::AssetCatalog::hasImage(*name))
        return platform::AssetCatalog::image(*name);
    return platform::AssetCatalog::image(defaultName);
}

// Keys count from 1 and indexes from 0, so "color6" lands at index 5. All ten keys are required. A
// null defaultColor means the palette has no default, and then the "default" key is not asked for.
void readPalette(const JsonReader& reader, std::array<QColor, 10>& colors, QColor* defaultColor)
{
    for (int i = 0; i < 10; ++i)
        colors[std::size_t(i)]
            = toolkit::colorFromHexString(reader.requireString("color" + QString::number(i + 1)));
    if (defaultColor)
        *defaultColor = toolkit::colorFromHexString(reader.requireString("default"));
}

} // namespace

// Listed in the order of "color1" to "color10". The seventh entry, #D81E5D, is also the default
// colour that parse() sets for the development service, so the two should be changed together.
const std::array<const char*, 10>& JSONAppConfiguration::developmentPalette()
{
    static const std::array<const char*, 10> colors = { "#FDF2F5", "#FBCADA", "#F8A2BF", "#F57AA3", "#F35288",
        "#E53872", "#D81E5D", "#BF1B52", "#A61747", "#8C143C" };
    return colors;
}

std::shared_ptr<JSONAppConfiguration> JSONAppConfiguration::load(const QString& name)
{
    // No return is needed after the handler because presentFatalError() is [[noreturn]]. Only
    // BrandConfigurationError is handled; other exceptions pass through to the caller.
    try {
        return read(name);
    } catch (const BrandConfigurationError& error) {
        presentFatalError(error.title, error.message);
    }
}

std::shared_ptr<JSONAppConfiguration> JSONAppConfiguration::read(const QString& name)
{
    const QString title = platform::localized("Fatal Error");
    const auto path = platform::Bundle::main().pathForResource(name, "json");
    if (!path)
        throw BrandConfigurationError(title, platform::localized("BrandedAppConfiguration json is missing"));
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw BrandConfigurationError(title, platform::localizedFormat("Unable to load %@.json", name));
    return parse(file.readAll(), name);
}

std::shared_ptr<JSONAppConfiguration> JSONAppConfiguration::parse(const QByteArray& data, const QString& name)
{
    // The constructor is private, which std::make_shared could not reach, hence the plain new. The
    // shared pointer owns the object from here on, so a throw further down frees the half-filled
    // configuration.
    std::shared_ptr<JSONAppConfiguration> config(new JSONAppConfiguration);
    JSONAppConfiguration& c = *config;
    const QString title = platform::localized("Fatal Error");

    c.tessalyVersion.clear();
    // Has to precede the theme colours below, which branch on serviceTarget().
    c.setServiceTarget(serviceTargetFromDefaults());
    c.urlScheme = bundleURLScheme();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw BrandConfigurationError(title, platform::localizedFormat("Unable to parse %@.json", name));
    // Valid JSON with another top level, such as a list, passes the parse check above and is
    // rejected here.
    if (!document.isObject())
        throw BrandConfigurationError(title, platform::localized("Failed to parse property list"));

    const JsonReader top(document.object(), {});
    c.brand = top.requireString("brand");
    c.setBrandKey(top.requireString("brand_key"));
    c.companyName = top.requireString("company_name");
    // Lower-cased so that the spelling in the file does not matter for case. Both names are used
    // only in the production branch of the theme colours.
    const QString themeA = top.optionalString("theme_a").value_or(QString()).toLower();
    const QString themeC = top.optionalString("theme_c").value_or(QString()).toLower();
    c.wrenEnabled = top.requireBool("enable_wren");
    c.shopNowEnabled = top.requireBool("enable_shop_now");
    // A missing key, or one that is not a Boolean, means true here, whereas an absent
    // "enable_appearance" below means false.
    c.setSavedPreferOfflineDeepLinks(top.optionalBool("prefer_offline_deep_links").value_or(true));
    c.bookLinkingUrlSchemes = top.optionalString("book_linking_url_schemes").value_or(QString());
    c.bookLinkingUrlHostnames = top.optionalString("book_linking_url_hostnames").value_or(QString());

    const JsonReader signIn = top.child("SignIn", top.requireObject("SignIn"));
    c.signInLogo = signIn.requireString("logo");
    c.signInLogoLoader = signIn.requireString("logo_loader");
    // Relies on signInLogo having been read two lines earlier, since that is the fallback.
    c.signInLogoAbout = signIn.optionalString("logo_about").value_or(c.signInLogo);
    c.signInShowWebview = signIn.requireBool("show_webview_signin");
    c.signInSkipTermsOfService = signIn.requireBool("skip_terms_of_service");
    c.signInEnableAccountCreation = signIn.requireBool("enable_account_creation");
    c.signInEnableSupportLink = signIn.requireBool("enable_support_link");

    const JsonReader onboarding = top.child("Onboarding", top.requireObject("Onboarding"));
    c.onboardingEnabled = onboarding.requireBool("enabled");

    // The section may be left out, and the help fields then keep their defaults of empty and
    // false. Once it is present, all five of its keys are required. MainMenu, BottomTab and
    // LeftTabBar follow the same pattern.
    if (const auto helpObject = top.optionalObject("Help")) {
        const JsonReader help = top.child("Help", *helpObject);
        c.helpHeroImage = help.requireString("hero_image");
        c.helpEnableSupportArticles = help.requireBool("enable_support_articles");
        c.helpEnableSupportEmail = help.requireBool("enable_support_email");
        c.helpEnableSupportPhone = help.requireBool("enable_support_phone");
        c.helpEnableFeedback = help.requireBool("enable_feedback");
    }

    if (const auto menuObject = top.optionalObject("MainMenu")) {
        const JsonReader menu = top.child("MainMenu", *menuObject);
        const QJsonArray buttons = menu.requireArray("Buttons");
        c.mainMenuLogo = menu.requireString("logo");
        c.mainMenuShowPoweredByKRX = menu.requireBool("show_powered_by_krx");
        c.mainMenuButtons = parseBrandedButtons(buttons, menu, "Buttons");
    }

    const JsonReader library = top.child("Library", top.requireObject("Library"));
    c.assignmentsEnabled = library.requireBool("enable_assignments");
    // On older systems the key is not even read, so appearanceEnabled stays false whatever the
    // file says. Where it is read and is off or absent, the application is held to the light
    // appearance.
    if (namedColorsAvailable()) {
        c.appearanceEnabled = library.optionalBool("enable_appearance").value_or(false);
        if (!c.appearanceEnabled)
            platform::AppearanceState::forceLight();
    }
    c.setFlashcardsEnabled(library.requireBool("enable_flashcards"));
    c.libraryDefaultBookCover = imageFor(library, "default_book_cover", "missing_image");
    c.emptyLibraryImage = imageFor(library, "empty_library_image", "missing_image");
    c.emptyResultsImage = imageFor(library, "empty_results_image", "missing_image");
    c.emptyFlashcardsImage = imageFor(library, "empty_flashcards_image", "flashcard-empty-state");
    c.noteImage = imageFor(library, "note_image", "missing_image");
    c.bookmarkImage = imageFor(library, "bookmark_image", "missing_image");
    c.searchImage = imageFor(library, "search_image", "missing_image");
    c.emptyBookmarksImage = imageFor(library, "empty_results_image", "missing_image");

    const JsonReader reader = top.child("Reader", top.requireObject("Reader"));
    if (const auto bottomObject = reader.optionalObject("BottomTab")) {
        const JsonReader bottom = reader.child("BottomTab", *bottomObject);
        c.expandBottomTabBar = bottom.requireBool("expand_by_default");
        c.readerBottomTabBarButtons = parseBrandedButtons(bottom.requireArray("Buttons"), bottom, "Buttons");
    }
    if (const auto leftObject = reader.optionalObject("LeftTabBar")) {
        const JsonReader left = reader.child("LeftTabBar", *leftObject);
        c.readerLeftTabBarButtons = parseBrandedButtons(left.requireArray("Buttons"), left, "Buttons");
    }

    // With the development service all three palettes are the same and the "theme_colors_*"
    // objects are not looked at. A file without them therefore loads under development but throws
    // under production.
    if (c.serviceTarget() == KRServiceTargetEnum::development) {
        for (std::size_t i = 0; i < 10; ++i)
            c.themeColorsA[i] = toolkit::colorFromHexString(developmentPalette()[i]);
        c.themeColorsB = c.themeColorsA;
        c.themeColorsC = c.themeColorsA;
        c.defaultThemeColorA = toolkit::colorFromHexString("#D81E5D");
        c.defaultThemeColorB = c.defaultThemeColorA;
    } else {
        readPalette(top.child("theme_colors_a", top.requireObject("theme_colors_a")), c.themeColorsA,
            &c.defaultThemeColorA);
        readPalette(top.child("theme_colors_b", top.requireObject("theme_colors_b")), c.themeColorsB,
            &c.defaultThemeColorB);
        readPalette(
            top.child("theme_colors_c", top.requireObject("theme_colors_c")), c.themeColorsC, nullptr);
        // Runs after the palettes are read, because each file colour is passed along as the
        // fallback. The number is the colour's position counted from 1, one more than the index:
        // colour 6 sits at index 5. Only colours 6 and 7 of palette A and colour 8 of palette C
        // are affected; palette B stays as the file gives it.
        c.themeColorsA[5] = toolkit::namedColor(themeA, 6, c.themeColorsA[5]);
        c.themeColorsA[6] = toolkit::namedColor(themeA, 7, c.themeColorsA[6]);
        c.themeColorsC[7] = toolkit::namedColor(themeC, 8, c.themeColorsC[7]);
    }

    // Kept as the last step because it changes the toolkit's shared palette: a file rejected above
    // throws before reaching it and leaves the palette as it was.
    if (namedColorsAvailable() && c.appearanceEnabled)
        applyNamedColors();
    return config;
}

void applyNamedColors()
{
    // A name for which the catalogue returns no colour is skipped, so its palette entry keeps the
    // current value.
    for (const char* name : namedPaletteColors)
        if (const auto color = platform::AssetCatalog::color(name))
            toolkit::ColorPalette::replaceAssetColor(name, *color);
}

} // namespace shell
