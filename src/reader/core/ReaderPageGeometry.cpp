#include "reader/core/ReaderPageGeometry.h"

#include "reader/core/model/ReaderViewModel.h"

#include <algorithm>

namespace reader {

ReaderPageGeometry::ReaderPageGeometry(
    KRBookReaderProtocol& page, ReaderViewModel* model, BookState bookState)
    : page_(page)
    , model_(model)
    , bookState_(std::move(bookState))
{
}

void ReaderPageGeometry::increaseTextSizeOrZoom()
{
    auto& page = page_;
    if (page.canSetTextSize()) {
        // At least one step, and never past the largest size.
        const int step = std::max(1, (page.maxTextSize() - page.minTextSize()) / 10);
        model_->setTextSize(std::min(page.maxTextSize(), page.textSize() + step));
    } else if (page.canZoom()) {
        const double step = (page.maxScale() - page.minScale()) / 10.0;
        page.setScale(std::min(page.maxScale(), page.scale() + step));
    }
}

void ReaderPageGeometry::decreaseTextSizeOrZoom()
{
    auto& page = page_;
    if (page.canSetTextSize()) {
        const int step = std::max(1, (page.maxTextSize() - page.minTextSize()) / 10);
        model_->setTextSize(std::max(page.minTextSize(), page.textSize() - step));
    } else if (page.canZoom()) {
        const double step = (page.maxScale() - page.minScale()) / 10.0;
        page.setScale(std::max(page.minScale(), page.scale() - step));
    }
}

bool ReaderPageGeometry::canIncreaseTextSize() const
{
    return page_.canSetTextSize() && page_.textSize() < page_.maxTextSize();
}

bool ReaderPageGeometry::canDecreaseTextSize() const
{
    return page_.canSetTextSize() && page_.minTextSize() < page_.textSize();
}

bool ReaderPageGeometry::canZoomIn() const
{
    return page_.canZoom() && page_.scale() < page_.maxScale();
}

bool ReaderPageGeometry::canZoomOut() const
{
    return page_.canZoom() && page_.minScale() < page_.scale();
}

int ReaderPageGeometry::facingPagesState() const
{
    if (!page_.canSetFacingPages())
        return 2;
    return page_.isShowingFacingPages() ? 1 : 0;
}

int ReaderPageGeometry::fitWidthState() const
{
    if (!page_.canFitWidth())
        return 2;
    return page_.isFittingWidth() ? 1 : 0;
}

int ReaderPageGeometry::fitHeightState() const
{
    if (!page_.canFitHeight())
        return 2;
    return page_.isFittingHeight() ? 1 : 0;
}

void ReaderPageGeometry::toggleFacingPages()
{
    if (page_.canSetFacingPages())
        model_->setFacingPages(!page_.isShowingFacingPages());
}

void ReaderPageGeometry::toggleFitWidth()
{
    if (!page_.canFitWidth())
        return;
    if (!page_.isFittingWidth())
        fitWidth();
    else
        setScale(page_.scale());
}

void ReaderPageGeometry::toggleFitHeight()
{
    if (!page_.canFitHeight())
        return;
    if (!page_.isFittingHeight())
        fitHeight();
    else
        setScale(page_.scale());
}

void ReaderPageGeometry::fitWidth()
{
    if (!page_.canFitWidth())
        return;
    model_->fitWidth();
    if (auto state = bookState_ ? bookState_() : nullptr) {
        state->setBool(true, bookFitWidthKey);
        state->setBool(false, bookFitHeightKey);
        state->setFloat(-1.0, bookScaleKey);
    }
}

void ReaderPageGeometry::fitHeight()
{
    if (!page_.canFitHeight())
        return;
    model_->fitHeight();
    if (auto state = bookState_ ? bookState_() : nullptr) {
        state->setBool(false, bookFitWidthKey);
        state->setBool(true, bookFitHeightKey);
        state->setFloat(-1.0, bookScaleKey);
    }
}

void ReaderPageGeometry::setScale(double scale)
{
    if (!page_.canZoom())
        return;
    page_.setScale(scale);
    if (auto state = bookState_ ? bookState_() : nullptr) {
        state->setBool(false, bookFitWidthKey);
        state->setBool(false, bookFitHeightKey);
        state->setFloat(scale, bookScaleKey);
    }
}

int ReaderPageGeometry::currentContentMode() const
{
    auto* controls = page_.contentControls();
    if (!controls || !controls->areContentControlsEnabled())
        return 0;
    return model_ ? model_->savedMode().value_or(0) : 0;
}

} // namespace reader
