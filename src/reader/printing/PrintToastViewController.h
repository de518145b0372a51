#pragma once

// One print job: a small toast at the application window's top-right corner
// while the page images of the range are asked for and fetched one after
// another; then the pages go to PrinterView and the print dialog. Every
// failure ends the job with "Printing failed". Main thread.

#include "platform/ViewController.h"
#include "reader/printing/PrinterView.h"
#include "rx/Rx.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <any>
#include <memory>

class BookProtocol;
class QLabel;

namespace popups {
class Popups;
class ToastSpinner;
} // namespace popups

namespace platform {
class Window;
}

namespace reader::printing {

class PrintJobDelegate;

class PrintToastViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr const char* storyboardIdentifier = "PrintToastViewController";

    explicit PrintToastViewController(QObject* parent = nullptr);
    ~PrintToastViewController() override;

    void startPrintJob(const QString& fromPage, const QString& toPage, double toastXOffset,
        double toastYOffset, std::shared_ptr<BookProtocol> book, const QString& disclaimer,
        std::weak_ptr<PrintJobDelegate> readerDelegate, std::any context);

    // Read by tests.
    QString headerText() const;
    QString descriptionText() const;
    bool isWorking() const;
    popups::Popups* currentPopup() const { return currentPopup_.get(); }
    const PrinterView& printView() const { return printView_; }

    virtual void finishPrintJob();
    virtual void show(const QString& header, const QString& description);
    virtual void positionToast();
    virtual void callOutToPrintService(const QString& fromPage, const QString& toPage);
    virtual void printFailed(const QString& message, const QString& debugReason);
    virtual void startPrinting();
    virtual void imageDownloaded(QByteArray image);
    virtual void downloadImage(const QString& urlText);
    virtual void startPageDownload(const QStringList& urls);

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // The window the toast sits in: the reader's, else the frontmost that
    // is not a popup.
    platform::Window* applicationWindow() const;
    QString bookTitle() const;
    QString bookIdentifier() const;
    void endPrintJob();

    QPointer<QLabel> headerLabel_;
    QPointer<QLabel> descriptionLabel_;
    QPointer<popups::ToastSpinner> workingSpinner_;
    std::unique_ptr<popups::Popups> currentPopup_;
    rx::DisposeBag disposeBag_;
    rx::DisposeBag printServiceDisposeBag_;
    QStringList pngUrls_;
    std::vector<QByteArray> images_;
    PrinterView printView_;
    std::shared_ptr<BookProtocol> book_;
    QString disclaimer_;
    std::weak_ptr<PrintJobDelegate> readerDelegate_;
    std::any context_;
    double xOffset_ = 0;
    double yOffset_ = 0;
    bool ended_ = false;
};

} // namespace reader::printing
