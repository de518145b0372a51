#pragma once

// The chapters of a reflowable book as the page view has them: the laid-out
// documents it keeps (the shown one and those around it), and the page
// table (the engine offsets where its pages start) of every chapter under
// the current settings, laid out or tabled on workers, with whether every
// chapter's is known.

#include "engine/pageview/ChapterDocument.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ViewerBookChapters {
public:
    // A chapter whose pages are not known yet counts as this many.
    static constexpr int kUnknownChapterPages = 4;

    static bool sameStyle(const engine::ChapterStyle& a, const engine::ChapterStyle& b);

    // The kept document of a chapter, laid out under any style; none: null.
    engine::ChapterDocument* find(int index) const;
    // Laid out under a style, ready to show.
    bool isLaidOut(int index, const engine::ChapterStyle& style) const;
    // Its pages under a style: laid out, else from its table, else a guess.
    int pagesOf(int index, const engine::ChapterStyle& style) const;

    // Keeps a laid-out chapter (its page table taken from it when tabled)
    // and lets go of every other one that does not stay.
    void keep(
        std::unique_ptr<engine::ChapterDocument> doc, bool tabled, const std::function<bool(int)>& stays);
    // Takes a chapter's document out (to lay it out again in place).
    std::unique_ptr<engine::ChapterDocument> take(int index);
    // A new layout of the book: every document and table goes.
    void clear();

    const std::vector<int>* table(int index) const;
    void setTable(int index, std::vector<int> starts) { tables_[index] = std::move(starts); }
    bool tablesComplete() const { return tablesComplete_; }
    void setTablesComplete(bool complete) { tablesComplete_ = complete; }

private:
    std::map<int, std::unique_ptr<engine::ChapterDocument>> documents_;
    std::map<int, std::vector<int>> tables_;
    bool tablesComplete_ = false;
};
