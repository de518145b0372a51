// Painting the reflowable page: the selection, highlights, search matches and the spoken block.

#include "engine/pageview/ViewerBookViewState.h"

using namespace pageview_detail;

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
    std::vector<QAbstractTextDocumentLayout::Selection> out;
    QTextDocument* text = doc.document();
    auto rangeCursor = [&](const KRBookTextRange& range) -> std::optional<QTextCursor> {
        const int s = doc.spineIndex();
        if (range.end().spineIndex() < s || range.start().spineIndex() > s)
            return std::nullopt;
        const int from
            = range.start().spineIndex() < s ? 0 : doc.positionOfRangeStart(range.start().offset());
        const int to = range.end().spineIndex() > s ? text->characterCount() - 1
                                                    : doc.positionOfRangeEnd(range.end().offset());
        if (to <= from)
            return std::nullopt;
        QTextCursor cursor(text);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        return cursor;
    };
    for (const auto& record : highlights.records()) {
        const auto cursor = rangeCursor(record.range);
        if (!cursor)
            continue;
        const KRHighlightToken token { record.id };
        QColor color(mode == 1 ? highlights.getDarkHexColor(token) : highlights.getHexColor(token));
        if (!color.isValid())
            color = QColor(255, 241, 118);
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = *cursor;
        selection.format.setBackground(color);
        out.push_back(selection);
    }
    if (!searchText.isEmpty()) {
        QColor color = appearance->color(KRAppearance::kSearchMatch).value_or(QColor(255, 255, 0));
        // The marks follow the search's own word rule, block by block.
        const QStringList words = engine::searchWords(searchText);
        for (QTextBlock block = text->begin(); block.isValid() && !words.isEmpty(); block = block.next()) {
            for (const auto& [start, length] : engine::findWordMatches(block.text(), words)) {
                // The book's text is searched, not what its style adds.
                if (doc.holdsGeneratedText(block.position() + start, block.position() + start + length))
                    continue;
                QTextCursor found(text);
                found.setPosition(block.position() + start);
                found.setPosition(block.position() + start + length, QTextCursor::KeepAnchor);
                QAbstractTextDocumentLayout::Selection selection;
                selection.cursor = found;
                selection.format.setBackground(color);
                if (mode == 1)
                    selection.format.setForeground(QColor(0, 0, 0));
                out.push_back(selection);
            }
        }
    }
    if (const auto spoken = speechBlocks.spoken()) {
        const ViewerBookSpeech::Block& b = *spoken;
        if (b.spine == doc.spineIndex()) {
            if (const auto cursor = rangeCursor(
                    KRBookTextRange(locationAt(b.spine, b.start), locationAt(b.spine, b.start + b.length)))) {
                QAbstractTextDocumentLayout::Selection selection;
                selection.cursor = *cursor;
                selection.format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
                selection.format.setUnderlineColor(QColor(30, 120, 220));
                selection.format.setFontUnderline(true);
                out.push_back(selection);
            }
        }
    }
    if (selectionSpine == doc.spineIndex() && selectionAnchor != selectionPosition) {
        QTextCursor cursor(text);
        cursor.setPosition(selectionAnchor);
        cursor.setPosition(selectionPosition, QTextCursor::KeepAnchor);
        QColor color = appearance->color(KRAppearance::kSelection).value_or(QColor(51, 144, 255, 110));
        if (color.alpha() == 255)
            color.setAlpha(110);
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        selection.format.setBackground(color);
        out.push_back(selection);
    }
    return out;
}

auto ViewerBookViewController::State::paint(QPainter& painter) -> void
{
    const QScopedValueRollback<bool> inPaint(painting, true);
    if (!appearanceAsked)
        askAppearance();
    const QSize size = viewSize();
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
        const double top = continuous ? scrollY : shown * pageSize.height();
        const double height = continuous ? box.height() / f : pageSize.height();
        painter.translate(0, -top);
        context.clip = QRectF(0, top, pageSize.width(), height);
        painter.setClipRect(context.clip, Qt::IntersectClip);
        doc.document()->documentLayout()->draw(&painter, context);
        painter.restore();
    }
}
