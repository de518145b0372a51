// Groups a book's figures under the chapters of its table of contents.

#include "engine/highlights/KRCollectionUtil.h"

#include <algorithm>
#include <utility>

std::vector<KRTableOfContentsFigureGroup> KRCollectionUtil::groupFiguresByTOC(
    const KRTableOfContentsCollection& toc, const std::vector<KRTableOfContentsToken>& tocTokens,
    const KRFigureCollection& figures, const std::vector<KRFigureToken>& figureTokens)
{
    std::vector<KRTableOfContentsFigureGroup> groups;
    groups.reserve(tocTokens.size());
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
    for (const auto& figure : figureTokens) {
        const auto at = figures.getBookLocation(figure);
        if (!at)
            continue;
        // The chapter before the first one that starts after the figure;
        // figures before every chapter go to the first.
        auto after = std::upper_bound(starts.begin(), starts.end(), *at,
            [](const KRBookLocation& location, const auto& start) { return location < start.first; });
        const auto& chapter = after == starts.begin() ? starts.front() : *std::prev(after);
        groups[chapter.second].figureTokens.push_back(figure);
    }
    return groups;
}
