// Fixed-layout pages (PDF and pre-paginated EPUB): scale, painting, and pages larger than the view.

#include "engine/pageview/ViewerBookViewState.h"

using namespace pageview_detail;

// Gives the pixels per PDF point for one page. A fit mode whose page size is zero falls through to
// the zoom scale at the end, so nothing is divided by zero.
auto ViewerBookViewController::State::pdfScale(int page) const -> double
{
    const QSizeF points = pdf->pageSize(page);
    const QSize view = viewSize();
    const double slotWidth = static_cast<double>(view.width()) / (facing() ? 2 : 1);
    // Keeps 16 pixels of the slot free. In a view 1016 pixels wide a 500-point page gets scale 2.0
    // alone, and (508 - 16) / 500 = 0.984 with facing pages. The floor of 0.05 keeps the scale
    // positive in a view narrower than the free space, which matters because pdfHitAt and pdfDrag
    // divide by it.
    if (fit == Fit::Width && points.width() > 0)
        return std::max(0.05, (slotWidth - 16) / points.width());
    // Takes the smaller of the two scales, so a wide page fitted by height still stays within its
    // slot.
    if (fit == Fit::Height && points.height() > 0 && points.width() > 0)
        return std::max(
            0.05, std::min((view.height() - 16) / points.height(), (slotWidth - 16) / points.width()));
    // A point is 1/72 inch and the screen is taken as 96 pixels an inch: at zoom 1 a 612-point
    // page is 816 pixels wide.
    return zoom * 96.0 / 72.0;
}

auto ViewerBookViewController::State::pdfPixels(int page) const -> QSize
{
    const QSizeF points = pdf->pageSize(page);
    const double f = pdfScale(page);
    // Fractions are cut off, and a side is at least 1 pixel so that an image can be made of even a
    // tiny page.
    return QSize(std::max(1, static_cast<int>(points.width() * f)),
        std::max(1, static_cast<int>(points.height() * f)));
}

// Finds a page's top in the continuous strip by adding up the pages before it, each with 12 pixels
// of spacing. After two pages of 800 pixels, page 2 starts at 1624. The cost grows with the page
// number.
auto ViewerBookViewController::State::pdfTop(int page) const -> double
{
    double y = 0;
    for (int p = 0; p < page && p < pdf->pageCount(); ++p)
        y += pdfPixels(p).height() + 12;
    return y;
}

auto ViewerBookViewController::State::pdfPageAt(double y) const -> int
{
    double top = 0;
    for (int p = 0; p < pdf->pageCount(); ++p) {
        const double next = top + pdfPixels(p).height() + 12;
        // A page is drawn 6 pixels below its top in the strip, so next - 6 is the lower edge of
        // its image. With a first page of 800 pixels, y = 805 is still page 0 and y = 806 is page
        // 1. A y beyond the strip gives the last page.
        if (y < next - 6)
            return p;
        top = next;
    }
    return pdf->pageCount() - 1;
}

auto ViewerBookViewController::State::turnToPdfPage(int target, bool atBottom) -> bool
{
    target = std::clamp(target, 0, pdf->pageCount() - 1);
    const KRBookLocation to = locationAt(target, 0);
    // Checked before anything is changed: a refused turn reports the place on blocked and leaves
    // the view as it was.
    if (!allowed(to, locationAt(target + pageStep(), 0))) {
        blocked.onNext(to);
        return false;
    }
    // Facing pages start on an even index, so a turn to page 5 shows pages 4 and 5. The location
    // reported stays that of page 5.
    spine = facing() ? target - (target % 2) : target;
    if (continuous)
        scrollY = pdfTop(target);
    // A turn backwards can enter the page at its bottom, so that reading upwards goes on where the
    // previous page ends.
    pan.setY(atBottom ? pan.maxY() : 0);
    pan.clamp();
    history.turned(to);
    remember();
    update();
    // Sent last, so subscribers find the page, scroll, pan and history already moved.
    didNavigate.onNext(to);
    return true;
}

