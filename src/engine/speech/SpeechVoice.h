#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace engine {

// One voice that speaks one text at a time (main thread). done runs once when
// the text has been spoken, never after stop().
class SpeechVoice {
public:
    virtual ~SpeechVoice() = default;
    virtual void speak(const QString& text, double rate, std::function<void()> done) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual bool isSilent() const = 0;
    // The engine's voices by name; none for the silent voice.
    virtual QStringList voices() const { return {}; }
    virtual QString currentVoice() const { return {}; }
    // Speaks the next text with the named voice; false for an unknown name.
    virtual bool selectVoice(const QString& name)
    {
        Q_UNUSED(name);
        return false;
    }

    // Qt TextToSpeech when an engine is installed and the "SpeechVoice"
    // setting is not "silent", with the voice chosen last when the engine
    // still has it; the silent timed voice otherwise.
    static std::unique_ptr<SpeechVoice> makeDefault();
    static std::unique_ptr<SpeechVoice> makeSilent();
    // The voice chosen last, kept in the user defaults ("SpeechVoiceName").
    static QString chosenVoice();
    static void storeChosenVoice(const QString& name);
};

// Speaks nothing, taking about as long as a voice would (words per minute by
// rate) so that the read-aloud flow runs where no speech engine is present.
class SilentVoice : public SpeechVoice {
public:
    ~SilentVoice() override;
    void speak(const QString& text, double rate, std::function<void()> done) override;
    void pause() override;
    void resume() override;
    void stop() override;
    bool isSilent() const override { return true; }

    // Seconds a text takes at a rate (-1…1).
    static double durationFor(const QString& text, double rate);

private:
    void arm(double seconds);
    void cancelTimer();

    std::function<void()> done_;
    std::uint64_t timer_ = 0;
    double remaining_ = 0;
    double startedAt_ = 0;
    bool paused_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace engine
