// The pointer and the keys: hits, selection, the menu, links, wheel, swipes and keys.

#include "engine/pageview/ViewerBookViewState.h"

using namespace pageview_detail;

// Finds the text position under a view point in the chapter shown. The hit is invalid before
// layout, outside the slots, and for a PDF, which has pdfHitAt instead.
auto ViewerBookViewController::State::hitAt(const QPoint& point) -> Hit
{
    Hit hit;
    if (!laidOut || pdf)
        return hit;
    ChapterDocument& doc = chapter(spine);
    for (int slot = 0; slot < slotCount(); ++slot) {
        if (!slotRect(slot).contains(point))
            continue;
        int shown = page;
        if (slotCount() == 2) {
            // Right to left, the later page of a pair lies on the left. With page = 4, slot 0 then
            // shows page 5 and slot 1 page 4.
            const bool later = doc.rightToLeft() ? slot == 0 : slot == 1;
            shown = later ? page + 1 : page;
            if (shown >= doc.pageCount())
                return hit;
        }
        const QRect box = pageBox(slot);
        // The chapter is one tall document whose pages follow each other, so page 2 with a height
        // of 800 starts at 1600. At factor 1, a point 100 pixels below the box's top is then at y
        // = 1700. The clamp keeps a point above or below the box from reaching text of a
        // neighbouring page.
        const double top = continuous ? scrollY : shown * doc.style().pageSize.height();
        const QPointF local((point.x() - box.left()) / factor(),
            std::clamp(
                (point.y() - box.top()) / factor(), 0.0, continuous ? 1e9 : doc.style().pageSize.height() - 1)
                + top);
        hit.valid = true;
        hit.spine = spine;
        hit.slot = slot;
        hit.layoutPoint = local;
        // The fuzzy test takes the nearest position for a point beside the text; a result of -1 is
        // raised to 0.
        hit.position = std::max(0, doc.document()->documentLayout()->hitTest(local, Qt::FuzzyHit));
        return hit;
    }
    return hit;
}

// Joins the parts of all lines between two positions into one rectangle in document units, then
// moves and scales it into the view.
auto ViewerBookViewController::State::screenRect(int from, int to) -> QRect
{
    ChapterDocument& doc = chapter(spine);
    QRectF united;
    int first = from; // the first position the rectangle shows, for its page
    QTextDocument* text = doc.document();
    for (const bool edges : { false, true }) {
        for (QTextBlock block = text->findBlock(from); block.isValid() && block.position() <= to;
             block = block.next()) {
            const QRectF rect = text->documentLayout()->blockBoundingRect(block);
            const QTextLayout* layout = block.layout();
            for (int l = 0; l < layout->lineCount(); ++l) {
                const QTextLine line = layout->lineAt(l);
                const int ls = block.position() + line.textStart();
                const int le = ls + line.textLength();
                if (le < from || ls > to)
                    continue;
                if (!edges && from < to && (ls == to || (le == from && le > ls)))
                    continue;
                const double x1 = line.cursorToX(std::max(from, ls) - block.position());
                const double x2 = line.cursorToX(std::min(to, le) - block.position());
                // In right-to-left text x2 can be smaller than x1, hence the minimum and the
                // absolute width.
                const QRectF r(
                    rect.left() + std::min(x1, x2), rect.top() + line.y(), std::fabs(x2 - x1), line.height());
                // Must come before the union below, since an empty union is what marks the first
                // line found.
                if (united.isNull())
                    first = std::max(from, ls);
                united = united.isNull() ? r : united.united(r);
            }
        }
        if (!united.isNull())
            break;
    }
    // The page comes from the first position shown, not from the given start, which may sit at the
    // end of the page before.
    const int p = continuous ? 0 : doc.pageOfPosition(first);
    int slot = 0;
    if (slotCount() == 2) {
        const bool later = p != page;
        slot = doc.rightToLeft() ? (later ? 0 : 1) : (later ? 1 : 0);
    }
    const QRect box = pageBox(slot);
    const double top = continuous ? scrollY : p * doc.style().pageSize.height();
    const double f = factor();
    // Takes off the page's start or the scroll before scaling: on page 2 with a height of 800, a
    // top of 1700 at factor 1.5 lands 150 pixels below the box's top.
    return QRectF(box.left() + united.left() * f, box.top() + (united.top() - top) * f, united.width() * f,
        united.height() * f)
        .toAlignedRect();
}

