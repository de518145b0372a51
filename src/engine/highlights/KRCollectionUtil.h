#pragma once

// Groups a book's highlights under the chapters of its table of contents.

#include "engine/books/KRBookCollections.h"
#include "engine/highlights/KRHighlightCollection.h"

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
};
