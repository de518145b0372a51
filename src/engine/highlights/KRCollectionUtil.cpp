#include "engine/highlights/KRCollectionUtil.h"

#include <algorithm>
#include <utility>

std::vector<KRTableOfContentsHighlightGroup> KRCollectionUtil::groupHighlightsByTOC(
    const KRTableOfContentsCollection& toc, const std::vector<KRTableOfContentsToken>& tocTokens,
    const KRHighlightCollection& highlights, const std::vector<KRHighlightToken>& highlightTokens)
{
    std::vector<KRTableOfContentsHighlightGroup> groups;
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
    for (const auto& highlight : highlightTokens) {
        if (!highlights.contains(highlight))
            continue;
        const KRBookLocation at = highlights.getBookLocation(highlight);
        // The first chapter that starts after the highlight; the one before
        // it holds the highlight.
        auto after = std::upper_bound(starts.begin(), starts.end(), at,
            [](const KRBookLocation& location, const auto& start) { return location < start.first; });
        const auto& chapter = after == starts.begin() ? starts.front() : *std::prev(after);
        groups[chapter.second].highlightTokens.push_back(highlight);
    }
    return groups;
}
