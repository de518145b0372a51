#pragma once

#include "engine/pageview/KRBookReaderProtocol.h"
#include "shell/adapters/StorageEntityProtocol.h"

#include <QString>

#include <functional>
#include <memory>

namespace reader {

class ReaderViewModel;

// Text size, zoom, fitting and facing pages of one book tab's page: the
// menu's steps and states, and the stored fitting and scale of the book.
class ReaderPageGeometry {
public:
    static inline const QString bookFitWidthKey = QStringLiteral("BookFitWidthKey");
    static inline const QString bookFitHeightKey = QStringLiteral("BookFitHeightKey");
    static inline const QString bookScaleKey = QStringLiteral("BookScaleKey");
    // The book's own state entity; made when it is first written.
    using BookState = std::function<std::shared_ptr<StorageEntityProtocol>()>;

    ReaderPageGeometry(KRBookReaderProtocol& page, ReaderViewModel* model, BookState bookState);

    // One tenth of the range a step, at least one size.
    void increaseTextSizeOrZoom();
    void decreaseTextSizeOrZoom();
    bool canIncreaseTextSize() const;
    bool canDecreaseTextSize() const;
    bool canZoomIn() const;
    bool canZoomOut() const;
    // 0 off, 1 on, 2 not offered by the page.
    int facingPagesState() const;
    int fitWidthState() const;
    int fitHeightState() const;
    void toggleFacingPages();
    void toggleFitWidth();
    void toggleFitHeight();
    void fitWidth();
    void fitHeight();
    void setScale(double scale);
    // The page's colour mode while its content controls are on; 0 otherwise.
    int currentContentMode() const;

private:
    KRBookReaderProtocol& page_;
    ReaderViewModel* model_;
    BookState bookState_;
};

} // namespace reader