// Pairs each visible page with the top left corner of its image in view pixels. Painting, hit
// testing, dragging and pdfScreenRect all take their places from here, so a change to the layout
// reaches them together.
auto ViewerBookViewController::State::pdfPagesShown() const -> std::vector<std::pair<int, QPoint>>
{
    std::vector<std::pair<int, QPoint>> out;
    const QSize size = viewSize();
    if (continuous) {
        int p = pdfPageAt(scrollY);
        // Zero or negative when the first page starts at or above the view's top. With pages of
        // 800 pixels and scrollY 900, page 1 has y = 812 - 900 = -88 and is drawn at -82.
        double y = pdfTop(p) - scrollY;
        while (p < pdf->pageCount() && y < size.height()) {
            const QSize pixels = pdfPixels(p);
            out.emplace_back(p, QPoint((size.width() - pixels.width()) / 2, static_cast<int>(y) + 6));
            y += pixels.height() + 12;
            ++p;
        }
        return out;
    }
    // The spread (one page, or two side by side) centred where it fits
    // the view, else moved by the pan.
    const QSize spread = pdfSpreadSize();
    // Each axis decides for itself, so a tall, narrow spread is centred sideways and panned up and
    // down. The pan is negated: a pan of 120 moves the spread 120 pixels left.
    const int originX = spread.width() <= size.width() ? (size.width() - spread.width()) / 2
                                                       : -static_cast<int>(std::lround(pan.x()));
    const int originY = spread.height() <= size.height() ? (size.height() - spread.height()) / 2
                                                         : -static_cast<int>(std::lround(pan.y()));
    int x = originX + kPdfMargin;
    for (int slot = 0; slot < slotCount(); ++slot) {
        const int p = spine + slot;
        // With an odd number of pages the last spread has an empty second slot.
        if (p >= pdf->pageCount())
            continue;
        const QSize pixels = pdfPixels(p);
        // A shorter page is centred against the taller one: beside a page of 800 pixels, one of
        // 600 starts 100 pixels lower.
        out.emplace_back(
            p, QPoint(x, originY + kPdfMargin + (spread.height() - 2 * kPdfMargin - pixels.height()) / 2));
        x += pixels.width() + kPdfGap;
    }
    return out;
}

// Turns a view point into a page and a point on it in PDF points, measured from the page's top
// left corner. At scale 2, a click 100 pixels right of the corner gives x = 50. Between pages the
// hit stays invalid.
auto ViewerBookViewController::State::pdfHitAt(const QPoint& point) const -> Hit
{
    Hit hit;
    if (!pdf)
        return hit;
    for (const auto& [p, at] : pdfPagesShown()) {
        if (!QRect(at, pdfPixels(p)).contains(point))
            continue;
        const double f = pdfScale(p);
        hit.valid = true;
        hit.spine = p;
        hit.layoutPoint = QPointF((point.x() - at.x()) / f, (point.y() - at.y()) / f);
        return hit;
    }
    return hit;
}

auto ViewerBookViewController::State::pdfDrag(const QPoint& point) -> void
{
    const Hit& from = selection.pressHit();
    const auto shown = pdfPagesShown();
    // The drag is measured against the page where it began; once that page is no longer shown, the
    // selection stays as it is.
    const auto place = std::find_if(shown.begin(), shown.end(),
        [&](const std::pair<int, QPoint>& page) { return page.first == from.spine; });
    if (place == shown.end())
        return;
    // A drag past the pressed page selects to that page's edge.
    const double f = pdfScale(from.spine);
    const QSizeF points = pdf->pageSize(from.spine);
    const QPointF to(std::clamp((point.x() - place->second.x()) / f, 0.0, points.width()),
        std::clamp((point.y() - place->second.y()) / f, 0.0, points.height()));
    // The first step of a drag drops the old selection and reports that, before the new one is
    // stored below; later steps skip this.
    if (!selection.dragged()) {
        selection.startDrag();
        if (selection.active())
            dismissSelection(true);
    }
    const auto span = pdf->textBetween(from.spine, from.layoutPoint, to);
    // The end is raised to the start if it comes out lower, so a reversed span is never stored.
    selection.select(from.spine, span.start, std::max(span.start, span.end));
    update();
    emitSelection(false);
}

