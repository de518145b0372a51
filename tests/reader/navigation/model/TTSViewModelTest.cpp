/*
 * Runs the read-aloud view model against a fake speech controller and checks rates, controls,
 * onboarding and stored settings. Commands go from the model to the fake, which keeps its state
 * and logs most calls; reports go back through the callback the model registers. Settings land in
 * a real store, so a second model made in the same test sees what the first one saved. Time passes
 * when the test advances its scheduler, and analytics events are collected through the shared
 * logger.
 */
#include "reader/navigation/model/TTSViewModel.h"
#include "support/StubBook.h"

#include "engine/storage/KRAppDataStore.h"
#include "platform/MainClock.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace reader;

namespace {

// A speech controller that keeps its state as the calls leave it.
class FakeSpeech : public SpeechControllerProtocol {
public:
    float minimumSpeechRate() const override { return 0.5f; }
    float maximumSpeechRate() const override { return 2.5f; }
    bool isPaused() const override { return paused; }
    bool isSpeaking() const override { return speaking; }
    bool isTurningPage() const override { return turningPage; }
    // Pausing while idle has no effect, since paused just copies speaking. Nothing is logged, so
    // tests check the flag and their expected call lists contain no pause.
    void pauseSpeaking() override { paused = speaking; }
    void stopSpeaking() override
    {
        speaking = false;
        paused = false;
        calls << "stop";
    }
    // Speaking is left as it was, because a paused speech still counts as speaking in this fake.
    void resumeSpeaking() override
    {
        paused = false;
        calls << "resume";
    }
    void playFromScrollLocation() override
    {
        speaking = true;
        paused = false;
        calls << "playFromScroll";
    }
    void playFromLocation(const KRBookLocation&) override
    {
        speaking = true;
        paused = false;
        calls << "playFromLocation";
    }
    void setSpeechRate(float value) override { rate = value; }
    void setIncludeAltText(bool include) override { altText = include; }
    void skipBack() override { calls << "skipBack"; }
    void skipForward() override { calls << "skipForward"; }
    void disableAutoScroll() override { autoScroll = false; }
    void enableAutoScroll() override { autoScroll = true; }
    bool isAutoScrolling() const override { return autoScroll; }
    void scrollToHighlight() override { calls << "scrollToHighlight"; }
    void setDelegate(std::shared_ptr<KRBookSpeechControllerCallback> c) override { callback = std::move(c); }
    // The way for a test to talk back as the engine would. The result is null before a callback is
    // set and once the callback's delegate is gone. While held, the returned pointer keeps the
    // delegate alive.
    std::shared_ptr<KRBookSpeechControllerDelegate> reports() const
    {
        return callback ? callback->delegate() : nullptr;
    }

    std::shared_ptr<KRBookSpeechControllerCallback> callback;
    bool speaking = false;
    bool paused = false;
    bool turningPage = false;
    bool autoScroll = true;
    bool altText = false;
    float rate = 0;
    QStringList calls;
};

// Keeps each event as its raw name, a space and the book id from the "qzid" parameter, for example
// "tts_pause 9780000000099". User properties and crash data are dropped.
class RecordingEvents : public shell::AnalyticsLoggerType {
public:
    QStringList events;
    void setUserID(const QString&) override { }
    void setUserProperty(const QString&, const QString&) override { }
    void logEvent(shell::AnalyticsEvent event, const shell::AnalyticsParameters& parameters) override
    {
        events << shell::rawValue(event) + QLatin1Char(' ') + parameters.value("qzid").toString();
    }
    void setCrashContext(const QString&, const QString&) override { }
    void setCrashContext(bool, const QString&) override { }
    void setCrashLog(shell::CrashLogMessage) override { }
    void logNonFatalException(const QString&) override { }
};

// Fixes the book id that the recorded events are expected to end with.
class BookStub : public testsupport::StubBook {
public:
    BookStub()
        : StubBook(QStringLiteral("9780000000099"))
    {
    }
};

class TTSViewModelTest : public ::testing::Test {
protected:
    // The clock and the shared logger are global, so both are replaced before a test makes its
    // first model.
    TTSViewModelTest()
    {
        platform::MainClock::install(&clock);
        events = std::make_shared<RecordingEvents>();
        auto hub = std::make_shared<shell::AnalyticsLogger>();
        hub->registerLogger(events);
        shell::AnalyticsLogger::setShared(hub);
        // A random file name gives each test its own store. The test of the first use depends on
        // finding no stored rate.
        store = KRAppDataStore::open(
            QDir(testsupport::scratchDir())
                .filePath(QStringLiteral("tts-%1.sqlite").arg(QUuid::createUuid().toString(QUuid::Id128))));
        user = KRStorageEntityAdapter::wrap(store->getRoot())->getOrCreateChild("tts-user");
    }
    // Clears the global clock before the members, the scheduler among them, are destroyed.
    ~TTSViewModelTest() override { platform::MainClock::install(nullptr); }

