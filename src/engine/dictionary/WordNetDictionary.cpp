/*
 * Looks a word up in WordNet's text files and gathers its glosses by part of speech. lookUp
 * normalises the text and, for each entry of parts, asks baseForms for the indexed forms, reads
 * the index line of each and follows its offsets through gloss. baseForms tries the word, then the
 * exceptions, then the suffix rules, and keeps what indexLine finds. Index and data files are
 * opened anew for each read; only the exception tables stay in memory, filled on first use under
 * mutex_.
 */
#include "engine/dictionary/WordNetDictionary.h"

#include "log/Log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace engine {

namespace {

struct Part {
    const char* file; // file suffix
    const char* name; // shown
};

// The order here is the order of the senses in an entry, and it decides which part of speech
// supplies the headword.
constexpr Part parts[]
    = { { "noun", "noun" }, { "verb", "verb" }, { "adj", "adjective" }, { "adv", "adverb" } };

// Morphology's suffix rules per part of speech: ending, replacement.
struct Rule {
    const char* ending;
    const char* replacement;
};

// Rules only propose forms, and baseForms drops those the index lacks: for the noun "boxes", "s"
// proposes "boxe" and "xes" proposes "box". Adverbs have no rules and get the empty list.
const std::vector<Rule>& rules(const QString& pos)
{
    static const std::vector<Rule> noun = { { "s", "" }, { "ses", "s" }, { "xes", "x" }, { "zes", "z" },
        { "ches", "ch" }, { "shes", "sh" }, { "men", "man" }, { "ies", "y" } };
    static const std::vector<Rule> verb = { { "s", "" }, { "ies", "y" }, { "es", "e" }, { "es", "" },
        { "ed", "e" }, { "ed", "" }, { "ing", "e" }, { "ing", "" } };
    static const std::vector<Rule> adj = { { "er", "" }, { "est", "" }, { "er", "e" }, { "est", "e" } };
    static const std::vector<Rule> none;
    if (pos == QLatin1String("noun"))
        return noun;
    if (pos == QLatin1String("verb"))
        return verb;
    if (pos == QLatin1String("adj"))
        return adj;
    return none;
}

QByteArray firstField(const QByteArray& line)
{
    const qsizetype space = line.indexOf(' ');
    return space < 0 ? line : line.left(space);
}

QByteArray chomp(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The line whose first field is key, in a file sorted by its lines' bytes.
// Lines that start before lo are all smaller than key; lines that start at
// or after hi are all greater.
QByteArray searchSorted(QFile& file, const QByteArray& key)
{
    qint64 lo = 0;
    qint64 hi = file.size();
    while (lo < hi) {
        // mid mostly falls inside a line, so the search moves on to the next line start. With
        // three 6-byte lines for ant, bee and cat and the key bee, mid is 9, inside bee, so cat at
        // 12 is read and hi becomes 12; then mid is 6, a line start, and bee matches.
        const qint64 mid = lo + (hi - lo) / 2;
        qint64 start = mid;
        if (mid > 0) {
            char before = 0;
            file.seek(mid - 1);
            file.getChar(&before);
            if (before != '\n') {
                file.readLine();
                start = file.pos();
            }
        } else {
            file.seek(0);
        }
        // No line starts between mid and hi, so only the part before mid is left to search; hi
        // shrinks here, which keeps the loop finite.
        if (start >= hi) {
            hi = mid;
            continue;
        }
        const QByteArray line = file.readLine();
        const QByteArray word = firstField(chomp(line));
        const int order = word.compare(key);
        if (order == 0)
            return chomp(line);
        // line still has its line end, so its size leads exactly to the start of the next line.
        if (order < 0)
            lo = start + line.size();
        else
            hi = start;
    }
    return {};
}

} // namespace

WordNetDictionary::WordNetDictionary(QString folder)
    : folder_(std::move(folder))
{
}

QByteArray WordNetDictionary::indexLine(const QString& pos, const QByteArray& lemma) const
{
    QFile file(QDir(folder_).filePath(QStringLiteral("index.") + pos));
    // An empty key would equal the first field of a line that starts with a blank, so it is
    // refused.
    if (lemma.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return searchSorted(file, lemma);
}

QString WordNetDictionary::gloss(const QString& pos, qint64 offset) const
{
    QFile file(QDir(folder_).filePath(QStringLiteral("data.") + pos));
    if (offset < 0 || !file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    const QByteArray line = chomp(file.readLine());
    // The line must be the synset the index names.
    if (firstField(line).toLongLong() != offset)
        return {};
    const qsizetype bar = line.indexOf(" | ");
    if (bar < 0)
        return {};
    return QString::fromUtf8(line.mid(bar + 3)).trimmed();
}

// Each table is read once; a file that cannot be opened leaves an empty table in the cache and is
// not tried again. The lock spans test and load, so two threads do not both read the file.
const QHash<QByteArray, QList<QByteArray>>& WordNetDictionary::exceptions(const QString& pos) const
{
    std::lock_guard lock(mutex_);
    auto it = exceptions_.find(pos);
    if (it != exceptions_.end())
        return *it;
    QHash<QByteArray, QList<QByteArray>> table;
    QFile file(QDir(folder_).filePath(pos + QStringLiteral(".exc")));
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QList<QByteArray> fields = chomp(file.readLine()).split(' ');
            if (fields.size() >= 2)
                table.insert(fields.front(), fields.mid(1));
        }
    }
    return *exceptions_.insert(pos, std::move(table));
}

QStringList WordNetDictionary::baseForms(const QString& word, const QString& pos) const
{
    const QByteArray lemma = word.toUtf8();
    QList<QByteArray> candidates;
    const auto add = [&](const QByteArray& c) {
        if (!c.isEmpty() && !candidates.contains(c) && !indexLine(pos, c).isEmpty())
            candidates.push_back(c);
    };
    add(lemma);
    for (const auto& base : exceptions(pos).value(lemma))
        add(base);
    for (const auto& rule : rules(pos)) {
        const QByteArray ending(rule.ending);
        // The word must be longer than the ending, so that a stem is left: "s" is not cut to
        // nothing.
        if (lemma.size() > ending.size() && lemma.endsWith(ending))
            add(lemma.left(lemma.size() - ending.size()) + rule.replacement);
    }
    QStringList out;
    for (const auto& c : candidates)
        out << QString::fromUtf8(c);
    return out;
}

std::optional<platform::DictionaryEntry> WordNetDictionary::lookUp(const QString& text) const
{
    QString word = platform::DictionaryLookup::cleaned(text).toCaseFolded();
    word.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral("_"));
    if (word.isEmpty())
        return std::nullopt;
    platform::DictionaryEntry entry;
    for (const auto& part : parts) {
        const QString pos = QString::fromLatin1(part.file);
        platform::DictionarySenses senses;
        senses.partOfSpeech = QString::fromLatin1(part.name);
        for (const auto& base : baseForms(word, pos)) {
            // The first base form of the first part of speech that has one becomes the headword
            // for the whole entry.
            if (entry.headword.isEmpty())
                entry.headword = QString(base).replace('_', ' ');
            // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt offsets...
            const QList<QByteArray> fields = indexLine(pos, base.toUtf8()).split(' ');
            if (fields.size() < 4)
                continue;
            const int synsets = fields.at(2).toInt();
            const int pointers = fields.at(3).toInt();
            // Four fixed fields, the pointer symbols and two counts come before the offsets: with
            // p_cnt 2 and synset_cnt 3 the offsets are fields 8, 9 and 10, counted from 0.
            const qsizetype first = 4 + pointers + 2;
            for (qsizetype i = first; i < fields.size() && i < first + synsets; ++i) {
                const QString g = gloss(pos, fields.at(i).toLongLong());
                if (!g.isEmpty() && !senses.definitions.contains(g))
                    senses.definitions << g;
            }
        }
        if (!senses.definitions.isEmpty())
            entry.senses.push_back(std::move(senses));
    }
    if (entry.senses.empty())
        return std::nullopt;
    return entry;
}

} // namespace engine
