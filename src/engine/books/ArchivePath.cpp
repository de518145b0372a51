/*
 * Turns a link written in a book into a normalised container path with its fragment, or refuses
 * it. resolveArchiveHref() cuts off the fragment and the query, looks for a scheme or leading
 * slash, and decodes the path after that; then it joins the base folder and folds the dot
 * segments. The order matters: an escaped "#", "?" or ":" belongs to a name and must not be taken
 * for a delimiter. Nothing is kept between calls.
 */
#include "engine/books/ArchivePath.h"

#include <QByteArray>
#include <QStringList>

namespace engine {

namespace {

bool hasControl(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Strict percent-decoding: every "%" must start a two-digit hex escape and
// the result must be valid UTF-8.
std::optional<QString> percentDecode(const QString& text)
{
    const QByteArray raw = text.toUtf8();
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '%') {
            out.append(c);
            continue;
        }
        // An escape needs two more bytes: for "%4" at the end of the text, i + 2 equals the size
        // and the text is refused.
        if (i + 2 >= raw.size())
            return std::nullopt;
        bool ok = false;
        const int value = raw.mid(i + 1, 2).toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        out.append(static_cast<char>(value));
        i += 2;
    }
    const QString decoded = QString::fromUtf8(out);
    // fromUtf8() puts a replacement character in place of bad bytes, so encoding back then differs
    // from out.
    if (decoded.toUtf8() != out)
        return std::nullopt; // not valid UTF-8
    return decoded;
}

bool hasScheme(const QString& text)
{
    // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":" before any "/".
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // A leading colon is refused like a scheme. "a/b:c" passes, because its colon comes after a
    // slash.
    if (colon <= 0)
        return colon == 0;
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    return slash < 0 || colon < slash;
}

} // namespace

QString archiveFolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

std::optional<ArchiveReference> resolveArchiveHref(
    const QString& href, const QString& baseFolder, const QString& baseDocument)
{
    QString text = href.trimmed();
    if (text.contains(QLatin1Char('\\')) || hasControl(text))
        return std::nullopt;
    ArchiveReference reference;
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        const auto fragment = percentDecode(text.mid(hash + 1));
        if (!fragment || hasControl(*fragment))
            return std::nullopt;
        reference.fragment = *fragment;
        text.truncate(hash);
    }
    const qsizetype query = text.indexOf(QLatin1Char('?'));
    if (query >= 0)
        text.truncate(query);
    if (hasScheme(text) || text.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // A pure fragment. baseDocument is handed back as given, so it must already be normalised.
    if (text.isEmpty()) {
        if (baseDocument.isEmpty())
            return std::nullopt;
        reference.path = baseDocument;
        return reference;
    }
    const auto decoded = percentDecode(text);
    // Checked again after decoding, since "%5C", "%2F" or "%00" turn into these characters only
    // here.
    if (!decoded || decoded->isEmpty() || hasControl(*decoded) || decoded->contains(QLatin1Char('\\'))
        || decoded->startsWith(QLatin1Char('/')))
        return std::nullopt;

    QStringList parts;
    // With the base "text/ch/", "../img/a.png" collects text and ch, drops ch at "..", and ends as
    // "text/img/a.png".
    const QString joined = baseFolder + *decoded;
    for (const QString& segment : joined.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (parts.isEmpty())
                return std::nullopt; // would leave the container
            parts.removeLast();
            continue;
        }
        parts.append(segment);
    }
    if (parts.isEmpty() || joined.endsWith(QLatin1Char('/')))
        return std::nullopt;
    reference.path = parts.join(QLatin1Char('/'));
    return reference;
}

} // namespace engine
