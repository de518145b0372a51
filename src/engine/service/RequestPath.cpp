/*
 * Turns the raw path of a request into a file on disk in two independent steps. decodeRequestPath
 * works on text alone: it checks the raw bytes, decodes them once, checks again and then looks at
 * the segments. servedFileUnder asks the file system, resolving links before it compares the
 * result with the root. Both answer nothing or an empty text instead of repairing bad input.
 */
#include "engine/service/RequestPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace engine {

namespace {

bool isControl(char c)
{
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strict percent-decoding: a "%" not followed by two hexadecimal digits
// refuses the whole path.
std::optional<QByteArray> percentDecoded(const QByteArray& raw)
{
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // Both digits must exist: "%4" at the end is refused, while "%41" gives 4 * 16 + 1 = 65,
        // "A".
        if (i + 2 >= raw.size())
            return std::nullopt;
        const int high = hexValue(raw[i + 1]);
        const int low = hexValue(raw[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // Decoded output is not scanned again, so "%2541" ends as "%41".
        i += 2;
    }
    return out;
}

bool isInside(const QString& root, const QString& path)
{
    // The added "/" keeps "/books2/a" from counting as inside "/books".
    return path.startsWith(root + QLatin1Char('/')) && path.size() > root.size() + 1;
}

} // namespace

std::optional<QString> decodeRequestPath(const QByteArray& rawPath)
{
    constexpr qsizetype kMaxPathLength = 2048;
    if (!rawPath.startsWith('/') || rawPath.size() > kMaxPathLength)
        return std::nullopt;
    for (const char c : rawPath)
        if (isControl(c) || c == '\\' || c == ' ')
            return std::nullopt;
    const auto bytes = percentDecoded(rawPath);
    if (!bytes)
        return std::nullopt;
    // Escapes such as "%00" or "%5c" show only now. A space is accepted here, since "%20" is its
    // proper form.
    for (const char c : *bytes)
        if (isControl(c) || c == '\\')
            return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of waiting for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = utf8.decode(*bytes);
    if (utf8.hasError())
        return std::nullopt;
    const QStringList segments = path.split(QLatin1Char('/'));
    // segments[0] is the empty text before the leading "/".
    for (qsizetype i = 1; i < segments.size(); ++i) {
        const QString& segment = segments[i];
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return std::nullopt;
        // "/a/" ends in an empty segment and passes; "/a//b" does not.
        if (segment.isEmpty() && i + 1 < segments.size())
            return std::nullopt;
    }
    return path;
}

QString servedFileUnder(const QString& root, const QString& relativePath)
{
    // QDir::filePath returns an absolute path unchanged, which would ignore the root.
    if (relativePath.isEmpty() || relativePath.startsWith(QLatin1Char('/')))
        return {};
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (realRoot.isEmpty())
        return {};
    const QFileInfo info(QDir(realRoot).filePath(relativePath));
    // Empty when the file does not exist. The resolved path is the one compared, because a link
    // under the root may lead out of it.
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !isInside(realRoot, real) || !QFileInfo(real).isFile())
        return {};
    return real;
}

} // namespace engine
