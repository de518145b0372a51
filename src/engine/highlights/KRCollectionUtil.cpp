/*
 * Hands groupByTOC two lambdas, one that finds where a highlight starts and one that appends its
 * token to the chapter's group.
 */
#include "engine/highlights/KRCollectionUtil.h"

std::vector<KRTableOfContentsHighlightGroup> KRCollectionUtil::groupHighlightsByTOC(
    const KRTableOfContentsCollection& toc, const std::vector<KRTableOfContentsToken>& tocTokens,
    const KRHighlightCollection& highlights, const std::vector<KRHighlightToken>& highlightTokens)
{
    return groupByTOC<KRTableOfContentsHighlightGroup>(
        toc, tocTokens, highlightTokens,
        [&](const KRHighlightToken& token) -> std::optional<KRBookLocation> {
            // Needed because getBookLocation gives an unknown token a default location, which
            // would land it in some chapter; nullopt makes groupByTOC skip it.
            if (!highlights.contains(token))
                return std::nullopt;
            return highlights.getBookLocation(token);
        },
        [](KRTableOfContentsHighlightGroup& group, const KRHighlightToken& token) {
            group.highlightTokens.push_back(token);
        });
}