// Joins the boxes of all text pieces between two offsets into one view rectangle, rounded outwards
// to whole pixels. It is empty when the page is not on screen.
auto ViewerBookViewController::State::pdfScreenRect(int page, int from, int to) const -> QRect
{
    for (const auto& [p, at] : pdfPagesShown()) {
        if (p != page)
            continue;
        const double f = pdfScale(p);
        QRectF united;
        for (const QPolygonF& polygon : pdf->textAt(page, from, to).bounds) {
            const QRectF r = polygon.boundingRect();
            const QRectF shownRect(at.x() + r.x() * f, at.y() + r.y() * f, r.width() * f, r.height() * f);
            united = united.isNull() ? shownRect : united.united(shownRect);
        }
        return united.toAlignedRect();
    }
    return {};
}

auto ViewerBookViewController::State::pdfPaint(QPainter& painter) -> void
{
    const QSize size = viewSize();
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(0x60, 0x60, 0x60));
    const QColor mark = appearance->color(KRAppearance::kSearchMatch).value_or(QColor(255, 255, 0));
    // Marks go over the finished page image in translucent colours so the text shows through:
    // search matches first, then highlights, then the selection on top.
    auto drawMarks = [&](int p, QPoint at) {
        const double f = pdfScale(p);
        auto shown = [&](const QRectF& r) {
            return QRectF(at.x() + r.x() * f, at.y() + r.y() * f, r.width() * f, r.height() * f);
        };
        if (!marks.searchText().isEmpty()) {
            QColor c = mark;
            c.setAlpha(110);
            for (const QRectF& r : pdf->find(p, marks.searchText()))
                painter.fillRect(shown(r), c);
        }
        // The highlights of the page in their highlighters' colours.
        for (const auto& record : marks.highlights().records()) {
            const int first = record.range.start().spineIndex();
            const int last = record.range.end().spineIndex();
            if (p < first || p > last)
                continue;
            QColor c(marks.highlights().getHexColor(KRHighlightToken { record.id }));
            if (!c.isValid())
                c = QColor(255, 241, 118);
            c.setAlpha(120);
            // A highlight may run over several pages. One from page 3, offset 50, to page 5,
            // offset 20, covers page 3 from 50 on, all of page 4, and page 5 up to 20.
            const int from = p == first ? record.range.start().offset() : 0;
            const int to = p == last ? record.range.end().offset() : std::numeric_limits<int>::max();
            for (const QPolygonF& polygon : pdf->textAt(p, from, to).bounds)
                painter.fillRect(shown(polygon.boundingRect()), c);
        }
        // The selected text, as the platform's selection colour over the
        // page.
        if (selection.holdsTextIn(p)) {
            // Without a canvas there is no palette to ask, so a fixed blue stands in.
            QColor c = canvas ? canvas->palette().color(QPalette::Highlight) : QColor(0x33, 0x99, 0xFF);
            c.setAlpha(90);
            for (const QPolygonF& polygon : pdf->textAt(p, selection.from(), selection.to()).bounds)
                painter.fillRect(shown(polygon.boundingRect()), c);
        }
    };
    auto drawPage = [&](int p, QPoint at) {
        const QSize pixels = pdfPixels(p);
        const QImage image = pdf->render(p, pixels);
        // The white goes under the image, so transparent parts of it look like paper.
        painter.fillRect(QRect(at, pixels), Qt::white);
        painter.drawImage(at, image);
        drawMarks(p, at);
    };
    const QRect visible(QPoint(0, 0), size);
    for (const auto& [p, at] : pdfPagesShown()) {
        const QSize pixels = pdfPixels(p);
        if (!continuous && (pixels.width() > size.width() || pixels.height() > size.height())) {
            // Only what shows of a large page is rendered.
            const QRect part = visible.translated(-at).intersected(QRect(QPoint(0, 0), pixels));
            if (part.isEmpty())
                continue;
            painter.fillRect(part.translated(at), Qt::white);
            painter.drawImage(part.topLeft() + at, pdf->renderPart(p, pixels, part));
            drawMarks(p, at);
            continue;
        }
        drawPage(p, at);
    }
}

