/*
 * Runs a print job from the request for page addresses to the hand-over to printView_, showing a
 * toast meanwhile. startPrintJob() stores the job's state and calls callOutToPrintService(); its
 * answer goes to startPageDownload(), after which downloadImage() and imageDownloaded() alternate
 * until there is an image for each address. Success goes through startPrinting() and failure
 * through printFailed(), and both call finishPrintJob(), which releases the addresses, tells the
 * reader and closes the toast. Callbacks hold the controller through a QPointer and do nothing
 * once it is gone.
 */
#include "reader/printing/PrintToastViewController.h"

#include "engine/service/ServiceErrors.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/Window.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "popups/AlertPresentable.h"
#include "popups/EscapableWindow.h"
#include "popups/Popups.h"
#include "popups/Toast.h"
#include "reader/printing/PageImageFetch.h"
#include "reader/printing/PrintJobDelegate.h"
#include "shell/adapters/BookProtocol.h"
#include "toolkit/images/ImageHelpers.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace reader::printing {

namespace {

constexpr int toastWidth = 320;
constexpr int iconSize = 32;

void printLine(const QString& text)
{
    // Flushed at once, so the line is not held back in a buffer when stdout is a pipe or a file.
    std::fprintf(stdout, "%s\n", qUtf8Printable(text)), std::fflush(stdout);
}

} // namespace

PrintToastViewController::PrintToastViewController(QObject* parent)
    : ViewController(parent)
{
}

PrintToastViewController::~PrintToastViewController()
{
    // A job still running when its toast goes (the tab closed) ends here.
    endPrintJob();
    // The popup was created with this controller as its content, so it is closed before the
    // members are destroyed.
    if (currentPopup_)
        currentPopup_->close();
}

void PrintToastViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("PrintToast"));
    root->setStyleSheet(QStringLiteral("#PrintToast { background: #ffffff; border-radius: 4px; }"));
    auto* row = new QHBoxLayout(root);
    auto* icon = new QLabel(root);
    icon->setObjectName(QStringLiteral("image"));
    // The printer, tinted as the toast's text.
    const QImage printer = platform::AssetCatalog::image(QStringLiteral("icon_print"));
    if (!printer.isNull()) {
        // Scales to device pixels and then tags the pixmap with the ratio: at ratio 2 the image is
        // at most 64 by 64 pixels but still takes up 32 by 32 in the layout, and stays sharp.
        const qreal ratio = root->devicePixelRatioF();
        QPixmap pixmap = QPixmap::fromImage(
            toolkit::tintedImage(printer, QColor(QStringLiteral("#1C1C1C")))
                .scaled(QSize(iconSize, iconSize) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        icon->setPixmap(pixmap);
    }
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    headerLabel_ = new QLabel(root);
    descriptionLabel_ = new QLabel(root);
    descriptionLabel_->setWordWrap(true);
    texts->addWidget(headerLabel_);
    texts->addWidget(descriptionLabel_);
    row->addLayout(texts, 1);
    workingSpinner_ = new popups::ToastSpinner(root);
    workingSpinner_->hide();
    row->addWidget(workingSpinner_);
    root->setFixedSize(toastWidth, 72);
    setView(root);
}

void PrintToastViewController::viewDidLoad()
{
    auto* shadow = new QGraphicsDropShadowEffect(view());
    shadow->setColor(QColor(QStringLiteral("#DADADA")));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(2);
    view()->setGraphicsEffect(shadow);
}

QString PrintToastViewController::headerText() const
{
    // The label exists only after loadView(), so an earlier call gives an empty string.
    return headerLabel_ ? headerLabel_->text() : QString();
}
QString PrintToastViewController::descriptionText() const
{
    return descriptionLabel_ ? descriptionLabel_->text() : QString();
}
bool PrintToastViewController::isWorking() const
{
    // isHidden() reports the spinner's own hidden flag, so the answer does not depend on whether
    // the toast's window is on screen.
    return workingSpinner_ && !workingSpinner_->isHidden();
}

QString PrintToastViewController::bookTitle() const
{
    // Both a job without a book and a book without metadata give an empty title; bookIdentifier()
    // follows the same rule.
    const auto metadata = book_ ? book_->metadata() : std::nullopt;
    return metadata ? metadata->getTitle() : QString();
}

QString PrintToastViewController::bookIdentifier() const
{
    const auto metadata = book_ ? book_->metadata() : std::nullopt;
    return metadata ? metadata->getBookIdentifier() : QString();
}

void PrintToastViewController::startPrintJob(const QString& fromPage, const QString& toPage,
    double toastXOffset, double toastYOffset, std::shared_ptr<BookProtocol> book, const QString& disclaimer,
    std::weak_ptr<PrintJobDelegate> readerDelegate, std::any context)
{
    // Stored before the log line, because bookIdentifier() reads book_.
    book_ = std::move(book);
    LOG_DEBUG("PrintToastViewController:startPrintJob() for {} from: {} to: {}", bookIdentifier(), fromPage,
        toPage);
    disclaimer_ = disclaimer;
    readerDelegate_ = std::move(readerDelegate);
    context_ = std::move(context);
    xOffset_ = toastXOffset;
    yOffset_ = toastYOffset;
    const QString header
        = platform::localizedFormat(QStringLiteral("Print Job: Pages %@ - %@"), fromPage, toPage);
    const QString description = platform::localized(
        QStringLiteral("We\u2019re preparing your pages to print, this could take up to 60 seconds\u2026"));
    // The request goes out before the toast is shown. If it fails or completes within this call,
    // finishPrintJob() has already set ended_, and the check below keeps a toast from appearing
    // for a job that is over.
    callOutToPrintService(fromPage, toPage);
    platform::Accessibility::announce(header);
    platform::Accessibility::announce(description);
    if (!ended_)
        show(header, description);
}

void PrintToastViewController::show(const QString& header, const QString& description)
{
    disposeBag_ = rx::DisposeBag();
    // A toast already showing is closed before currentPopup_ is replaced further down.
    if (currentPopup_)
        currentPopup_->close();
    // Makes sure loadView() has created the labels and spinner used from here on.
    view();
    workingSpinner_->show();
    workingSpinner_->startAnimation();
    QFont headerFont = headerLabel_->font();
    headerFont.setPointSizeF(13);
    headerLabel_->setFont(headerFont);
    headerLabel_->setStyleSheet(QStringLiteral("color: #000000;"));
    headerLabel_->setText(header);
    headerLabel_->show();
    QFont descriptionFont = descriptionLabel_->font();
    descriptionFont.setPointSizeF(11);
    descriptionLabel_->setFont(descriptionFont);
    descriptionLabel_->setStyleSheet(QStringLiteral("color: #000000;"));
    descriptionLabel_->setText(description);
    descriptionLabel_->show();
    // As tall as its texts at its width: the description is never cut.
    view()->setFixedSize(toastWidth, std::max(72, view()->layout()->totalHeightForWidth(toastWidth)));
    currentPopup_ = std::make_unique<popups::Popups>(popups::PopupStyle::modalNoTitleBar, this, title());
    // With no window at all there is no frame to place the toast against, so the popup is shown
    // without an origin.
    if (platform::Window::allWindows().empty() && !platform::Window::mainWindow())
        currentPopup_->show();
    else
        positionToast();
}

platform::Window* PrintToastViewController::applicationWindow() const
{
    // The reader's answer wins when the reader is still alive and names a window; otherwise the
    // search below decides. The result is null when each open window is a popup, and
    // positionToast() handles that case.
    if (auto reader = readerDelegate_.lock())
        if (platform::Window* window = reader->printToastWindow())
            return window;
    // Else the frontmost window that is not a popup (the print dialog is
    // one, and may have the focus).
    for (platform::Window* window : platform::Window::windows())
        if (!qobject_cast<popups::EscapableWindow*>(window))
            return window;
    for (platform::Window* window : platform::Window::allWindows())
        if (!qobject_cast<popups::EscapableWindow*>(window))
            return window;
    return nullptr;
}

void PrintToastViewController::positionToast()
{
    if (!currentPopup_)
        return;
    platform::Window* window = applicationWindow();
    if (!window) {
        // Only popups are open: the toast goes to the corner of the one in
        // front (showing it without an origin would wait for it to close).
        window = platform::Window::mainWindow();
        if (!window) {
            const auto all = platform::Window::allWindows();
            window = all.empty() ? nullptr : all.front();
        }
    }
    if (!window)
        return;
    const platform::Rect w = window->frame();
    const QSize v = view()->size();
    // The toast never takes the focus: the window that had it (the print
    // dialog) keeps it.
    QPointer<QWidget> focused = QApplication::activeWindow();
    // The origin is the window's far corner less the toast's size and the offsets. For a window at
    // (100, 50) of 1200 by 800, a toast of 320 by 72 and offsets 20 and 10, x is 100 + 880 - 20 =
    // 960 and y is 50 + 728 - 10 = 768. Y grows upwards here, so a larger yOffset_ moves the toast
    // down from the top edge.
    currentPopup_->show(platform::Point {
        w.minX() + (w.width() - v.width()) - xOffset_, w.minY() + (w.height() - v.height()) - yOffset_ });
    if (auto* toast = currentPopup_->window()) {
        toast->setAttribute(Qt::WA_ShowWithoutActivating);
        toast->setFocusPolicy(Qt::NoFocus);
    }
    // Hands activation back to the window noted before the toast was shown. Nothing is done when
    // no window was active, when that window has gone, or when it is the toast itself.
    if (focused && focused != currentPopup_->window())
        focused->activateWindow();
}

void PrintToastViewController::callOutToPrintService(const QString& fromPage, const QString& toPage)
{
    LOG_DEBUG("PrintToastViewController:callOutToPrintService()");
    if (!book_)
        return;
    // A new bag disposes the subscription of an earlier request, so its late answer cannot start a
    // second download.
    printServiceDisposeBag_ = rx::DisposeBag();
    const QString asking = bookTitle() + QLatin1Char(' ') + bookIdentifier()
        + QStringLiteral(" asking for pages ") + fromPage + QStringLiteral(" to ") + toPage;
    LOG_DEBUG("{}", asking);
    printLine(asking);
    QPointer<PrintToastViewController> weak(this);
    book_->loadPrintData(fromPage, toPage)
        .subscribe(
            [weak](const std::vector<KRPrintPageRecord>& records) {
                if (!weak)
                    return;
                QStringList urls;
                for (const auto& record : records)
                    urls.append(record.url);
                weak->startPageDownload(urls);
            },
            [weak](const rx::Error& error) {
                if (!weak)
                    return;
                // A service error carries a text meant for display; any other error falls back to
                // what(). Either way this text goes to the log, while the user sees the general
                // message.
                const auto* coded = error.as<ReactiveTessalyError>();
                const QString description
                    = coded ? coded->localizedDescription() : QString::fromStdString(error.what());
                weak->printFailed(
                    platform::localized(QStringLiteral(
                        "The print failed, try your network connection or try to print fewer pages.")),
                    QStringLiteral("loadPrintData returned an error: ") + description);
            })
        .disposed(printServiceDisposeBag_);
}

void PrintToastViewController::startPageDownload(const QStringList& urls)
{
    LOG_DEBUG("PrintToastViewController::startPageDownload");
    // Handled before front() is called below, which needs a list that is not empty.
    if (urls.isEmpty()) {
        printFailed(platform::localized(QStringLiteral("The Print Service returned zero pages")),
            QStringLiteral("url count is zero"));
        return;
    }
    QStringList shown;
    // Each address passes through withoutToken() before it is printed; pngUrls_ keeps the
    // unchanged address for the fetch.
    for (const QString& url : urls)
        shown.append(QLatin1Char('"') + withoutToken(url) + QLatin1Char('"'));
    printLine(bookTitle() + QLatin1Char(' ') + bookIdentifier()
        + QStringLiteral(" URLS from print service: [") + shown.join(QStringLiteral(", "))
        + QLatin1Char(']'));
    pngUrls_ = urls;
    // imageDownloaded() uses the number of images as its position in pngUrls_, so a download has
    // to begin with none.
    images_.clear();
    downloadImage(pngUrls_.front());
}

void PrintToastViewController::downloadImage(const QString& urlText)
{
    LOG_DEBUG("PrintToastViewController::downloadImage");
    QPointer<PrintToastViewController> weak(this);
    // The fetch may outlive the toast, so the callback checks the QPointer before touching the
    // job.
    fetchPageImage(urlText, [weak](const PageImage& page) {
        if (!weak)
            return;
        if (page.ok)
            weak->imageDownloaded(page.bytes);
        else
            weak->printFailed(page.message, page.debugReason);
    });
}

void PrintToastViewController::imageDownloaded(QByteArray image)
{
    images_.push_back(std::move(image));
    // The image count doubles as the index of the next address. With three addresses, the first
    // image makes the count 1 and fetches at(1), and the third makes it 3 and starts printing. One
    // fetch at a time also keeps the images in page order.
    if (images_.size() >= static_cast<std::size_t>(pngUrls_.size()))
        startPrinting();
    else
        downloadImage(pngUrls_.at(static_cast<int>(images_.size())));
}

void PrintToastViewController::startPrinting()
{
    LOG_DEBUG("PrintToastViewController::startPrinting");
    // Ends the job before print() is called, so the toast is closed by then. finishPrintJob()
    // empties pngUrls_ but leaves images_ alone, so the pages are still there to move.
    finishPrintJob();
    printView_.images = std::move(images_);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    images_.clear();
    printView_.disclaimer = disclaimer_;
    printView_.currentPage = 0;
    printView_.print();
}

void PrintToastViewController::printFailed(const QString& message, const QString& debugReason)
{
    LOG_ERROR("{} - {}", message, debugReason);
    // Without a living reader there is nobody to present the alert, and the failure is only
    // logged.
    if (auto reader = readerDelegate_.lock()) {
        QPointer<platform::ViewController> presenter(reader->printAlertPresenter());
        // The alert waits for the next turn of the event loop, after finishPrintJob() has closed
        // the toast. The timer's context is the application and the lambda captures no toast, so
        // the alert still comes if the toast is destroyed in between.
        QTimer::singleShot(0, QCoreApplication::instance(), [presenter, message] {
            popups::AlertPresentableProtocol alerts;
            alerts.presentError(presenter, platform::localized(QStringLiteral("Printing failed")), message);
        });
    }
    finishPrintJob();
}

void PrintToastViewController::endPrintJob()
{
    // The page addresses live as long as the job: once its pages are here,
    // or it failed or went, nobody may fetch them.
    if (book_ && !pngUrls_.isEmpty())
        book_->endPrintJob(std::exchange(pngUrls_, {}));
}

void PrintToastViewController::finishPrintJob()
{
    // Set first, so that startPrintJob() sees it even when the job ends inside its own request.
    ended_ = true;
    // The addresses are given back before the reader hears that the job has finished.
    endPrintJob();
    if (auto reader = readerDelegate_.lock())
        reader->printJobFinished(context_);
    if (workingSpinner_) {
        workingSpinner_->stopAnimation();
        workingSpinner_->hide();
    }
    if (currentPopup_)
        currentPopup_->close();
}

} // namespace reader::printing
