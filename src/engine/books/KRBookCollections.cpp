/*
 * Answers lookups about a book's page labels, contents entries and figures by turning token ids
 * into positions in lists held by a shared navigation object. An id is the list index plus one,
 * which leaves 0 free for the contents root or an unset token. The page label and figure
 * constructors apply the range filter once and keep the ids that pass, while contents tokens are
 * worked out on each call. Accessors check an id against the full navigation list, not against the
 * filtered tokens, and return a fallback value when the lookup fails.
 */
#include "engine/books/KRBookCollections.h"

#include "engine/books/BookNavigation.h"

namespace {

// An empty filter accepts even an entry that has no location; a filter with ranges rejects it,
// since there is nothing to compare.
bool passes(const std::vector<KRBookTextRange>& filter, const std::optional<KRBookLocation>& location)
{
    if (filter.empty())
        return true;
    if (!location)
        return false;
    for (const KRBookTextRange& range : filter) {
        // The end of a range is excluded, so an empty range contains nothing and has to be matched
        // on its start. A filter of (3,40) to (3,40) accepts just an entry located exactly at
        // (3,40).
        if (range.contains(*location) || (range.isEmpty() && range.start() == *location))
            return true;
    }
    return false;
}

} // namespace

KRPageLabelCollection::KRPageLabelCollection(
    std::shared_ptr<const engine::BookNavigation> navigation, const std::vector<KRBookTextRange>& filter)
    : navigation_(std::move(navigation))
{
    if (!navigation_)
        return;
    const auto& pages = navigation_->pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The id comes from the position in the unfiltered list, so a token means the same page
        // under every filter. If only the pages at indexes 4 and 7 pass, the tokens are 5 and 8.
        if (passes(filter, pages[i].location))
            tokens_.push_back({ static_cast<std::int32_t>(i + 1) });
    }
}

QString KRPageLabelCollection::getPageLabel(const KRPageLabelToken& token) const
{
    // Valid ids run from 1 to the number of pages, and the check must come before the subtraction
    // below, as id 0 would otherwise become a huge unsigned index.
    if (!navigation_ || token.id < 1 || token.id > static_cast<std::int32_t>(navigation_->pages().size()))
        return QString();
    return navigation_->pages()[static_cast<std::size_t>(token.id - 1)].label;
}

std::optional<KRBookLocation> KRPageLabelCollection::getBookLocation(const KRPageLabelToken& token) const
{
    if (!navigation_ || token.id < 1 || token.id > static_cast<std::int32_t>(navigation_->pages().size()))
        return std::nullopt;
    return navigation_->pages()[static_cast<std::size_t>(token.id - 1)].location;
}

QString KRPageLabelCollection::getChapterTitle(const KRPageLabelToken& token) const
{
    // A location comes back only when navigation_ is set and the id is in range, so navigation_
    // needs no second null check here.
    const auto location = getBookLocation(token);
    return location ? navigation_->chapterTitleFor(*location) : QString();
}

KRTableOfContentsCollection::KRTableOfContentsCollection(
    std::shared_ptr<const engine::BookNavigation> navigation)
    : navigation_(std::move(navigation))
{
}

// Returns a pointer into the navigation's own list, to be used at once rather than stored. The
// root (id 0) has no node, so it gives null just like an unknown id, and callers that treat the
// root differently test for it themselves.
const engine::TocNode* KRTableOfContentsCollection::node(const KRTableOfContentsToken& token) const
{
    if (!navigation_ || token.id < 1 || token.id > static_cast<std::int32_t>(navigation_->toc().size()))
        return nullptr;
    return &navigation_->toc()[static_cast<std::size_t>(token.id - 1)];
}

std::vector<KRTableOfContentsToken> KRTableOfContentsCollection::tokensForLevel(std::int32_t kind) const
{
    std::vector<KRTableOfContentsToken> result;
    if (!navigation_)
        return result;
    const auto& toc = navigation_->toc();
    // The list is flat and holds entries of all depths, so one pass finds the matches without
    // walking the tree.
    for (std::size_t i = 0; i < toc.size(); ++i) {
        if (toc[i].kind == kind)
            result.emplace_back(static_cast<std::int32_t>(i + 1));
    }
    return result;
}

std::vector<KRTableOfContentsToken> KRTableOfContentsCollection::tokens(std::int32_t depth) const
{
    std::vector<KRTableOfContentsToken> result;
    if (!navigation_)
        return result;
    const auto& toc = navigation_->toc();
    for (std::size_t i = 0; i < toc.size(); ++i) {
        if (toc[i].depth == depth)
            result.emplace_back(static_cast<std::int32_t>(i + 1));
    }
    return result;
}

