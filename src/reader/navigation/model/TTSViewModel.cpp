#include "reader/navigation/model/TTSViewModel.h"

namespace reader {

TTSViewModel::TTSViewModel(std::shared_ptr<BookProtocol> book,
    std::shared_ptr<SpeechControllerProtocol> speechController,
    std::shared_ptr<StorageEntityProtocol> userLevelStorage)
    : book(std::move(book))
    , speechController(std::move(speechController))
    , userLevelStorage(std::move(userLevelStorage))
{
}

std::shared_ptr<TTSViewModel> TTSViewModel::make(std::shared_ptr<BookProtocol> book,
    std::shared_ptr<SpeechControllerProtocol> speechController, rx::Observable<bool> ttsIsOn,
    std::shared_ptr<StorageEntityProtocol> userLevelStorage)
{
    std::shared_ptr<TTSViewModel> model(
        new TTSViewModel(std::move(book), std::move(speechController), std::move(userLevelStorage)));
    model->disposeBag.add(ttsIsOn.subscribe(rx::weakly(model, [](TTSViewModel& self, bool on) {
        if (on || !self.speechController)
            return;
        self.speechController->stopSpeaking();
        self.speechController->enableAutoScroll();
        self.updateSpeechState();
    })));
    return model;
}

void TTSViewModel::stopForNavigation()
{
    auto& speech = speechController;
    if (!speech || !speech->isSpeaking())
        return;
    if (speech->isPaused() && !speech->isAutoScrolling()) {
        speech->stopSpeaking();
        speech->enableAutoScroll();
    } else if (!speech->isPaused() && speech->isAutoScrolling() && !speech->isTurningPage()) {
        speech->stopSpeaking();
    }
    updateSpeechState();
}

void TTSViewModel::readAloud(const KRBookLocation& location)
{
    if (!speechController)
        return;
    _ttsFinishedReading.accept(false);
    speechController->playFromLocation(location);
    updateSpeechState();
}

void TTSViewModel::updateSpeechState()
{
    const bool speaking = speechController->isSpeaking();
    _ttsShouldAllowSkipping.accept(speaking);
    _ttsIsActivelyReading.accept(speaking && !speechController->isPaused());
    _ttsAutoscrollEnabled.accept(
        _ttsShouldAllowSkipping.value() ? speechController->isAutoScrolling() : true);
}

} // namespace reader
