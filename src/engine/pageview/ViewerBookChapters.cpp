/*
 * Keeps laid-out chapters and page tables in two maps by spine index. keep() drops documents that
 * need not stay but leaves their tables, so pagesOf() can still count those pages.
 */
#include "engine/pageview/ViewerBookChapters.h"

#include "engine/pageview/ChapterPreparer.h"

#include <algorithm>
#include <cmath>

bool ViewerBookChapters::sameStyle(const engine::ChapterStyle& a, const engine::ChapterStyle& b)
{
    // Page sizes less than half a unit apart count as equal, so 600.0 and 600.4 need no new
    // layout.
    return std::fabs(a.pageSize.width() - b.pageSize.width()) < 0.5
        && std::fabs(a.pageSize.height() - b.pageSize.height()) < 0.5 && a.font == b.font
        && a.lineHeight == b.lineHeight && a.mode == b.mode && a.continuous == b.continuous;
}

engine::ChapterDocument* ViewerBookChapters::find(int index) const
{
    const auto it = documents_.find(index);
    return it != documents_.end() ? it->second.get() : nullptr;
}

bool ViewerBookChapters::isLaidOut(int index, const engine::ChapterStyle& style) const
{
    const auto* doc = find(index);
    return doc && sameStyle(doc->style(), style);
}

int ViewerBookChapters::pagesOf(int index, const engine::ChapterStyle& style) const
{
    if (isLaidOut(index, style))
        return documents_.at(index)->pageCount();
    // An empty table still counts as one page.
    if (const auto it = tables_.find(index); it != tables_.end())
        return std::max(1, static_cast<int>(it->second.size()));
    return kUnknownChapterPages;
}

void ViewerBookChapters::keep(
    std::unique_ptr<engine::ChapterDocument> doc, bool tabled, const std::function<bool(int)>& stays)
{
    const int index = doc->spineIndex();
    if (tabled)
        tables_[index] = engine::pageTableOf(*doc);
    documents_.insert_or_assign(index, std::move(doc));
    for (auto it = documents_.begin(); it != documents_.end();) {
        // The chapter just added stays whatever the callback says.
        if (it->first == index || stays(it->first))
            ++it;
        else
            it = documents_.erase(it);
    }
}

std::unique_ptr<engine::ChapterDocument> ViewerBookChapters::take(int index)
{
    const auto it = documents_.find(index);
    // The entry remains with a null pointer, so find() reports no document and pagesOf() falls
    // back to the table until keep() fills it again.
    return it != documents_.end() ? std::move(it->second) : nullptr;
}

void ViewerBookChapters::clear()
{
    documents_.clear();
    tables_.clear();
}

const std::vector<int>* ViewerBookChapters::table(int index) const
{
    const auto it = tables_.find(index);
    return it != tables_.end() ? &it->second : nullptr;
}