    // Models made in one test share the speech, the user's storage and the on/off relay. Calling
    // this again therefore acts like opening the next tab with the same user.
    std::shared_ptr<TTSViewModel> make(bool withStorage = true)
    {
        return TTSViewModel::make(
            std::make_shared<BookStub>(), speech, ttsIsOn.asObservable(), withStorage ? user : nullptr);
    }

    rx::TestScheduler clock;
    std::shared_ptr<RecordingEvents> events;
    std::shared_ptr<KRAppDataStore> store;
    std::shared_ptr<StorageEntityProtocol> user;
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    rx::BehaviorRelay<bool> ttsIsOn { true };
};

} // namespace

// The engine runs from 0.5 to 2.5, a span of 2.0; leaving a quarter off each end gives 1.0 to 2.0.
// Slider 0.25 thus becomes 1.0 + 0.25 * 1.0 = 1.25. The slider is held between 0.0001 and 0.9999,
// so 0 and -3 both give 1.0001, and 1 and 7 both give 1.9999.
TEST_F(TTSViewModelTest, RateAndSliderCoverTheMiddleHalfOfTheEngineRange)
{
    auto model = make();
    struct Case {
        float slider;
        float rate;
        float back;
    };
    // min 0.5, max 2.5: the slider spans 1.0 to 2.0.
    const std::vector<Case> cases = {
        { 0.5f, 1.5f, 0.5f },
        { 0.25f, 1.25f, 0.25f },
        { 0.0f, 1.0001f, 0.0001f },
        { -3.0f, 1.0001f, 0.0001f },
        { 1.0f, 1.9999f, 0.9999f },
        { 7.0f, 1.9999f, 0.9999f },
    };
    for (const auto& c : cases) {
        // One call must agree in five places: the returned rate, the engine, the relay the slider
        // follows, the store and the way back from rate to slider.
        EXPECT_NEAR(model->setSpeakingRate(c.slider), c.rate, 1e-4) << c.slider;
        EXPECT_NEAR(speech->rate, c.rate, 1e-4);
        EXPECT_NEAR(model->_ttsSpeakingRate.value(), c.back, 1e-4);
        EXPECT_NEAR(user->getFloat(TTSViewModel::speedSettingKey), c.rate, 1e-4);
        EXPECT_NEAR(model->sliderPosition(c.rate), c.back, 1e-4);
    }
    EXPECT_NEAR(model->sliderPosition(0.6f), 0.0001f, 1e-6) << "below the slider's range";
    EXPECT_NEAR(model->sliderPosition(2.4f), 0.9999f, 1e-6);
}

