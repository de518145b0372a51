/*
 * Reads a book aloud one block at a time: a start picks a block, speakFrom hands its text to the
 * voice, and the voice's done callback enters blockDone, which moves on until no text is left.
 * Each start, stop, skip and spoken block raises generation_, so a callback that carries an older
 * number is ignored. Callbacks given to the source and the voice also hold a weak reference to
 * alive_, which expires with the controller.
 */
#include "engine/speech/KRBookSpeechController.h"

#include "engine/books/KRBookLocation.h"
#include "engine/speech/SpeechVoice.h"
#include "log/Log.h"

KRBookSpeechController::KRBookSpeechController(
    std::shared_ptr<KRSpeechTextSource> source, std::unique_ptr<engine::SpeechVoice> voice)
    : source_(std::move(source))
    , voice_(voice ? std::move(voice) : engine::SpeechVoice::makeDefault())
{
}

KRBookSpeechController::~KRBookSpeechController()
{
    if (voice_)
        voice_->stop();
}

bool KRBookSpeechController::isSilentVoice() const
{
    return voice_->isSilent();
}

QStringList KRBookSpeechController::availableVoices() const
{
    return voice_->voices();
}

QString KRBookSpeechController::currentVoice() const
{
    return voice_->currentVoice();
}

bool KRBookSpeechController::setVoice(const QString& name)
{
    if (!voice_->selectVoice(name))
        return false;
    // Stored only after the voice accepted the name, so an unknown name does not replace the
    // choice kept for the next start.
    engine::SpeechVoice::storeChosenVoice(name);
    return true;
}

std::shared_ptr<KRBookSpeechControllerDelegate> KRBookSpeechController::delegate() const
{
    return callback_ ? callback_->delegate() : nullptr;
}

void KRBookSpeechController::setSpeechRate(float rate)
{
    // Takes effect with the next block, since the rate is handed over only in speakFrom. A request
    // of 1.7 is kept as 1.0.
    rate_ = std::clamp(rate, getMinimumSpeechRate(), getMaximumSpeechRate());
}

void KRBookSpeechController::playFromScrollLocation()
{
    // The block is looked up inside the lambda, not here, because the source may not have listed
    // its blocks yet.
    startAt([this] { return source_ ? source_->blockAtScrollLocation() : 0; });
}

void KRBookSpeechController::playFromLocation(const KRBookLocation& location)
{
    startAt([this, location] { return source_ ? source_->blockAtLocation(location) : 0; });
}

void KRBookSpeechController::playFromBlock(std::int32_t index)
{
    startAt([index] { return index; });
}

void KRBookSpeechController::startAt(std::function<std::int32_t()> where)
{
    voice_->stop();
    const std::uint64_t generation = ++generation_;
    state_ = State::speaking;
    // Stays -1 until the first block begins, which makes skips do nothing while the source is
    // still listing its blocks.
    current_ = -1;
    if (auto d = delegate())
        d->speakingStarted();
    auto speak = [this, generation, where = std::move(where)] {
        if (generation != generation_ || state_ == State::idle)
            return; // stopped or started again meanwhile
        speakFrom(std::max(0, where()), 1);
    };
    // Without a source this runs straight through to speakFrom, which finds no text and reports a
    // finished stop.
    if (!source_) {
        speak();
        return;
    }
    std::weak_ptr<int> alive = alive_;
    source_->whenBlocksKnown([alive, speak = std::move(speak)] {
        if (!alive.expired())
            speak();
    });
}

