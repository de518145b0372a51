#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace reader {

// Which side panel of a reader tab: raw values 0 to 8 in this order.
enum class SplitViewControllerMasterVCType {
    search,
    oem,
    toc,
    bookmarks,
    notebook,
    figures,
    flashcards,
    more,
    none
};

int rawValue(SplitViewControllerMasterVCType type);
// None for a value outside 0 to 8.
std::optional<SplitViewControllerMasterVCType> masterVCTypeFromRawValue(int raw);

// The open side panel, or the one closed last (none when none was ever open).
struct SplitViewControllerStatus {
    enum class Kind { open, closed };

    static SplitViewControllerStatus open(SplitViewControllerMasterVCType type)
    {
        return { Kind::open, type };
    }
    static SplitViewControllerStatus closed(SplitViewControllerMasterVCType type)
    {
        return { Kind::closed, type };
    }

    bool isOpen() const { return kind == Kind::open; }

    Kind kind = Kind::closed;
    SplitViewControllerMasterVCType masterVCType = SplitViewControllerMasterVCType::none;

    friend bool operator==(const SplitViewControllerStatus&, const SplitViewControllerStatus&) = default;
};

// The font families of the publisher's content controls: raw values 0 to 6.
enum class FontName { nominal, sansSerif, oldStyle, modern, humanist, monospace, openDyslexic };

int rawValue(FontName font);
// None for a value outside 0 to 6.
std::optional<FontName> fontNameFromRawValue(int raw);
// The title the font chooser shows ("Default font", "SansSerif", ...).
QString description(FontName font);
// The seven titles in raw-value order.
QStringList fontTitles();

// The text of a content mode: 0 "DAY", 1 "NIGHT", 2 "SEPIA", 3 "CYAN", any
// other "UNKNOWN".
QString contentModeText(int mode);

} // namespace reader
