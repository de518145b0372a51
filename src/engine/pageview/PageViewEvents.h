#pragma once

// The elements of the page view's event streams. Every stream is hot (no
// replay), delivers on the main thread and completes when the page view is
// destroyed.

#include "engine/books/KRBookLocation.h"
#include "engine/highlights/KRHighlightCollection.h"
#include "engine/pageview/KRBookReaderDelegate.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// selectionChanged: hasSelection = a non-empty selection exists; menuWanted =
// it is finished (mouse released, keyboard selection ended) and wants a menu.
// A clearing is (false, false, null, nothing).
struct KRSelectionChangedEvent {
    bool hasSelection = false;
    bool menuWanted = false;
    std::shared_ptr<KRPopupMenuLocation> location;
    std::optional<KRBookTextRange> range;
};

// highlightSelected: a click on an existing highlight.
struct KRHighlightSelectedEvent {
    KRHighlightToken token;
    std::shared_ptr<KRPopupMenuLocation> location;
    bool unused = false;
};

// highlightCreated: after createHighlight, with the same user data.
struct KRHighlightCreatedEvent {
    KRHighlightToken token;
    QString userData;
    std::shared_ptr<KRPopupMenuLocation> location;
};

// imageSelected: a click on a page image; path is inside the book (for
// KRBook::loadImage(fromPath:)).
struct KRImageSelectedEvent {
    KRBookLocation location;
    QString imagePath;
    QString altText;
    std::shared_ptr<KRPopupMenuLocation> menuLocation;
};

// didEndScrollDragging.
struct KRScrollDraggingEndedEvent {
    QPoint point;
    QSize size;
};

// didChangeLayout: the pages were laid out anew (the shown chapter's page
// count, and with it whether a next or previous page exists, may differ).
// Reported after the page shows in its new layout.
struct KRLayoutChangedEvent {
    enum class Cause {
        Resize, // the view changed size
        TextSize,
        Font,
        Display, // line height, margin, colour mode, scrolling or facing pages
        Zoom, // fixed layout: scale or fit
    };
    Cause cause = Cause::Display;
    KRBookLocation location; // where the page shows after the change
};
