/*
 * Separates the application's read-aloud controls from the engine class that carries them out.
 * Callers work through the abstract interface, and the adapter implements it by holding a shared
 * engine controller. Playback and scrolling must be implemented by every concrete class, while the
 * delegate and voice methods have defaults, so an implementation without voices still compiles and
 * reports none.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Forward declarations are enough here, since these types appear only in references and shared
// pointers; code that calls into them needs the full headers.
class KRBookLocation;
class KRBookSpeechController;
class KRBookSpeechControllerCallback;

// The read-aloud engine of one open book as the application holds it.
class SpeechControllerProtocol {
public:
    // Virtual so that deleting an implementation through a pointer to this interface runs its own
    // destructor.
    virtual ~SpeechControllerProtocol() = default;

    virtual float minimumSpeechRate() const = 0;
    virtual float maximumSpeechRate() const = 0;
    virtual bool isPaused() const = 0;
    virtual bool isSpeaking() const = 0;
    virtual bool isTurningPage() const = 0;
    virtual void pauseSpeaking() = 0;
    virtual void stopSpeaking() = 0;
    virtual void resumeSpeaking() = 0;
    virtual void playFromScrollLocation() = 0;
    virtual void playFromLocation(const KRBookLocation& location) = 0;
    virtual void setSpeechRate(float rate) = 0;
    virtual void setIncludeAltText(bool include) = 0;
    virtual void skipBack() = 0;
    virtual void skipForward() = 0;
    virtual void disableAutoScroll() = 0;
    virtual void enableAutoScroll() = 0;
    virtual bool isAutoScrolling() const = 0;
    virtual void scrollToHighlight() = 0;
    // The listener of the speech's reports.
    virtual void setDelegate(std::shared_ptr<KRBookSpeechControllerCallback> callback) { Q_UNUSED(callback); }
    // The voices the speech engine offers, the one speaking, and a choice
    // of one (kept for the next start).
    virtual QStringList availableVoices() const { return {}; }
    // Empty by default, in keeping with the empty voice list.
    virtual QString currentVoice() const { return {}; }
    // The default refuses every name, so false means that no voice was chosen.
    virtual bool setVoice(const QString& name)
    {
        Q_UNUSED(name);
        return false;
    }
};

// Overrides the optional delegate and voice methods too, so none of the defaults above apply to
// it.
class KRBookSpeechControllerAdapter : public SpeechControllerProtocol {
public:
    explicit KRBookSpeechControllerAdapter(std::shared_ptr<KRBookSpeechController> controller);

    float minimumSpeechRate() const override;
    float maximumSpeechRate() const override;
    bool isPaused() const override;
    bool isSpeaking() const override;
    bool isTurningPage() const override;
    void pauseSpeaking() override;
    void stopSpeaking() override;
    void resumeSpeaking() override;
    void playFromScrollLocation() override;
    void playFromLocation(const KRBookLocation& location) override;
    void setSpeechRate(float rate) override;
    void setIncludeAltText(bool include) override;
    void skipBack() override;
    void skipForward() override;
    void disableAutoScroll() override;
    void enableAutoScroll() override;
    bool isAutoScrolling() const override;
    void scrollToHighlight() override;
    void setDelegate(std::shared_ptr<KRBookSpeechControllerCallback> callback) override;
    QStringList availableVoices() const override;
    QString currentVoice() const override;
    bool setVoice(const QString& name) override;

private:
    // Shared ownership keeps the controller alive at least as long as this adapter.
    std::shared_ptr<KRBookSpeechController> controller_;
};
