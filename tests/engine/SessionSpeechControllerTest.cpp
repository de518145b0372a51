/*
 * Drives the speech controller with a silent voice, a small list of text blocks and a delegate
 * that logs each callback. The controller asks the text source for blocks and tells it what to
 * scroll to and highlight, while it reports progress to the delegate. Tests compare the log,
 * scroll list and highlight with the expected order, pausing where they need the current block to
 * stay put. The last test uses a voice with named choices to check how a choice is stored.
 */
#include "engine/speech/KRBookSpeechController.h"
#include "engine/speech/SpeechVoice.h"

#include <QStringList>

#include <QTest>
#include <algorithm>

#include <gtest/gtest.h>

namespace {

// A text source that records what the controller asks of it. The empty block at index 1 is
// deliberate: it lets the tests see that blocks without text are passed over.
class Blocks : public KRSpeechTextSource {
public:
    QStringList texts { "One.", "", "Three.", "Four." };
    std::vector<std::int32_t> scrolled;
    std::int32_t highlighted = -1;
    std::int32_t scrollBlock = 0;

    std::int32_t blockCount() const override { return static_cast<std::int32_t>(texts.size()); }
    // value() returns an empty string for an index outside the list, so a bad index reads as an
    // empty block and does not crash.
    QString blockText(std::int32_t index, bool) const override { return texts.value(index); }
    std::int32_t blockAtScrollLocation() const override { return scrollBlock; }
    std::int32_t blockAtLocation(const KRBookLocation&) const override { return 0; }
    void scrollToBlock(std::int32_t index) override { scrolled.push_back(index); }
    void highlightBlock(std::int32_t index) override { highlighted = index; }
};

// Writes the callbacks into one log, so a single comparison covers both their content and their
// order across kinds.
class Reports : public KRBookSpeechControllerDelegate {
public:
    std::vector<QString> log;
    KRBookSpeechController* controller = nullptr;
    bool speakingWhenStarted = false;

    void willSpeakTextRangeOfBlock(const KRSpeechTextBlock& b, std::int32_t, std::int32_t) override
    {
        log.push_back(QStringLiteral("will %1").arg(b.index));
    }
    void beginSpeakingTextBlock(const KRSpeechTextBlock& b) override
    {
        log.push_back(QStringLiteral("begin %1").arg(b.index));
    }
    void endSpeakingTextBlock(const KRSpeechTextBlock& b) override
    {
        log.push_back(QStringLiteral("end %1").arg(b.index));
    }
    void speakingStarted() override
    {
        // Asked from inside the callback, because the controller must already count as speaking
        // when it announces the start. Asking afterwards would miss a state set too late.
        speakingWhenStarted = controller->isSpeaking();
        log.push_back("started");
    }
    void speakingPaused() override { log.push_back("paused"); }
    void speakingStopped(bool finished) override { log.push_back(finished ? "stopped finished" : "stopped"); }
    void handleInterruption(bool) override { }
};

// The controller is declared last, so it is built from a finished source and destroyed before the
// source and the delegate. The delegate points back at this controller, so a harness must not be
// copied.
struct SpeechHarness {
    std::shared_ptr<Blocks> source = std::make_shared<Blocks>();
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    KRBookSpeechController controller { source, engine::SpeechVoice::makeSilent() };

    SpeechHarness()
    {
        reports->controller = &controller;
        controller.setDelegate(std::make_shared<KRBookSpeechControllerCallback>(reports));
        controller.setSpeechRate(1.0f);
    }
};

} // namespace

TEST(SessionSpeechController, SpeaksBlockByBlockToTheEnd)
{
    SpeechHarness h;
    EXPECT_TRUE(h.controller.isSilentVoice());
    h.controller.playFromScrollLocation();
    // Speech is under way as soon as the call returns, before the event loop has run again.
    EXPECT_TRUE(h.controller.isSpeaking());
    EXPECT_TRUE(h.reports->speakingWhenStarted);
    EXPECT_EQ(h.source->highlighted, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.controller.isSpeaking(); }, 5000));
    // Block 1 is empty and leaves no entry, so the log goes from "end 0" straight to "will 2". The
    // single "stopped finished" comes after the last block.
    EXPECT_EQ(h.reports->log,
        (std::vector<QString> { "started", "will 0", "begin 0", "end 0", "will 2", "begin 2", "end 2",
            "will 3", "begin 3", "end 3", "stopped finished" }));
    EXPECT_EQ(h.source->scrolled, (std::vector<std::int32_t> { 0, 2, 3 }));
    // -1 means no block is highlighted, so the mark must be removed when the speech ends.
    EXPECT_EQ(h.source->highlighted, -1);
    EXPECT_FALSE(h.controller.isTurningPage());
}

