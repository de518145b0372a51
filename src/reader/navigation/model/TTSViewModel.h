#pragma once

#include "rx/Rx.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/adapters/SpeechControllerProtocol.h"
#include "shell/adapters/StorageEntityProtocol.h"

#include <memory>

namespace reader {

// The read-aloud view model as the reader holds it.
class TTSViewModelProtocol {
public:
    virtual ~TTSViewModelProtocol() = default;

    // Stops or keeps the speech after a navigation, by the speech's state.
    virtual void stopForNavigation() = 0;
    // Starts reading aloud at the location.
    virtual void readAloud(const KRBookLocation& location) = 0;
    // The read-aloud bar's taps, for the view model's life: skips while
    // speaking; play/pause resumes, starts at the page or pauses.
    virtual void bindControls(rx::Observable<rx::Unit> skipBack, rx::Observable<rx::Unit> playPause,
        rx::Observable<rx::Unit> skipForward, rx::Observable<rx::Unit> settings,
        rx::Observable<rx::Unit> readFromScrollLocation)
        = 0;

    // Emits when read-aloud is to be switched off.
    rx::PublishRelay<rx::Unit> _shouldTurnOffTTS;
    rx::BehaviorRelay<bool> _ttsIsActivelyReading { false };
    rx::BehaviorRelay<bool> _ttsShouldAllowSkipping { false };
    rx::BehaviorRelay<bool> _ttsFinishedReading { false };
    rx::BehaviorRelay<bool> _ttsAutoscrollEnabled { true };
    rx::BehaviorRelay<bool> _shouldShowTTSOnboardingRecenter { false };
};

// The read-aloud view model of one open book over the page view's speech
// controller: follows the reader's read-aloud switch and the navigation.
class TTSViewModel : public rx::ReactiveViewModel,
                     public TTSViewModelProtocol,
                     public std::enable_shared_from_this<TTSViewModel> {
public:
    // Each false on ttsIsOn stops the speech and turns automatic scrolling
    // back on.
    static std::shared_ptr<TTSViewModel> make(std::shared_ptr<BookProtocol> book,
        std::shared_ptr<SpeechControllerProtocol> speechController, rx::Observable<bool> ttsIsOn,
        std::shared_ptr<StorageEntityProtocol> userLevelStorage);

    void stopForNavigation() override;
    void readAloud(const KRBookLocation& location) override;
    void bindControls(rx::Observable<rx::Unit> skipBack, rx::Observable<rx::Unit> playPause,
        rx::Observable<rx::Unit> skipForward, rx::Observable<rx::Unit> settings,
        rx::Observable<rx::Unit> readFromScrollLocation) override;
    void playPause();

    rx::PublishRelay<rx::Unit> _shouldShowTTSSettings;

    const std::shared_ptr<BookProtocol> book;
    const std::shared_ptr<SpeechControllerProtocol> speechController;
    const std::shared_ptr<StorageEntityProtocol> userLevelStorage;

private:
    TTSViewModel(std::shared_ptr<BookProtocol> book,
        std::shared_ptr<SpeechControllerProtocol> speechController,
        std::shared_ptr<StorageEntityProtocol> userLevelStorage);
    void updateSpeechState();
};

} // namespace reader
