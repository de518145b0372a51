// Moving through the book: locations, jumps, page turns, chapters, scrolling and the content limit.

#include "engine/pageview/ViewerBookViewState.h"

using namespace pageview_detail;

auto ViewerBookViewController::State::current() -> KRBookLocation
{
    // The location is the start of what is shown. A continuous PDF finds its page from the scroll
    // position, as spine needn't follow the scrolling there.
    if (pdf)
        return locationAt(continuous ? pdfPageAt(scrollY) : spine, 0);
    ChapterDocument& doc = shownChapter();
    if (continuous) {
        // The fuzzy hit takes the text nearest the top edge, even in a gap between lines. A miss
        // gives -1, which becomes the chapter's start.
        const int pos = doc.document()->documentLayout()->hitTest(QPointF(0, scrollY), Qt::FuzzyHit);
        return locationAt(spine, doc.offsetOfPosition(std::max(0, pos)));
    }
    return locationAt(spine, doc.pageStartOffset(page));
}

auto ViewerBookViewController::State::shownEnd() -> KRBookLocation
{
    if (pdf)
        return locationAt(current().spineIndex() + (continuous ? 1 : pageStep()), 0);
    ChapterDocument& doc = shownChapter();
    const int next = page + pageStep();
    // The end is exclusive, and textLength() + 1 lies past the last character. With 6 pages,
    // facing pages at 4 have no next start, so the chapter's end is used. Continuous mode also
    // reports the whole chapter, not just the part in view.
    if (continuous || next >= doc.pageCount())
        return locationAt(spine, doc.textLength() + 1);
    return locationAt(spine, doc.pageStartOffset(next));
}

auto ViewerBookViewController::State::allowed(const KRBookLocation& start, const KRBookLocation& end) const
    -> bool
{
    return limit.allows(start, end);
}

auto ViewerBookViewController::State::within(const KRBookLocation& location) const -> KRBookLocation
{
    const auto& range = limit.range();
    // Without a limit the location passes unchanged; one outside the limit becomes the limit's
    // start, with a negative offset raised to 0.
    if (!range || range->contains(location))
        return location;
    return locationAt(range->start().spineIndex(), std::max(0, range->start().offset()));
}

auto ViewerBookViewController::State::enterLimit() -> void
{
    // Nothing moves while the book is still opening or when the shown pages already lie within the
    // limit.
    if (!limit || !laidOut || stillOpening() || allowed(current(), shownEnd()))
        return;
    const KRBookTextRange& range = *limit.range();
    const int index = range.start().spineIndex();
    if (index < 0 || index >= (pdf ? pdf->pageCount() : epub->spineCount()))
        return;
    const KRBookLocation start = locationAt(index, std::max(0, range.start().offset()));
    dismissSelection(true);
    show(start);
    // history must learn the new place before remember(), which saves its anchor in preference to
    // the page start.
    history.shown(start);
    remember();
    didNavigate.onNext(current());
}

auto ViewerBookViewController::State::remember() -> void
{
    if (const auto& store = book->userData(); store && laidOut)
        store->setReadingPosition(book->getIdentifier(), history.anchor().value_or(current()));
}

auto ViewerBookViewController::State::startLoadingPage() -> void
{
    loading = true;
    startLoading.onNext(rx::Unit {});
    if (auto d = delegate.lock()) {
        d->placeholderImage();
        d->placeholderBackgroundColor();
    }
}

auto ViewerBookViewController::State::finishLoadingPage() -> void
{
    loading = false;
    finishLoading.onNext(rx::Unit {});
}

auto ViewerBookViewController::State::showPlaceholder() -> void
{
    // repaint() draws at once, where update() would wait until the chapter's layout had finished
    // blocking the thread. The painting check keeps it from being called from within a paint.
    if (canvas && canvas->isVisible() && !painting)
        canvas->repaint();
}

auto ViewerBookViewController::State::askAppearance() -> void
{
    appearanceAsked = true;
    customizeAppearance.onNext(appearance);
}