TEST(SessionSpeechController, PauseResumeStopAndSkip)
{
    SpeechHarness h;
    // Turned off before playing, so the empty scroll list at the end covers the start and both
    // skips as well.
    h.controller.setAutomaticallyScroll(false);
    h.controller.playFromBlock(0);
    h.controller.pauseSpeaking();
    EXPECT_TRUE(h.controller.isPaused());
    EXPECT_TRUE(h.controller.isSpeaking()); // a paused speech is still under way
    // The wait runs the event loop, giving any pending progress a chance to move the block; a
    // plain check right after the pause would prove nothing.
    QTest::qWait(400);
    EXPECT_EQ(h.controller.currentBlock(), 0); // nothing advances while paused
    h.controller.resumeSpeaking();
    EXPECT_TRUE(h.controller.isSpeaking());
    h.controller.skipForward();
    // Skipping passes over the empty block 1 in both directions: forward from 0 to 2, then back
    // from 2 to 0.
    EXPECT_EQ(h.controller.currentBlock(), 2);
    h.controller.skipBack();
    EXPECT_EQ(h.controller.currentBlock(), 0);
    h.controller.stopSpeaking();
    EXPECT_FALSE(h.controller.isSpeaking());
    // Speech ended by a call is reported without "finished", which is kept for reaching the end of
    // the text.
    EXPECT_EQ(h.reports->log.back(), "stopped");
    EXPECT_TRUE(h.source->scrolled.empty());
    h.controller.setSpeechRate(-3.0f);
    // The rate has a lower limit of -1, so -3 is stored as -1.
    EXPECT_FLOAT_EQ(h.controller.getSpeechRate(), -1.0f);
}

TEST(SessionSpeechController, SkippingBackAtTheFirstBlockRepeatsIt)
{
    struct Case {
        const char* name;
        QStringList texts;
        std::int32_t start;
        std::int32_t repeated;
    };
    const std::vector<Case> cases = {
        { "first block", { "One.", "Two." }, 0, 0 },
        { "empty blocks before the first spoken one", { "", " ", "Three.", "Four." }, 2, 2 },
    };
    for (const auto& c : cases) {
        SpeechHarness h;
        h.source->texts = c.texts;
        h.controller.playFromBlock(c.start);
        // Paused first so that the speech cannot move on by itself between the calls, and so that
        // the checks below can show that a skip keeps the pause.
        h.controller.pauseSpeaking();
        h.controller.skipBack();
        EXPECT_EQ(h.controller.currentBlock(), c.repeated) << c.name;
        EXPECT_TRUE(h.controller.isSpeaking()) << c.name;
        EXPECT_TRUE(h.controller.isPaused()) << c.name;
        EXPECT_EQ(h.source->highlighted, c.repeated) << c.name;
        const auto begin = QStringLiteral("begin %1").arg(c.repeated);
        // One begin comes from playFromBlock() and the second from skipBack(). An unchanged
        // current block alone would not show that it was started again.
        EXPECT_EQ(std::count(h.reports->log.begin(), h.reports->log.end(), begin), 2) << c.name;
        // Running out of earlier blocks must not be mistaken for reaching the end of the text.
        EXPECT_EQ(
            std::count(h.reports->log.begin(), h.reports->log.end(), QStringLiteral("stopped finished")), 0)
            << c.name;
        h.controller.stopSpeaking();
        EXPECT_FALSE(h.controller.isSpeaking()) << c.name;
    }
}

namespace {

// A voice of an engine with named voices.
class NamedVoices : public engine::SpeechVoice {
public:
    // Never calls the completion function, so a speech started with this voice would not advance;
    // the test using it only selects voices.
    void speak(const QString&, double, std::function<void()>) override { }
    void pause() override { }
    void resume() override { }
    void stop() override { }
    bool isSilent() const override { return false; }
    QStringList voices() const override { return { "awb", "kal" }; }
    QString currentVoice() const override { return current; }
    // An unknown name leaves the current voice as it was and returns false, which the controller
    // has to pass on without storing the name.
    bool selectVoice(const QString& name) override
    {
        if (!voices().contains(name))
            return false;
        current = name;
        return true;
    }
    QString current = QStringLiteral("awb");
};

} // namespace

TEST(SessionSpeechController, AChosenVoiceSpeaksAndIsKeptForTheNextStart)
{
    // The chosen voice is kept outside any controller, so a choice left by an earlier run could
    // decide which voice this one starts with. It is cleared here and again at the end.
    engine::SpeechVoice::storeChosenVoice(QString());
    KRBookSpeechController controller { std::make_shared<Blocks>(), std::make_unique<NamedVoices>() };
    EXPECT_EQ(controller.availableVoices(), (QStringList { "awb", "kal" }));
    EXPECT_EQ(controller.currentVoice(), "awb");
    EXPECT_FALSE(controller.setVoice("nobody"));
    EXPECT_EQ(engine::SpeechVoice::chosenVoice(), "") << "an unknown voice is not kept";
    EXPECT_TRUE(controller.setVoice("kal"));
    EXPECT_EQ(controller.currentVoice(), "kal");
    EXPECT_EQ(engine::SpeechVoice::chosenVoice(), "kal");
    KRBookSpeechController silent { std::make_shared<Blocks>(), engine::SpeechVoice::makeSilent() };
    EXPECT_TRUE(silent.availableVoices().isEmpty());
    // "kal" is the stored choice at this point, yet a voice that offers no names must still refuse
    // it.
    EXPECT_FALSE(silent.setVoice("kal"));
    engine::SpeechVoice::storeChosenVoice(QString());
}
