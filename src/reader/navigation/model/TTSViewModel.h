#pragma once

#include "engine/speech/KRBookSpeechController.h"
#include "rx/Rx.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/adapters/SpeechControllerProtocol.h"
#include "shell/adapters/StorageEntityProtocol.h"
#include "shell/analytics/AnalyticsLogger.h"

#include <memory>
#include <optional>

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
                     public KRBookSpeechControllerDelegate,
                     public shell::AnalyticsLoggable,
                     public std::enable_shared_from_this<TTSViewModel> {
public:
    static inline const QString ifThereIsASpeedStoredKey = QStringLiteral("IfThereIsASpeedStored");
    static inline const QString speedSettingKey = QStringLiteral("speedSettingKey");
    static inline const QString readAltTextKey = QStringLiteral("readAltTextKey");
    static inline const QString hasSeenOnboardingKey = QStringLiteral("UserHasSeenTTSOnboarding");
    static constexpr double onboardingSeconds = 10.0;
    static constexpr float lowestSliderPosition = 0.0001f;
    static constexpr float highestSliderPosition = 0.9999f;

    // Each false on ttsIsOn stops the speech and turns automatic scrolling
    // back on. The model listens to the speech's reports.
    static std::shared_ptr<TTSViewModel> make(std::shared_ptr<BookProtocol> book,
        std::shared_ptr<SpeechControllerProtocol> speechController, rx::Observable<bool> ttsIsOn,
        std::shared_ptr<StorageEntityProtocol> userLevelStorage);

    void stopForNavigation() override;
    void readAloud(const KRBookLocation& location) override;
    void bindControls(rx::Observable<rx::Unit> skipBack, rx::Observable<rx::Unit> playPause,
        rx::Observable<rx::Unit> skipForward, rx::Observable<rx::Unit> settings,
        rx::Observable<rx::Unit> readFromScrollLocation) override;
    void playPause();
    void play();
    void pause();

    // The re-center button: back to the spoken text, following it again.
    void bindRecenter(rx::Observable<rx::Unit> taps);
    // The user turned or scrolled the page: a paused reading is abandoned, a
    // running one goes on without moving the page.
    void bindUserPageEvents(
        rx::Observable<rx::Unit> userChangedPage, rx::Observable<rx::Unit> userScrolledPage);

    // The slider position (clamped to 0.0001 to 0.9999) covers the middle half
    // of the engine's rates; answers the rate set, which is stored.
    float setSpeakingRate(float sliderPosition);
    float sliderPosition(float rate) const;
    // Whether images' alternative texts are read: stored, and told to the
    // running speech at once.
    void setReadAltText(bool read);
    void loadSpeechSettings();
    bool hasSeenTTSOnboarding() const;
    void markTTSOnboardingSeen();

    // The speech engine's voices, the speaking one, and a choice of one.
    QStringList availableVoices() const;
    QString currentVoice() const;
    bool chooseVoice(const QString& name);

    // The settings popup's bindings to the model; replacing one ends the
    // earlier binding.
    std::unique_ptr<rx::DisposeBag> readAloudSettingsCellBag;
    std::unique_ptr<rx::DisposeBag> readAloudAltTextBag;

    // The speech's reports: each one refreshes the reading state; a stop
    // that read the text to its end makes ttsFinishedReading deliver true,
    // then false.
    void willSpeakTextRangeOfBlock(
        const KRSpeechTextBlock& block, std::int32_t start, std::int32_t length) override;
    void beginSpeakingTextBlock(const KRSpeechTextBlock& block) override;
    void endSpeakingTextBlock(const KRSpeechTextBlock& block) override;
    void speakingStarted() override;
    void speakingPaused() override;
    void speakingStopped(bool finished) override;
    void handleInterruption(bool began) override;

    rx::PublishRelay<rx::Unit> _shouldShowTTSSettings;
    rx::BehaviorRelay<float> _ttsSpeakingRate { 0.5f };
    rx::BehaviorRelay<bool> _readAltText { false };
    rx::BehaviorRelay<bool> _shouldShowTTSOnboardingReadFromHere { false };

    const std::shared_ptr<BookProtocol> book;
    const std::shared_ptr<SpeechControllerProtocol> speechController;
    const std::shared_ptr<StorageEntityProtocol> userLevelStorage;

private:
    TTSViewModel(std::shared_ptr<BookProtocol> book,
        std::shared_ptr<SpeechControllerProtocol> speechController,
        std::shared_ptr<StorageEntityProtocol> userLevelStorage);
    void updateSpeechState();
    void logWithBook(shell::AnalyticsEvent event) const;
    void applyPendingSettings();

    std::shared_ptr<KRBookSpeechControllerCallback> callback_;
    std::optional<float> pendingRate_;
    std::optional<bool> pendingAltText_;
    void autoscrollChanged(bool enabled);
};

} // namespace reader