auto ViewerBookViewController::State::update() -> void
{
    if (!canvas)
        return;
    if (fixedEpub)
        pan.clamp(); // the zoom, the fit or the window changed under it
    pan.syncBars();
    canvas->update();
    canvas->noteShownText();
}

auto ViewerBookViewController::State::show(const KRBookLocation& location) -> void
{
    const int target = shownSpine(location.spineIndex());
    if (pdf) {
        const bool first = !laidOut;
        // Facing PDF pages start on an even index, so a request for page 7 shows 6 and 7.
        // Continuous scrolling goes to the requested page itself.
        const int shown = facing() ? target - (target % 2) : target;
        if (shown != spine)
            pan.reset(); // another page shows from its top left
        spine = shown;
        if (continuous)
            scrollY = pdfTop(target);
        pan.clamp();
        laidOut = true;
        if (first)
            finishLoadingPage();
        update();
        return;
    }
    // The first show counts as a change even when the target equals spine, so that loading is
    // announced and finished for it too.
    const bool changing = target != spine || !laidOut;
    if (changing && !loading)
        startLoadingPage();
    if (target != spine)
        pan.reset(); // another page shows from its top left
    const int left = spine;
    // The spine moves before leaveChapter(), which spares the images of whatever chapter is shown,
    // and before chapter(), whose keep() retains chapters by their distance from it.
    spine = target;
    if (changing)
        leaveChapter(left);
    if (changing && !isLaidOut(spine))
        showPlaceholder();
    ChapterDocument& doc = chapter(spine);
    if (continuous) {
        const int pos = doc.positionOfOffset(location.offset());
        const QTextBlock block = doc.document()->findBlock(pos);
        double y = 0;
        if (block.isValid()) {
            // Scrolls to the line holding the offset, not just its paragraph: line.y() is relative
            // to the block, so the block's top is added. A block without a valid line is shown
            // from its top.
            const QRectF rect = doc.document()->documentLayout()->blockBoundingRect(block);
            const QTextLine line = block.layout()->lineForTextPosition(pos - block.position());
            y = rect.top() + (line.isValid() ? line.y() : 0.0);
        }
        scrollY = clampScroll(y);
        page = 0;
    } else {
        page = spreadStart(doc.pageOfOffset(location.offset()));
    }
    laidOut = true;
    if (changing)
        finishLoadingPage();
    update();
    preloadAhead();
    // After a change of settings the relayout prepares the rest itself.
    if (changing)
        prepareNeighbours();
}

auto ViewerBookViewController::State::clampScroll(double y) -> double
{
    ChapterDocument& doc = chapter(spine);
    // Scroll positions are in layout units, so the view's height is divided by factor(). The last
    // text may rise to the middle of the view: 2000 units of content with 800 visible scroll to
    // 1600. A chapter shorter than half the view stays at 0.
    const double visible = viewSize().height() / factor();
    return std::clamp(y, 0.0, std::max(0.0, doc.contentHeight() - visible * 0.5));
}

auto ViewerBookViewController::State::jump(const KRBookLocation& target) -> bool
{
    // A refused jump is reported before anything changes, so page, history and selection stay as
    // they were.
    if (!limit.allowsJump(target)) {
        blocked.onNext(target);
        return false;
    }
    // The place being left is read before show() moves away from it.
    const KRBookLocation from = current();
    history.left(from);
    dismissSelection(true);
    show(target);
    history.shown(target);
    remember();
    didNavigate.onNext(target);
    return true;
}

