#pragma once

// The one place that asks fontconfig which installed family stands for a
// family name: the page view's font-family values and the reader's font menu
// both come here. A name is answered by the installed family of that name
// (any case), else the family whose face has that PostScript or full name
// ("OpenDyslexic-Regular" is a face of "OpenDyslexic"), else the family
// fontconfig's own substitution rules put in its place (metric aliases such
// as Helvetica → Nimbus Sans) — but never fontconfig's last-resort default,
// which is no match at all. Answers are cached; safe from any thread.

#include <QString>

namespace platform {

class FontMatcher {
public:
    // The installed family nearest to family, or "" when nothing installed
    // stands for it.
    static QString nearestFamily(const QString& family);
};

} // namespace platform