// Making a model with no stored rate writes the middle one, 0.5 + 2.0 / 2 = 1.5, and the flag that
// says a rate exists.
TEST_F(TTSViewModelTest, TheFirstUseStoresTheMiddleRateAndLaterUsesTheStoredOne)
{
    {
        auto model = make();
        EXPECT_TRUE(user->getBool(TTSViewModel::ifThereIsASpeedStoredKey));
        EXPECT_NEAR(user->getFloat(TTSViewModel::speedSettingKey), 1.5, 1e-6);
        EXPECT_NEAR(model->_ttsSpeakingRate.value(), 0.5f, 1e-6);
    }
    // 0.7 is a rate the engine accepts but lies below the slider's 1.0. The engine must get 0.7
    // unchanged while the slider shows its lowest position, so showing a rate must not rewrite it.
    user->setFloat(0.7, TTSViewModel::speedSettingKey);
    // Zero is outside the engine's range and serves as a marker that no rate has been sent yet.
    speech->rate = 0;
    auto model = make();
    EXPECT_EQ(speech->rate, 0) << "the speech is told when it starts";
    model->play();
    EXPECT_NEAR(speech->rate, 0.7f, 1e-6) << "the engine keeps the stored rate";
    EXPECT_NEAR(model->_ttsSpeakingRate.value(), 0.0001f, 1e-6);
}

TEST_F(TTSViewModelTest, TheAltTextChoiceReachesTheRunningSpeechAndIsKept)
{
    auto model = make();
    EXPECT_FALSE(speech->altText);
    model->readAloud(KRBookLocation(1, 0));
    model->setReadAltText(true);
    EXPECT_TRUE(speech->altText) << "at once, not only in the next tab";
    EXPECT_TRUE(user->getBool(TTSViewModel::readAltTextKey));
    // Clears what the first model left in the shared fake, so the second has to read the stored
    // choice and pass it on itself.
    speech->altText = false;
    auto next = make();
    next->readAloud(KRBookLocation(1, 0));
    EXPECT_TRUE(speech->altText);
    EXPECT_TRUE(next->_readAltText.value());
}

// One play/pause signal has three meanings: start from the scroll position when idle, pause while
// speaking and resume when paused.
TEST_F(TTSViewModelTest, PlayPauseSkipsAndTheirEvents)
{
    auto model = make();
    rx::PublishRelay<rx::Unit> back, playPause, forward, settings, fromHere;
    model->bindControls(back.asObservable(), playPause.asObservable(), forward.asObservable(),
        settings.asObservable(), fromHere.asObservable());
    // Skips are ignored until there is a speech to skip in; a paused one is enough, as the later
    // skips show.
    back.accept({});
    forward.accept({});
    EXPECT_TRUE(speech->calls.isEmpty()) << "no skips while idle";

    playPause.accept({});
    EXPECT_EQ(speech->calls, QStringList { "playFromScroll" });
    EXPECT_TRUE(model->_ttsIsActivelyReading.value());
    playPause.accept({});
    EXPECT_TRUE(speech->paused);
    EXPECT_FALSE(model->_ttsIsActivelyReading.value());
    EXPECT_TRUE(model->_ttsShouldAllowSkipping.value()) << "paused still skips";
    back.accept({});
    forward.accept({});
    playPause.accept({});
    EXPECT_EQ(speech->calls, (QStringList { "playFromScroll", "skipBack", "skipForward", "resume" }));
    fromHere.accept({});
    model->readAloud(KRBookLocation(2, 0));
    // Resuming is logged as another tts_play, which makes the third event. The last two are equal:
    // one comes from the "from here" control, the other from the direct readAloud call. The skips
    // leave no event.
    EXPECT_EQ(events->events,
        (QStringList { "tts_play 9780000000099", "tts_pause 9780000000099", "tts_play 9780000000099",
            "tts_play_from_location 9780000000099", "tts_play_from_location 9780000000099" }));

    // Switching the feature off stops the speech at once, without a call on the model.
    ttsIsOn.accept(false);
    EXPECT_FALSE(speech->speaking);
    EXPECT_TRUE(speech->autoScroll);
}

