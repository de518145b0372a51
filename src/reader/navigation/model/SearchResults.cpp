/*
 * Turns search hits into list rows under chapter headings, and cuts a hit's passage down to a
 * short snippet. The overload taking view models gathers chapter starts and hit places, reading a
 * hit's own location only where it could change the chapter, and hands both to the overload
 * working on plain locations. Rows refer to hits by index, so the hit list must keep its order
 * while the rows are in use. Snippets are built apart from this, as runs that keep matched terms
 * separate from plain text.
 */
#include "reader/navigation/model/SearchResults.h"

#include <QTextBoundaryFinder>

#include <algorithm>

#include <utility>

namespace reader {

std::vector<SearchResultRow> interleave(
    const std::vector<KRBookLocation>& hitLocations, const std::vector<ChapterStart>& chapters)
{
    std::vector<SearchResultRow> rows;
    const std::size_t n = hitLocations.size();
    const std::size_t m = chapters.size();
    rows.reserve(n + m);
    if (m < 2) {
        for (std::size_t i = 0; i < n; ++i)
            rows.push_back(SearchResultRow::searchHit(int(i)));
        return rows;
    }
    // k is the next hit to place and j the index its row will carry; both only move forward, which
    // is why the hits must come in book order.
    std::size_t k = 0;
    int j = 0;
    // A chapter without hits gets no heading. With chapters starting at 0 and 10 and hits at 5, 12
    // and 14, the rows are a heading counting 1, hit 0, a heading counting 2, then hits 1 and 2.
    const auto addGroup = [&](const QString& title, std::size_t from, std::size_t to) {
        if (from == to)
            return;
        rows.push_back(SearchResultRow::chapterHeading(title, int(to - from)));
        for (std::size_t h = from; h < to; ++h)
            rows.push_back(SearchResultRow::searchHit(j++));
    };
    // Only the next chapter's start is compared, so hits before the first chapter's start still go
    // under the first chapter. A hit exactly at the next start belongs to the next chapter.
    for (std::size_t i = 0; i + 1 < m; ++i) {
        const std::size_t from = k;
        const auto& next = chapters[i + 1].location;
        while (k < n && next && next->compare(hitLocations[k]) == 2)
            ++k;
        addGroup(chapters[i].title, from, k);
    }
    addGroup(chapters[m - 1].title, k, n);
    return rows;
}

std::vector<SearchResultRow> interleave(const SearchHitList& hits, const TableOfContentsItemList& tocItems)
{
    std::vector<ChapterStart> chapters;
    chapters.reserve(tocItems.size());
    std::vector<KRBookLocation> starts;
    for (const auto& item : tocItems) {
        chapters.push_back({ item->location(), item->title() });
        if (const auto& location = chapters.back().location)
            starts.push_back(*location);
    }
    // The binary search below needs sorted starts; the chapters themselves keep the order of the
    // contents.
    std::sort(starts.begin(), starts.end());
    std::vector<KRBookLocation> locations;
    locations.reserve(hits.size());
    for (const auto& hit : hits)
        locations.push_back(hit->passageStart());
    if (chapters.size() < 2)
        return interleave(locations, chapters);
    // A hit lies at or after its passage's start and before the next
    // passage's: only a chapter starting in between needs the hit's place.
    // From the last hit back, `following` is the next passage's start (the
    // first later start that differs from this hit's).
    std::optional<KRBookLocation> following;
    std::optional<KRBookLocation> later;
    for (std::size_t i = locations.size(); i-- > 0;) {
        // Keeps the passage's start, since locations[i] may be replaced below while the earlier
        // hit must still compare against the start. For passage starts 10, 10, 30 both first hits
        // get 30 as their following start.
        KRBookLocation start = locations[i];
        if (later && !(*later == start))
            following = later;
        const auto next = std::upper_bound(starts.begin(), starts.end(), start);
        // The hit's place matters only if the next chapter starts in the same spine item and the
        // following passage does not start before that chapter.
        if (next != starts.end() && next->spineIndex() == start.spineIndex()
            && (!following || following->spineIndex() != next->spineIndex() || !(*following < *next)))
            locations[i] = hits[i]->location();
        later = std::move(start);
    }
    return interleave(locations, chapters);
}

namespace {

const QString ellipsis = QString(QChar(0x2026));

// Counts graphemes, so a letter with a combining accent is one character though it takes two code
// units.
int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

struct WordSpan {
    qsizetype start;
    qsizetype end;
};

// The words of the text (not the spaces and punctuation between them).
std::vector<WordSpan> words(const QString& text)
{
    std::vector<WordSpan> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = -1;
    for (qsizetype at = finder.position(); at >= 0; at = finder.toNextBoundary()) {
        const auto reasons = finder.boundaryReasons();
        // One boundary can end a word and start the next, so the end is handled before start is
        // overwritten.
        if (start >= 0 && (reasons & QTextBoundaryFinder::EndOfItem)) {
            out.push_back({ start, at });
            start = -1;
        }
        if (reasons & QTextBoundaryFinder::StartOfItem)
            start = at;
    }
    return out;
}

} // namespace

std::vector<SnippetRun> makeSearchSnippet(
    const std::vector<LocatedTerm>& segments, int leadingWordLimit, int overallLimit)
{
    std::vector<SnippetRun> runs;
    int length = 0;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        QString text = segments[s].text;
        // With a limit of 10, "the quick brown fox " has 20 code units; words starting at 10 or
        // later stay, giving an ellipsis and "brown fox ". If no word starts that late, only the
        // ellipsis is left.
        if (s == 0 && leadingWordLimit >= 1 && text.size() >= leadingWordLimit) {
            qsizetype cutStart = text.size();
            const auto spans = words(text);
            for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
                if (it->start < text.size() - leadingWordLimit)
                    break;
                cutStart = it->start;
            }
            text = ellipsis + text.mid(cutStart);
        }
        if (!text.isEmpty()) {
            const int count = characterCount(text);
            const bool overflows = length + count > overallLimit;
            if (overflows) {
                const qsizetype room = overallLimit - length;
                qsizetype cutEnd = 0;
                // Keeps whole words only: with room for 10, "one two three" has word ends at 3, 7
                // and 13 and becomes "one two" with an ellipsis. The snippet then ends without
                // this segment's term.
                for (const auto& span : words(text)) {
                    if (span.end > room)
                        break;
                    cutEnd = span.end;
                }
                text = text.left(cutEnd) + ellipsis;
            }
            runs.push_back({ text, false });
            length += characterCount(text);
            if (overflows)
                return runs;
        }
        const QString& term = segments[s].term;
        if (!term.isEmpty()) {
            runs.push_back({ term, true });
            length += characterCount(term);
        }
        // A term is never cut, so it may carry the snippet past the limit. Stopping here also
        // keeps the room for the next segment above zero.
        if (length >= overallLimit)
            return runs;
    }
    return runs;
}

QString snippetText(const std::vector<SnippetRun>& runs)
{
    QString out;
    for (const auto& run : runs)
        out += run.text;
    return out;
}

} // namespace reader
