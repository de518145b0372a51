/*
 * Supplies the voices that read text aloud: one drives Qt TextToSpeech, the other only waits as
 * long as speech would take. makeDefault picks between them at the start, and the Qt voice can
 * still switch to a silent one of its own when its engine reports an error later. Both keep a
 * single pending done callback and drop it in stop(). They take it out of its field before calling
 * it, so done may start the next text from inside the call.
 */
#include "engine/speech/SpeechVoice.h"

#include "engine/EngineSettings.h"

#include "log/Log.h"
#include "platform/MainClock.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextToSpeech>
#include <QVoice>

#include <cmath>

namespace engine {

namespace {

// Qt TextToSpeech; falls back to the silent voice when its engine fails.
class QtVoice : public SpeechVoice {
public:
    // Takes ownership of tts, which the destructor deletes. tts_ is also the context object of the
    // connection, so deleting it ends the connection.
    explicit QtVoice(QTextToSpeech* tts)
        : tts_(tts)
    {
        QObject::connect(tts_, &QTextToSpeech::stateChanged, tts_, [this](QTextToSpeech::State state) {
            // Ready counts as the end of a text only after Speaking was seen; a Ready left over
            // from an earlier text does not finish the new one.
            if (state == QTextToSpeech::Speaking)
                started_ = true;
            else if (state == QTextToSpeech::Ready && started_)
                finish();
            else if (state == QTextToSpeech::Error)
                failOver();
        });
    }
    ~QtVoice() override { delete tts_; }