// Skipping back from block 0 asks for -1, finds nothing and lands on the first block with text. A
// paused state is kept, so a skip during a pause moves the mark and waits there.
void KRBookSpeechController::speakFrom(std::int32_t index, int direction)
{
    if (state_ == State::idle)
        return;
    QString text;
    index = spokenBlockFrom(index, direction, text);
    if (index < 0 && direction < 0)
        index = spokenBlockFrom(0, 1, text); // nothing before: the first block again
    if (index < 0) {
        // The end of the book's text.
        state_ = State::idle;
        current_ = -1;
        if (source_)
            source_->highlightBlock(-1);
        if (auto d = delegate())
            d->speakingStopped(true);
        return;
    }
    current_ = index;
    block_ = KRSpeechTextBlock { index, text, 0, static_cast<std::int32_t>(text.size()) };
    if (autoScroll_)
        follow(index);
    // No null check is needed: an index of 0 or more comes only from a source that has blocks.
    source_->highlightBlock(index);
    if (auto d = delegate()) {
        d->willSpeakTextRangeOfBlock(block_, 0, block_.length);
        d->beginSpeakingTextBlock(block_);
    }
    if (state_ != State::speaking && state_ != State::paused)
        return; // the delegate stopped the speech
    // A number for this block alone: if it is 5, a stop makes generation_ 6 and a late done
    // carrying 5 is dropped in blockDone.
    const std::uint64_t generation = ++generation_;
    std::weak_ptr<int> alive = alive_;
    voice_->speak(text, rate_, [this, alive, generation] {
        if (!alive.expired())
            blockDone(generation);
    });
    if (state_ == State::paused)
        voice_->pause();
}

// With five blocks of which 2 and 3 are blank, a walk forward from 2 answers 4 and a walk back
// from 3 answers 1. An index outside the book answers -1 at once.
std::int32_t KRBookSpeechController::spokenBlockFrom(std::int32_t index, int direction, QString& text) const
{
    const std::int32_t count = source_ ? source_->blockCount() : 0;
    for (; index >= 0 && index < count; index += direction) {
        text = source_->blockText(index, includeAltText_).trimmed();
        if (!text.isEmpty())
            return index;
    }
    text.clear();
    return -1;
}

void KRBookSpeechController::blockDone(std::uint64_t generation)
{
    if (generation != generation_ || state_ == State::idle)
        return;
    const KRSpeechTextBlock finished = block_;
    if (auto d = delegate())
        d->endSpeakingTextBlock(finished);
    speakFrom(finished.index + 1, 1);
}

void KRBookSpeechController::follow(std::int32_t index)
{
    // isTurningPage() answers true only while scrollToBlock runs, so code called from there can
    // tell that the speech caused the scroll.
    turningPage_ = true;
    source_->scrollToBlock(index);
    turningPage_ = false;
}

void KRBookSpeechController::pauseSpeaking()
{
    if (state_ != State::speaking)
        return;
    state_ = State::paused;
    voice_->pause();
    if (auto d = delegate())
        d->speakingPaused();
}

void KRBookSpeechController::resumeSpeaking()
{
    if (state_ != State::paused)
        return;
    state_ = State::speaking;
    voice_->resume();
    if (auto d = delegate())
        d->speakingStarted();
}

void KRBookSpeechController::stopSpeaking()
{
    if (state_ == State::idle)
        return;
    voice_->stop();
    // Outdates a start that still waits for its blocks as well as the voice's callback.
    ++generation_;
    state_ = State::idle;
    current_ = -1;
    if (source_)
        source_->highlightBlock(-1);
    if (auto d = delegate())
        d->speakingStopped(false);
}

void KRBookSpeechController::skipForward()
{
    if (state_ == State::idle || current_ < 0)
        return;
    voice_->stop();
    ++generation_;
    if (auto d = delegate())
        d->endSpeakingTextBlock(block_);
    // Does nothing if the delegate stopped the speech in the call above, as speakFrom returns when
    // idle.
    speakFrom(current_ + 1, 1);
}

void KRBookSpeechController::skipBack()
{
    if (state_ == State::idle || current_ < 0)
        return;
    voice_->stop();
    ++generation_;
    if (auto d = delegate())
        d->endSpeakingTextBlock(block_);
    speakFrom(current_ - 1, -1);
}

void KRBookSpeechController::scrollToHighlight()
{
    if (current_ >= 0 && source_)
        follow(current_);
}
