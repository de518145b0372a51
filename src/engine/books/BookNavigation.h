#pragma once

// The navigation of an opened book in the form the collections answer from:
// table-of-contents entries with kinds, depths and ranges; page labels; and
// figures, all located. Built once per book.
//
// Kinds of contents entries: 0 root, cover and front matter (from landmarks,
// the guide or epub:type); 2 part (a top-level entry marked as part, or titled
// "Part"/"Unit" plus a word, that has children); 3 chapter (the children of a
// part, and every other top-level entry of the body); 4 section (anything
// below a chapter); 1 other (back matter and what lies below front or back
// matter).

#include "engine/books/EpubBook.h"
#include "engine/books/KRBookLocation.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace engine {

struct TocNode {
    QString title;
    std::optional<KRBookLocation> location;
    int kind = 3;
    int depth = 1; // 1 = top level
    int parent = -1; // index of the parent node, -1 for top level
    std::vector<int> children;
    QString pageLabel;
    KRBookTextRange range;
};

struct PageNode {
    QString label;
    std::optional<KRBookLocation> location;
};

class BookNavigation {
public:
    explicit BookNavigation(const EpubBook& book);
    // A fixed-layout book's navigation: contents entries (title, location,
    // kind, depth, parent and children set) and page labels, in book order.
    BookNavigation(
        std::vector<TocNode> toc, std::vector<PageNode> pages, KRBookLocation start, KRBookLocation end);

    const std::vector<TocNode>& toc() const { return toc_; }
    const std::vector<int>& topLevel() const { return topLevel_; }
    const std::vector<PageNode>& pages() const { return pages_; }
    const std::vector<LocatedFigure>& figures() const { return figures_; }
    KRBookTextRange wholeBook() const { return KRBookTextRange(start_, end_); }

    // The label of the last page that starts at or before location; "" when
    // none does.
    QString pageLabelFor(const KRBookLocation& location) const;
    // The title of the last chapter-level entry (front matter, other, part or
    // chapter) at or before location; "" when none.
    QString chapterTitleFor(const KRBookLocation& location) const;
    // What the pages at positions first to last of pages() hold, each once,
    // in print order: from a page's start to the next later start of any
    // page (or the book's end). A page that starts where an earlier one of
    // the run starts, or has no place, adds nothing.
    std::vector<KRBookTextRange> pageSpans(int first, int last) const;

private:
    void finish();

    std::vector<TocNode> toc_;
    std::vector<int> topLevel_;
    std::vector<PageNode> pages_;
    std::vector<int> pagesInOrder_; // indexes of located pages, by location
    std::vector<LocatedFigure> figures_;
    KRBookLocation start_;
    KRBookLocation end_;
};

} // namespace engine
