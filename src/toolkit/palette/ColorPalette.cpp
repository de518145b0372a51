/*
 * Turns the colour table into a constant array and serves colours from it through a lazily filled,
 * mutex-guarded cache. The array and the PaletteColor enum expand the same table, so an
 * enumerator's value is also its index in the array and in the cache. A lookup builds a missing
 * colour from its definition, while a catalogue replacement writes straight into the cache and so
 * takes precedence over the table value. Names and asset names come from the constant array and
 * need no lock.
 */
#include "toolkit/palette/ColorPalette.h"

#include "log/Log.h"
#include "platform/ProcessInfo.h"
#include "platform/assets/AssetCatalog.h"

#include <array>
#include <mutex>
#include <optional>

namespace toolkit {
namespace {

// A new kind also needs a make function, an RD_PALETTE_MAKE_ macro with the same suffix and a case
// in initialColor.
enum class Kind { Hex, Rgba, Clear };

struct Components {
    double red = 0, green = 0, blue = 0, alpha = 0;
};

// The kind tells which value counts: hex is read for Hex, rgba for Rgba, and neither for Clear.
struct Definition {
    const char* name;
    Kind kind;
    const char* hex;
    Components rgba;
    const char* asset;
};

constexpr Definition makeHex(const char* name, const char* hex, const char* asset)
{
    return { name, Kind::Hex, hex, {}, asset };
}

constexpr Definition makeRgba(const char* name, double r, double g, double b, double a, const char* asset)
{
    return { name, Kind::Rgba, "", { r, g, b, a }, asset };
}

constexpr Definition makeClear(const char* name, const char*, const char* asset)
{
    return { name, Kind::Clear, "", {}, asset };
}

// The table wraps each value in parentheses so that its commas do not split the macro argument;
// RD_PALETTE_UNPACK strips them. Thus (0, 0, 0, 0.1) reaches makeRgba as four numbers.
#define RD_PALETTE_MAKE_Hex(name, value, asset) makeHex(#name, RD_PALETTE_UNPACK value, asset)
#define RD_PALETTE_MAKE_Rgba(name, value, asset) makeRgba(#name, RD_PALETTE_UNPACK value, asset)
#define RD_PALETTE_MAKE_Clear(name, value, asset) makeClear(#name, value, asset)
#define RD_PALETTE_UNPACK(...) __VA_ARGS__
#define RD_PALETTE_DEFINITION(name, kind, value, asset) RD_PALETTE_MAKE_##kind(name, value, asset),

constexpr Definition definitions[] = { RD_COLOR_PALETTE(RD_PALETTE_DEFINITION) };
constexpr int entryCount = static_cast<int>(std::size(definitions));

// The mutex guards values; an empty slot means the colour has not been made yet.
struct State {
    std::mutex mutex;
    std::array<std::optional<QColor>, entryCount> values;
};

State& state()
{
    // A local static is built on first call, with thread-safe initialisation, so colours can be
    // requested even during static initialisation elsewhere.
    static State s;
    return s;
}

QColor initialColor(const Definition& d)
{
    switch (d.kind) {
    case Kind::Hex:
        return colorFromHexString(QString::fromLatin1(d.hex));
    case Kind::Rgba:
        return QColor::fromRgbF(static_cast<float>(d.rgba.red), static_cast<float>(d.rgba.green),
            static_cast<float>(d.rgba.blue), static_cast<float>(d.rgba.alpha));
    case Kind::Clear:
        break;
    }
    return QColor(0, 0, 0, 0);
}

// Reads an unsigned 32-bit hexadecimal number the way a text scanner does:
// an optional 0x prefix, then digits up to the first non-digit; 0 when none.
quint32 scanHex(const QString& text)
{
    int i = 0;
    // The prefix is skipped only when a hexadecimal digit follows; otherwise the leading 0 is read
    // as a digit and the scan stops at the x.
    if (text.size() > 2 && text[0] == QLatin1Char('0')
        && (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X')) && isxdigit(text[2].toLatin1()))
        i = 2;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i].toLatin1();
        if (!isxdigit(static_cast<unsigned char>(c)))
            break;
        // Setting bit 0x20 lowers the letter, so both F and f give 15.
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * 16 + static_cast<quint64>(digit);
        // The 64-bit accumulator lets an overflow be seen before it wraps; the result then sticks
        // at the 32-bit maximum.
        if (value > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
    }
    return static_cast<quint32>(value);
}

} // namespace

QColor colorFromHexString(const QString& text)
{
    int start = 0;
    int end = static_cast<int>(text.size());
    while (start < end && !text[start].isLetterOrNumber())
        ++start;
    while (end > start && !text[end - 1].isLetterOrNumber())
        --end;
    const QString trimmed = text.mid(start, end - start);
    // The trimmed length, not the number of digits read, picks the layout below. For example
    // "#EAF7FC" trims to six characters and gives 234, 247, 252 with alpha 255.
    const quint32 v = scanHex(trimmed);
    quint32 a = 255, r = 0, g = 0, b = 0;
    switch (trimmed.size()) {
    case 8:
        // Alpha is the top byte: "80FF0000" is red at alpha 128.
        a = v >> 24;
        r = (v >> 16) & 0xFF;
        g = (v >> 8) & 0xFF;
        b = v & 0xFF;
        break;
    case 6:
        r = v >> 16;
        g = (v >> 8) & 0xFF;
        b = v & 0xFF;
        break;
    case 3:
        // Multiplying by 17 doubles a digit, as 0xA * 17 = 0xAA; "#1AF" gives 17, 170, 255.
        r = (v >> 8) * 17;
        g = ((v >> 4) & 0xF) * 17;
        b = (v & 0xF) * 17;
        break;
    default:
        LOG_ERROR("malformed hexadecimal colour \"{}\"", text);
        return QColor(0, 0, 0, 0);
    }
    return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

QColor namedColor(const QString& prefix, int index, const QColor& fallback)
{
    // Older systems get the fallback without the catalogue being asked.
    if (!platform::ProcessInfo::operatingSystemVersion().atLeast(10, 14))
        return fallback;
    return platform::AssetCatalog::color(prefix + QString::number(index)).value_or(fallback);
}

QColor ColorPalette::color(PaletteColor entry)
{
    const auto index = static_cast<std::size_t>(entry);
    State& s = state();
    // The lock covers both filling and copying the slot. It is not recursive, so initialColor must
    // not call back into color.
    std::lock_guard lock(s.mutex);
    auto& slot = s.values[index];
    if (!slot)
        slot = initialColor(definitions[index]);
    return *slot;
}

QString ColorPalette::name(PaletteColor entry)
{
    return QString::fromLatin1(definitions[static_cast<std::size_t>(entry)].name);
}

QString ColorPalette::assetName(PaletteColor entry)
{
    return QString::fromLatin1(definitions[static_cast<std::size_t>(entry)].asset);
}

int ColorPalette::count()
{
    return entryCount;
}

QStringList ColorPalette::assetColorNames()
{
    QStringList names;
    for (const auto& d : definitions) {
        const QString asset = QString::fromLatin1(d.asset);
        // Several entries may share an asset, and each name is listed once, at its first place in
        // the table.
        if (!asset.isEmpty() && !names.contains(asset))
            names.append(asset);
    }
    return names;
}

int ColorPalette::replaceAssetColor(const QString& assetName, const QColor& color)
{
    // An empty name must not match the entries that have no asset.
    if (assetName.isEmpty())
        return 0;
    State& s = state();
    std::lock_guard lock(s.mutex);
    int changed = 0;
    for (int i = 0; i < entryCount; ++i) {
        if (assetName == QLatin1String(definitions[i].asset)) {
            // Filling the slot also works before the entry's first use, since color then finds it
            // occupied. Colours already handed out are copies and stay as they were.
            s.values[static_cast<std::size_t>(i)] = color;
            ++changed;
        }
    }
    return changed;
}

void ColorPalette::resetForTesting()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Emptying the slots drops replacements too; the next lookup rebuilds each colour from the
    // table.
    for (auto& v : s.values)
        v.reset();
}

} // namespace toolkit
