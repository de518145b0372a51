#pragma once

// What a print job needs of the reader that started it: the dialog to show a
// failure from, the window whose top-right corner the toast sits in, and the
// news that the job has ended (the reader refreshes the print history and
// lets the toast go).

#include <any>

namespace platform {
class ViewController;
class Window;
} // namespace platform

namespace reader::printing {

class PrintJobDelegate {
public:
    virtual ~PrintJobDelegate() = default;
    // The print dialog's controller (percentPrintPageVC); may be null.
    virtual platform::ViewController* printAlertPresenter() = 0;
    // The application window the reader shows in; null when it has none.
    virtual platform::Window* printToastWindow() { return nullptr; }
    virtual void printJobFinished(const std::any& context) = 0;
};

} // namespace reader::printing
