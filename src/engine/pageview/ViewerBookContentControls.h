#pragma once

// The display options of a reflowable book's page view (font, colour mode,
// line height, page margin), each change laying the book out anew.
#include "engine/pageview/KRBookContentControls.h"
#include "engine/pageview/ViewerBookViewController.h"

#include <memory>

std::unique_ptr<KRBookContentControls> makeViewerBookContentControls(ViewerBookViewController::State* state);