auto ViewerBookViewController::State::selectionRange() -> std::optional<KRBookTextRange>
{
    if (!selection.holdsText())
        return std::nullopt;
    // PDF selections already count characters from the page's start, while EPUB ones hold document
    // positions that must be turned into chapter offsets below.
    if (pdf)
        return KRBookTextRange(
            locationAt(selection.spine(), selection.from()), locationAt(selection.spine(), selection.to()));
    ChapterDocument& doc = chapter(selection.spine());
    const int from = selection.from();
    const int to = selection.to();
    const int a = doc.offsetOfShownPosition(from);
    const int b = doc.offsetOfPosition(to);
    // A selection that covers no chapter text, so that both ends map to the same offset, counts as
    // none.
    if (b <= a)
        return std::nullopt;
    return KRBookTextRange(locationAt(selection.spine(), a), locationAt(selection.spine(), b));
}

auto ViewerBookViewController::State::rangeText(const KRBookTextRange& range) const -> QString
{
    QString out;
    if (pdf) {
        // A page's characters are counted from its start.
        for (int p = range.start().spineIndex(); p <= range.end().spineIndex() && p < pdf->pageCount(); ++p) {
            const int from = p == range.start().spineIndex() ? range.start().offset() : 0;
            const int to
                = p == range.end().spineIndex() ? range.end().offset() : std::numeric_limits<int>::max();
            out += pdf->textAt(p, from, to).text;
        }
        return out.trimmed();
    }
    for (int s = range.start().spineIndex(); s <= range.end().spineIndex() && s < epub->spineCount(); ++s) {
        const QString text = epub->documentText(s);
        // The first chapter is cut at the range's start and the last at its end; those between are
        // taken whole.
        const int from = s == range.start().spineIndex() ? range.start().offset() : 0;
        const int to = s == range.end().spineIndex() ? range.end().offset() : static_cast<int>(text.size());
        // The length is held at 0 or more because mid() reads -1 as everything up to the end.
        out += text.mid(from, std::max(0, to - from));
    }
    return out.trimmed();
}

auto ViewerBookViewController::State::emitSelection(bool finished) -> void
{
    const auto range = selectionRange();
    if (!range) {
        return;
    }
    // Stays null during a drag: a place for the menu is made once the selection is finished.
    std::shared_ptr<ViewerBookMenuLocation> location;
    if (finished)
        location = selection.newMenu(pdf ? pdfScreenRect(selection.spine(), selection.from(), selection.to())
                                         : screenRect(selection.from(), selection.to()),
            canvas);
    selectionChanged.onNext(KRSelectionChangedEvent { true, finished, location, range });
}

auto ViewerBookViewController::State::dismissSelection(bool report) -> void
{
    // The event goes out only if there was something to clear, so repeated clicks on empty text
    // stay silent.
    const bool had = selection.clear();
    if (report && had)
        selectionChanged.onNext(KRSelectionChangedEvent {});
    update();
}

auto ViewerBookViewController::State::createHighlightFor(const KRBookTextRange& range,
    const QString& userData, std::shared_ptr<KRPopupMenuLocation> location) -> void
{
    const auto store = book->userData();
    // Without a user data store, or when the store gives no token, no highlight is drawn and no
    // event is sent.
    if (!store)
        return;
    const auto token = store->createHighlight(book->getIdentifier(), range, rangeText(range));
    if (!token)
        return;
    // Drawn at once from a fresh snapshot; the stream's snapshot follows.
    marks.setHighlights(store->highlights(book->getIdentifier(), {}));
    update();
    // Sent after the marks are refreshed, so a subscriber finds the new highlight in place.
    highlightCreated.onNext(KRHighlightCreatedEvent { *token, userData, std::move(location) });
}

