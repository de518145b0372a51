/*
 * Turns page labels into text spans and each span into one white picture with the page drawn on
 * it. PDF pages are rendered by PdfPages and centred; EPUB spans are laid out per spine document,
 * cut at line tops and stacked. renderNow does this for a range of labels, render runs it in the
 * background, and pagePng encodes a single span for the print page server. Bad ranges and
 * unreadable books throw PrintRangeError, which pagePng logs and turns into empty bytes.
 */
#include "engine/pageview/PrintImages.h"

#include "engine/books/BookNavigation.h"
#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/pageview/BookResources.h"
#include "engine/pageview/ChapterDocument.h"
#include "engine/pageview/PdfPages.h"
#include "engine/pageview/XhtmlConverter.h"
#include "engine/service/BackgroundCall.h"
#include "engine/service/PrintPageServer.h"
#include "log/Log.h"

#include <QBuffer>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace engine {

namespace {

// Pixels left free on each side of an EPUB page. The size checks ask for 16 more than both
// margins, so the smallest picture is 64 by 64.
constexpr int kMargin = 24;

// The pages from the first labelled from to the first labelled to after it,
// each once.
std::vector<KRBookTextRange> spansOf(const KRBook& book, const QString& from, const QString& to)
{
    const auto nav = book.waitForIndex();
    if (!nav)
        throw PrintRangeError("the book cannot be read");
    QStringList labels;
    for (const auto& page : nav->pages())
        labels.append(page.label);
    // The search for the end label starts at the first page found, so with labels 1, 2, 1 the
    // range from 2 to 1 ends at the third page. The same label twice gives one page.
    const auto first = labels.indexOf(from);
    const auto last = first < 0 ? -1 : labels.indexOf(to, first);
    if (first < 0 || last < first)
        throw PrintRangeError("unknown page label");
    // A longer range is cut without an error: first 10 and last 500 gives indexes 10 to 209.
    return nav->pageSpans(static_cast<int>(first),
        static_cast<int>(std::min<qsizetype>(last, first + PrintImages::kMaxPages - 1)));
}

QImage blankPage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage pdfPage(const PdfPages& pages, int page, QSize size)
{
    QImage image = blankPage(size);
    if (page < 0 || page >= pages.pageCount())
        return image;
    const QSizeF points = pages.pageSize(page);
    // A 612 by 792 page in a 1000 by 1000 picture becomes 773 by 1000 and is drawn 113 pixels from
    // the left.
    const QSize fitted = points.scaled(QSizeF(size), Qt::KeepAspectRatio).toSize();
    QPainter painter(&image);
    painter.drawImage(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2),
        pages.render(page, fitted));
    return image;
}

// Where the line that shows a document position starts, in layout units
// from the document's top; the content's end past the last line.
double lineTop(const ChapterDocument& doc, int position)
{
    const QTextBlock block = doc.document()->findBlock(position);
    if (!block.isValid() || !block.layout())
        return doc.contentHeight();
    const QTextLayout* layout = block.layout();
    // The layout counts positions from its block's start, hence the subtraction. If no line holds
    // the position, the block's own top is used.
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    const double top = doc.document()->documentLayout()->blockBoundingRect(block).top();
    return line.isValid() ? layout->position().y() + line.y() : top;
}

// One spine document's part of a page: its lines from top to bottom.
struct Piece {
    // Keeps the laid-out document alive between measuring and painting, since the scale is known
    // only once all pieces are measured.
    std::unique_ptr<ChapterDocument> doc;
    double top = 0;
    double bottom = 0;
};

// Works in two passes: the first lays out each spine document of the span and measures its part,
// the second paints the parts below one another at a common scale.
QImage epubPage(const EpubBook& epub, const std::shared_ptr<BookResources>& resources,
    const KRBookTextRange& span, QSize size)
{
    QImage image = blankPage(size);
    ChapterStyle style;
    style.pageSize = QSizeF(size.width() - 2 * kMargin, size.height() - 2 * kMargin);
    style.continuous = true;
    const int first = std::max(0, span.start().spineIndex());
    // A span that ends at a document's start ends with the one before it.
    const int last = std::min(epub.spineCount() - 1,
        span.end().offset() > 0 ? span.end().spineIndex() : span.end().spineIndex() - 1);
    std::vector<Piece> pieces;
    double height = 0;
    // A span from document 3, offset 120, to document 5, offset 0, takes document 3 from the line
    // showing offset 120 and all of document 4.
    for (int s = first; s <= last; ++s) {
        XhtmlConverter converter(resources.get(), epub.spineItem(s).path);
        auto converted = std::make_shared<ConvertedDocument>(converter.convert(epub.documentHtml(s)));
        auto doc = std::make_unique<ChapterDocument>(s, epub.documentText(s), converted, resources, style);
        const double top = s == span.start().spineIndex()
            ? lineTop(*doc, doc->positionOfOffset(std::max(0, span.start().offset())))
            : 0;
        // The cut is at the top of the line holding the end offset, so that line belongs to the
        // next span and is not printed on both pages.
        const double bottom = s == span.end().spineIndex()
            ? lineTop(*doc, doc->positionOfOffset(span.end().offset()))
            : doc->contentHeight();
        if (bottom <= top)
            continue;
        height += bottom - top;
        pieces.push_back({ std::move(doc), top, bottom });
    }
    if (pieces.empty())
        return image;
    // A page that holds more than a picture is shrunk to fit it.
    const double scale = height > style.pageSize.height() ? style.pageSize.height() / height : 1.0;
    // The margin is applied before the scale and so stays 24 pixels. In a 1275 by 1650 picture the
    // text area is 1602 high, so 3204 units of content are drawn at half size; shorter content is
    // not enlarged.
    QPainter painter(&image);
    painter.translate(kMargin, kMargin);
    painter.scale(scale, scale);
    double y = 0;
    for (const Piece& piece : pieces) {
        const double pieceHeight = piece.bottom - piece.top;
        painter.save();
        painter.translate(0, y);
        // The clip is set between the two moves, in the piece's own place on the page. With top
        // 500, bottom 900 and y 300, document rows 500 to 900 land at 300 to 700 and neighbouring
        // lines are cut off.
        painter.setClipRect(QRectF(0, 0, style.pageSize.width(), pieceHeight));
        painter.translate(0, -piece.top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, piece.top, style.pageSize.width(), pieceHeight);
        // Without this the text would take the application palette's colour, which may be too
        // light for the white page.
        context.palette.setColor(QPalette::Text, Qt::black);
        piece.doc->document()->documentLayout()->draw(&painter, context);
        painter.restore();
        y += pieceHeight;
    }
    return image;
}

} // namespace

