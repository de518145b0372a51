/*
 * Drives the engine's read-aloud controller for one book. Playback commands, settings and state
 * queries go directly to that controller, and nothing is cached here, so a query reports what the
 * engine says at that moment. The one translation is auto-scroll, where two commands and a query
 * share a single engine flag.
 */
#include "shell/adapters/SpeechControllerProtocol.h"

#include "engine/speech/KRBookSpeechController.h"

// Takes a share in the controller, which must not be null because the methods dereference it
// unchecked.
KRBookSpeechControllerAdapter::KRBookSpeechControllerAdapter(
    std::shared_ptr<KRBookSpeechController> controller)
    : controller_(std::move(controller))
{
}

float KRBookSpeechControllerAdapter::minimumSpeechRate() const
{
    return controller_->getMinimumSpeechRate();
}
float KRBookSpeechControllerAdapter::maximumSpeechRate() const
{
    return controller_->getMaximumSpeechRate();
}
bool KRBookSpeechControllerAdapter::isPaused() const
{
    return controller_->isPaused();
}
bool KRBookSpeechControllerAdapter::isSpeaking() const
{
    return controller_->isSpeaking();
}
bool KRBookSpeechControllerAdapter::isTurningPage() const
{
    return controller_->isTurningPage();
}
void KRBookSpeechControllerAdapter::pauseSpeaking()
{
    controller_->pauseSpeaking();
}
void KRBookSpeechControllerAdapter::stopSpeaking()
{
    controller_->stopSpeaking();
}
void KRBookSpeechControllerAdapter::resumeSpeaking()
{
    controller_->resumeSpeaking();
}
void KRBookSpeechControllerAdapter::playFromScrollLocation()
{
    controller_->playFromScrollLocation();
}
void KRBookSpeechControllerAdapter::playFromLocation(const KRBookLocation& location)
{
    controller_->playFromLocation(location);
}
// The rate goes on unclamped; minimumSpeechRate() and maximumSpeechRate() give the engine's bounds
// for a caller that has to choose a value.
void KRBookSpeechControllerAdapter::setSpeechRate(float rate)
{
    controller_->setSpeechRate(rate);
}
void KRBookSpeechControllerAdapter::setIncludeAltText(bool include)
{
    controller_->setIncludeAltText(include);
}
void KRBookSpeechControllerAdapter::skipBack()
{
    controller_->skipBack();
}
void KRBookSpeechControllerAdapter::skipForward()
{
    controller_->skipForward();
}
// Clears the flag that enableAutoScroll() sets and isAutoScrolling() reads; repeating the call
// just writes false again.
void KRBookSpeechControllerAdapter::disableAutoScroll()
{
    controller_->setAutomaticallyScroll(false);
}
void KRBookSpeechControllerAdapter::enableAutoScroll()
{
    controller_->setAutomaticallyScroll(true);
}
bool KRBookSpeechControllerAdapter::isAutoScrolling() const
{
    return controller_->getAutomaticallyScroll();
}
void KRBookSpeechControllerAdapter::scrollToHighlight()
{
    controller_->scrollToHighlight();
}
// Hands this reference to the callback on to the controller; the adapter keeps none, so it cannot
// return or restore a delegate later.
void KRBookSpeechControllerAdapter::setDelegate(std::shared_ptr<KRBookSpeechControllerCallback> callback)
{
    controller_->setDelegate(std::move(callback));
}
QStringList KRBookSpeechControllerAdapter::availableVoices() const
{
    return controller_->availableVoices();
}
QString KRBookSpeechControllerAdapter::currentVoice() const
{
    return controller_->currentVoice();
}
// The result is the engine's own answer, passed back so the caller can tell whether the choice was
// taken.
bool KRBookSpeechControllerAdapter::setVoice(const QString& name)
{
    return controller_->setVoice(name);
}
