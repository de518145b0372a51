#pragma once

#include "engine/books/KRBookLocation.h"
#include "reader/navigation/model/TableOfContentsItemViewModel.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace reader {

// A stretch of a hit's passage followed by the matched term after it; either
// may be empty.
struct LocatedTerm {
    QString text;
    QString term;
};

// One search hit as the result lists show it.
class SearchHitViewModelProtocol {
public:
    virtual ~SearchHitViewModelProtocol() = default;
    virtual QString text() const = 0;
    virtual QString searchTerms() const = 0;
    virtual KRBookLocation location() const = 0;
    virtual std::vector<LocatedTerm> textWithLocatedTerms() const = 0;
    // The start of the hit's passage: at or before location(), after every
    // earlier hit's passage. Cheaper than location() where the passage is
    // read late.
    virtual KRBookLocation passageStart() const { return location(); }
};

using SearchHitList = std::vector<std::shared_ptr<SearchHitViewModelProtocol>>;

// A row of a result list: a chapter heading with the number of hits under
// it, or the hit at resultIndex.
struct SearchResultRow {
    enum class Kind { chapterHeadingRow, searchHitRow };
    Kind kind = Kind::searchHitRow;
    QString title;
    int count = 0;
    int resultIndex = 0;

    static SearchResultRow chapterHeading(QString title, int count)
    {
        return { Kind::chapterHeadingRow, std::move(title), count, 0 };
    }
    static SearchResultRow searchHit(int index) { return { Kind::searchHitRow, {}, 0, index }; }
    friend bool operator==(const SearchResultRow&, const SearchResultRow&) = default;
};

// A chapter as interleave places hits under it.
struct ChapterStart {
    std::optional<KRBookLocation> location;
    QString title;
};

// Puts each chapter's heading before the hits (given in book order) that lie
// between its start and the next chapter's start; hits after the last
// chapter's start go under it. Fewer than two chapters give the hits alone.
std::vector<SearchResultRow> interleave(
    const std::vector<KRBookLocation>& hitLocations, const std::vector<ChapterStart>& chapters);
// The same for hits in book order, each placed by its passage's start; a
// hit's own location is read only where a chapter starts between its
// passage's start and the next hit's.
std::vector<SearchResultRow> interleave(const SearchHitList& hits, const TableOfContentsItemList& tocItems);

// A run of a snippet: plain passage text or a matched term.
struct SnippetRun {
    QString text;
    bool isTerm = false;
    friend bool operator==(const SnippetRun&, const SnippetRun&) = default;
};

// A short snippet of a hit's passage with its terms: the context before the
// first term keeps its last words within leadingWordLimit code units (after
// an ellipsis); the snippet ends with an ellipsis at a word end once it would
// pass overallLimit characters, or after the term that reaches it.
std::vector<SnippetRun> makeSearchSnippet(
    const std::vector<LocatedTerm>& segments, int leadingWordLimit, int overallLimit);
QString snippetText(const std::vector<SnippetRun>& runs);

} // namespace reader
