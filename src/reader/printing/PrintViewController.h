#pragma once

// A print dialog that does everything in one popup: checks that the device
// is online, loads the printable page labels (for an EPUB book those of the
// current chapter), takes a range, fetches the page images of the range with
// a progress bar and prints them. Every failure ends in "Printing failed"
// and closes the dialog; it never stays on its spinner.

#include "engine/books/KRBookCollections.h"
#include "engine/books/KRBookLocation.h"
#include "platform/ViewController.h"
#include "popups/PopupsProtocols.h"
#include "reader/printing/PrinterView.h"
#include "rx/Rx.h"
#include "toolkit/views/WeakRef.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class BookProtocol;

namespace shell {
class AppConfiguration;
}

namespace reader {
class ReaderCoordinatorProtocol;
}

namespace reader::printing {

class PrintViewController : public platform::ViewController, public popups::PopupsViewController {
    Q_OBJECT
public:
    static constexpr const char* storyboardIdentifier = "PrintViewController";
    static constexpr double retryDelay = 1.0;
    using LabelPair = std::pair<KRPageLabelToken, KRPageLabelCollection>;

    explicit PrintViewController(QObject* parent = nullptr);
    ~PrintViewController() override;

    // Set by the creator before start().
    std::shared_ptr<BookProtocol> book;
    QString disclaimer;
    toolkit::WeakRef<ReaderCoordinatorProtocol> readerDelegate;
    std::weak_ptr<void> bookVC;
    std::shared_ptr<shell::AppConfiguration> appConfig;

    void setDelegate(popups::PopupsProtocol* presenter) override;

    // The fields' actions (a field's editing ended or Return).
    virtual void fromPagesChanged();
    virtual void toPagesChanged();
    virtual void start(std::optional<KRBookLocation> location);
    virtual void loadPrintInfo();
    virtual void printFailed(const QString& message, const QString& debugReason);
    virtual void setUpPageEntry();
    virtual void setFromPageIndex(int index);
    virtual void setToPageIndex(int index);
    virtual bool validatePageLabels();
    virtual void retryAfterDelay();
    virtual void bindButtons();
    virtual void loadAllPageLabels();
    // Depth first from the item: the page label of the first entry titled
    // with the chapter title.
    virtual std::optional<QString> pageLabel(const KRTableOfContentsCollection& contents,
        const KRTableOfContentsToken& item, const QString& chapterTitle);
    virtual void loadChapterPageLabels();
    // The label whose page holds the stored location.
    virtual std::optional<LabelPair> currentPageLabelToken(const std::vector<LabelPair>& pairs) const;
    virtual QStringList chapterPageLabels(
        const std::vector<LabelPair>& pairs, const std::optional<QString>& chapterLabel) const;
    virtual void callOutToPrintService(const QString& fromPage, const QString& toPage);
    virtual void startPrinting();
    virtual void imageDownloaded(QByteArray image);
    virtual void downloadImage(const QString& urlText);
    virtual void startPageDownload(const QStringList& urls);

    // Read by tests.
    QLineEdit* fromTextField() const { return fromTextField_; }
    QLabel* toLabel() const { return toLabel_; }
    QLineEdit* toTextField() const { return toTextField_; }
    QLabel* limitLabel() const { return limitLabel_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* continueButton() const { return continueButton_; }
    QLabel* loadingLabel() const { return loadingLabel_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QProgressBar* workingSpinner() const { return workingSpinner_; }
    QLabel* errorLabel() const { return errorLabel_; }
    const QStringList& pageLabels() const { return pageLabels_; }
    const QStringList& allPageLabels() const { return allPageLabels_; }
    int fromPageIndex() const { return fromPageIndex_; }
    int toPageIndex() const { return toPageIndex_; }
    bool checkedIfOnline() const { return checkedIfOnline_; }
    const PrinterView& printView() const { return printView_; }
    // The progress bar's values in the order it took them.
    const std::vector<int>& progressSteps() const { return progressSteps_; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void continuePressed();
    void commitField(QLineEdit* field, bool from);
    void showStatus(const QString& text);
    void setProgress(int value);
    void showError(const QString& text);
    void close();
    void endPrintJob();
    void chapterLabelsArrived();

    QPointer<QLineEdit> fromTextField_;
    QPointer<QLabel> toLabel_;
    QPointer<QLineEdit> toTextField_;
    QPointer<QLabel> limitLabel_;
    QPointer<QPushButton> cancelButton_;
    QPointer<QPushButton> continueButton_;
    QPointer<QLabel> loadingLabel_;
    QPointer<QProgressBar> progressBar_;
    QPointer<QProgressBar> workingSpinner_;
    QPointer<QLabel> errorLabel_;

    QPointer<QObject> delegateObject_;
    popups::PopupsProtocol* delegate_ = nullptr;
    rx::DisposeBag disposeBag_;
    QStringList pageLabels_;
    QStringList allPageLabels_;
    std::optional<KRBookLocation> location_;
    int fromPageIndex_ = -1;
    int toPageIndex_ = -1;
    QStringList pngUrls_;
    std::vector<QByteArray> images_;
    PrinterView printView_;
    bool checkedIfOnline_ = false;
    rx::DisposeBag pageLabelsDisposeBag_;
    rx::DisposeBag printServiceDisposeBag_;
    std::uint64_t retryTimer_ = 0;
    std::vector<int> progressSteps_;

    // The chapter labels' two sources, until both have come.
    std::optional<std::vector<LabelPair>> chapterPairs_;
    std::optional<KRTableOfContentsCollection> contents_;
    QString chapterTitle_;
};

} // namespace reader::printing
