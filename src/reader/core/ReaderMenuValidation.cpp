#include "reader/core/ReaderMenuValidation.h"

#include "reader/core/BookContainerViewController.h"
#include "reader/core/model/ReaderViewModel.h"

namespace reader {

namespace {

// 0 off, 1 on, 2 not offered: a check mark, or a disabled item.
std::optional<bool> menuToggle(int state)
{
    if (state == 2)
        return std::nullopt;
    return state == 1;
}

} // namespace

ReaderMenuValidation::ReaderMenuValidation(const ReaderBookModel& bookModel, KRBookReaderProtocol& pageView,
    const ReaderViewModel& readerViewModel, const BookContainerViewController* container,
    const ReaderPageGeometry& geometry)
    : bookModel_(bookModel)
    , pageView_(pageView)
    , readerViewModel_(readerViewModel)
    , container_(container)
    , geometry_(geometry)
{
}

windows::ReaderMenuState ReaderMenuValidation::state(const Switches& switches) const
{
    windows::ReaderMenuState state;
    auto book = bookModel_.book();
    state.hasPageView = true;
    state.isSideLoaded = book && book->isSideLoaded();
    state.contentKind = book ? book->contentKind() : 1;
    state.tocEnabled = switches.tocEnabled;
    state.hasFigures = book && book->hasFigures();
    state.openedPanel = switches.openedPanel;
    if (container_) {
        state.jumpBackTitle = container_->jumpBackMenuTitle();
        state.jumpForwardTitle = container_->jumpForwardMenuTitle();
    }
    state.canIncreaseTextSize = geometry_.canIncreaseTextSize();
    state.canZoomIn = geometry_.canZoomIn();
    state.canDecreaseTextSize = geometry_.canDecreaseTextSize();
    state.canZoomOut = geometry_.canZoomOut();
    state.fitWidthState = menuToggle(geometry_.fitWidthState());
    state.fitHeightState = menuToggle(geometry_.fitHeightState());
    state.facingPagesState = menuToggle(geometry_.facingPagesState());
    state.savedFastHighlighting = readerViewModel_.savedFastHighlighting();
    state.canScrollContinuously = pageView_.canSetContinuousScroll();
    state.savedContinuousScrolling = readerViewModel_.savedContinuousScrolling();
    state.readAloudOn = switches.readAloudOn;
    state.readAloudPaused = container_ && container_->readAloudPaused;
    state.canSkipReadAloud = container_ && container_->canSkipReadAloud();
    state.assignmentOpen = switches.assignmentOpen;
    state.hasNextPage = pageView_.hasNextPage();
    state.hasPreviousPage = pageView_.hasPreviousPage();
    state.locationSliderValue = readerViewModel_._scrubberValue.value();
    return state;
}

} // namespace reader
