#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace testsupport {

// The per-process scratch folder: the application's data folder, user
// defaults and caches of a test live under it and vanish with the process.
QString scratchDir();

// Saves the widget as a PNG under $SCREENSHOT_DIR (when set) so a person can
// look at what a test drew. Returns the file written, or an empty string.
QString saveScreenshot(QWidget* widget, const QString& name);

// Runs the main loop (and so what workers hand to it) until done holds or
// ms pass. Whether done holds.
bool waitUntil(const std::function<bool()>& done, int ms = 8000);

} // namespace testsupport
