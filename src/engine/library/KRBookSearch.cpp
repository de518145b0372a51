#include "engine/library/KRBookSearch.h"

namespace engine {
namespace {

QChar foldChar(QChar c)
{
    if (c.isSurrogate())
        return c;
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
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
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
        } else if (!current.isEmpty()) {
            words << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        words << current;
    words.removeDuplicates();
    return words;
}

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
            for (const QString& word : words)
                if (word.size() > best && QStringView(folded).mid(i).startsWith(word))
                    best = static_cast<int>(word.size());
        if (best > 0) {
            matches.emplace_back(i, best);
            i += best;
        } else {
            ++i;
        }
    }
    return matches;
}

bool fieldMatches(const QString& field, const QString& query)
{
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
    records.push_back({ passage.mid(at), QString() });
    return records;
}
