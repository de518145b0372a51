#pragma once

// What a print job needs of the reader that started it: the dialog to show a
// failure from, and the news that the job has ended (the reader refreshes
// the print history and lets the toast go).

#include <any>

namespace platform {
class ViewController;
}

namespace reader::printing {

class PrintJobDelegate {
public:
    virtual ~PrintJobDelegate() = default;
    // The print dialog's controller (percentPrintPageVC); may be null.
    virtual platform::ViewController* printAlertPresenter() = 0;
    virtual void printJobFinished(const std::any& context) = 0;
};

} // namespace reader::printing
