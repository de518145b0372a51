#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace engine {

// The path of a request to the loopback server, read once: percent-decoded
// (UTF-8), starting with "/", with no "." or ".." segment, no empty segment
// except a closing "/", and no backslash, NUL or other control character,
// in either the raw or the decoded form. Anything else is refused (nothing).
std::optional<QString> decodeRequestPath(const QByteArray& rawPath);

// The file that relativePath (a path read by decodeRequestPath, without its
// leading "/") names under root, after symbolic links are followed on both
// sides; empty unless it is a regular file that lies under root.
QString servedFileUnder(const QString& root, const QString& relativePath);

} // namespace engine
