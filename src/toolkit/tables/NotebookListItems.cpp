/*
 * Decides when two entries of a notebook list count as the same, which is what lets a merge keep a
 * row. The context is first read as a list kind, and the kind then picks the item type and the
 * fields to compare.
 */
#include "toolkit/tables/NotebookListItems.h"

namespace toolkit {
namespace {

QString trimmedOfBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString HighlightItem::noteText() const
{
    return collection ? collection->noteText(tokenId) : QString();
}

bool HighlightItem::hasNote() const
{
    // Only spaces and tabs are trimmed, so a note of blanks counts as none while a lone line break
    // counts as a note.
    return !trimmedOfBlanks(noteText()).isEmpty();
}

std::optional<NotebookListKind> notebookListKind(const std::any& context)
{
    if (const auto* kind = std::any_cast<NotebookListKind>(&context))
        return *kind;
    return std::nullopt;
}

bool isSameNotebookContext(const std::any& a, const std::any& b)
{
    const auto ka = notebookListKind(a);
    const auto kb = notebookListKind(b);
    // Two contexts that hold no list kind are not the same, even if they are equal.
    return ka && kb && *ka == *kb;
}

bool isSameItem(const std::any& context, const std::any& a, const std::any& b)
{
    const auto kind = notebookListKind(context);
    if (!kind)
        return false;
    switch (*kind) {
    case NotebookListKind::NotebookContent: {
        const auto* x = std::any_cast<HighlightItem>(&a);
        const auto* y = std::any_cast<HighlightItem>(&b);
        if (!x || !y || x->tokenId != y->tokenId || x->hasNote() != y->hasNote())
            return false;
        // Texts are compared untrimmed, so an added trailing space makes a difference, but two
        // blank notes are not compared at all.
        if (x->hasNote() && x->noteText() != y->noteText())
            return false;
        const auto hx = x->collection ? x->collection->highlighter(x->tokenId) : nullptr;
        const auto hy = y->collection ? y->collection->highlighter(y->tokenId) : nullptr;
        return hx && hy && hx == hy;
    }
    case NotebookListKind::Chapter: {
        const auto* x = std::any_cast<HighlightListSection>(&a);
        const auto* y = std::any_cast<HighlightListSection>(&b);
        return x && y && x->header == y->header;
    }
    case NotebookListKind::RecentSearches: {
        const auto* x = std::any_cast<int>(&a);
        const auto* y = std::any_cast<int>(&b);
        return x && y && *x == *y;
    }
    }
    return false;
}

} // namespace toolkit
