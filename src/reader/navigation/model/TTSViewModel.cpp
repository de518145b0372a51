/*
 * Drives the speech controller from the reader's taps, page moves and read-aloud switch, and
 * publishes the resulting state through relays. Commands go to the controller first;
 * updateSpeechState then reads the controller back and fills the relays, and the speech's own
 * reports end in the same refresh. Stored settings are loaded by make but wait in pendingRate_ and
 * pendingAltText_ until a start applies them. Subscriptions and timers hold the model weakly, so
 * it has to be owned by a shared_ptr, as make arranges. Without a controller the speech commands
 * do nothing.
 */
#include "reader/navigation/model/TTSViewModel.h"

#include "platform/MainClock.h"

#include <algorithm>
#include <utility>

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
    // Switching on does not start any speech; only switching off acts here.
    model->disposeBag.add(ttsIsOn.subscribe(rx::weakly(model, [](TTSViewModel& self, bool on) {
        if (on || !self.speechController)
            return;
        self.speechController->stopSpeaking();
        self.speechController->enableAutoScroll();
        self.updateSpeechState();
    })));
    // The relay delivers its current value on subscription; skip(1) drops that one, so
    // autoscrollChanged runs only on real changes and not for the repeated values
    // updateSpeechState accepts.
    model->disposeBag.add(
        model->_ttsAutoscrollEnabled.asObservable().distinctUntilChanged().skip(1).subscribe(
            rx::weakly(model, [](TTSViewModel& self, bool enabled) { self.autoscrollChanged(enabled); })));
    if (model->speechController) {
        // The callback refers to the model weakly while the model owns the callback, so the two do
        // not keep each other alive.
        model->callback_ = std::make_shared<KRBookSpeechControllerCallback>(
            std::weak_ptr<KRBookSpeechControllerDelegate>(model));
        model->speechController->setDelegate(model->callback_);
    }
    model->loadSpeechSettings();
    return model;
}

// Speech that is paused and no longer followed is given up, and following is turned back on for
// the next start. Running speech that is followed stops too, unless it is turning a page itself,
// since that movement must not end the reading. Running speech that is not followed, and paused
// speech that still is, are left as they are.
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

// The pending settings must reach the controller before playback begins, or the first words would
// be spoken with its previous rate and alt text choice.
void TTSViewModel::readAloud(const KRBookLocation& location)
{
    if (!speechController)
        return;
    _ttsFinishedReading.accept(false);
    applyPendingSettings();
    speechController->playFromLocation(location);
    updateSpeechState();
    logWithBook(shell::AnalyticsEvent::tts_play_from_location);
}

// Paused speech resumes where it was; in other states reading starts at the scroll location, even
// if speech is already running. playPause therefore calls this only when speech is silent or
// paused.
void TTSViewModel::play()
{
    if (!speechController)
        return;
    _ttsFinishedReading.accept(false);
    applyPendingSettings();
    if (speechController->isPaused())
        speechController->resumeSpeaking();
    else
        speechController->playFromScrollLocation();
    updateSpeechState();
    logWithBook(shell::AnalyticsEvent::tts_play);
}

void TTSViewModel::pause()
{
    if (!speechController)
        return;
    speechController->pauseSpeaking();
    updateSpeechState();
    logWithBook(shell::AnalyticsEvent::tts_pause);
}

void TTSViewModel::logWithBook(shell::AnalyticsEvent event) const
{
    logEvent(event, { { QStringLiteral("qzid"), book ? book->identifier() : QString() } });
}

// Using the button also counts as having learned it, so the onboarding hints are hidden and
// recorded as seen. Each call adds a further binding that lasts as long as the model.
void TTSViewModel::bindRecenter(rx::Observable<rx::Unit> taps)
{
    disposeBag.add(taps.subscribe(rx::weakly(weak_from_this(), [](TTSViewModel& self, rx::Unit) {
        self.logWithBook(shell::AnalyticsEvent::tts_recenter);
        if (self.speechController) {
            self.speechController->scrollToHighlight();
            self.speechController->enableAutoScroll();
        }
        self.updateSpeechState();
        self.markTTSOnboardingSeen();
    })));
}