TEST_F(TTSViewModelTest, ScrollingWhileReadingShowsTheOnboardingForTenSeconds)
{
    auto model = make();
    rx::PublishRelay<rx::Unit> changed, scrolled, recenter;
    model->bindUserPageEvents(changed.asObservable(), scrolled.asObservable());
    model->bindRecenter(recenter.asObservable());
    model->play();
    // Scrolling away while the speech runs switches off following the text and brings up both
    // hints.
    scrolled.accept({});
    EXPECT_TRUE(speech->speaking) << "the speech goes on";
    EXPECT_FALSE(speech->autoScroll);
    EXPECT_FALSE(model->_ttsAutoscrollEnabled.value());
    EXPECT_TRUE(model->_shouldShowTTSOnboardingRecenter.value());
    EXPECT_TRUE(model->_shouldShowTTSOnboardingReadFromHere.value());
    // The two steps bracket the ten seconds: at 9900 ms the hint is still up, at 10100 ms it is
    // gone and the stored flag says it has been seen.
    clock.advanceBy(9900);
    EXPECT_TRUE(model->_shouldShowTTSOnboardingRecenter.value());
    clock.advanceBy(200);
    EXPECT_FALSE(model->_shouldShowTTSOnboardingRecenter.value());
    EXPECT_TRUE(user->getBool(TTSViewModel::hasSeenOnboardingKey));

    // Recentering does two things: it switches following back on and scrolls to the highlighted
    // text straight away.
    recenter.accept({});
    EXPECT_TRUE(speech->autoScroll);
    EXPECT_TRUE(speech->calls.contains("scrollToHighlight"));
    // Seen: not shown again.
    scrolled.accept({});
    EXPECT_FALSE(model->_shouldShowTTSOnboardingRecenter.value());

    // Paused, a page change abandons the reading.
    model->pause();
    // The paused state makes the difference: the speech stops here, whereas scrolling during the
    // reading left it running.
    changed.accept({});
    EXPECT_FALSE(speech->speaking);
    EXPECT_TRUE(speech->autoScroll);
}

// Plays the engine's part by hand. The fake's flags are set before each change of state is
// reported, so a model that asks the controller during a report finds a matching answer.
TEST_F(TTSViewModelTest, TheSpeechsReportsDriveTheReadingState)
{
    auto model = make();
    auto reports = speech->reports();
    ASSERT_TRUE(reports) << "the model listens to the speech";
    std::vector<bool> finished;
    rx::DisposeBag bag;
    // The skip drops the value a new subscriber is handed at once, so the list holds changes made
    // after this point. The list is declared before the bag and so outlives the subscription that
    // writes to it.
    bag.add(
        model->_ttsFinishedReading.asObservable().skip(1).subscribe([&](bool f) { finished.push_back(f); }));

    speech->speaking = true;
    reports->speakingStarted();
    EXPECT_TRUE(model->_ttsIsActivelyReading.value());
    EXPECT_TRUE(model->_ttsShouldAllowSkipping.value());
    speech->paused = true;
    reports->speakingPaused();
    EXPECT_FALSE(model->_ttsIsActivelyReading.value());
    EXPECT_TRUE(model->_ttsShouldAllowSkipping.value()) << "paused is still under way";
    speech->paused = false;
    reports->speakingStarted();
    KRSpeechTextBlock block;
    reports->beginSpeakingTextBlock(block);
    EXPECT_TRUE(model->_ttsIsActivelyReading.value());

    // The end of the text: finished true, then at once false.
    speech->speaking = false;
    // True means the text was read to its end. The relay falls back to false at once, so finishing
    // is a pulse and the next one can be noticed too.
    reports->speakingStopped(true);
    EXPECT_EQ(finished, (std::vector<bool> { true, false }));
    EXPECT_FALSE(model->_ttsIsActivelyReading.value());
    EXPECT_FALSE(model->_ttsShouldAllowSkipping.value());

    // A stop that did not finish says nothing is finished.
    finished.clear();
    reports->speakingStopped(false);
    // Asks for no true rather than for an empty list, since a repeated false would be harmless.
    EXPECT_TRUE(std::none_of(finished.begin(), finished.end(), [](bool f) { return f; }));

    // Reports after the model is gone do nothing.
    reports.reset();
    // The local pointer was released first because it would have kept its target alive. The fake
    // still holds the callback, so a null result shows that the callback does not own the model's
    // listener.
    model.reset();
    EXPECT_EQ(speech->reports(), nullptr);
}
