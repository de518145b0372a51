#pragma once

#include <QString>
#include <QUrl>

namespace highlighters {

// The setting that names the host of the web search ("en.wikipedia.org").
inline constexpr const char* webSearchHostKey = "WebSearchHost";

// https://<host>/wiki/Special:Search?search=<text>, the text encoded as a
// query value. A host setting that is not a plain host name gives the default.
QUrl webSearchURL(const QString& text);

} // namespace highlighters