void TTSViewModel::bindUserPageEvents(
    rx::Observable<rx::Unit> userChangedPage, rx::Observable<rx::Unit> userScrolledPage)
{
    // Turning following off for running speech makes updateSpeechState publish false for
    // autoscroll, which in turn leads to autoscrollChanged and the onboarding hints.
    const auto moved = [](TTSViewModel& self, rx::Unit) {
        auto& speech = self.speechController;
        if (!speech || !speech->isSpeaking())
            return;
        if (speech->isPaused()) {
            speech->stopSpeaking();
            speech->enableAutoScroll();
        } else {
            speech->disableAutoScroll();
        }
        self.updateSpeechState();
    };
    disposeBag.add(userChangedPage.subscribe(rx::weakly(weak_from_this(), moved)));
    disposeBag.add(userScrolledPage.subscribe(rx::weakly(weak_from_this(), moved)));
}

// Shows the hints when following is lost and they have not been seen yet. They go away after
// onboardingSeconds or on a re-center tap, whichever comes first; the timer does nothing if the
// model is gone by then.
void TTSViewModel::autoscrollChanged(bool enabled)
{
    if (enabled || hasSeenTTSOnboarding())
        return;
    _shouldShowTTSOnboardingReadFromHere.accept(true);
    _shouldShowTTSOnboardingRecenter.accept(true);
    platform::mainAfter(onboardingSeconds, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->markTTSOnboardingSeen();
    });
}

// Without storage this stays false, so the hints return each time following is lost.
bool TTSViewModel::hasSeenTTSOnboarding() const
{
    return userLevelStorage && userLevelStorage->getBool(hasSeenOnboardingKey);
}

void TTSViewModel::markTTSOnboardingSeen()
{
    _shouldShowTTSOnboardingReadFromHere.accept(false);
    _shouldShowTTSOnboardingRecenter.accept(false);
    if (userLevelStorage)
        userLevelStorage->setBool(true, hasSeenOnboardingKey);
}

// Maps the slider linearly onto the middle half of the rates. With engine rates from 0 to 1,
// position 0.5 gives 0.25 + 0.5 * 0.5 = 0.5, and the slider's ends give about 0.25 and 0.75.
// Without a controller it answers 0 and neither publishes nor stores anything.
float TTSViewModel::setSpeakingRate(float position)
{
    const float s = std::clamp(position, lowestSliderPosition, highestSliderPosition);
    if (!speechController)
        return 0.0f;
    const float low = speechController->minimumSpeechRate();
    const float range = speechController->maximumSpeechRate() - low;
    const float rate = low + 0.25f * range + 0.5f * range * s;
    // A rate still waiting from loadSpeechSettings would otherwise replace this choice at the next
    // start.
    pendingRate_.reset();
    speechController->setSpeechRate(rate);
    _ttsSpeakingRate.accept(s);
    // The rate is stored, not the position, so loadSpeechSettings has to convert it back with
    // sliderPosition.
    if (userLevelStorage)
        userLevelStorage->setFloat(double(rate), speedSettingKey);
    return rate;
}

// The inverse of setSpeakingRate. With rates from 0 to 1, a rate of 0.5 gives 0.5, while 0.1 gives
// -0.3 and is clamped to the lowest position. An empty range answers the middle, which avoids
// dividing by zero.
float TTSViewModel::sliderPosition(float rate) const
{
    if (!speechController)
        return 0.5f;
    const float low = speechController->minimumSpeechRate();
    const float range = speechController->maximumSpeechRate() - low;
    if (range <= 0.0f)
        return 0.5f;
    const float s = (rate - (low + 0.25f * range)) / (0.5f * range);
    return std::clamp(s, lowestSliderPosition, highestSliderPosition);
}

// The choice is published and stored even without a controller. Dropping the pending value keeps a
// later start from bringing the loaded choice back.
void TTSViewModel::setReadAltText(bool read)
{
    _readAltText.accept(read);
    if (userLevelStorage)
        userLevelStorage->setBool(read, readAltTextKey);
    // The running speech takes the choice at once.
    pendingAltText_.reset();
    if (speechController)
        speechController->setIncludeAltText(read);
}