auto ViewerBookViewController::State::press(QMouseEvent* event) -> void
{
    if (event->button() != Qt::LeftButton)
        return;
    // The pan is asked first; a press it takes starts no selection, and move() and release() ask
    // in the same order.
    if (pan.press(event->position().toPoint()))
        return;
    const QPoint point = event->position().toPoint();
    selection.press(point, pdf ? pdfHitAt(point) : hitAt(point));
}

auto ViewerBookViewController::State::move(QMouseEvent* event) -> void
{
    if ((event->buttons() & Qt::LeftButton) && pan.drag(event->position().toPoint()))
        return;
    if (!selection.pressing() || !(event->buttons() & Qt::LeftButton) || !selection.pressHit().valid)
        return;
    const QPoint point = event->position().toPoint();
    // Less than 4 pixels, across and down added, is still a click: (2, 1) is ignored, (2, 2)
    // starts a drag. Once dragging, smaller moves count as well.
    if (!selection.dragged() && (point - selection.pressPoint()).manhattanLength() < 4)
        return;
    if (pdf) {
        pdfDrag(point);
        return;
    }
    const Hit hit = hitAt(point);
    // Outside the text pages the selection keeps its last extent.
    if (!hit.valid)
        return;
    // The old selection must go before the new one is stored, or dismissing would clear the new
    // one. The start is the position pressed, not the one where the drag was noticed.
    if (!selection.dragged()) {
        selection.startDrag();
        if (selection.active())
            dismissSelection(true);
        selection.select(spine, selection.pressHit().position, hit.position);
    }
    selection.extendTo(hit.position);
    update();
    emitSelection(false);
}

auto ViewerBookViewController::State::release(QMouseEvent* event) -> void
{
    if (event->button() == Qt::LeftButton && pan.release())
        return;
    if (!selection.pressing() || event->button() != Qt::LeftButton)
        return;
    // True after a drag, whose selection is now complete; otherwise the press was a click.
    if (selection.endPress()) {
        finishSelection();
        return;
    }
    click(event->position().toPoint());
}

auto ViewerBookViewController::State::finishSelection() -> void
{
    const auto range = selectionRange();
    if (!range) {
        dismissSelection(true);
        return;
    }
    // In this mode a finished selection becomes a highlight at once. The range is a copy, so it
    // outlives the dismissal, and no finished selection event with a menu place is sent.
    if (fastHighlight) {
        createHighlightFor(*range, QString(), nullptr);
        dismissSelection(true);
        return;
    }
    emitSelection(true);
}

auto ViewerBookViewController::State::doubleClick(QMouseEvent* event) -> void
{
    const Hit hit = hitAt(event->position().toPoint());
    if (!hit.valid)
        return;
    // Ends a press still open, so that the release to come is not taken for a click, which would
    // dismiss the word.
    selection.endPress();
    QTextCursor cursor(chapter(spine).document());
    cursor.setPosition(hit.position);
    cursor.select(QTextCursor::WordUnderCursor);
    // No word lies under the point, for example among spaces: the selection is left alone.
    if (!cursor.hasSelection())
        return;
    selection.select(spine, cursor.selectionStart(), cursor.selectionEnd());
    update();
    finishSelection();
}

