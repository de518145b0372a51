#pragma once

#include <memory>

class KRBookLocation;
class KRBookSpeechController;

// The read-aloud engine of one open book as the application holds it.
class SpeechControllerProtocol {
public:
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
};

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

private:
    std::shared_ptr<KRBookSpeechController> controller_;
};
