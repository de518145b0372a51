// Painting the reflowable page: the selection, highlights, search matches and the spoken block.

#include "engine/pageview/ViewerBookViewState.h"

using namespace pageview_detail;

// Mode 0 takes the page colour from the appearance when it has one; without one, and in other
// modes, the engine's colour for the mode is used.
auto ViewerBookViewController::State::background() const -> QColor
{
    if (mode == 0)
        if (const auto c = appearance->color(KRAppearance::kPageBackground))
            return *c;
    return engine::modeBackground(mode);
}

auto ViewerBookViewController::State::selectionsFor(ChapterDocument& doc)
    -> std::vector<QAbstractTextDocumentLayout::Selection>
{
    std::optional<KRBookTextRange> spoken;
    // A spoken block counts only in its own chapter: one starting at 120 with length 30 covers
    // offsets 120 to 150 there.
    if (const auto block = speechBlocks.spoken(); block && block->spine == doc.spineIndex())
        spoken = KRBookTextRange(
            locationAt(block->spine, block->start), locationAt(block->spine, block->start + block->length));
    return marks.selectionsFor(doc, mode, *appearance, spoken, selection.shown());
}

auto ViewerBookViewController::State::paint(QPainter& painter) -> void
{
    const QScopedValueRollback<bool> inPaint(painting, true);
    if (!appearanceAsked)
        askAppearance();
    const QSize size = viewSize();
    // No chapter is touched until something is laid out. The placeholder comes from the delegate,
    // held weakly; once that is gone, the page background alone is painted.
    if (loading || !laidOut) {
        QColor color = background();
        std::optional<QImage> image;
        if (auto d = delegate.lock()) {
            color = d->placeholderBackgroundColor();
            image = d->placeholderImage();
        }
        painter.fillRect(QRect(QPoint(0, 0), size), color);
        if (image && !image->isNull()) {
            const QImage scaled = image->scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // Centred after scaling: a square image in an 800 by 600 view becomes 600 by 600 and
            // starts at x 100.
            painter.drawImage(
                QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2), scaled);
        }
        return;
    }
    if (pdf) {
        pdfPaint(painter);
        return;
    }
    painter.fillRect(QRect(QPoint(0, 0), size), background());
    ChapterDocument& doc = chapter(spine);
    const double f = factor();
    const QSizeF pageSize = doc.style().pageSize;
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, engine::modeText(mode));
    if (mode == 0)
        if (const auto c = appearance->color(KRAppearance::kText))
            context.palette.setColor(QPalette::Text, *c);
    const auto selections = selectionsFor(doc);
    context.selections = QList<QAbstractTextDocumentLayout::Selection>(selections.begin(), selections.end());
    for (int slot = 0; slot < slotCount(); ++slot) {
        int shown = page;
        if (slotCount() == 2) {
            // Right to left, slot 0 holds the later page: with page 4 showing, slot 0 gets 5 and
            // slot 1 gets 4. A later page past the chapter's end leaves its slot as bare
            // background.
            const bool later = doc.rightToLeft() ? slot == 0 : slot == 1;
            shown = later ? page + 1 : page;
            if (shown >= doc.pageCount())
                continue;
        }
        const QRect box = pageBox(slot);
        painter.save();
        painter.setClipRect(box);
        painter.translate(box.topLeft());
        painter.scale(f, f);
        // Pages lie one below the other in a single document, so the page with index 3 starts at
        // 2100 when pages are 700 high. Box pixels are divided by the factor because the painter
        // is already scaled.
        const double top = continuous ? scrollY : shown * pageSize.height();
        const double height = continuous ? box.height() / f : pageSize.height();
        painter.translate(0, -top);
        context.clip = QRectF(0, top, pageSize.width(), height);
        painter.setClipRect(context.clip, Qt::IntersectClip);
        doc.document()->documentLayout()->draw(&painter, context);
        painter.restore();
    }
}
