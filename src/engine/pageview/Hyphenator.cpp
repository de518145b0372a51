/*
 * Puts soft hyphens into running text at the points a language's libhyphen dictionary allows. The
 * text is cut into runs of letters and marks, each run is lowercased and encoded for the
 * dictionary, and the break points found are carried back onto the original spelling; everything
 * between runs is copied as it is. Dictionaries are looked up by language tag, loaded on first use
 * and kept in one process-wide cache behind a mutex. Text whose language has no loadable
 * dictionary comes back unchanged.
 */
#include "engine/pageview/Hyphenator.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <hyphen.h>

#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace {

// The library allocates the dictionary, so it has to be released by the library's own function,
// not by delete.
struct DictionaryDeleter {
    void operator()(HyphenDict* dict) const { hnj_hyphen_free(dict); }
};
using Dictionary = std::unique_ptr<HyphenDict, DictionaryDeleter>;

// The mutex guards both the folder and the cache, since a cached entry holds only for the folder
// it was looked up in.
struct Dictionaries {
    std::mutex mutex;
    QString folder = QStringLiteral("/usr/share/hyphen");
    QHash<QString, std::shared_ptr<HyphenDict>> byLanguage; // null: none installed
};

Dictionaries& dictionaries()
{
    static Dictionaries d;
    return d;
}

// The dictionary files that may serve a language, nearest first.
QStringList candidates(const QString& folder, const QString& language)
{
    // Both "en-gb" and "en_GB" give hyph_en_GB.dic, then hyph_en.dic, then every hyph_en_*.dic in
    // name order, so another region's patterns serve as a last resort.
    QString tag = language.trimmed();
    tag.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QStringList parts = tag.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QString primary = parts.front().toLower();
    for (const QChar c : primary)
        if (!c.isLetter() || c.unicode() > 0x7F)
            return {}; // never a path of the book's making
    QStringList out;
    if (parts.size() > 1) {
        const QString region = parts.at(1).toUpper();
        bool plain = true;
        for (const QChar c : region)
            plain = plain && c.isLetterOrNumber() && c.unicode() <= 0x7F;
        // The region becomes part of a file name too, so one with other characters is skipped and
        // the plain language file is tried next.
        if (plain)
            out.push_back(QStringLiteral("hyph_%1_%2.dic").arg(primary, region));
    }
    out.push_back(QStringLiteral("hyph_%1.dic").arg(primary));
    const QStringList regional
        = QDir(folder).entryList({ QStringLiteral("hyph_%1_*.dic").arg(primary) }, QDir::Files, QDir::Name);
    out += regional;
    for (QString& name : out)
        name = QDir(folder).filePath(name);
    return out;
}

std::shared_ptr<HyphenDict> dictionaryFor(const QString& language)
{
    Dictionaries& d = dictionaries();
    const QString key = language.trimmed().toLower();
    // Held through the load as well, so two threads asking for the same language don't both read
    // the file.
    std::lock_guard lock(d.mutex);
    if (const auto it = d.byLanguage.constFind(key); it != d.byLanguage.constEnd())
        return *it;
    std::shared_ptr<HyphenDict> found;
    for (const QString& path : candidates(d.folder, language)) {
        if (!QFileInfo(path).isFile())
            continue;
        if (HyphenDict* dict = hnj_hyphen_load(QFile::encodeName(path).constData())) {
            found = std::shared_ptr<HyphenDict>(dict, DictionaryDeleter());
            break;
        }
    }
    d.byLanguage.insert(key, found);
    return found;
}

bool isUtf8(const HyphenDict& dict)
{
    return dict.utf8 != 0 || qstrnicmp(dict.cset, "UTF-8", 5) == 0;
}

bool isLatin1(const HyphenDict& dict)
{
    return qstrnicmp(dict.cset, "ISO8859-1", 9) == 0 || qstrnicmp(dict.cset, "ISO-8859-1", 10) == 0;
}

// Appends word with its soft hyphens.
void hyphenateWord(const HyphenDict& dict, QStringView word, QString& out)
{
    // Five is the shortest word that can break at all: two characters before the hyphen and three
    // after it.
    constexpr int kMinWord = 5;
    if (word.size() < kMinWord || word.size() > 100) {
        out += word;
        return;
    }
    const QString lower = word.toString().toLower();
    // Break points are carried back by index, which needs equal lengths; "İ", for one, lowercases
    // to two characters.
    if (lower.size() != word.size()) {
        out += word;
        return;
    }
    QByteArray bytes;
    // In UTF-8 "für" takes four bytes, so its entries are 0, 2 and 3.
    std::vector<int> lastByte; // per character: the index of its last byte
    lastByte.reserve(static_cast<std::size_t>(word.size()));
    if (isUtf8(dict)) {
        for (const QChar c : lower) {
            bytes += QString(c).toUtf8();
            lastByte.push_back(static_cast<int>(bytes.size()) - 1);
        }
    } else if (isLatin1(dict)) {
        for (const QChar c : lower) {
            if (c.unicode() > 0xFF) {
                out += word;
                return;
            }
            bytes += static_cast<char>(c.unicode());
            lastByte.push_back(static_cast<int>(bytes.size()) - 1);
        }
    } else {
        out += word;
        return;
    }
    // The library requires five bytes of room beyond the word's length.
    std::vector<char> hyphens(static_cast<std::size_t>(bytes.size()) + 5, 0);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    const int failed = hnj_hyphen_hyphenate3(const_cast<HyphenDict*>(&dict), bytes.constData(),
        static_cast<int>(bytes.size()), hyphens.data(), nullptr, &rep, &pos, &cut, 2, 3, 2, 3);
    // The library may allocate these arrays for breaks that change the spelling; the caller owns
    // them, with one rep entry per byte.
    if (rep) {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            free(rep[i]);
        free(rep);
    }
    free(pos);
    free(cut);
    for (qsizetype i = 0; i < word.size(); ++i) {
        out += word[i];
        const auto at = static_cast<std::size_t>(lastByte[static_cast<std::size_t>(i)]);
        // An odd value permits a break after the character. In a word of eight, i runs from 1 to
        // 4, which leaves at least two characters before the hyphen and three after.
        if (!failed && i >= 1 && i + 3 < word.size() && (hyphens[at] & 1))
            out += Hyphenator::kSoftHyphen;
    }
}

bool isWordChar(QChar c)
{
    return c.isLetter() || c.isMark();
}

} // namespace

void Hyphenator::setDictionaryFolderForTesting(const QString& folder)
{
    Dictionaries& d = dictionaries();
    std::lock_guard lock(d.mutex);
    d.folder = folder;
    // Drops the remembered misses too; a caller still using an old dictionary keeps it alive
    // through its shared pointer.
    d.byLanguage.clear();
}

bool Hyphenator::supports(const QString& language)
{
    return dictionaryFor(language) != nullptr;
}

QString Hyphenator::hyphenate(const QString& text, const QString& language)
{
    const auto dict = dictionaryFor(language);
    if (!dict)
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isWordChar(text[i])) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isWordChar(text[end]))
            ++end;
        // A word that carries its own soft hyphens keeps them alone.
        if (end < text.size() && text[end] == kSoftHyphen) {
            while (end < text.size() && (isWordChar(text[end]) || text[end] == kSoftHyphen))
                ++end;
            out += QStringView(text).mid(i, end - i);
        } else {
            hyphenateWord(*dict, QStringView(text).mid(i, end - i), out);
        }
        i = end;
    }
    return out;
}

} // namespace engine
