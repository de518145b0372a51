/*
 * Checks three pure functions behind the navigation panels: the one that shortens the text around
 * a search hit, the one that sorts hits under chapter headings and the one that picks the contents
 * entry to mark. Each test is a table of inputs and expected results run through a single loop,
 * with no widgets or book files. Cases are independent, and the case name is printed on failure.
 */
#include "reader/navigation/model/ContentsMark.h"
#include "reader/navigation/model/SearchResults.h"

#include <gtest/gtest.h>

using namespace reader;

namespace {

const QString E = QString(QChar(0x2026));

// Segments pair a piece of context with the term that follows it. The leading limit applies to the
// context before the first term, the overall limit to the whole snippet. termRuns counts the runs
// marked as terms, which the joined text cannot show.
struct SnippetCase {
    const char* name;
    std::vector<LocatedTerm> segments;
    int leading;
    int overall;
    QString expected;
    int termRuns;
};

// A run of one letter with no space in it, so a cut finds no word boundary to stop at.
QString word(int n, QChar c)
{
    return QString(n, c);
}

} // namespace

// Leading cut, limit 16: the last 16 units of "one two three four five six seven " are " five six
// seven ", and the text up to the first space goes, leaving "five six seven " behind an ellipsis.
// Context of exactly 16 is cut as well. A single long word has no space, so nothing but the
// ellipsis remains. A limit of 0 turns the leading cut off.
TEST(SearchSnippet, CutsContextAndLengthAtWords)
{
    const QString surrogate = QString::fromUtf8("\xF0\x9D\x90\x80"); // one letter, two code units
    const QString combining = QStringLiteral("e\u0301"); // one character, two code units
    // Overall cut, limit 12: "ab " and "cd" use 5, so 7 units of " efg hij klm" fit, " efg hi".
    // That is cut back to the last whole word, " efg", an ellipsis follows and the term "no" is
    // dropped. Whether a text fits is judged in characters: two surrogate pairs and " ab" are 5
    // characters, though 7 code units, and pass a limit of 5. Where to cut is then measured in
    // code units: with limit 8, "ab c" leaves 4, too few for a space and three pairs.
    const std::vector<SnippetCase> cases = {
        { "no segments", {}, 16, 140, "", 0 },
        { "short context stays whole", { { "short text ", "cell" } }, 16, 140, "short text cell", 1 },
        { "context of exactly sixteen loses its leading space", { { " abc defgh ijklm", "cell" } }, 16, 140,
            E + "abc defgh ijklm" + "cell", 1 },
        { "long context keeps its last words", { { "one two three four five six seven ", "cell" } }, 16, 140,
            E + "five six seven cell", 1 },
        { "one long word leaves the ellipsis alone", { { word(17, 'a'), "cell" } }, 16, 140, E + "cell", 1 },
        { "no leading cut with limit 0", { { word(20, 'a') + " ", "x" } }, 0, 140, word(20, 'a') + " x", 1 },
        { "overflow cuts at the last whole word and drops the term",
            { { "ab ", "cd" }, { " efg hij klm", "no" } }, 0, 12, "ab cd efg" + E, 1 },
        { "overflow before any whole word gives the ellipsis", { { "ab", "cd" }, { word(20, 'x'), "no" } }, 0,
            8, "abcd" + E, 1 },
        { "a term reaching the limit ends without ellipsis", { { "ab ", "cdefgh" }, { "more", "x" } }, 0, 9,
            "ab cdefgh", 1 },
        { "empty texts add only terms; empty segments nothing", { { "", "a" }, { "", "" }, { "", "b" } }, 16,
            140, "ab", 2 },
        // Characters, not code units, count towards the overall limit.
        { "surrogate pairs count once", { { surrogate + surrogate + " ab", "x" } }, 0, 5,
            surrogate + surrogate + " ab" + "x", 1 },
        { "combining marks count once", { { combining + combining + " ab", "x" } }, 0, 5,
            combining + combining + " ab" + "x", 1 },
        { "the length cut measures code units",
            { { "ab ", "c" }, { " " + surrogate + surrogate + surrogate + " zz", "no" } }, 0, 8, "ab c" + E,
            1 },
        { "a cut keeps whole surrogate words that fit",
            { { "ab ", "c" }, { " " + surrogate + surrogate + " zz", "no" } }, 0, 9,
            "ab c " + surrogate + surrogate + E, 1 },
        // Leading cuts are measured in code units: two-unit characters take
        // two units of the limit.
        { "leading cut measures code units",
            { { "aa " + surrogate + surrogate + surrogate + " " + combining + combining, "x" } }, 8, 140,
            E + combining + combining + "x", 1 },
    };
    for (const auto& c : cases) {
        const auto runs = makeSearchSnippet(c.segments, c.leading, c.overall);
        EXPECT_EQ(snippetText(runs), c.expected) << c.name;
        // Terms are counted apart from the text, because a snippet could read correctly with its
        // highlighting lost.
        int terms = 0;
        for (const auto& run : runs)
            terms += run.isTerm ? 1 : 0;
        EXPECT_EQ(terms, c.termRuns) << c.name;
    }
}