// Measures the pages pdfPagesShown lays out outside continuous mode, margins included; the two
// must use the same gap and margin, or centring and panning drift from what is painted.
auto ViewerBookViewController::State::pdfSpreadSize() const -> QSize
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (int slot = 0; slot < slotCount(); ++slot) {
        if (spine + slot >= pdf->pageCount())
            continue;
        const QSize pixels = pdfPixels(spine + slot);
        width += pixels.width();
        height = std::max(height, pixels.height());
        ++shown;
    }
    // The gap counts between pages only: a lone page on the last spread adds none.
    return QSize(width + (shown - 1) * kPdfGap + 2 * kPdfMargin, height + 2 * kPdfMargin);
}

auto ViewerBookViewController::State::fixedSpreadSize() const -> QSize
{
    const QSizeF page = fixedSize(spine) * factor();
    return QSize(
        static_cast<int>(page.width()) + 2 * kPdfMargin, static_cast<int>(page.height()) + 2 * kPdfMargin);
}

auto ViewerBookViewController::State::previousAtEdge(bool atBottom) -> void
{
    if (pdf) {
        turnToPdfPage(current().spineIndex() - pageStep(), atBottom);
        return;
    }
    // For an EPUB the pan is moved after the turn, as previous() takes no edge to enter at; for a
    // PDF turnToPdfPage does both.
    previous();
    if (atBottom) {
        pan.setY(pan.maxY());
        update();
    }
}

// Returns whether the wheel event was used up. False means the page fits the view, and wheel()
// goes on with scrolling or turning.
auto ViewerBookViewController::State::wheelPan(QWheelEvent* event) -> bool
{
    if (!pan.large())
        return false;
    const QPoint angle = event->angleDelta();
    // A full notch is 120, so it pans by one kPanStep. The sign is turned because a positive angle
    // means towards the top.
    const double dy = -angle.y() / 120.0 * kPanStep;
    const double dx = -angle.x() / 120.0 * kPanStep;
    if (pan.by(dx, dy)) {
        // Movement spent on panning must not count towards a page turn once the edge is reached.
        wheelAccumulator = 0;
        return true;
    }
    if (angle.y() == 0)
        return true; // sideways at an edge: nothing to turn
    wheelTurn(angle.y(), true);
    return true;
}

auto ViewerBookViewController::State::wheelTurn(double delta, bool backAtBottom) -> void
{
    // Small steps from a touchpad add up: three of -40 turn one page forward. The sum restarts at
    // 0 instead of keeping the rest, so a single event of -240 also turns just one page.
    wheelAccumulator += delta;
    if (wheelAccumulator <= -120) {
        wheelAccumulator = 0;
        if (hasNext())
            next();
    } else if (wheelAccumulator >= 120) {
        wheelAccumulator = 0;
        if (hasPrevious())
            previousAtEdge(backAtBottom);
    }
}

auto ViewerBookViewController::State::keyPan(QKeyEvent* event) -> bool
{
    if (!pan.large())
        return false;
    // Nine tenths of the view, so a strip of the old text stays visible: 540 pixels in a view 600
    // high.
    const double page = viewSize().height() * 0.9;
    // Pans first and turns the page when the pan could not move. At the last page nothing happens,
    // yet the key still counts as handled.
    auto forward = [&](double dx, double dy) {
        if (!pan.by(dx, dy) && hasNext())
            next();
    };
    auto back = [&](double dx, double dy) {
        // Up and Page Up enter the previous page at its bottom, as dy is negative; Left passes 0
        // and does not.
        if (!pan.by(dx, dy) && hasPrevious())
            previousAtEdge(dy < 0);
    };
    switch (event->key()) {
    case Qt::Key_Down:
        forward(0, kPanStep);
        return true;
    case Qt::Key_Up:
        back(0, -kPanStep);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        forward(0, page);
        return true;
    case Qt::Key_PageUp:
        back(0, -page);
        return true;
    case Qt::Key_Right:
        forward(kPanStep, 0);
        return true;
    case Qt::Key_Left:
        back(-kPanStep, 0);
        return true;
    default:
        return false;
    }
}
