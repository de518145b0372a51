#pragma once

// Groups a book's highlights under the chapters of its table of contents.

#include "engine/books/KRBookCollections.h"
#include "engine/highlights/KRHighlightCollection.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// One chapter and the highlights that fall into it, in the order given.
struct KRTableOfContentsHighlightGroup {
    KRTableOfContentsToken tocToken;
    std::vector<KRHighlightToken> highlightTokens;
};

// One chapter and the figures that fall into it, in the order given.
struct KRTableOfContentsFigureGroup {
    KRTableOfContentsToken tocToken;
    std::vector<KRFigureToken> figureTokens;
};

class KRCollectionUtil {
public:
    // One group per chapter token, in the order of the tokens given. Each
    // highlight goes to the last chapter (in reading order) that starts at or
    // before the highlight's start; highlights before the first chapter (front
    // matter) go to the first chapter's group. Chapters without a location
    // take no highlights. No chapters: no groups.
    static std::vector<KRTableOfContentsHighlightGroup> groupHighlightsByTOC(
        const KRTableOfContentsCollection& toc, const std::vector<KRTableOfContentsToken>& tocTokens,
        const KRHighlightCollection& highlights, const std::vector<KRHighlightToken>& highlightTokens);
    // The same rule for figures, by their book locations; a figure without
    // a location goes nowhere.
    static std::vector<KRTableOfContentsFigureGroup> groupFiguresByTOC(const KRTableOfContentsCollection& toc,
        const std::vector<KRTableOfContentsToken>& tocTokens, const KRFigureCollection& figures,
        const std::vector<KRFigureToken>& figureTokens);

private:
    // The rule both share: one group per chapter token, each item (with its
    // location, when it has one) added to its chapter's group.
    template <class Group, class Token, class LocationOf, class Add>
    static std::vector<Group> groupByTOC(const KRTableOfContentsCollection& toc,
        const std::vector<KRTableOfContentsToken>& tocTokens, const std::vector<Token>& tokens,
        LocationOf locationOf, Add add)
    {
        std::vector<Group> groups;
        groups.reserve(tocTokens.size());
        // Chapter starts in reading order, each with its group.
        std::vector<std::pair<KRBookLocation, std::size_t>> starts;
        for (const auto& token : tocTokens) {
            groups.push_back({ token, {} });
            if (const auto location = toc.getBookLocation(token))
                starts.emplace_back(*location, groups.size() - 1);
        }
        if (starts.empty())
            return groups;
        std::stable_sort(
            starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& token : tokens) {
            const std::optional<KRBookLocation> at = locationOf(token);
            if (!at)
                continue;
            // The first chapter that starts after the item; the one before it
            // holds the item (the first chapter for items before them all).
            auto after = std::upper_bound(starts.begin(), starts.end(), *at,
                [](const KRBookLocation& location, const auto& start) { return location < start.first; });
            const auto& chapter = after == starts.begin() ? starts.front() : *std::prev(after);
            add(groups[chapter.second], token);
        }
        return groups;
    }
};
