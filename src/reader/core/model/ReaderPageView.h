#pragma once

// The page view as the reader's popups hold it: the engine's reader protocol.

#include "engine/pageview/KRBookContentControls.h"
#include "engine/pageview/KRBookReaderProtocol.h"

namespace reader {

using ReaderPageView = KRBookReaderProtocol;
using ReaderContentControls = KRBookContentControls;

} // namespace reader
