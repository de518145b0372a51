// The layout of chapters around the shown page: geometry, page sizes and styles, which chapters
// stay laid out and which are laid out ahead on workers, relayouts when the settings change.

#include "engine/pageview/ViewerBookViewState.h"

using namespace pageview_detail;

// A missing canvas, or one with no width or height, counts as 800 by 600, so the geometry worked
// out from this has a real area to divide.
auto ViewerBookViewController::State::viewSize() const -> QSize
{
    const QSize size = canvas ? canvas->size() : QSize();
    return size.isEmpty() ? QSize(800, 600) : size;
}

auto ViewerBookViewController::State::slotRect(int slot) const -> QRect
{
    const QSize size = viewSize();
    if (slotCount() == 1)
        return QRect(QPoint(0, 0), size);
    // An odd width leaves its spare pixel to the right page: 801 becomes 400 and 401, with no gap
    // between the two.
    const int half = size.width() / 2;
    return slot == 0 ? QRect(0, 0, half, size.height()) : QRect(half, 0, size.width() - half, size.height());
}

auto ViewerBookViewController::State::pageMargins() const -> QMargins
{
    // The sides grow twice as fast as top and bottom: a margin of 1 gives 16 and 20 pixels, a
    // margin of 2 gives 32 and 28.
    const int horizontal = static_cast<int>(std::lround(16.0 * margin));
    const int vertical = static_cast<int>(std::lround(12.0 + 8.0 * margin));
    return QMargins(horizontal, vertical, horizontal, vertical);
}

auto ViewerBookViewController::State::measureLimit() const -> double
{
    // A font is measured on first use and then remembered; the at() below relies on this entry
    // being there.
    if (const auto it = characterWidths.find(font); it == characterWidths.end())
        characterWidths[font] = engine::averageCharacterWidth(font);
    // A margin of 1 allows kMeasureCharacters to a line, and each further 1 takes
    // kMeasureCharactersPerMargin off. Multiplying by factor() turns layout units into view
    // pixels, the unit of the box that pageBox() compares with this.
    const double characters = kMeasureCharacters - kMeasureCharactersPerMargin * (margin - 1.0);
    return characters * characterWidths.at(font) * factor();
}

auto ViewerBookViewController::State::pageBox(int slot) const -> QRect
{
    if (fixedEpub) {
        // The document's page, scaled and centred where it fits the
        // view, else moved by the pan.
        const QSizeF page = fixedSize(spine) * factor();
        const QRect r = slotRect(slot);
        const QSize spread = fixedSpreadSize();
        // The spread's size decides whether to centre, separately for each axis, so a page may be
        // centred across and panned down. Where the spread is too large, the page starts
        // kPdfMargin inside the slot and a growing pan moves it left or up.
        const int left = spread.width() <= r.width()
            ? r.left() + std::max(0, static_cast<int>((r.width() - page.width()) / 2))
            : r.left() + kPdfMargin - static_cast<int>(std::lround(pan.x()));
        const int top = spread.height() <= r.height()
            ? r.top() + std::max(0, static_cast<int>((r.height() - page.height()) / 2))
            : r.top() + kPdfMargin - static_cast<int>(std::lround(pan.y()));
        return QRect(left, top, static_cast<int>(page.width()), static_cast<int>(page.height()));
    }
    // Wide windows widen the side margins so that lines stay readable;
    // facing pages keep their inner margins and widen the outer ones.
    QRect box = slotRect(slot).marginsRemoved(pageMargins());
    // Rounding the limit up keeps the box from ending narrower than the measure. With a box of
    // 1000 and a limit of 700, extra is 300: a single page loses 150 on each side, while facing
    // pages lose 300 each, all on the outer side.
    const int extra = box.width() - static_cast<int>(std::ceil(measureLimit()));
    if (extra > 0) {
        if (slotCount() == 2 && slot == 0)
            box.setLeft(box.left() + extra);
        else if (slotCount() == 2)
            box.setRight(box.right() - extra);
        else
            box.adjust(extra / 2, 0, -(extra - extra / 2), 0);
    }
    return box;
}

auto ViewerBookViewController::State::factor() const -> double
{
    // A fixed page is fitted with 16 pixels to spare. For an 800 by 1000 page in an 816 by 616
    // view, fitWidth is 1.0 and fitHeight 0.6; Fit::Height takes the smaller, so the whole page
    // shows. The floor of 0.05 keeps the scale above zero in a tiny view, as style() divides by
    // it.
    if (fixedEpub) {
        const QSizeF page = fixedSize(spine);
        const QSize view = viewSize();
        const double fitWidth = (view.width() - 16) / page.width();
        const double fitHeight = (view.height() - 16) / page.height();
        if (fit == Fit::Width)
            return std::max(0.05, fitWidth);
        if (fit == Fit::Height)
            return std::max(0.05, std::min(fitWidth, fitHeight));
        return zoom;
    }
    return textFactor(textSize);
}