    void speak(const QString& text, double rate, std::function<void()> done) override
    {
        done_ = std::move(done);
        // Text and rate are kept so that failOver can read the same text again silently.
        text_ = text;
        rate_ = rate;
        started_ = false;
        if (fallback_) {
            fallback_->speak(text, rate, takeDone());
            return;
        }
        tts_->setRate(std::clamp(rate, -1.0, 1.0));
        tts_->say(text);
        // stateChanged reports changes only, so an engine that was already in the error state is
        // caught here. If the signal has run failOver before, the second call returns at once.
        if (tts_->state() == QTextToSpeech::Error)
            failOver();
    }
    void pause() override
    {
        if (fallback_)
            fallback_->pause();
        else
            tts_->pause();
    }
    void resume() override
    {
        if (fallback_)
            fallback_->resume();
        else
            tts_->resume();
    }
    void stop() override
    {
        // Cleared before the engine stops, so a Ready state reported during the stop finds nothing
        // to call.
        done_ = nullptr;
        started_ = false;
        if (fallback_)
            fallback_->stop();
        else
            tts_->stop();
    }
    bool isSilent() const override { return fallback_ != nullptr; }
    QStringList voices() const override
    {
        QStringList names;
        if (fallback_)
            return names;
        for (const QVoice& voice : tts_->availableVoices())
            names << voice.name();
        return names;
    }
    QString currentVoice() const override { return fallback_ ? QString() : tts_->voice().name(); }
    bool selectVoice(const QString& name) override
    {
        if (fallback_ || name.isEmpty())
            return false;
        for (const QVoice& voice : tts_->availableVoices()) {
            if (voice.name() == name) {
                tts_->setVoice(voice);
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> takeDone()
    {
        auto done = std::move(done_);
        // A moved-from std::function has an unspecified state, so done_ is emptied explicitly;
        // finish() and failOver() rely on it being empty to run done once.
        done_ = nullptr;
        return done;
    }
    void finish()
    {
        started_ = false;
        if (auto done = takeDone())
            done();
    }
    // Switches for the rest of this object's life, since fallback_ is not reset. The interrupted
    // text starts again from its beginning, and its done moves to the silent voice, so the caller
    // still learns of the end.
    void failOver()
    {
        if (fallback_)
            return;
        LOG_WARN("speech engine failed ({}); reading aloud continues silently", tts_->errorString());
        fallback_ = std::make_unique<SilentVoice>();
        if (done_)
            fallback_->speak(text_, rate_, takeDone());
    }

    QTextToSpeech* tts_;
    std::unique_ptr<SilentVoice> fallback_;
    std::function<void()> done_;
    QString text_;
    double rate_ = 0;
    bool started_ = false;
};

} // namespace

std::unique_ptr<SpeechVoice> SpeechVoice::makeSilent()
{
    return std::make_unique<SilentVoice>();
}

std::unique_ptr<SpeechVoice> SpeechVoice::makeDefault()
{
    if (!QCoreApplication::instance())
        return makeSilent();
    if (engine::engineSetting(QStringLiteral("SpeechVoice")) == QLatin1String("silent"))
        return makeSilent();
    const QStringList engines = QTextToSpeech::availableEngines();
    if (engines.isEmpty()) {
        LOG_INFO("no speech engine installed; reading aloud is silent");
        return makeSilent();
    }
    auto* tts = new QTextToSpeech(
        engines.contains(QStringLiteral("flite")) ? QStringLiteral("flite") : engines.first());
    if (tts->state() == QTextToSpeech::Error) {
        LOG_WARN("speech engine unavailable: {}", tts->errorString());
        delete tts;
        return makeSilent();
    }
    // From here the voice owns tts, so no path below deletes it.
    auto voice = std::make_unique<QtVoice>(tts);
    const QString chosen = chosenVoice();
    if (!chosen.isEmpty() && !voice->selectVoice(chosen))
        LOG_INFO("the voice chosen last is no longer installed; the engine's default speaks");
    return voice;
}

QString SpeechVoice::chosenVoice()
{
    return QCoreApplication::instance() ? platform::UserDefaults::standard()
                                              .stringForKey(QStringLiteral("SpeechVoiceName"))
                                              .value_or(QString())
                                        : QString();
}

void SpeechVoice::storeChosenVoice(const QString& name)
{
    if (!QCoreApplication::instance())
        return;
    // An empty name forgets the choice, and chosenVoice() then answers an empty string.
    if (name.isEmpty())
        platform::UserDefaults::standard().removeObject(QStringLiteral("SpeechVoiceName"));
    else
        platform::UserDefaults::standard().setString(QStringLiteral("SpeechVoiceName"), name);
}

SilentVoice::~SilentVoice()
{
    cancelTimer();
}

// Sixteen words take 6 s at rate 0, 3 s at rate 1 and 12 s at rate -1; a rate of 3 counts as 1.
// Text without words still takes 0.05 s.
double SilentVoice::durationFor(const QString& text, double rate)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const auto words = text.split(spaces, Qt::SkipEmptyParts).size();
    // 160 words per minute at rate 0, twice as fast at 1, half at -1.
    const double wordsPerSecond = 160.0 / 60.0 * std::pow(2.0, std::clamp(rate, -1.0, 1.0));
    return std::max(0.05, static_cast<double>(words) / wordsPerSecond);
}

void SilentVoice::speak(const QString& text, double rate, std::function<void()> done)
{
    cancelTimer();
    done_ = std::move(done);
    paused_ = false;
    arm(durationFor(text, rate));
}

// Serves both a whole text and the rest of one after a pause. The start time is noted so that
// pause() can work out what is left.
void SilentVoice::arm(double seconds)
{
    remaining_ = seconds;
    startedAt_ = platform::MainClock::current().now();
    std::weak_ptr<int> alive = alive_;
    timer_ = platform::mainAfter(seconds, [this, alive] {
        if (alive.expired())
            return;
        // Cleared first because done may call speak(), which would otherwise cancel a timer that
        // has already fired.
        timer_ = 0;
        if (auto done = std::move(done_)) {
            done_ = nullptr;
            done();
        }
    });
}

void SilentVoice::cancelTimer()
{
    if (timer_ != 0)
        platform::MainClock::current().cancel(timer_);
    timer_ = 0;
}

void SilentVoice::pause()
{
    // A timer_ of 0 means nothing is being spoken, so a pause at that moment is not remembered.
    if (paused_ || timer_ == 0)
        return;
    paused_ = true;
    // A 3 s text paused after 2 s keeps 1 s for resume(). The lower bound covers an overdue timer,
    // where the difference would be negative.
    remaining_ = std::max(0.0, remaining_ - (platform::MainClock::current().now() - startedAt_));
    // Only the timer goes; done_ stays, and resume() needs it to arm the rest.
    cancelTimer();
}

void SilentVoice::resume()
{
    if (!paused_)
        return;
    paused_ = false;
    if (done_)
        arm(remaining_);
}

void SilentVoice::stop()
{
    cancelTimer();
    done_ = nullptr;
    paused_ = false;
}

} // namespace engine
