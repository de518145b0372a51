// The figure members of KRBook and KRFigureCollection: loading, searching
// and the images of figures.

#include "engine/books/BookNavigation.h"
#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/books/OnWorker.h"
#include "engine/library/KRBookSearch.h"
#include "engine/service/BackgroundCall.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace {

using engine::onWorker;

// The image with its PNG bytes, both made on the worker.
std::shared_ptr<KRImage> withPng(const std::shared_ptr<KRImage>& image)
{
    if (!image || image->image().isNull())
        return nullptr;
    return std::make_shared<KRImage>(image->image(), image->getPNGData());
}

// A figure's picture with its PNG bytes, made on the worker. A PNG resource
// hands its own bytes through; any other format is encoded once.
std::shared_ptr<KRImage> figureImage(const KRBook& book, const QString& path)
{
    const auto content = book.content();
    if (!content)
        return nullptr;
    const std::optional<QByteArray> data = content->readResource(path);
    if (!data)
        return nullptr;
    QBuffer buffer;
    buffer.setData(*data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is known before the read only: once the bytes are read the
    // reader can no longer tell, and a PNG would be encoded again.
    const bool png = reader.format() == "png";
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    if (png)
        return std::make_shared<KRImage>(std::move(image), *data);
    return withPng(std::make_shared<KRImage>(std::move(image)));
}

} // namespace

rx::Observable<std::shared_ptr<KRImage>> KRFigureCollection::loadImage(const KRFigureToken& token) const
{
    const QString path = getImageDataPath(token);
    if (!book_ || path.isEmpty())
        return rx::just(std::shared_ptr<KRImage>());
    const auto book = book_;
    return onWorker<std::shared_ptr<KRImage>>([book, path] { return figureImage(*book, path); });
}

rx::Observable<std::shared_ptr<KRImage>> KRFigureCollection::loadThumbnail(const KRFigureToken& token) const
{
    const QString path = getImageDataPath(token);
    if (!book_ || path.isEmpty())
        return rx::just(std::shared_ptr<KRImage>());
    const auto book = book_;
    return onWorker<std::shared_ptr<KRImage>>([book, path] { return withPng(book->thumbnail(path)); });
}

KRFigureCollection KRFigureCollection::withTokens(std::vector<KRFigureToken> tokens) const
{
    KRFigureCollection copy = *this;
    copy.tokens_ = std::move(tokens);
    return copy;
}

rx::Observable<KRFigureCollection> KRBook::loadFigures(const std::vector<KRBookTextRange>& filter) const
{
    if (info_.filePath.isEmpty())
        return rx::just(KRFigureCollection());
    auto self = std::const_pointer_cast<const KRBook>(weak_from_this().lock());
    const auto book = self ? self : std::make_shared<const KRBook>(*this);
    return onWorker<KRFigureCollection>([book, filter] {
        // Waits for the index here, on the worker, never on the main thread.
        book->waitForIndex();
        auto figures = book->figures(filter);
        figures.setBook(book);
        return figures;
    });
}

KRFigureCollection KRBook::searchFigures(
    const QString& terms, const std::vector<KRBookTextRange>& filter) const
{
    auto self = std::const_pointer_cast<const KRBook>(weak_from_this().lock());
    const auto book = self ? self : std::make_shared<const KRBook>(*this);
    if (!info_.filePath.isEmpty())
        waitForIndex();
    auto all = figures(filter);
    all.setBook(book);
    QStringList words = engine::searchWords(terms);
    for (QString& word : words)
        word = engine::foldForSearch(word);
    std::vector<KRFigureToken> hits;
    if (!words.isEmpty()) {
        for (const auto& token : all.tokens()) {
            const QString text = engine::foldForSearch(all.getCaptionTitle(token) + QLatin1Char('\n')
                + all.getCaptionBody(token) + QLatin1Char('\n') + all.getAltText(token));
            const bool every = std::all_of(words.begin(), words.end(),
                [&](const QString& word) { return !engine::findWordMatches(text, { word }).empty(); });
            if (every)
                hits.push_back(token);
        }
    }
    return all.withTokens(std::move(hits));
}
