/*
 * Chooses and prepares the display-option controller for a page view. Each prepare() call decides
 * afresh from the page view's content controls, so one maker may come to hold both controllers. A
 * controller is made the first time its branch is taken and is then reused, with its contents
 * filled in again at every call.
 */
#include "reader/panels/options/ViewOptionsMaker.h"

#include "platform/Localization.h"
#include "reader/core/model/ReaderViewModel.h"
#include "reader/panels/options/ContentControlsViewController.h"
#include "reader/panels/options/ReaderOptionsViewController.h"
#include "reader/panels/options/Storyboards.h"
#include "toolkit/views/StoryboardInstantiation.h"

namespace options {

ViewOptionsMaker::ViewOptionsMaker() = default;

ViewOptionsMaker::~ViewOptionsMaker()
{
    // The QPointers turn null if a controller was destroyed elsewhere, and deleting null does
    // nothing, so neither is deleted twice.
    delete contentControls_.data();
    delete readerOptions_.data();
}

ContentControlsViewController* ViewOptionsMaker::contentControls() const
{
    return contentControls_;
}

ReaderOptionsViewController* ViewOptionsMaker::readerOptions() const
{
    return readerOptions_;
}

ViewOptionsMaker::Prepared ViewOptionsMaker::prepare(
    const std::shared_ptr<shell::AppConfiguration>& appConfig,
    const std::shared_ptr<reader::ReaderViewModel>& readerViewModel,
    const std::shared_ptr<reader::ReaderPageView>& pageView,
    toolkit::WeakRef<reader::ReaderCoordinatorProtocol> coordinator)
{
    registerStoryboardScenes();
    const auto storyboard = platform::Storyboard::named("Reader");
    // A page view offers content controls when it has them and they are on.
    auto* controls = pageView ? pageView->contentControls() : nullptr;
    // A null page view, or one whose content controls are switched off, falls through to the
    // reader options.
    if (controls && controls->areContentControlsEnabled()) {
        if (!contentControls_) {
            contentControls_ = toolkit::instantiateController<ContentControlsViewController>(storyboard);
            contentControls_->view();
        }
        contentControls_->refreshControls();
        contentControls_->populate(appConfig, readerViewModel, pageView, std::move(coordinator));
        return { contentControls_, platform::localized("View Options") };
    }
    if (!readerOptions_) {
        readerOptions_ = toolkit::instantiateController<ReaderOptionsViewController>(storyboard);
        readerOptions_->readerViewModel = readerViewModel;
    }
    // The controller holds the view model weakly, so it is handed over again at each showing,
    // before the view is loaded.
    readerOptions_->readerViewModel = readerViewModel;
    readerOptions_->view();
    readerOptions_->populate(std::move(coordinator), pageView);
    return { readerOptions_, platform::localized("font_controls_title") };
}

} // namespace options
