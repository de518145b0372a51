/*
 * Turns highlights, search matches, the spoken block and the reader's selection into ranges that a
 * chapter's painting lays over its text. follow() keeps the latest highlight collection and tells
 * its caller of each new one; selectionsFor() combines that collection and the search text with
 * the spoken range and selection passed to it. Ranges in book offsets are first converted to
 * positions in the chapter's document. The list is built afresh on each call, so a change shows
 * once the caller asks again and repaints.
 */
#include "engine/pageview/ViewerBookMarks.h"

#include "engine/library/KRBookSearch.h"

#include <QTextBlock>
#include <QTextCursor>

ViewerBookMarks::~ViewerBookMarks()
{
    // The subscription's callback captures this, so it has to end before the members it writes to
    // are destroyed.
    stop();
}

void ViewerBookMarks::follow(KRBook& book, std::function<void()> changed)
{
    subscription_ = book.observeHighlights().subscribe(
        [this, changed = std::move(changed)](const KRHighlightCollection& collection) {
            // The new collection is stored first, so that changed() already sees it through
            // highlights().
            highlights_ = collection;
            if (changed)
                changed();
        });
}

void ViewerBookMarks::stop()
{
    subscription_.dispose();
}

std::vector<QAbstractTextDocumentLayout::Selection> ViewerBookMarks::selectionsFor(
    engine::ChapterDocument& doc, int mode, const KRAppearance& appearance,
    const std::optional<KRBookTextRange>& spoken, const Selection& shown) const
{
    std::vector<QAbstractTextDocumentLayout::Selection> out;
    QTextDocument* text = doc.document();
    auto rangeCursor = [&](const KRBookTextRange& range) -> std::optional<QTextCursor> {
        const int s = doc.spineIndex();
        if (range.end().spineIndex() < s || range.start().spineIndex() > s)
            return std::nullopt;
        // A range over several chapters is cut to this one: for a range from chapter 3 to 5,
        // chapter 4 is marked from 0 to its end. That end is characterCount() - 1, because Qt
        // counts a final paragraph separator past which no cursor can go.
        const int from
            = range.start().spineIndex() < s ? 0 : doc.positionOfRangeStart(range.start().offset());
        const int to = range.end().spineIndex() > s ? text->characterCount() - 1
                                                    : doc.positionOfRangeEnd(range.end().offset());
        // An empty or reversed range gives no mark.
        if (to <= from)
            return std::nullopt;
        QTextCursor cursor(text);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        return cursor;
    };
    for (const auto& record : highlights_.records()) {
        const auto cursor = rangeCursor(record.range);
        if (!cursor)
            continue;
        const KRHighlightToken token { record.id };
        QColor color(mode == 1 ? highlights_.getDarkHexColor(token) : highlights_.getHexColor(token));
        // A colour that can't be read falls back to light yellow, so the highlight stays visible.
        if (!color.isValid())
            color = QColor(255, 241, 118);
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = *cursor;
        selection.format.setBackground(color);
        out.push_back(selection);
    }
    if (!searchText_.isEmpty()) {
        QColor color = appearance.color(KRAppearance::kSearchMatch).value_or(QColor(255, 255, 0));
        // The marks follow the search's own word rule, block by block.
        const QStringList words = engine::searchWords(searchText_);
        // Searching block by block means a match can't run across paragraphs. Match positions are
        // relative to the block: one at 5 of length 4 in a block starting at 200 selects 205 to
        // 209.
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
                // Black letters keep the match readable on its default bright yellow when the
                // page's own text is light.
                if (mode == 1)
                    selection.format.setForeground(QColor(0, 0, 0));
                out.push_back(selection);
            }
        }
    }
    if (spoken) {
        if (const auto cursor = rangeCursor(*spoken)) {
            QAbstractTextDocumentLayout::Selection selection;
            selection.cursor = *cursor;
            selection.format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            selection.format.setUnderlineColor(QColor(30, 120, 220));
            selection.format.setFontUnderline(true);
            out.push_back(selection);
        }
    }
    // These are document positions already and need no conversion. The anchor may lie after the
    // position, as when selecting backwards; equal values mean nothing is selected.
    if (shown.spine == doc.spineIndex() && shown.anchor != shown.position) {
        QTextCursor cursor(text);
        cursor.setPosition(shown.anchor);
        cursor.setPosition(shown.position, QTextCursor::KeepAnchor);
        QColor color = appearance.color(KRAppearance::kSelection).value_or(QColor(51, 144, 255, 110));
        // An opaque colour is made translucent so that highlights beneath the selection still
        // show; a colour with its own transparency is left as it is.
        if (color.alpha() == 255)
            color.setAlpha(110);
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        selection.format.setBackground(color);
        out.push_back(selection);
    }
    return out;
}
