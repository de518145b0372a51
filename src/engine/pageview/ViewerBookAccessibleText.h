#pragma once

// The text of the shown page (or spread, or the part of a chapter scrolled
// into view) as a screen reader gets it from the page's accessible document:
// the document's own characters without soft hyphens, markers or object
// characters, generated text as shown, with the page's selection.
#include "engine/pageview/PageAccessibility.h"
#include "engine/pageview/ViewerBookViewController.h"

#include <memory>

std::unique_ptr<engine::ShownText> makeViewerBookAccessibleText(ViewerBookViewController::State* state);