std::vector<QImage> PrintImages::renderNow(const KRBook& book, const QString& from, const QString& to,
    QSize size, const std::function<bool()>& cancelled)
{
    if (size.width() < 2 * kMargin + 16 || size.height() < 2 * kMargin + 16)
        throw PrintRangeError("the picture size is too small");
    const auto spans = spansOf(book, from, to);
    std::unique_ptr<PdfPages> pdf;
    std::shared_ptr<const EpubBook> epub;
    if (book.isPdf()) {
        QString error;
        pdf = PdfPages::open(book.filePath(), &error);
        if (!pdf)
            throw PrintRangeError(error.toStdString());
    } else {
        epub = book.openContent();
        if (!epub)
            throw PrintRangeError("the book cannot be read");
    }
    const auto resources = epub ? std::make_shared<BookResources>(epub) : nullptr;
    std::vector<QImage> out;
    for (const auto& span : spans) {
        // Checked before each page, so a cancelled call returns the pages finished so far instead
        // of throwing.
        if (cancelled && cancelled())
            break;
        // For a PDF the span's start spine index is the page index, and its end is not used.
        out.push_back(
            pdf ? pdfPage(*pdf, span.start().spineIndex(), size) : epubPage(*epub, resources, span, size));
    }
    return out;
}

QImage PrintImages::renderSpan(const KRBook& book, const KRBookTextRange& span, QSize size)
{
    if (size.width() < 2 * kMargin + 16 || size.height() < 2 * kMargin + 16)
        throw PrintRangeError("the picture size is too small");
    if (book.isPdf()) {
        QString error;
        const auto pdf = PdfPages::open(book.filePath(), &error);
        if (!pdf)
            throw PrintRangeError(error.toStdString());
        return pdfPage(*pdf, span.start().spineIndex(), size);
    }
    const auto epub = book.openContent();
    if (!epub)
        throw PrintRangeError("the book cannot be read");
    return epubPage(*epub, std::make_shared<BookResources>(epub), span, size);
}

rx::Observable<std::vector<QImage>> PrintImages::render(
    std::shared_ptr<KRBook> book, const QString& from, const QString& to, QSize size)
{
    return rx::create<std::vector<QImage>>(
        [book, from, to, size](const rx::Observer<std::vector<QImage>>& observer) {
            // The lambdas hold their own copies of the book pointer and labels, because the work
            // can outlive the call to render.
            auto token = runInBackground<std::vector<QImage>>(
                [book, from, to, size](const CallToken& call) {
                    // Capturing the call token by reference is fine here, as renderNow uses the
                    // callback only until it returns.
                    return renderNow(*book, from, to, size, [&call] { return call.isCancelled(); });
                },
                [observer](std::vector<QImage> images) {
                    observer.onNext(images);
                    observer.onCompleted();
                },
                [observer](std::exception_ptr failure) { observer.onError(rx::Error(failure)); });
            return rx::Disposable([token] { token->cancel(); });
        });
}

QByteArray PrintImages::pagePng(const KRBook& book, const KRBookTextRange& span)
{
    constexpr int dpi = PrintPageServer::kDotsPerInch;
    try {
        // Multiplying before dividing keeps the half inch: 150 * 17 / 2 is 1275, whereas 17 / 2
        // alone would be 8 in integers.
        QImage page = renderSpan(book, span, QSize(dpi * 17 / 2, dpi * 11));
        // PNG stores its resolution per metre; 150 dpi becomes 5906.
        page.setDotsPerMeterX(qRound(dpi / 0.0254));
        page.setDotsPerMeterY(qRound(dpi / 0.0254));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!page.save(&buffer, "PNG"))
            return {};
        return bytes;
    } catch (const std::exception& error) {
        LOG_WARN("print page of {} not rendered: {}", book.getIdentifier(), error.what());
        return {};
    }
}

QByteArray PrintImages::pagePng(const KRBook& book, const QString& label)
{
    try {
        const auto spans = spansOf(book, label, label);
        return spans.empty() ? QByteArray() : pagePng(book, spans.front());
    } catch (const std::exception& error) {
        LOG_WARN("print page {} of {} not rendered: {}", label, book.getIdentifier(), error.what());
        return {};
    }
}

void PrintImages::installAsPrintPageRenderer()
{
    PrintPageServer::setPageRenderer(
        [](const KRBook& book, const KRBookTextRange& span) { return pagePng(book, span); });
}

} // namespace engine
