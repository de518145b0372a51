#pragma once

#include "platform/ViewController.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <functional>

namespace platform {

// A controller's view shown as a sheet: a window-modal window attached to the
// top of its host's window. It appears 23 points above its resting place and
// slides down over 0.3 s. One sheet per host window; the controller keeps
// its view when the sheet goes (the view is only taken out of the window).
class Sheet {
public:
    static constexpr int slideDistance = 23;
    static constexpr double slideDuration = 0.3;

    // Shows sheet over the window of host's view and answers the sheet's
    // window; none when host has no view in a window. A sheet already shown
    // over that window goes first. didSlide runs when the slide has ended.
    static QWidget* present(ViewController* host, ViewController* sheet, std::function<void()> didSlide = {});
    // Takes the sheet off host's window; nothing when none is shown.
    static void dismiss(ViewController* host);
    // The sheet window shown over host's window, or none.
    static QWidget* presented(ViewController* host);
    // The running slide of a sheet window, or none (tests end it at once).
    static QPropertyAnimation* slide(QWidget* sheetWindow);
};

} // namespace platform
