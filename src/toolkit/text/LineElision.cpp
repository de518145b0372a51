#include "toolkit/text/LineElision.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace toolkit {
namespace {

const QString ellipsis = QString(QChar(0x2026));

int lineCount(QTextDocument& document)
{
    // The layout is made on demand: asking for the size makes it.
    document.size();
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (const QTextLayout* layout = block.layout())
            lines += layout->lineCount();
    return lines;
}

// The document position just past the given line (counted from 1), or -1.
int endOfLine(QTextDocument& document, int line)
{
    document.size();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        if (line <= layout->lineCount()) {
            const QTextLine text = layout->lineAt(line - 1);
            return block.position() + text.textStart() + text.textLength();
        }
        line -= layout->lineCount();
    }
    return -1;
}

} // namespace

QString elideRichTextToLines(const QString& html, const QFont& font, int width, int maxLines)
{
    if (width <= 0 || maxLines <= 0)
        return html;
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setHtml(html);
    document.setTextWidth(width);
    if (lineCount(document) <= maxLines)
        return html;
    int end = endOfLine(document, maxLines);
    if (end < 0)
        return html;
    QTextCursor cursor(&document);
    cursor.setPosition(end);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Trailing blanks go, then letters until the ellipsis fits on the line;
    // the ellipsis takes the format of the text before it.
    for (;;) {
        QTextCursor last(&document);
        last.movePosition(QTextCursor::End);
        while (last.position() > 0 && document.characterAt(last.position() - 1).isSpace()) {
            last.deletePreviousChar();
        }
        QTextCursor mark(last);
        mark.insertText(ellipsis);
        if (lineCount(document) <= maxLines || last.position() <= 0)
            break;
        QTextCursor undo(&document);
        undo.movePosition(QTextCursor::End);
        undo.deletePreviousChar();
        undo.deletePreviousChar();
    }
    return document.toHtml();
}

} // namespace toolkit
