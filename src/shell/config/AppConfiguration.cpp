/*
 * Supplies the engine with the application's settings: highlighter names and colours, bundle data,
 * the folder for sideloaded books and the link lists. Highlighter answers come from one fixed
 * table indexed by colour number, and texts meant for the user pass through platform::localized().
 * Bundle values are read from the main bundle at each call. A missing bundle name is treated as
 * fatal, while a missing version or URL scheme has a fallback.
 */
#include "shell/config/AppConfiguration.h"

#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/StandardPaths.h"
#include "shell/analytics/AnalyticsBackEnds.h"
#include "shell/fatal/PresentFatalError.h"
#include "toolkit/palette/ColorPalette.h"

#include <QDir>

#include <QJsonArray>
#include <algorithm>

namespace shell {
namespace {

struct Highlighter {
    const char* name;
    const char* light;
    const char* dark;
};

// The position is the colour number, so entry 2 is Groovy Green. Reordering the table changes what
// existing numbers mean, and defaultHighlighterColors() would have to follow.
constexpr std::array<Highlighter, 10> highlighters = { {
    { "Peachy Pink", "#ffa0ea", "#ce3eae" },
    { "Mellow Yellow", "#f4ed75", "#837900" },
    { "Groovy Green", "#a1ec80", "#338D0C" },
    { "Baby Blue", "#80e1fd", "#1A83A1" },
    { "Playful Purple", "#aca6ff", "#635add" },
    { "Rad Red", "#ff7979", "#bc2626" },
    { "Outrageous Orange", "#ffc766", "#A96802" },
    { "Tenacious Teal", "#47e6b4", "#05835A" },
    { "Brave Blue", "#8ac6ff", "#2372bc" },
    { "Handsome Hazel", "#e5be8b", "#9a713c" },
} };

// Bounds test for the table: 0 to 9 give an entry, while -1 or 10 give null, which callers must
// handle.
const Highlighter* highlighterFor(KRHighlighterColorEnum color)
{
    return color >= 0 && color < int(highlighters.size()) ? &highlighters[std::size_t(color)] : nullptr;
}

QStringList splitAtCommas(const QString& text)
{
    // Splitting an empty text would give a list with one empty entry, hence the test. Parts are
    // neither trimmed nor filtered: "a,,b" gives three entries, the middle one empty.
    return text.isEmpty() ? QStringList() : text.split(',');
}

} // namespace

AppConfiguration::AppConfiguration()
    : appAnalytics_(std::make_shared<AppAnalytics>())
{
}

AppConfiguration::~AppConfiguration() = default;

QString AppConfiguration::highlighterColorName(KRHighlighterColorEnum color) const
{
    const Highlighter* h = highlighterFor(color);
    // An unknown number gets a name of its own, while the colour methods fall back to entry 0:
    // number 12 is "Need Clarification", with #ffa0ea as light and #ce3eae as dark colour.
    return platform::localized(h ? h->name : "Need Clarification");
}

QColor AppConfiguration::highlighterLightColor(KRHighlighterColorEnum color) const
{
    const Highlighter* h = highlighterFor(color);
    return toolkit::colorFromHexString(h ? h->light : highlighters[0].light);
}

QColor AppConfiguration::highlighterDarkColor(KRHighlighterColorEnum color) const
{
    const Highlighter* h = highlighterFor(color);
    return toolkit::colorFromHexString(h ? h->dark : highlighters[0].dark);
}

QString AppConfiguration::bundleName() const
{
    const auto name = platform::Bundle::main().infoString("CFBundleName");
    if (!name)
        presentFatalError(
            platform::localized("Fatal Error"), "The application bundle has no name (CFBundleName)");
    // The optional must hold a value here, so control must not return from presentFatalError()
    // above.
    return *name;
}

QString AppConfiguration::shortVersionString() const
{
    return platform::Bundle::main().infoString("CFBundleShortVersionString").value_or("8.2.0");
}

QString AppConfiguration::sideLoadFolderPath() const
{
    // A bundle named Reader gives Books/Reader/Sideloaded below the application support folder. As
    // the path uses bundleName(), a missing name is fatal here too.
    QString path = QDir(platform::StandardPaths::applicationSupport())
                       .filePath("Books/" + bundleName() + "/Sideloaded");
    while (path.endsWith('/'))
        path.chop(1);
    return path;
}

QStringList AppConfiguration::defaultHighlighterNames() const
{
    return { platform::localized("Groovy Green"), platform::localized("Mellow Yellow"),
        platform::localized("Outrageous Orange"), platform::localized("Peachy Pink") };
}

std::vector<KRHighlighterColorEnum> AppConfiguration::defaultHighlighterColors() const
{
    // Runs parallel to defaultHighlighterNames(): 2 is Groovy Green, 1 Mellow Yellow, 6 Outrageous
    // Orange and 0 Peachy Pink. Change both lists together.
    return { 2, 1, 6, 0 };
}

QStringList AppConfiguration::highlighterLightColorTable() const
{
    // Returns the hex texts in colour number order, so index 3 is #80e1fd, the light colour of
    // Baby Blue.
    QStringList table;
    for (const auto& h : highlighters)
        table << QString::fromLatin1(h.light);
    return table;
}

QStringList AppConfiguration::highlighterDarkColorTable() const
{
    QStringList table;
    for (const auto& h : highlighters)
        table << QString::fromLatin1(h.dark);
    return table;
}

QString AppConfiguration::defaultHighlighterLabel() const
{
    return platform::localized("Highlighter");
}

QStringList AppConfiguration::bookLinkingURLSchemeList() const
{
    return splitAtCommas(bookLinkingUrlSchemes);
}

QStringList AppConfiguration::bookLinkingURLHostnameList() const
{
    return splitAtCommas(bookLinkingUrlHostnames);
}

QString AppConfiguration::selectImageText() const
{
    return platform::localized("Select Image");
}

// Returns the first scheme of the first URL type whose scheme list is usable, or an empty string
// when there is none. A type with an unusable list is passed over and the search goes on with the
// next.
QString AppConfiguration::bundleURLScheme()
{
    const QJsonValue types = platform::Bundle::main().infoDictionary().value("CFBundleURLTypes");
    if (!types.isArray())
        return {};
    for (const QJsonValue& type : types.toArray()) {
        const QJsonObject entries = type.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it.key() != "CFBundleURLSchemes" || !it.value().isArray())
                continue;
            const QJsonArray schemes = it.value().toArray();
            const bool allTexts = std::all_of(
                schemes.begin(), schemes.end(), [](const QJsonValue& v) { return v.isString(); });
            // The test for empty is needed because all_of is true for an empty array, and first()
            // must not be called on one. A list with even one entry that is not text is skipped
            // whole.
            if (!schemes.isEmpty() && allTexts)
                return schemes.first().toString();
        }
    }
    return {};
}

} // namespace shell
