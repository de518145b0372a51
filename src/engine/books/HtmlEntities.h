#pragma once

// The named character references of HTML (the whole HTML5 table). Names are
// written without "&" and with the ";" where the table has one; the legacy
// names that may stand without ";" appear a second time without it.

#include <QStringView>

#include <cstddef>
#include <optional>

namespace engine {

struct HtmlEntity {
    const char* name;
    char32_t first;
    char32_t second; // 0 when the reference stands for one character
};

// Sorted by name (byte order).
extern const HtmlEntity kHtmlEntities[];
extern const std::size_t kHtmlEntityCount;

// The characters a name stands for ("nbsp;" or legacy "nbsp"), or nothing.
std::optional<QString> htmlEntityText(QStringView name);

} // namespace engine