// Tries a link first, then an image, then a highlight, and otherwise drops the selection. For a
// PDF hitAt finds nothing, so a click there just dismisses.
auto ViewerBookViewController::State::click(const QPoint& point) -> void
{
    const Hit hit = hitAt(point);
    if (!hit.valid) {
        dismissSelection(true);
        return;
    }
    ChapterDocument& doc = chapter(spine);
    auto* layout = doc.document()->documentLayout();
    const QString href = layout->anchorAt(hit.layoutPoint);
    if (!href.isEmpty()) {
        followLink(href);
        return;
    }
    // The exact test gives -1 beside the text, so a click in blank space near an image does not
    // pick it.
    const int exact = layout->hitTest(hit.layoutPoint, Qt::ExactHit);
    if (exact >= 0) {
        // An image is the character at (or just before) the point.
        for (int pos : { exact, exact - 1 }) {
            if (pos < 0)
                continue;
            QTextCursor cursor(doc.document());
            cursor.setPosition(pos);
            cursor.setPosition(pos + 1, QTextCursor::KeepAnchor);
            const QTextCharFormat format = cursor.charFormat();
            // Qt keeps an image as one object replacement character; other embedded objects use
            // the same one, so the format is checked as well.
            if (cursor.selectedText() == QString(QChar::ObjectReplacementCharacter)
                && format.isImageFormat()) {
                const QString source = format.toImageFormat().name();
                const auto path = engine::BookResources::containerPath(source);
                // An image source with no path inside the book ends the image search, and the
                // click goes on to the highlights.
                if (!path)
                    break;
                const QRect rect = screenRect(pos, pos + 1);
                auto location = std::make_shared<ViewerBookMenuLocation>(rect, canvas);
                imageSelected.onNext(KRImageSelectedEvent {
                    locationAt(spine, doc.offsetOfPosition(pos)), *path, doc.altText(source), location });
                return;
            }
        }
    }
    const KRBookLocation at = locationAt(spine, doc.offsetOfPosition(hit.position));
    for (const auto& record : marks.highlights().records()) {
        // Where highlights overlap, the first record that contains the place is the one reported.
        if (record.range.contains(at)) {
            // Reported before the highlight, so a subscriber sees the old selection end first.
            if (selection.active())
                dismissSelection(true);
            const int from = doc.positionOfRangeStart(record.range.start().offset());
            const int to = doc.positionOfRangeEnd(record.range.end().offset());
            auto location = std::make_shared<ViewerBookMenuLocation>(screenRect(from, to), canvas);
            highlightSelected.onNext(
                KRHighlightSelectedEvent { KRHighlightToken { record.id }, location, false });
            return;
        }
    }
    dismissSelection(true);
}

auto ViewerBookViewController::State::followLink(const QString& href) -> void
{
    if (const auto path = engine::BookResources::containerPath(href)) {
        // The part after # is percent-decoded: "ch2.xhtml#a%20b" asks for the fragment "a b".
        // Without a # it is empty.
        const int hash = href.indexOf(QLatin1Char('#'));
        const QString fragment
            = hash >= 0 ? QUrl::fromPercentEncoding(href.mid(hash + 1).toUtf8()) : QString();
        if (const auto target = linkTarget(*path, fragment)) {
            jump(*target);
            return;
        }
        // The insert succeeds once per link, so repeated clicks on a dead link log a single line.
        if (unresolvedLinks.insert(href).second)
            LOG_INFO("A link names {}, which is no document of the book; it shows nothing", *path);
        return;
    }
    const QUrl url(href);
    // An address without a scheme, such as a bare word, opens nothing.
    if (url.isValid() && !url.scheme().isEmpty())
        openURL.onNext(url);
}

auto ViewerBookViewController::State::linkTarget(const QString& path, const QString& fragment) const
    -> std::optional<KRBookLocation>
{
    // Most direct case: the path already names a chapter. Failing that, the link is rewritten
    // relative to the current chapter and given to the book to resolve.
    if (epub->spineIndexOf(path) >= 0)
        return epub->locationOf(path, fragment);
    const QString from = epub->spineItem(spine).path;
    const QString written = relativeHref(engine::archiveFolderOf(from), path);
    // Encoded again because resolveHref is handed a link, not a plain path: "../ch 2.xhtml" goes
    // in as "../ch%202.xhtml".
    const auto reference
        = epub->resolveHref(QString::fromLatin1(QUrl::toPercentEncoding(written, "/.-_~")), from);
    if (!reference || epub->spineIndexOf(reference->path) < 0)
        return std::nullopt;
    return epub->locationOf(reference->path, fragment);
}

