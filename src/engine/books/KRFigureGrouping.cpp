// Groups a book's figures under the chapters of its table of contents.

#include "engine/highlights/KRCollectionUtil.h"

// Supplies the groupByTOC template with its two figure-specific steps, looking up a token's book
// location in the collection and appending the token to its group, and leaves matching figures to
// chapters to the template.
std::vector<KRTableOfContentsFigureGroup> KRCollectionUtil::groupFiguresByTOC(
    const KRTableOfContentsCollection& toc, const std::vector<KRTableOfContentsToken>& tocTokens,
    const KRFigureCollection& figures, const std::vector<KRFigureToken>& figureTokens)
{
    return groupByTOC<KRTableOfContentsFigureGroup>(
        toc, tocTokens, figureTokens,
        [&](const KRFigureToken& token) { return figures.getBookLocation(token); },
        [](KRTableOfContentsFigureGroup& group, const KRFigureToken& token) {
            group.figureTokens.push_back(token);
        });
}
