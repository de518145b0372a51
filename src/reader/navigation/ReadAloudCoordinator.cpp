/*
 * Starts speech from a chosen place in one reader tab and builds the tab's read-aloud settings
 * controller on first request. The reader view model is held weakly and locked at each use, so a
 * request to read after it has gone does nothing.
 */
#include "reader/navigation/ReadAloudCoordinator.h"

#include "reader/core/model/ReaderViewModel.h"
#include "reader/navigation/TTSViewController.h"
#include "reader/navigation/model/TTSViewModel.h"

namespace navigation {

ReadAloudCoordinator::ReadAloudCoordinator(std::weak_ptr<reader::ReaderViewModel> readerViewModel,
    std::shared_ptr<shell::AppConfiguration> appConfig, QObject* owner)
    : readerViewModel_(std::move(readerViewModel))
    , appConfig_(std::move(appConfig))
    , owner_(owner)
{
}

ReadAloudCoordinator::~ReadAloudCoordinator()
{
    // The owner may have deleted the controller already; the QPointer is null then and the delete
    // has no effect.
    delete ttsVC_.data();
}

std::shared_ptr<reader::TTSViewModel> ReadAloudCoordinator::ttsViewModel() const
{
    const auto model = readerViewModel_.lock();
    return model ? std::dynamic_pointer_cast<reader::TTSViewModel>(model->ttsViewModel()) : nullptr;
}

void ReadAloudCoordinator::readAloud(const KRBookLocation& location)
{
    const auto model = readerViewModel_.lock();
    if (!model)
        return;
    // Going through false gives the switch's subscribers a change to true even if it was already
    // on.
    model->_ttsIsOn.accept(false);
    model->_ttsIsOn.accept(true);
    model->ttsViewModel()->readAloud(location);
}

TTSViewController* ReadAloudCoordinator::ttsViewController()
{
    if (!ttsVC_) {
        ttsVC_ = new TTSViewController(owner_.data());
        ttsVC_->readerViewModel = readerViewModel_;
        ttsVC_->ttsViewModel = ttsViewModel();
        ttsVC_->appConfig = appConfig_;
        ttsVC_->view();
    }
    return ttsVC_;
}

} // namespace navigation
