#include "engine/pageview/PrintImages.h"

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

namespace engine {

namespace {

constexpr int kMargin = 24;

std::vector<QImage> pdfImages(const KRBook& book, const QString& from, const QString& to, QSize size,
    const std::function<bool()>& cancelled)
{
    QString error;
    auto pages = PdfPages::open(book.filePath(), &error);
    if (!pages)
        throw PrintRangeError(error.toStdString());
    int first = -1;
    int last = -1;
    for (int p = 0; p < pages->pageCount(); ++p) {
        const QString label = pages->pageLabel(p).isEmpty() ? QString::number(p + 1) : pages->pageLabel(p);
        if (first < 0 && label == from)
            first = p;
        if (label == to)
            last = p;
    }
    if (first < 0 || last < first)
        throw PrintRangeError("unknown page label");
    std::vector<QImage> out;
    for (int p = first; p <= last && static_cast<int>(out.size()) < PrintImages::kMaxPages; ++p) {
        if (cancelled && cancelled())
            break;
        const QSizeF points = pages->pageSize(p);
        const QSize fitted = points.scaled(QSizeF(size), Qt::KeepAspectRatio).toSize();
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawImage(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2),
            pages->render(p, fitted));
        painter.end();
        out.push_back(std::move(image));
    }
    return out;
}

} // namespace

std::vector<QImage> PrintImages::renderNow(const KRBook& book, const QString& from, const QString& to,
    QSize size, const std::function<bool()>& cancelled)
{
    if (size.width() < 2 * kMargin + 16 || size.height() < 2 * kMargin + 16)
        throw PrintRangeError("the picture size is too small");
    if (book.isPdf())
        return pdfImages(book, from, to, size, cancelled);
    const auto epub = book.openContent();
    const auto& targets = epub->pageTargets();
    std::optional<KRBookLocation> start;
    std::optional<KRBookLocation> end;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!start && targets[i].label == from)
            start = targets[i].location;
        if (start && targets[i].label == to) {
            end = i + 1 < targets.size() ? targets[i + 1].location : epub->endLocation();
            break;
        }
    }
    if (!start || !end)
        throw PrintRangeError("unknown page label");
    auto resources = std::make_shared<BookResources>(epub);
    ChapterStyle style;
    style.pageSize = QSizeF(size.width() - 2 * kMargin, size.height() - 2 * kMargin);
    std::vector<QImage> out;
    for (int s = start->spineIndex(); s <= end->spineIndex() && s < epub->spineCount(); ++s) {
        XhtmlConverter converter(resources.get(), epub->spineItem(s).path);
        auto converted = std::make_shared<ConvertedDocument>(converter.convert(epub->documentHtml(s)));
        ChapterDocument doc(s, epub->documentText(s), converted, resources, style);
        for (int p = 0; p < doc.pageCount(); ++p) {
            if ((cancelled && cancelled()) || static_cast<int>(out.size()) >= kMaxPages)
                return out;
            const KRBookLocation pageStart(s, doc.pageStartOffset(p));
            const KRBookLocation pageEnd = p + 1 < doc.pageCount()
                ? KRBookLocation(s, doc.pageStartOffset(p + 1))
                : KRBookLocation(s + 1, 0);
            if (!(pageStart < *end) || !(*start < pageEnd))
                continue;
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.translate(kMargin, kMargin);
            const double top = p * style.pageSize.height();
            painter.setClipRect(QRectF(0, 0, style.pageSize.width(), style.pageSize.height()));
            painter.translate(0, -top);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, top, style.pageSize.width(), style.pageSize.height());
            context.palette.setColor(QPalette::Text, Qt::black);
            doc.document()->documentLayout()->draw(&painter, context);
            painter.end();
            out.push_back(std::move(image));
        }
    }
    return out;
}

rx::Observable<std::vector<QImage>> PrintImages::render(
    std::shared_ptr<KRBook> book, const QString& from, const QString& to, QSize size)
{
    return rx::create<std::vector<QImage>>(
        [book, from, to, size](const rx::Observer<std::vector<QImage>>& observer) {
            auto token = runInBackground<std::vector<QImage>>(
                [book, from, to, size](const CallToken& call) {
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

QByteArray PrintImages::pagePng(const KRBook& book, const QString& label)
{
    constexpr int dpi = PrintPageServer::kDotsPerInch;
    try {
        const auto images = renderNow(book, label, label, QSize(dpi * 17 / 2, dpi * 11));
        if (images.empty())
            return {};
        QImage page = images.front();
        page.setDotsPerMeterX(qRound(dpi / 0.0254));
        page.setDotsPerMeterY(qRound(dpi / 0.0254));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!page.save(&buffer, "PNG"))
            return {};
        return bytes;
    } catch (const std::exception& error) {
        LOG_WARN("print page {} of {} not rendered: {}", label, book.getIdentifier(), error.what());
        return {};
    }
}

void PrintImages::installAsPrintPageRenderer()
{
    PrintPageServer::setPageRenderer(&PrintImages::pagePng);
}

} // namespace engine
