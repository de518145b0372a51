#pragma once

#include "engine/books/KRBookLocation.h"
#include "shell/adapters/SpeechControllerProtocol.h"

#include <memory>

namespace reader {

// The publisher's content controls of a reflowable book: font, colour mode,
// line height and page margin.
class ReaderContentControls {
public:
    virtual ~ReaderContentControls() = default;

    virtual bool areContentControlsEnabled() const = 0;
    // A font raw value (0 to 6).
    virtual int getFont() const = 0;
    virtual void setFont(int font) = 0;
    // A content mode (0 day, 1 night, 2 sepia, 3 cyan).
    virtual int getMode() const = 0;
    virtual void setMode(int mode) = 0;
    virtual float getLineHeight() const = 0;
    virtual void setLineHeight(float lineHeight) = 0;
    virtual float getPageMargin() const = 0;
    virtual void setPageMargin(float margin) = 0;
    // All four at once (one relayout).
    virtual void setAll(int font, float lineHeight, float pageMargin, int mode) = 0;
    virtual void resetAllToDefault() = 0;
};

// The page view of one open book as the reader drives it: text size, zoom
// and fit, facing pages, continuous scrolling, navigation and read-aloud.
class ReaderPageView {
public:
    virtual ~ReaderPageView() = default;

    virtual bool canSetTextSize() const = 0;
    virtual int textSize() const = 0;
    virtual void setTextSize(int size) = 0;
    virtual int minTextSize() const = 0;
    virtual int maxTextSize() const = 0;

    virtual bool canZoom() const = 0;
    virtual double scale() const = 0;
    virtual void setScale(double scale) = 0;
    virtual double minScale() const = 0;
    virtual double maxScale() const = 0;

    virtual bool canFitWidth() const = 0;
    virtual bool isFittingWidth() const = 0;
    virtual bool canFitHeight() const = 0;
    virtual bool isFittingHeight() const = 0;
    virtual void fitToWidth() = 0;
    virtual void fitToHeight() = 0;

    virtual bool canSetFacingPages() const = 0;
    virtual bool isShowingFacingPages() const = 0;
    virtual void setPreferFacingPages(bool prefer) = 0;

    virtual bool canSetContinuousScroll() const = 0;
    virtual void setContinuousScroll(bool on) = 0;
    virtual void setFastHighlightMode(bool on) = 0;
    virtual void setSwipeOrientationVertical(bool vertical) = 0;

    // None for a book without publisher content controls. Owned by the page
    // view.
    virtual ReaderContentControls* contentControls() const = 0;

    virtual void navigate(const KRBookLocation& location) = 0;

    // Every page view has one.
    virtual std::shared_ptr<SpeechControllerProtocol> speechController() const = 0;
};

} // namespace reader
