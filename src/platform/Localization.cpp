/*
 * Turns keys into user-visible texts from a JSON table that is read once from the bundle, and
 * fills arguments into format texts. A lookup without an entry falls back to the key itself.
 * Filling is a single pass from left to right, so a percent sign inside an argument is never
 * expanded.
 */
#include "platform/Localization.h"

#include "platform/Bundle.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform {
namespace {

struct Table {
    bool loaded = false;
    QHash<QString, QString> entries;
};

Table& table()
{
    static Table t;
    if (!t.loaded) {
        // Set before reading, so a missing resource leaves an empty table instead of being
        // searched for at every lookup.
        t.loaded = true;
        if (const auto bytes = Bundle::main().contentsOfResource("Localizable", "json")) {
            const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
            for (auto it = object.begin(); it != object.end(); ++it)
                if (it.value().isString())
                    t.entries.insert(it.key(), it.value().toString());
        }
    }
    return t;
}

} // namespace

std::optional<QString> localizedIfPresent(const QString& key)
{
    const auto& entries = table().entries;
    const auto it = entries.constFind(key);
    if (it == entries.constEnd())
        return std::nullopt;
    return *it;
}

QString localized(const QString& key)
{
    return localizedIfPresent(key).value_or(key);
}

QString formatString(const QString& format, const QStringList& arguments)
{
    QString result;
    result.reserve(format.size() + 16);
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            result += c;
            continue;
        }
        const QChar d = format[i + 1];
        if (d == '%') {
            result += '%';
            ++i;
        } else if (d == '@' || d == 'd' || d == 'i' || d == 'f' || d == 's') {
            // A missing argument becomes empty text; surplus ones are ignored.
            result += next < arguments.size() ? arguments[next] : QString();
            ++next;
            ++i;
        } else if (d.isDigit()) {
            qsizetype j = i + 1;
            while (j < format.size() && format[j].isDigit())
                ++j;
            // For "%2$@" at i = 0, j stops at 2 on the dollar sign, the index is 1, and i moves to
            // 3, so the loop continues after the "@". An index out of range gives empty text.
            if (j + 1 < format.size() && format[j] == '$') {
                const qsizetype index = format.mid(i + 1, j - i - 1).toLongLong() - 1;
                result += index >= 0 && index < arguments.size() ? arguments[index] : QString();
                i = j + 1;
            } else {
                // Only the percent sign is copied here; the digits follow as ordinary characters.
                result += c;
            }
        } else if (d == 'l' && i + 2 < format.size() && (format[i + 2] == 'd' || format[i + 2] == 'u')) {
            result += next < arguments.size() ? arguments[next] : QString();
            ++next;
            i += 2;
        } else {
            result += c;
        }
    }
    return result;
}

void resetLocalizationForTesting()
{
    // The fresh value has loaded unset, so the next lookup reads the bundle again.
    table() = Table {};
}

} // namespace platform
