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

void TTSViewModel::playPause()
{
    if (!speechController)
        return;
    if (!speechController->isSpeaking() || speechController->isPaused()) {
        _ttsFinishedReading.accept(false);
        if (speechController->isPaused())
            speechController->resumeSpeaking();
        else
            speechController->playFromScrollLocation();
    } else {
        speechController->pauseSpeaking();
    }
    updateSpeechState();
}

void TTSViewModel::bindControls(rx::Observable<rx::Unit> skipBack, rx::Observable<rx::Unit> playPauseTaps,
    rx::Observable<rx::Unit> skipForward, rx::Observable<rx::Unit> settings,
    rx::Observable<rx::Unit> readFromScrollLocation)
{
    const std::weak_ptr<TTSViewModel> weak = weak_from_this();
    disposeBag.add(skipBack.subscribe(rx::weakly(weak, [](TTSViewModel& self, rx::Unit) {
        if (self.speechController && self.speechController->isSpeaking())
            self.speechController->skipBack();
    })));
    disposeBag.add(skipForward.subscribe(rx::weakly(weak, [](TTSViewModel& self, rx::Unit) {
        if (self.speechController && self.speechController->isSpeaking())
            self.speechController->skipForward();
    })));
    disposeBag.add(
        playPauseTaps.subscribe(rx::weakly(weak, [](TTSViewModel& self, rx::Unit) { self.playPause(); })));
    disposeBag.add(settings.subscribe(rx::weakly(
        weak, [](TTSViewModel& self, rx::Unit) { self._shouldShowTTSSettings.accept(rx::Unit()); })));
    disposeBag.add(readFromScrollLocation.subscribe(rx::weakly(weak, [](TTSViewModel& self, rx::Unit) {
        if (!self.speechController)
            return;
        self._ttsFinishedReading.accept(false);
        self.speechController->playFromScrollLocation();
        self.updateSpeechState();
    })));
}

void TTSViewModel::updateSpeechState()
{
    if (!speechController)
        return;
    const bool speaking = speechController->isSpeaking();
    _ttsShouldAllowSkipping.accept(speaking);
    _ttsIsActivelyReading.accept(speaking && !speechController->isPaused());
    _ttsAutoscrollEnabled.accept(
        _ttsShouldAllowSkipping.value() ? speechController->isAutoScrolling() : true);
}

} // namespace reader