bool KRTableOfContentsCollection::hasChildren(const KRTableOfContentsToken& token) const
{
    // Builds the whole child list to test it, and so also works for the root, which has children
    // when the book has top-level entries.
    return !getChildren(token).empty();
}

std::vector<KRTableOfContentsToken> KRTableOfContentsCollection::getChildren(
    const KRTableOfContentsToken& token) const
{
    std::vector<KRTableOfContentsToken> result;
    if (!navigation_)
        return result;
    // The root has to be handled before node(), which rejects id 0. Its children come from a
    // separate list of top-level indexes.
    if (token.id == 0) {
        for (const int index : navigation_->topLevel())
            result.emplace_back(index + 1);
        return result;
    }
    if (const engine::TocNode* entry = node(token)) {
        // Children are stored as zero-based indexes into the same flat list, so index 6 becomes
        // token 7. An unknown id leaves the result empty, as a leaf does.
        for (const int index : entry->children)
            result.emplace_back(index + 1);
    }
    return result;
}

QString KRTableOfContentsCollection::getTitle(const KRTableOfContentsToken& token) const
{
    const engine::TocNode* entry = node(token);
    return entry ? entry->title : QString();
}

QString KRTableOfContentsCollection::getPageLabel(const KRTableOfContentsToken& token) const
{
    const engine::TocNode* entry = node(token);
    return entry ? entry->pageLabel : QString();
}

std::optional<KRBookLocation> KRTableOfContentsCollection::getBookLocation(
    const KRTableOfContentsToken& token) const
{
    // The root starts where the book starts. An entry that exists but has no location still gives
    // nothing.
    if (navigation_ && token.id == 0)
        return navigation_->wholeBook().start();
    const engine::TocNode* entry = node(token);
    return entry ? entry->location : std::nullopt;
}

std::int32_t KRTableOfContentsCollection::getKind(const KRTableOfContentsToken& token) const
{
    // Tested before node(), so the root is kind 0 even in a collection without navigation.
    if (token.id == 0)
        return 0;
    const engine::TocNode* entry = node(token);
    return entry ? entry->kind : 1;
}

KRBookTextRange KRTableOfContentsCollection::getRange(const KRTableOfContentsToken& token) const
{
    if (!navigation_)
        return KRBookTextRange();
    const engine::TocNode* entry = node(token);
    // A null entry stands for both the root and an unknown id here, so id 999 in a contents of ten
    // entries yields the whole book, although getBookLocation gives nothing for it.
    return entry ? entry->range : navigation_->wholeBook();
}

KRFigureCollection::KRFigureCollection(
    std::shared_ptr<const engine::BookNavigation> navigation, const std::vector<KRBookTextRange>& filter)
    : navigation_(std::move(navigation))
{
    if (!navigation_)
        return;
    const auto& figures = navigation_->figures();
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (passes(filter, figures[i].location))
            tokens_.push_back({ static_cast<std::int32_t>(i + 1) });
    }
}

// Any id within the book's full figure list resolves, even one that this collection's filter left
// out.
const engine::LocatedFigure* KRFigureCollection::figure(const KRFigureToken& token) const
{
    if (!navigation_ || token.id < 1 || token.id > static_cast<std::int32_t>(navigation_->figures().size()))
        return nullptr;
    return &navigation_->figures()[static_cast<std::size_t>(token.id - 1)];
}

QString KRFigureCollection::getCaptionTitle(const KRFigureToken& token) const
{
    const auto* f = figure(token);
    return f ? f->figure.captionTitle : QString();
}

QString KRFigureCollection::getCaptionBody(const KRFigureToken& token) const
{
    const auto* f = figure(token);
    return f ? f->figure.captionBody : QString();
}

QString KRFigureCollection::getAltText(const KRFigureToken& token) const
{
    const auto* f = figure(token);
    return f ? f->figure.altText : QString();
}

QString KRFigureCollection::getImageDataPath(const KRFigureToken& token) const
{
    const auto* f = figure(token);
    return f ? f->figure.imagePath : QString();
}

std::optional<KRBookLocation> KRFigureCollection::getBookLocation(const KRFigureToken& token) const
{
    const auto* f = figure(token);
    // Both branches of the conditional need a common type, so the location is wrapped in an
    // optional to stand beside nullopt.
    return f ? std::optional<KRBookLocation>(f->location) : std::nullopt;
}
