/*
 * Folds text and queries to one comparable form, cuts queries into words and finds those words in
 * passages. foldForSearch() keeps one output character per input character, so an offset found in
 * folded text is valid in the source; every position given here rests on that. searchWords() puts
 * the word to be matched as a prefix last, and findWordMatches() relies on that order.
 * KRBookTextPassage applies the same match rule to a text fetched on first use, and its hits are
 * then picked by ordinal.
 */
#include "engine/library/KRBookSearch.h"

#include <algorithm>

namespace engine {
namespace {

// No combining mark comes before U+0300, so most text needs no table lookup.
bool isNonSpacingMark(QChar c)
{
    return c.unicode() >= 0x0300 && c.category() == QChar::Mark_NonSpacing;
}

QChar foldChar(QChar c)
{
    // ASCII has no decompositions, and folds to lower case.
    if (const char16_t u = c.unicode(); u < 0x80)
        return QChar(u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u);
    if (c.isSurrogate())
        return c;
    // Only the first character of a decomposition is kept, so "é" becomes "e" and the length stays
    // the same. Appending the rest would shift every later offset.
    QChar base = c;
    if (c.decompositionTag() == QChar::Canonical || c.decompositionTag() == QChar::Compat) {
        const QString parts = c.decomposition();
        if (!parts.isEmpty() && !parts.at(0).isSurrogate())
            base = parts.at(0);
    }
    return base.toCaseFolded();
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || isNonSpacingMark(c);
}

} // namespace

QString foldForSearch(const QString& text)
{
    QString folded(text.size(), QChar());
    for (qsizetype i = 0; i < text.size(); ++i)
        folded[i] = foldChar(text.at(i));
    return folded;
}

QStringList searchWords(const QString& query)
{
    const QString folded = foldForSearch(query);
    QStringList words;
    QString current;
    for (const QChar c : folded) {
        if (c.isLetterOrNumber()) {
            current += c;
        } else if (isNonSpacingMark(c)) {
            // A combining accent belongs to its letter and is ignored.
            continue;
        } else if (!current.isEmpty()) {
            words << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        words << current;
    if (words.isEmpty())
        return words;
    // The last word typed stays last: it is the one matched as a prefix.
    const QString last = words.last();
    // For "art of art" the duplicates go first (art, of), then the last word is taken out and put
    // back at the end, giving (of, art). Only "art" is then matched as a prefix.
    words.removeDuplicates();
    words.removeOne(last);
    words << last;
    return words;
}

namespace {

// The length of the text matched at i by the word: every character in turn,
// combining accents of the text skipped; a word that is not a prefix must
// end where the text's word ends. 0 when it does not match.
int matchLength(const QString& folded, int i, const QString& word, bool prefix)
{
    const auto size = static_cast<int>(folded.size());
    const auto isMark = [&](int at) { return at < size && isNonSpacingMark(folded.at(at)); };
    // With the text "cafe", a separate accent and "s", the word "cafe" reaches j = 4 and the
    // accent moves it to 5. As a whole word it fails, because "s" follows; as a prefix it returns
    // 5, so the accent is part of the marked text.
    int j = i;
    for (const QChar c : word) {
        while (j > i && isMark(j))
            ++j;
        if (j >= size || folded.at(j) != c)
            return 0;
        ++j;
    }
    while (isMark(j))
        ++j;
    if (!prefix && j < size && folded.at(j).isLetterOrNumber())
        return 0;
    return j - i;
}

} // namespace

std::vector<std::pair<int, int>> findWordMatches(const QString& text, const QStringList& words)
{
    std::vector<std::pair<int, int>> matches;
    if (words.isEmpty())
        return matches;
    const QString folded = foldForSearch(text);
    const auto size = static_cast<int>(folded.size());
    int i = 0;
    while (i < size) {
        const bool wordStart = folded.at(i).isLetterOrNumber() && (i == 0 || !isWordChar(folded.at(i - 1)));
        int best = 0;
        if (wordStart)
            for (qsizetype w = 0; w < words.size(); ++w)
                best = std::max(best, matchLength(folded, i, words.at(w), w == words.size() - 1));
        // The longest match wins when several words fit at the same start, and the scan resumes
        // after it, so matches never overlap. In "The cathedral" the prefix "cat" gives (4, 3);
        // the scan goes on at "h", which is no word start because a letter precedes it.
        if (best > 0) {
            matches.emplace_back(i, best);
            i += best;
        } else {
            ++i;
        }
    }
    return matches;
}

void forEachSearchWord(const QString& folded,
    const std::function<void(qsizetype start, qsizetype end, const QString& word)>& visit)
{
    const qsizetype size = folded.size();
    qsizetype i = 0;
    QString word;
    while (i < size) {
        if (!isWordChar(folded.at(i))) {
            ++i;
            continue;
        }
        // A run that starts with a combining mark holds no word start.
        const bool matchable = folded.at(i).isLetterOrNumber();
        const qsizetype start = i;
        bool marks = false;
        for (; i < size && isWordChar(folded.at(i)); ++i)
            marks = marks || isNonSpacingMark(folded.at(i));
        if (!matchable)
            continue;
        // Most words hold no combining mark: the run itself is the word.
        if (!marks) {
            word = folded.mid(start, i - start);
        } else {
            word.clear();
            for (qsizetype j = start; j < i; ++j)
                if (!isNonSpacingMark(folded.at(j)))
                    word += folded.at(j);
        }
        visit(start, i, word);
    }
}

bool fieldMatches(const QString& field, const QString& query)
{
    // Unlike the word rule this is a plain substring test, so "art" also matches the title
    // "Cartography".
    const QString needle = foldForSearch(query).simplified();
    if (needle.isEmpty())
        return false;
    return foldForSearch(field).simplified().contains(needle);
}

} // namespace engine

std::vector<KRBookSearchTermRecord> KRBookTextTermLocator::locateTermsInText(const QString& passage) const
{
    std::vector<KRBookSearchTermRecord> records;
    int at = 0;
    for (const auto& [start, length] : engine::findWordMatches(passage, terms_)) {
        records.push_back({ passage.mid(at, start - at), passage.mid(start, length) });
        at = start + length;
    }
    // The rest of the passage is added even when it is empty, so the segments joined together
    // always give the passage back. "The cat sat" with the term "cat" gives ("The ", "cat") and ("
    // sat", "").
    records.push_back({ passage.mid(at), QString() });
    return records;
}

KRBookTextPassage::KRBookTextPassage(
    std::int32_t spine, std::int32_t start, QString documentId, QStringList words, Reader read)
    : spine_(spine)
    , start_(start)
    , documentId_(std::move(documentId))
    , words_(std::move(words))
    , reader_(std::move(read))
{
}

void KRBookTextPassage::read() const
{
    // Concurrent readers wait here until one of them has filled text_ and matches_, which do not
    // change afterwards. Should the reader throw, the flag stays unset and the next call tries
    // again.
    std::call_once(once_, [this] {
        if (reader_)
            text_ = reader_();
        matches_ = engine::findWordMatches(text_, words_);
        read_ = true;
    });
}

bool KRBookTextPassage::isRead() const
{
    return read_;
}

QString KRBookTextPassage::text() const
{
    read();
    return text_;
}

KRBookLocation KRBookTextPassage::location(int ordinal) const
{
    read();
    if (matches_.empty())
        return KRBookLocation(spine_, start_, documentId_);
    // Match offsets count from the passage's start, so start_ is added to get the place in the
    // document. With two matches, ordinal 5 is clamped to the second one.
    const auto& match = matches_[std::size_t(std::clamp(ordinal, 0, int(matches_.size()) - 1))];
    return KRBookLocation(spine_, start_ + match.first, documentId_);
}

std::int32_t KRBookTextPassage::length(int ordinal) const
{
    read();
    if (matches_.empty())
        return 0;
    return matches_[std::size_t(std::clamp(ordinal, 0, int(matches_.size()) - 1))].second;
}
