#pragma once

// What the speech controller reads of the page view: the paragraph blocks
// (ViewerBookSpeech), the block at a place, and the page following the block
// spoken, which is underlined.
#include "engine/pageview/ViewerBookViewController.h"
#include "engine/speech/KRBookSpeechController.h"

#include <QPointer>

#include <memory>

std::shared_ptr<KRSpeechTextSource> makeViewerBookSpeechSource(
    ViewerBookViewController::State* state, QPointer<ViewerBookViewController> owner);
