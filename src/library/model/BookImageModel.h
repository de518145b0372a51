#pragma once

#include "engine/books/KRBook.h"
#include "rx/Rx.h"

#include <QString>

#include <memory>

namespace library {

// What image views take: an action that loads the image and one that loads
// its thumbnail.
class ImageLoadable {
public:
    virtual ~ImageLoadable() = default;
    virtual const rx::Action<void, std::shared_ptr<KRImage>>& loadImageAction() const = 0;
    virtual const rx::Action<void, std::shared_ptr<KRImage>>& loadThumbnailAction() const = 0;
};

// One image inside a book, by its path, in full size and as a thumbnail.
class BookImageModel : public ImageLoadable {
public:
    BookImageModel(std::shared_ptr<KRBook> book, QString path);

    const rx::Action<void, std::shared_ptr<KRImage>>& loadImageAction() const override { return loadImage_; }
    const rx::Action<void, std::shared_ptr<KRImage>>& loadThumbnailAction() const override
    {
        return loadThumbnail_;
    }

    const std::shared_ptr<KRBook> book;
    const QString path;

private:
    rx::Action<void, std::shared_ptr<KRImage>> loadImage_;
    rx::Action<void, std::shared_ptr<KRImage>> loadThumbnail_;
};

} // namespace library
