#pragma once

// Hyphenation points by language, from the system's hyphenation
// dictionaries (libhyphen patterns, /usr/share/hyphen): a word gets soft
// hyphens (U+00AD) where it may break, which the text layout breaks at and
// draws a hyphen for. The engine's plain text never holds them, so search
// and locations stay as they are. Dictionaries load once, on first use, and
// are shared; safe from any thread.

#include <QString>

namespace engine {

class Hyphenator {
public:
    static constexpr QChar kSoftHyphen = QChar(0x00AD);

    // text with soft hyphens in its words of at least five letters, by the
    // dictionary of language ("en-US", "de", "fr-CA"; the nearest of the
    // installed ones); text unchanged when none is installed.
    static QString hyphenate(const QString& text, const QString& language);
    // Whether a dictionary serves language.
    static bool supports(const QString& language);

    // Where the dictionaries are looked for (tests point it elsewhere).
    static void setDictionaryFolderForTesting(const QString& folder);
};

} // namespace engine
