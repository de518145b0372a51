#pragma once

// Why the page view could not open a book (thrown by its constructor). The
// type itself lives with the engine's other errors.

#include "engine/EngineErrors.h"