auto ViewerBookViewController::State::turnTo(int spineIndex, int targetPage, bool toEnd) -> bool
{
    // Kept to go back to if the limit refuses the page, which in general is known only after the
    // move has been made.
    const int previousSpine = spine;
    const int previousPage = page;
    const double previousScroll = scrollY;
    const bool changing = spineIndex != spine;
    // A chapter known only by its page table is refused without laying
    // it out.
    if (changing && limit && !continuous && !isLaidOut(spineIndex)) {
        if (const auto* table = chapters.table(spineIndex); table && !table->empty()) {
            const auto& starts = *table;
            const std::size_t p = toEnd
                ? starts.size() - 1
                : static_cast<std::size_t>(std::clamp(targetPage, 0, static_cast<int>(starts.size()) - 1));
            // Works out the same span the real turn would show. With 7 starts, facing pages and
            // toEnd, p and first are 6 and after is 8; that is past the table, so the end comes
            // from the length of the chapter's text. A span that passes is checked again after the
            // real layout.
            const std::size_t first = facing() ? p - (p % 2) : p;
            const std::size_t after = first + static_cast<std::size_t>(pageStep());
            const KRBookLocation start = locationAt(spineIndex, starts[first]);
            const KRBookLocation end = after < starts.size()
                ? locationAt(spineIndex, starts[after])
                : locationAt(spineIndex, static_cast<int>(epub->documentText(spineIndex).size()) + 1);
            if (!allowed(start, end)) {
                blocked.onNext(start);
                return false;
            }
        }
    }
    if (changing) {
        spine = spineIndex;
        pan.reset();
        startLoadingPage();
        // The placeholder has to be painted now, as chapter() below blocks until the layout is
        // done.
        if (!isLaidOut(spine))
            showPlaceholder();
    }
    ChapterDocument& doc = chapter(spine);
    if (continuous) {
        // Asking for the full content height lets clampScroll() settle on the lowest position it
        // allows.
        scrollY = toEnd ? clampScroll(doc.contentHeight()) : 0;
        page = 0;
    } else {
        page = spreadStart(toEnd ? doc.pageCount() - 1 : std::clamp(targetPage, 0, doc.pageCount() - 1));
    }
    // Both ends are read from the state just set, so spine, page and scrollY must be in place
    // before the limit is tested.
    const KRBookLocation start = current();
    const KRBookLocation end = shownEnd();
    if (!allowed(start, end)) {
        spine = previousSpine;
        page = previousPage;
        scrollY = previousScroll;
        if (changing) {
            // Laying out the refused chapter may have pushed out the previous one, so it is made
            // sure of again before drawing. finishLoadingPage() then closes the loading begun
            // above.
            chapter(spine);
            finishLoadingPage();
        }
        update();
        blocked.onNext(start);
        return false;
    }
    if (changing) {
        finishLoadingPage();
        // The old chapter gives up its images once the turn is accepted; a refused turn goes back
        // to it and still needs them.
        leaveChapter(previousSpine);
    }
    // history comes before remember(), which saves the anchor it holds.
    history.turned(start);
    remember();
    dismissSelection(true);
    update();
    preloadAhead();
    prepareNeighbours();
    didNavigate.onNext(start);
    return true;
}

auto ViewerBookViewController::State::hasNext() -> bool
{
    // Looks at position alone and ignores the content limit: on page 8 of 10, facing pages have no
    // next. A turn the limit forbids is refused later.
    if (pdf)
        return current().spineIndex() + (continuous ? 1 : pageStep()) < pdf->pageCount();
    if (continuous)
        return orderIndex(spine) + 1 < static_cast<int>(readingOrder.size());
    return page + pageStep() < chapter(spine).pageCount()
        || orderIndex(spine) + 1 < static_cast<int>(readingOrder.size());
}

auto ViewerBookViewController::State::hasPrevious() -> bool
{
    if (pdf)
        return current().spineIndex() > 0;
    if (continuous)
        return orderIndex(spine) > 0;
    return page > 0 || orderIndex(spine) > 0;
}

auto ViewerBookViewController::State::next() -> void
{
    if (pdf) {
        if (hasNext())
            turnToPdfPage(current().spineIndex() + (continuous ? 1 : pageStep()));
        return;
    }
    // Pages are turned within the chapter until the step would pass its end; a continuous chapter
    // has no pages, so it goes straight to the next one.
    if (!continuous && page + pageStep() < chapter(spine).pageCount()) {
        turnTo(spine, page + pageStep(), false);
        return;
    }
    nextChapter();
}

