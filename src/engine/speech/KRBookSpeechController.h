#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class KRBookLocation;

namespace engine {
class SpeechVoice;
}

// One block of text read aloud (a paragraph, or an image's alternative text).
struct KRSpeechTextBlock {
    std::int32_t index = -1; // position in the book's reading order
    QString text;
    std::int32_t start = 0; // spoken range inside the block (UTF-16)
    std::int32_t length = 0;
};

// What the page view gives the read-aloud controller *(ours)*: the book's
// text as blocks in reading order, and the means to follow the speech.
class KRSpeechTextSource {
public:
    virtual ~KRSpeechTextSource() = default;
    virtual std::int32_t blockCount() const = 0;
    // The block's text; image blocks answer their alternative text when
    // includeAltText is true and "" otherwise. "" blocks are skipped.
    virtual QString blockText(std::int32_t index, bool includeAltText) const = 0;
    // The first block shown at the current scroll position.
    virtual std::int32_t blockAtScrollLocation() const = 0;
    virtual std::int32_t blockAtLocation(const KRBookLocation& location) const = 0;
    // Shows the block (turning the page when needed).
    virtual void scrollToBlock(std::int32_t index) = 0;
    // Marks the block being spoken; -1 removes the mark.
    virtual void highlightBlock(std::int32_t index) = 0;
    // Runs ready on the main thread once the blocks are known (a source may
    // list them on a worker); until then blockCount() may answer 0. Calls
    // ready at once by default.
    virtual void whenBlocksKnown(std::function<void()> ready) { ready(); }
};

// The application's listener of read-aloud reports (main thread).
class KRBookSpeechControllerDelegate {
public:
    virtual ~KRBookSpeechControllerDelegate() = default;
    virtual void willSpeakTextRangeOfBlock(
        const KRSpeechTextBlock& block, std::int32_t start, std::int32_t length)
        = 0;
    virtual void beginSpeakingTextBlock(const KRSpeechTextBlock& block) = 0;
    virtual void endSpeakingTextBlock(const KRSpeechTextBlock& block) = 0;
    virtual void speakingStarted() = 0;
    virtual void speakingPaused() = 0;
    virtual void speakingStopped(bool finished) = 0;
    virtual void handleInterruption(bool began) = 0;
};

// Wraps the application's delegate; holds it weakly.
class KRBookSpeechControllerCallback {
public:
    explicit KRBookSpeechControllerCallback(std::weak_ptr<KRBookSpeechControllerDelegate> delegate)
        : delegate_(std::move(delegate))
    {
    }
    std::shared_ptr<KRBookSpeechControllerDelegate> delegate() const { return delegate_.lock(); }

private:
    std::weak_ptr<KRBookSpeechControllerDelegate> delegate_;
};

// The read-aloud engine of one open book: speaks block by block (Qt 6.4 gives
// no word boundaries, so the whole block is marked), follows the speech by
// scrolling when automatic scrolling is on, and reports to its delegate. The
// state getters already show a change when its report arrives. Main thread.
class KRBookSpeechController {
public:
    // voice: nullptr = SpeechVoice::makeDefault().
    explicit KRBookSpeechController(
        std::shared_ptr<KRSpeechTextSource> source, std::unique_ptr<engine::SpeechVoice> voice = nullptr);
    ~KRBookSpeechController();
    KRBookSpeechController(const KRBookSpeechController&) = delete;
    KRBookSpeechController& operator=(const KRBookSpeechController&) = delete;

    float getMinimumSpeechRate() const { return -1.0f; }
    float getMaximumSpeechRate() const { return 1.0f; }
    float getSpeechRate() const { return rate_; }

    bool isPaused() const { return state_ == State::paused; }
    // True from the start until the speech stops or ends, paused too.
    bool isSpeaking() const { return state_ != State::idle; }
    bool isTurningPage() const { return turningPage_; }

    void pauseSpeaking();
    void stopSpeaking();
    void resumeSpeaking();
    void playFromScrollLocation();
    void playFromLocation(const KRBookLocation& location);
    void setSpeechRate(float rate);
    void setIncludeAltText(bool include) { includeAltText_ = include; }
    bool includesAltText() const { return includeAltText_; }
    void skipBack();
    void skipForward();
    void setAutomaticallyScroll(bool on) { autoScroll_ = on; }
    bool getAutomaticallyScroll() const { return autoScroll_; }
    void scrollToHighlight();
    void setDelegate(std::shared_ptr<KRBookSpeechControllerCallback> callback)
    {
        callback_ = std::move(callback);
    }

    // The voices of the speech engine (none for the silent voice), the one
    // speaking, and a choice of one: it speaks from the next block on and
    // is kept for the next start ("SpeechVoiceName" in the user defaults).
    QStringList availableVoices() const;
    QString currentVoice() const;
    bool setVoice(const QString& name);

    // Ours: the block being spoken (-1 when none); whether the voice is silent.
    std::int32_t currentBlock() const { return current_; }
    bool isSilentVoice() const;
    void playFromBlock(std::int32_t index);

private:
    enum class State { idle, speaking, paused };

    // Starts speaking at the block where() answers once the source knows its
    // blocks; a stop or another start meanwhile drops it.
    void startAt(std::function<std::int32_t()> where);

    void speakFrom(std::int32_t index, int direction);
    // The first block from index on (walking in the direction) that has
    // text to speak; -1 when there is none.
    std::int32_t spokenBlockFrom(std::int32_t index, int direction, QString& text) const;
    void blockDone(std::uint64_t generation);
    void follow(std::int32_t index);
    std::shared_ptr<KRBookSpeechControllerDelegate> delegate() const;

    std::shared_ptr<KRSpeechTextSource> source_;
    std::unique_ptr<engine::SpeechVoice> voice_;
    std::shared_ptr<KRBookSpeechControllerCallback> callback_;
    State state_ = State::idle;
    std::int32_t current_ = -1;
    KRSpeechTextBlock block_;
    float rate_ = 0.0f;
    bool includeAltText_ = false;
    bool autoScroll_ = true;
    bool turningPage_ = false;
    std::uint64_t generation_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
