#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// User-visible texts by key, from the bundle's "Localizable.json" string
// table. Most keys are the English text; a key without an entry is its own
// text.
QString localized(const QString& key);
// The entry for the key, or none when the table has no translation.
std::optional<QString> localizedIfPresent(const QString& key);

// Fills a format text: each "%@" or "%d" takes the next argument in turn,
// "%1$@" and the like take the numbered one, "%%" is a percent sign.
QString formatString(const QString& format, const QStringList& arguments);

// Shorthand: localized(key) filled with the arguments.
template <typename... Args> QString localizedFormat(const QString& key, const Args&... args)
{
    return formatString(localized(key), QStringList { QString(args)... });
}

// Forgets the loaded table (tests that swap the bundle).
void resetLocalizationForTesting();

} // namespace platform