auto ViewerBookViewController::State::fixedSize(int index) const -> QSizeF
{
    if (const auto it = fixedSizes.find(index); it != fixedSizes.end())
        return it->second;
    QSizeF size(800, 1000);
    // The pattern wants name before content and width before height: content="width=600,
    // height=900" gives 600 by 900. Without a match in the first 4096 bytes, or with a zero, the
    // page stays 800 by 1000.
    static const QRegularExpression viewport(
        QStringLiteral("<meta[^>]+name=[\"']viewport[\"'][^>]+content=[\"'][^\"']*width\\s*=\\s*(\\d+)[^"
                       "\"']*height\\s*=\\s*(\\d+)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = viewport.match(QString::fromUtf8(epub->documentHtml(index).left(4096)));
    if (m.hasMatch() && m.captured(1).toInt() > 0 && m.captured(2).toInt() > 0)
        size = QSizeF(m.captured(1).toInt(), m.captured(2).toInt());
    // The fallback size is remembered too, so a document without a usable viewport isn't read and
    // searched again on each call.
    fixedSizes[index] = size;
    return size;
}

auto ViewerBookViewController::State::style(int index) const -> engine::ChapterStyle
{
    engine::ChapterStyle s;
    const QRect box = pageBox(0);
    // Text size reaches the layout through the page size alone: a box of 600 by 900 at factor 1.5
    // is laid out as 400 by 600 and drawn enlarged. Both facing pages use the left slot's box,
    // because a chapter has one page size. The minimum of 40 keeps a tiny window from giving a
    // zero or negative page.
    s.pageSize = QSizeF(std::max(40.0, box.width() / factor()), std::max(40.0, box.height() / factor()));
    if (fixedEpub) {
        // A fixed page takes its size from its own document and ignores the reader's font, line
        // height and scrolling choice, so changing those leaves its style the same.
        s.pageSize = fixedSize(index);
        s.font = 0;
        s.lineHeight = 1.0f;
        s.mode = mode;
        s.continuous = true;
        return s;
    }
    s.font = font;
    s.lineHeight = lineHeight;
    s.mode = mode;
    s.continuous = continuous;
    return s;
}

auto ViewerBookViewController::State::isLaidOut(int index) const -> bool
{
    return chapters.isLaidOut(index, style(index));
}

auto ViewerBookViewController::State::pagesOf(int index) const -> int
{
    return chapters.pagesOf(index, style(index));
}

auto ViewerBookViewController::State::chaptersAround() const -> std::vector<int>
{
    std::vector<int> out;
    const int at = orderIndex(spine);
    // PDFs, fixed pages and a spine item outside the reading order have no chapters around them,
    // so callers get an empty list.
    if (at < 0 || pdf || fixedEpub)
        return out;
    const int count = static_cast<int>(readingOrder.size());
    // In continuous scrolling a chapter is one long page.
    int ahead = continuous ? 0 : std::max(0, pagesOf(spine) - (page + pageStep()));
    int behind = continuous ? 0 : page;
    const int wantedAhead = continuous ? 1 : kPagesAhead;
    const int wantedBehind = continuous ? 1 : kPagesBehind;
    std::vector<int> after;
    std::vector<int> before;
    // The walk goes on until enough pages lie ahead, but takes at least one chapter where there is
    // one. With 12 pages left here and, say, 20 wanted, a next chapter of 5 makes 17 and another
    // of 5 makes 22, which ends it. The loop below does the same backwards.
    for (int i = at + 1; i < count && (after.empty() || ahead < wantedAhead); ++i) {
        after.push_back(readingOrder[static_cast<std::size_t>(i)]);
        ahead += continuous ? 1 : pagesOf(after.back());
    }
    for (int i = at - 1; i >= 0 && (before.empty() || behind < wantedBehind); --i) {
        before.push_back(readingOrder[static_cast<std::size_t>(i)]);
        behind += continuous ? 1 : pagesOf(before.back());
    }
    // The direct neighbours come first, next before previous, then the farther ones.
    // prepareNeighbours() requests them in this order, so the likeliest page turns are served
    // first.
    if (!after.empty())
        out.push_back(after.front());
    if (!before.empty())
        out.push_back(before.front());
    if (after.size() > 1)
        out.insert(out.end(), after.begin() + 1, after.end());
    if (before.size() > 1)
        out.insert(out.end(), before.begin() + 1, before.end());
    return out;
}

auto ViewerBookViewController::State::isAround(int index) const -> bool
{
    const std::vector<int> around = chaptersAround();
    return std::find(around.begin(), around.end(), index) != around.end();
}

auto ViewerBookViewController::State::keep(std::unique_ptr<ChapterDocument> doc) -> void
{
    // Which chapters are around is read with the kept one in.
    std::optional<std::vector<int>> around;
    chapters.keep(std::move(doc), !fixedEpub && !continuous, [&](int i) {
        if (!around)
            around = chaptersAround();
        // The shown chapter needs its own test, since chaptersAround() leaves it out. The list is
        // worked out once and reused for the other chapters asked about.
        return i == spine || std::find(around->begin(), around->end(), i) != around->end();
    });
}

auto ViewerBookViewController::State::leaveChapter(int index) -> void
{
    // The spine must already have moved on when this is called: while index is still the shown
    // chapter, nothing is released.
    if (auto* doc = chapters.find(index); doc && index != spine)
        doc->releaseImages();
}

auto ViewerBookViewController::State::chapter(int index) -> ChapterDocument&
{
    // Builds the chapter here and now, blocking the caller, unless it is already laid out in the
    // present style. The document stays owned by chapters, so don't hold the reference across a
    // later keep() or clear().
    if (!isLaidOut(index))
        keep(engine::buildChapter(*epub, resources, index, style(index)));
    return *chapters.find(index);
}

auto ViewerBookViewController::State::shownChapter() -> ChapterDocument&
{
    // Takes the held document without comparing styles, unlike chapter(), so asking where the
    // reader is doesn't by itself cause a new layout.
    auto* doc = chapters.find(spine);
    return doc ? *doc : chapter(spine);
}

auto ViewerBookViewController::State::orderIndex(int spineIndex) const -> int
{
    // Positions in the reading order differ from spine indexes: with an order of 0, 2, 3, spine
    // index 2 is at position 1. An index that isn't listed gives -1, which callers must check
    // before using it as a position.
    const auto it = std::find(readingOrder.begin(), readingOrder.end(), spineIndex);
    return it == readingOrder.end() ? -1 : static_cast<int>(it - readingOrder.begin());
}

auto ViewerBookViewController::State::shownSpine(int spineIndex) const -> int
{
    if (pdf)
        return std::clamp(spineIndex, 0, pdf->pageCount() - 1);
    // An index outside the spine opens the first chapter in reading order, which must therefore
    // not be empty. An item left out of the order is replaced by a listed one with the same path,
    // if there is one.
    if (spineIndex < 0 || spineIndex >= epub->spineCount())
        return readingOrder.front();
    if (orderIndex(spineIndex) >= 0)
        return spineIndex;
    const QString path = epub->spineItem(spineIndex).path;
    for (int s : readingOrder)
        if (epub->spineItem(s).path == path)
            return s;
    return readingOrder.front();
}

auto ViewerBookViewController::State::locationAt(int spineIndex, int offset) const -> KRBookLocation
{
    if (pdf)
        return KRBookLocation(spineIndex, offset);
    return KRBookLocation(spineIndex, offset, epub->spineItem(spineIndex).idref);
}

auto ViewerBookViewController::State::preloadAhead() -> void
{
    if (pdf || fixedEpub || continuous || preloadQueued)
        return;
    // Several page turns before the main loop runs share one queued preload. It reads the page
    // when it runs, so it serves the last of them.
    preloadQueued = true;
    QPointer<ViewerBookViewController> self(owner);
    platform::mainAsync([self] {
        if (!self)
            return;
        State* st = self->state_.get();
        st->preloadQueued = false;
        auto* shown = st->chapters.find(st->spine);
        if (!st->laidOut || !shown)
            return;
        const int count = shown->pageCount();
        // Covers the pages of the next turn, which may run into the next chapter: on page 8 of 10
        // with facing pages, p is 10 and 11, so pages 0 and 1 of the next chapter are preloaded.
        for (int p = st->page + st->pageStep(); p < st->page + 2 * st->pageStep(); ++p) {
            if (p < count) {
                shown->preloadImages(p);
                continue;
            }
            const int at = st->orderIndex(st->spine);
            if (at < 0 || at + 1 >= static_cast<int>(st->readingOrder.size()))
                return;
            const int next = st->readingOrder[static_cast<std::size_t>(at + 1)];
            // A next chapter that isn't laid out yet is passed over, as laying it out here would
            // hold up the main thread.
            if (st->isLaidOut(next))
                st->chapters.find(next)->preloadImages(p - count);
        }
    });
}

auto ViewerBookViewController::State::prepareNeighbours() -> void
{
    if (!preparer || pdf || fixedEpub)
        return;
    // Each finished chapter calls this again, because its real page count can change which
    // chapters are around. Skipping those laid out or in preparation is what ends the cycle.
    for (const int index : chaptersAround()) {
        if (isLaidOut(index) || preparer->isPreparingDocument(index))
            continue;
        preparer->prepareDocument(index, style(index), [this](std::unique_ptr<ChapterDocument> doc) {
            const int index = doc->spineIndex();
            if (!sameStyle(doc->style(), style(index)) || isLaidOut(index))
                return; // the settings changed meanwhile
            if (index != spine && !isAround(index))
                return; // the reader went elsewhere
            keep(std::move(doc));
            // Its page count is known now: it may take more, or fewer.
            prepareNeighbours();
        });
    }
}

auto ViewerBookViewController::State::preparePageTables() -> void
{
    // Tables count as incomplete until the preparer reports the end. Where no tables are made,
    // they're marked complete at once, so nobody waits for them.
    chapters.setTablesComplete(false);
    if (!preparer || pdf || fixedEpub || continuous) {
        chapters.setTablesComplete(true);
        return;
    }
    const int at = std::max(0, orderIndex(spine));
    std::vector<int> order;
    auto add = [&](int to) {
        const int index = readingOrder[static_cast<std::size_t>(to)];
        if (!chapters.table(index))
            order.push_back(index);
    };
    // Nearest chapters come first, earlier ones before later ones: from position 2 of 5 the order
    // is 1, 0, 3, 4. The shown chapter itself isn't requested, nor is one that already has a
    // table.
    for (int to = at - 1; to >= 0; --to)
        add(to);
    for (int to = at + 1; to < static_cast<int>(readingOrder.size()); ++to)
        add(to);
    // One style serves all chapters, since for reflowable text it doesn't depend on the index.
    const engine::ChapterStyle wanted = style(spine);
    preparer->preparePageTables(
        std::move(order), wanted,
        [this, wanted](int index, std::vector<int> starts) {
            // A table made for older settings is dropped, as is one for a chapter laid out
            // meanwhile, whose document already knows its pages.
            if (sameStyle(wanted, style(index)) && !isLaidOut(index))
                chapters.setTable(index, std::move(starts));
        },
        [this] { chapters.setTablesComplete(true); });
}

auto ViewerBookViewController::State::prepareOthers(double delay) -> void
{
    // A newer request replaces the waiting one, so a run of quick changes starts the background
    // work once, after the last of them.
    if (othersTimer) {
        platform::MainClock::current().cancel(othersTimer);
        othersTimer = 0;
    }
    if (delay <= 0) {
        prepareNeighbours();
        preparePageTables();
        return;
    }
    chapters.setTablesComplete(false);
    QPointer<ViewerBookViewController> self(owner);
    othersTimer = platform::mainAfter(delay, [self] {
        if (!self)
            return;
        // Cleared before the call below, which would otherwise cancel a timer that has already
        // fired.
        self->state_->othersTimer = 0;
        self->state_->prepareOthers(0);
    });
}

auto ViewerBookViewController::State::relayout(
    KRLayoutChangedEvent::Cause cause, const std::function<void()>& change, double othersDelay) -> void
{
    std::optional<KRBookLocation> kept;
    // The place is read before change() runs, while the old layout still tells which text is
    // shown. The anchor wins over the page start when it lies on the shown pages: with a page from
    // 500 to 700 and an anchor at 520, 520 is kept, so repeated changes don't drift back through
    // the text.
    if (laidOut) {
        const KRBookLocation start = current();
        const auto& anchor = history.anchor();
        kept
            = anchor && anchor->spineIndex() == start.spineIndex() && start <= *anchor && *anchor < shownEnd()
            ? *anchor
            : start;
    }
    change();
    ++layouts;
    // The shown chapter relays first, here; its neighbours and the page
    // tables of the rest follow on workers.
    if (preparer)
        preparer->cancel();
    // A book still laying out the chapter it opens at starts that layout
    // again in the new settings.
    const bool reopen = std::exchange(firstChapterLaying, false);
    // The shown chapter is laid out again in place where only its page
    // size changed (text size, window size, facing pages): its document
    // and offset map stay, so the page stays on the same text at once.
    std::unique_ptr<ChapterDocument> shown;
    if (kept && !pdf)
        shown = chapters.take(shownSpine(kept->spineIndex()));
    // Everything laid out in the old style goes; the shown chapter had to be taken out first to
    // survive. If its relayout fails, it is dropped and show() builds it anew.
    chapters.clear();
    if (shown && shown->relayout(style(shown->spineIndex())))
        keep(std::move(shown));
    shown.reset();
    // show() must come before prepareOthers(), which picks chapters by the new page and page
    // count. If no chapter was laid out or being laid out, the change just waits for the first
    // layout.
    if (kept) {
        show(*kept);
        prepareOthers(othersDelay);
    } else if (reopen) {
        showFirstPage();
    }
    update();
    if (kept)
        layoutChanged.onNext(KRLayoutChangedEvent { cause, current() });
}