void TTSViewModel::loadSpeechSettings()
{
    if (!userLevelStorage || !speechController)
        return;
    // The stored choices are read now and given to the speech when it first
    // starts, so that merely making the model leaves the speech alone.
    if (userLevelStorage->getBool(ifThereIsASpeedStoredKey)) {
        const float rate = float(userLevelStorage->getFloat(speedSettingKey));
        pendingRate_ = rate;
        _ttsSpeakingRate.accept(sliderPosition(rate));
    } else {
        // With no speed stored, the middle of the engine's range is used, which is slider position
        // 0.5: for rates 0 to 1, 0.25 + 0.25 = 0.5. The flag is set along with the rate, so the
        // next load takes the branch above.
        const float low = speechController->minimumSpeechRate();
        const float range = speechController->maximumSpeechRate() - low;
        const float rate = low + 0.25f * range + 0.5f * range * 0.5f;
        pendingRate_ = rate;
        _ttsSpeakingRate.accept(0.5f);
        userLevelStorage->setFloat(double(rate), speedSettingKey);
        userLevelStorage->setBool(true, ifThereIsASpeedStoredKey);
    }
    pendingAltText_ = userLevelStorage->getBool(readAltTextKey);
    _readAltText.accept(*pendingAltText_);
}

// Each exchange empties its optional, so a loaded value is handed over once and later starts leave
// the controller's settings alone.
void TTSViewModel::applyPendingSettings()
{
    if (!speechController)
        return;
    if (pendingRate_)
        speechController->setSpeechRate(*std::exchange(pendingRate_, std::nullopt));
    if (pendingAltText_)
        speechController->setIncludeAltText(*std::exchange(pendingAltText_, std::nullopt));
}

QStringList TTSViewModel::availableVoices() const
{
    return speechController ? speechController->availableVoices() : QStringList();
}

QString TTSViewModel::currentVoice() const
{
    return speechController ? speechController->currentVoice() : QString();
}

// False without a controller, otherwise the controller's own answer. The choice is not written to
// userLevelStorage here.
bool TTSViewModel::chooseVoice(const QString& name)
{
    return speechController && speechController->setVoice(name);
}

void TTSViewModel::playPause()
{
    if (!speechController)
        return;
    // Paused speech still counts as speaking, so both tests are needed to tell running speech from
    // the rest.
    if (!speechController->isSpeaking() || speechController->isPaused())
        play();
    else
        pause();
}

void TTSViewModel::bindControls(rx::Observable<rx::Unit> skipBack, rx::Observable<rx::Unit> playPauseTaps,
    rx::Observable<rx::Unit> skipForward, rx::Observable<rx::Unit> settings,
    rx::Observable<rx::Unit> readFromScrollLocation)
{
    const std::weak_ptr<TTSViewModel> weak = weak_from_this();
    // Skips are ignored while silent but still work on paused speech.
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
    // Unlike play, this does not resume paused speech but starts again at the scroll location.
    disposeBag.add(readFromScrollLocation.subscribe(rx::weakly(weak, [](TTSViewModel& self, rx::Unit) {
        if (!self.speechController)
            return;
        self._ttsFinishedReading.accept(false);
        self.applyPendingSettings();
        self.speechController->playFromScrollLocation();
        self.updateSpeechState();
        self.logWithBook(shell::AnalyticsEvent::tts_play_from_location);
    })));
}

// The block and range are not used: a report is only a prompt to read the controller's state
// again.
void TTSViewModel::willSpeakTextRangeOfBlock(const KRSpeechTextBlock&, std::int32_t, std::int32_t)
{
    updateSpeechState();
}

void TTSViewModel::beginSpeakingTextBlock(const KRSpeechTextBlock&)
{
    updateSpeechState();
}

void TTSViewModel::endSpeakingTextBlock(const KRSpeechTextBlock&)
{
    updateSpeechState();
}

void TTSViewModel::speakingStarted()
{
    updateSpeechState();
}

void TTSViewModel::speakingPaused()
{
    updateSpeechState();
}

void TTSViewModel::speakingStopped(bool finished)
{
    // Must come before the refresh: if the controller is silent by then, updateSpeechState resets
    // the relay, so observers see true and then false. The other way round, true would remain.
    _ttsFinishedReading.accept(finished);
    updateSpeechState();
}

void TTSViewModel::handleInterruption(bool) { }

// Paused speech allows skipping but is not actively reading. Silence counts as following, so
// stopping after the user scrolled away publishes true again. The autoscroll relay comes last, so
// autoscrollChanged runs when the other relays are already up to date.
void TTSViewModel::updateSpeechState()
{
    if (!speechController)
        return;
    const bool speaking = speechController->isSpeaking();
    if (!speaking)
        _ttsFinishedReading.accept(false);
    _ttsShouldAllowSkipping.accept(speaking);
    _ttsIsActivelyReading.accept(speaking && !speechController->isPaused());
    _ttsAutoscrollEnabled.accept(
        _ttsShouldAllowSkipping.value() ? speechController->isAutoScrolling() : true);
}

} // namespace reader
