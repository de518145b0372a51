#pragma once

// Pictures of a book's pages for printing: the pages from the one labelled
// from to the one labelled to, each page once and each its own picture of
// what the book holds from its start to the next page's, laid out at the
// given pixel size on a worker (reflowable EPUB at the book's own text size,
// shrunk to fit when a page holds more than a picture; PDF pages scaled to
// fit). At most kMaxPages pages; an unknown label fails the stream.

#include <QImage>
#include <QSize>
#include <QString>

#include "engine/books/KRBookLocation.h"
#include "rx/Rx.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class KRBook;

namespace engine {

class PrintRangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PrintImages {
public:
    static constexpr int kMaxPages = 200;

    // One element (the pictures in page order), then completion; disposing
    // stops the work.
    static rx::Observable<std::vector<QImage>> render(
        std::shared_ptr<KRBook> book, const QString& fromLabel, const QString& toLabel, QSize size);
    // The same work, synchronously (on the calling thread).
    static std::vector<QImage> renderNow(const KRBook& book, const QString& fromLabel, const QString& toLabel,
        QSize size, const std::function<bool()>& cancelled = {});
    // The picture of what the book holds in span, at the given pixel size.
    static QImage renderSpan(const KRBook& book, const KRBookTextRange& span, QSize size);

    // The picture of what the book holds in span as PNG bytes, at 150 dpi
    // on US Letter paper; empty when it cannot be rendered.
    static QByteArray pagePng(const KRBook& book, const KRBookTextRange& span);
    // The same for the first page labelled label.
    static QByteArray pagePng(const KRBook& book, const QString& label);
    // Makes pagePng the renderer of the embedded service's print pages.
    static void installAsPrintPageRenderer();
};

} // namespace engine