// Hits and chapters both come in reading order. The rows hold positions in the hit list rather
// than the hits themselves, and a heading carries the number of hits below it.
TEST(Interleave, PutsHitsUnderTheirChapters)
{
    using R = SearchResultRow;
    const auto at = [](int spine, int offset = 0) { return KRBookLocation(spine, offset); };
    const std::vector<ChapterStart> three = { { at(1), "One" }, { at(2), "Two" }, { at(3), "Three" } };
    struct Case {
        const char* name;
        std::vector<KRBookLocation> hits;
        std::vector<ChapterStart> chapters;
        std::vector<R> expected;
    };
    // For hits in spines 1, 1, 2, 3 and 4, the headings count 2, 1 and 2: the last chapter takes
    // whatever follows it. Chapters with no hits get no heading, and with fewer than two chapters
    // there are no headings at all. A chapter without a location is treated as already reached, so
    // "Lost" takes both hits and "One" disappears.
    const std::vector<Case> cases = {
        { "no hits", {}, three, {} },
        { "fewer than two chapters", { at(1), at(5) }, { { at(1), "Only" } },
            { R::searchHit(0), R::searchHit(1) } },
        { "groups in order", { at(1, 4), at(1, 9), at(2, 1), at(3, 0), at(4) }, three,
            { R::chapterHeading("One", 2), R::searchHit(0), R::searchHit(1), R::chapterHeading("Two", 1),
                R::searchHit(2), R::chapterHeading("Three", 2), R::searchHit(3), R::searchHit(4) } },
        { "a hit before the first chapter goes under it", { at(0, 3) }, three,
            { R::chapterHeading("One", 1), R::searchHit(0) } },
        { "only the last chapter", { at(3, 2) }, three, { R::chapterHeading("Three", 1), R::searchHit(0) } },
        { "a chapter without a location passes its hits on", { at(1, 1), at(2, 1) },
            { { at(1), "One" }, { std::nullopt, "Lost" }, { at(3), "Three" } },
            { R::chapterHeading("Lost", 2), R::searchHit(0), R::searchHit(1) } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(interleave(c.hits, c.chapters), c.expected) << c.name;
}

// The mark goes to the last entry starting at or before the location, with exceptions for jumps
// and for shared pages. Locations here lie in one spine item, so the offset alone decides.
TEST(ContentsMark, MarksTheEntryHoldingTheLocation)
{
    const auto at = [](int offset) { return std::optional<KRBookLocation>(KRBookLocation(1, offset)); };
    const std::vector<std::optional<KRBookLocation>> rows = { at(10), at(20), at(30) };
    struct Case {
        const char* name;
        std::vector<std::optional<KRBookLocation>> rows;
        int location;
        bool navigated;
        bool labels;
        int samePageFrom; // with labels: starts at or before this offset share the location's page
        std::optional<std::size_t> expected;
    };
    // With entries at 10, 20 and 30, offset 25 marks row 1 and offset 30 marks row 2. At 29 the
    // answer depends on how the reader got there: scrolling keeps row 1, navigating marks row 2. A
    // location before the first entry still marks row 0; an empty pane marks nothing. An entry
    // without a location counts as reached, so the trailing one wins at 25.
    const std::vector<Case> cases = {
        { "empty pane", {}, 15, false, false, 0, std::nullopt },
        { "between two and three", rows, 25, false, false, 0, 1 },
        { "at the start of three", rows, 30, false, false, 0, 2 },
        { "navigated just before three", rows, 29, true, false, 0, 2 },
        { "scrolled just before three", rows, 29, false, false, 0, 1 },
        { "scrolled before the first entry", rows, 5, false, false, 0, 0 },
        { "inside the last entry", rows, 35, false, false, 0, 2 },
        { "inside the last entry, navigated", rows, 99, true, false, 0, 2 },
        { "same page as three", rows, 27, false, true, 30, 2 },
        { "other page than three", rows, 27, false, true, 0, 1 },
        { "entries without locations", { std::nullopt, at(20), std::nullopt }, 25, false, false, 0, 2 },
        { "one entry after the location", { at(50) }, 25, false, false, 0, 0 },
    };
    for (const auto& c : cases) {
        // Left empty unless the case has page labels; an empty function means that entries are
        // compared by location alone.
        std::function<bool(const KRBookLocation&)> samePage;
        // Location 27 lies before entry three at 30. With samePageFrom 30 the predicate accepts
        // that start and row 2 is marked; with 0 it refuses and row 1 stays.
        if (c.labels)
            samePage = [&c](const KRBookLocation& start) { return start.offset() <= c.samePageFrom; };
        EXPECT_EQ(markedContentsRow(c.rows, KRBookLocation(1, c.location), c.navigated, samePage), c.expected)
            << c.name;
    }
}