// Writes a path as seen from a folder: from "OPS/text", "OPS/img/a.png" becomes "../img/a.png".
auto ViewerBookViewController::State::relativeHref(const QString& folder, const QString& path) -> QString
{
    const QStringList from = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList to = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype common = 0;
    // The + 1 keeps the file name out of the shared folders, so the result is never empty for a
    // path with a name: from "a/b", the path "a/b" gives "../b".
    while (common < from.size() && common + 1 < to.size() && from.at(common) == to.at(common))
        ++common;
    QStringList parts;
    for (qsizetype i = common; i < from.size(); ++i)
        parts << QStringLiteral("..");
    for (qsizetype i = common; i < to.size(); ++i)
        parts << to.at(i);
    return parts.join(QLatin1Char('/'));
}

auto ViewerBookViewController::State::wheel(QWheelEvent* event) -> void
{
    if (wheelPan(event))
        return;
    const double dy = event->angleDelta().y();
    if (continuous) {
        scrollDrag.track(event);
        // A notch scrolls 48 pixels. An EPUB scrolls in document units, so at factor 1.5 that is
        // 32; a PDF's scroll is already in pixels.
        scrollBy(-dy / 120.0 * 48.0 / (pdf ? 1.0 : factor()));
        return;
    }
    // The page fits the view here, so going back needs no entry at the bottom.
    wheelTurn(dy, false);
}

auto ViewerBookViewController::State::swipe(double angle) -> void
{
    if (!laidOut)
        return;
    // Brings small negative angles into range, so -10 becomes 350. Here 90 is up and 180 is left;
    // a swipe at exactly 45 matches no direction and is ignored.
    const double a = std::fmod(angle + 360.0, 360.0);
    const bool rtl = !pdf && chapter(spine).rightToLeft();
    if (swipeVertical) {
        if (a > 45 && a < 135)
            next(); // up
        else if (a > 225 && a < 315)
            previous(); // down
        return;
    }
    // A swipe to the left pulls the next page in, or the previous one in a right-to-left book.
    const bool left = a > 135 && a < 225;
    const bool right = a < 45 || a > 315;
    if (left)
        rtl ? previous() : next();
    else if (right)
        rtl ? next() : previous();
}

auto ViewerBookViewController::State::key(QKeyEvent* event) -> void
{
    // A page larger than the view uses the keys for panning first; what keyPan does not take goes
    // on below.
    if (keyPan(event)) {
        event->accept();
        return;
    }
    // The layout is checked first, so no chapter is fetched before there is one to show.
    const bool rtl = laidOut && !pdf && chapter(spine).rightToLeft();
    switch (event->key()) {
    case Qt::Key_Right:
        rtl ? previous() : next();
        break;
    case Qt::Key_Left:
        rtl ? next() : previous();
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        // Page Down and Space follow reading order and are not swapped for right-to-left books,
        // unlike the arrows. Scrolling by nine tenths of the view keeps some lines in sight.
        if (continuous)
            scrollBy(viewSize().height() * 0.9 / factor());
        else
            next();
        break;
    case Qt::Key_PageUp:
        if (continuous)
            scrollBy(-viewSize().height() * 0.9 / factor());
        else
            previous();
        break;
    case Qt::Key_Down:
        if (continuous)
            scrollBy(48.0 / factor());
        break;
    case Qt::Key_Up:
        if (continuous)
            scrollBy(-48.0 / factor());
        break;
    default:
        // Tested through Qt's standard key, so the platform's own copy shortcut works. It counts
        // as handled even when nothing is selected.
        if (event->matches(QKeySequence::Copy)) {
            if (const auto range = selectionRange())
                QGuiApplication::clipboard()->setText(rangeText(*range));
            break;
        }
        // An ignored key is passed on by Qt to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
}