auto ViewerBookViewController::State::previous() -> void
{
    if (pdf) {
        if (hasPrevious())
            turnToPdfPage(current().spineIndex() - (continuous ? 1 : pageStep()));
        return;
    }
    if (!continuous && page > 0) {
        turnTo(spine, page - pageStep(), false);
        return;
    }
    const int at = orderIndex(spine);
    // Paging back lands on the last page of the previous chapter, so that reading backwards is
    // unbroken. Continuous mode goes to that chapter's start.
    if (at > 0)
        turnTo(readingOrder[static_cast<std::size_t>(at - 1)], 0, !continuous);
}

auto ViewerBookViewController::State::nextChapter() -> void
{
    if (pdf) {
        next();
        return;
    }
    const int at = orderIndex(spine);
    if (at >= 0 && at + 1 < static_cast<int>(readingOrder.size()))
        turnTo(readingOrder[static_cast<std::size_t>(at + 1)], 0, false);
}

auto ViewerBookViewController::State::previousChapter() -> void
{
    if (pdf) {
        previous();
        return;
    }
    const int at = orderIndex(spine);
    if (at <= 0)
        return;
    // From inside a chapter, back to its start first.
    if (!continuous && page > 0)
        turnTo(spine, 0, false);
    else if (continuous && scrollY > 0)
        turnTo(spine, 0, false);
    else
        turnTo(readingOrder[static_cast<std::size_t>(at - 1)], 0, false);
}

auto ViewerBookViewController::State::scrollBy(double layoutDelta) -> void
{
    if (pdf) {
        const double before = scrollY;
        // The top of the page after the last one is the height of the whole document. As with
        // chapters, scrolling may go on until the end reaches the middle of the view.
        const double total = pdfTop(pdf->pageCount());
        scrollY = std::clamp(scrollY + layoutDelta, 0.0, std::max(0.0, total - viewSize().height() * 0.5));
        // The limit is tested after the move because current() and shownEnd() read scrollY; a
        // refused scroll is put back before it is reported.
        if (!allowed(current(), shownEnd())) {
            scrollY = before;
            blocked.onNext(current());
            return;
        }
        history.scrolled(current());
        remember();
        update();
        didScroll.onNext(current());
        return;
    }
    const double before = scrollY;
    const double after = clampScroll(scrollY + layoutDelta);
    // A scroll that reaches an end stops there and the following one crosses it: with an end at
    // 1600, moving 50 from 1580 gives 1600, and 50 more changes nothing and opens the next
    // chapter. Scrolling up enters the previous chapter at its bottom.
    if (after == before) {
        // Past an end: the next or previous chapter.
        const int at = orderIndex(spine);
        const int to = layoutDelta > 0 ? at + 1 : at - 1;
        if (to >= 0 && to < static_cast<int>(readingOrder.size()))
            turnTo(readingOrder[static_cast<std::size_t>(to)], 0, layoutDelta < 0);
        return;
    }
    scrollY = after;
    const KRBookLocation start = current();
    // The end is the text at the bottom of the view, not the chapter's end that shownEnd() would
    // give, so a limit ending inside the chapter allows scrolling up to it. A view of 600 pixels
    // at factor 1.5 reaches 400 units down; the added 1 puts the end past the last character hit.
    const KRBookLocation end = locationAt(spine,
        chapter(spine).offsetOfPosition(chapter(spine).document()->documentLayout()->hitTest(
            QPointF(0, scrollY + viewSize().height() / factor()), Qt::FuzzyHit))
            + 1);
    if (!allowed(start, end)) {
        scrollY = before;
        blocked.onNext(start);
        return;
    }
    history.scrolled(start);
    remember();
    update();
    // The menu follows the selection to where the scroll left it.
    if (const auto& menu = selection.menu(); menu && selection.holdsTextIn(spine)) {
        menu->hide();
        menu->moveTo(screenRect(selection.from(), selection.to()));
    }
    didScroll.onNext(start);
}
