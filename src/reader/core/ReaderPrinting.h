#pragma once

// Printing from one book tab: the print dialog (made on first use and kept
// for every print command of the book), the book's page labels in book
// order and its printed ranges (loaded at opening and after every job), and
// the running jobs with their toasts in start order.

#include "engine/pageview/KRBookReaderProtocol.h"
#include "reader/core/model/ReaderBookModel.h"
#include "reader/core/model/ReaderCoordinatorProtocol.h"
#include "reader/printing/PrintJobDelegate.h"
#include "rx/Rx.h"
#include "toolkit/views/WeakRef.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class SessionProtocol;

namespace shell {
class AppConfiguration;
}

namespace reader::printing {
class PercentBasedPrintViewController;
class PrintToastViewController;
} // namespace reader::printing

namespace reader {

class ReaderPrinting : public reader::printing::PrintJobDelegate,
                       public std::enable_shared_from_this<ReaderPrinting> {
public:
    struct Arguments {
        std::shared_ptr<ReaderBookModel> bookModel;
        std::shared_ptr<shell::AppConfiguration> appConfig;
        // The signed-in user, named in the printed pages' disclaimer.
        std::shared_ptr<SessionProtocol> session;
        // The tab's controller: it keeps the dialog between print commands,
        // and its window holds the toasts.
        std::function<platform::ViewController*()> tabContents;
    };

    explicit ReaderPrinting(Arguments arguments);
    // Running jobs end with the tab: their toasts close, and the dialog goes.
    ~ReaderPrinting() override;

    // Follows the book's page labels and loads its printed ranges.
    void start();

    // Whether the book can be printed: it has page labels, and they are loaded.
    bool canPrint() const;
    const QStringList& pageLabels() const { return pageLabels_; }
    const rx::BehaviorRelay<std::vector<KRPrintRangeHistoryRecord>>& printHistory() const
    {
        return printHistory_;
    }

    reader::printing::PercentBasedPrintViewController* dialog();
    // The dialog filled for a print from a location, before its popup is
    // made (so that the popup's window takes the filled dialog's size).
    reader::printing::PercentBasedPrintViewController* filledDialog(std::optional<KRBookLocation> location,
        toolkit::WeakRef<ReaderCoordinatorProtocol> reader, std::weak_ptr<void> pageView);
    // Once the dialog's popup shows: the dialog stays for the next print
    // command, its view out of the popup's title bar wrapper (which goes
    // with the popup).
    void keepDialog();

    // Starts a job printing the pages between two page labels.
    void print(const QString& fromPage, const QString& toPage);
    const std::vector<QPointer<reader::printing::PrintToastViewController>>& toasts() const
    {
        return toasts_;
    }

    // reader::printing::PrintJobDelegate
    platform::ViewController* printAlertPresenter() override;
    platform::Window* printToastWindow() override;
    void printJobFinished(const std::any& context) override;

private:
    void loadPrintHistory();

    Arguments args_;
    QPointer<reader::printing::PercentBasedPrintViewController> dialog_;
    std::vector<QPointer<reader::printing::PrintToastViewController>> toasts_;
    rx::BehaviorRelay<std::vector<KRPrintRangeHistoryRecord>> printHistory_ {
        std::vector<KRPrintRangeHistoryRecord>()
    };
    QStringList pageLabels_;
    rx::DisposeBag bag_;
};

} // namespace reader
