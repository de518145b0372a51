/*
 * Shows one book as a fixed-height row of the library list and keeps it in step with the book's
 * view model. configure() fills in the texts and resets the visuals, then bindViewModel()
 * subscribes to the cover, progress and download state, and the state handler picks which overlay,
 * mark or error is visible. That handler also maintains bookIsOnDevice_, which open() reads to
 * choose between opening the book and acting on its download. Subscriptions and button connections
 * live in disposeBag_, so replacing the bag cuts the row off from its previous book.
 */
#include "library/views/LibraryListViewItem.h"

#include "library/model/DownloadButtonAction.h"

#include "library/views/TrackingHelpers.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

#include <QMouseEvent>

namespace library {

using platform::Accessibility;
using platform::AccessibilityRole;
using platform::localized;
using platform::localizedFormat;
using toolkit::colorFromHexString;

namespace {
// How long a mouse release waits before it opens the book, which leaves time for a double click to
// cancel the wait and open at once.
constexpr double delayedClickSeconds = 0.5;

} // namespace

// Builds the child widgets once; their texts and colours come later from configure(), since a row
// is reused for other books. Nearly everything sits in innerView_, but bottomLine_ is a child of
// the row itself, so its geometry is in row coordinates. The widgets that depend on the download
// state start hidden.
LibraryListViewItem::LibraryListViewItem(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("libraryListViewItem");
    resize(800, rowHeight);
    setMinimumHeight(rowHeight);
    innerView_ = new toolkit::BasicView(this);
    innerView_->setObjectName("innerView");
    coverImageView_ = new toolkit::ImageView(innerView_);
    coverImageView_->setObjectName("coverImageView");
    shadedCover_ = new toolkit::ColorView(innerView_);
    shadedCover_->setObjectName("shadedCover");
    downloadButton_ = new toolkit::DownloadProgressButton(innerView_);
    downloadButton_->setObjectName("downloadButton");
    downloadedImage_ = new toolkit::ImageView(innerView_);
    downloadedImage_->setObjectName("downloadedImage");
    downloadedImage_->setImage(platform::AssetCatalog::image(QStringLiteral("downloaded_mark")));
    titleLabel_ = new QLabel(innerView_);
    titleLabel_->setObjectName("titleLabel");
    authorLabel_ = new QLabel(innerView_);
    authorLabel_->setObjectName("authorLabel");
    errorLabel_ = new QLabel(innerView_);
    errorLabel_->setObjectName("errorLabel");
    errorLabel_->setStyleSheet(QStringLiteral("color: #B00020;"));
    infoButton_ = new toolkit::BasicButton(innerView_);
    infoButton_->setObjectName("infoButton");
    infoButton_->setFlat(true);
    bottomLine_ = new toolkit::ColorView(this);
    bottomLine_->setObjectName("bottomLine");
    shadedCover_->hide();
    downloadButton_->hide();
    downloadedImage_->hide();
    errorLabel_->hide();
}

// Places everything by hand, as there is no layout. Children of innerView_ are measured from its
// left edge, so right-hand positions count back from its width, w - 20. With w = 800 the title
// spans 95 to 565, the downloaded mark starts at 590 and the info button covers 630 to 760. Below
// w = 430 the title and author stop shrinking and stay 100 wide.
void LibraryListViewItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    innerView_->setGeometry(10, 5, w - 20, rowHeight - 10);
    coverImageView_->setGeometry(10, 5, 69, 83);
    shadedCover_->setGeometry(10, 5, 69, 83);
    // Centres the 36-pixel button on the cover: x = 10 + 34 - 18 = 26 and y = 5 + 41 - 18 = 28 in
    // whole numbers. A change to the cover's size or place must be repeated here and in
    // shadedCover_.
    downloadButton_->setGeometry(10 + 69 / 2 - 18, 5 + 83 / 2 - 18, 36, 36);
    titleLabel_->setGeometry(95, 14, std::max(100, w - 330), 24);
    authorLabel_->setGeometry(95, 42, std::max(100, w - 330), 22);
    errorLabel_->setGeometry(95, 66, 120, 20);
    downloadedImage_->setGeometry(w - 20 - 190, (rowHeight - 10) / 2 - 12, 24, 24);
    infoButton_->setGeometry(w - 20 - 150, (rowHeight - 10) / 2 - 16, 130, 32);
    bottomLine_->setGeometry(10, rowHeight - 2, w - 20, 1);
}

// Gives an empty string when the model, its book or the metadata is missing, so callers need no
// checks of their own.
QString LibraryListViewItem::title() const
{
    const auto metadata = viewModel_ && viewModel_->book ? viewModel_->book->metadata() : std::nullopt;
    return metadata ? metadata->getTitle() : QString();
}

// Detaches the row from its book before it shows another. A waiting click has to be cancelled here
// because its callback opens whatever viewModel_ holds when it fires, and configure() does not
// cancel it. A pendingClick_ of 0 means that no click is waiting.
void LibraryListViewItem::prepareForReuse()
{
    disposeBag_ = rx::DisposeBag();
    if (pendingClick_)
        platform::MainClock::current().cancel(pendingClick_);
    pendingClick_ = 0;
    viewModel_.reset();
    bookIsOnDevice_ = false;
}

// Order matters here: viewModel_ is set before title() reads it, the old bag goes before new
// subscriptions are made, and binding follows the hide calls so that the state handler has the
// last word on what is visible.
void LibraryListViewItem::configure(const std::shared_ptr<BookViewModel>& model,
    std::weak_ptr<LibraryCoordinatorProtocol> delegate, std::shared_ptr<shell::AppConfiguration> appConfig,
    const toolkit::Context& context, toolkit::KeyboardPressedProtocol* keyboardPressedDelegate)
{
    // The parameter is empty after this move, so the code below must read appConfig_ instead.
    appConfig_ = std::move(appConfig);
    innerView_->context = context;
    // Keys and clicks from the inner view come to the row itself. The delegate passed in is kept
    // aside, and onTab() and onBackTab() hand focus moves on to it.
    innerView_->keyboardPressedDelegate = static_cast<toolkit::KeyboardPressedProtocol*>(this);
    innerView_->mouseClickDelegate = static_cast<toolkit::MouseClickProtocol*>(this);
    infoButton_->keyboardPressedDelegate = static_cast<toolkit::KeyboardPressedProtocol*>(this);
    keyboardPressedDelegate_ = keyboardPressedDelegate;
    innerView_->setBackgroundColor(colorFromHexString(QStringLiteral("#FFFFFF")));
    innerView_->setBorderColor(colorFromHexString(QStringLiteral("#0000FF")));
    innerView_->setWantsLayer(true);
    innerView_->layer()->setBackgroundColor(colorFromHexString(QStringLiteral("#FFFFFF")));
    innerView_->layer()->setBorderWidth(0);
    addHoverTrackingArea(innerView_, this);
    viewModel_ = model;
    // A reused row starts from the cloud: only its book's state says more.
    bookIsOnDevice_ = false;
    titleLabel_->setText(QStringLiteral("setting up..."));
    Accessibility::setRole(titleLabel_, AccessibilityRole::Button);
    bottomLine_->setBackgroundColor(colorFromHexString(QStringLiteral("#FAFAFA")));
    bottomLine_->setWantsLayer(true);
    // Also covers a row that is configured again without prepareForReuse(); otherwise it would
    // react to the streams of two books at once.
    disposeBag_ = rx::DisposeBag();
    if (viewModel_)
        viewModel_->setActive(true);
    errorLabel_->hide();
    Accessibility::setRole(downloadedImage_, AccessibilityRole::None);
    Accessibility::setLabel(downloadedImage_, localized(QStringLiteral("Downloaded Book")));
    // Without a configuration the fixed hex colours stand in for the theme's, while the layer's
    // border colour is then left as it is.
    const QColor accent
        = appConfig_ ? appConfig_->themeColorA(6) : colorFromHexString(QStringLiteral("#007fad"));
    const QColor hover
        = appConfig_ ? appConfig_->themeColorA(7) : colorFromHexString(QStringLiteral("#006C94"));
    if (appConfig_)
        innerView_->layer()->setBorderColor(appConfig_->themeColorA(5));
    const QImage info = platform::AssetCatalog::image(QStringLiteral("info_circle"));
    infoButton_->setImage(toolkit::tintedImage(info, accent));
    infoButton_->setAlternateImage(toolkit::tintedImage(info, hover));
    infoButton_->setText(localized(QStringLiteral("Book Details")));
    infoButton_->setFont(toolkit::systemFont(12));
    delegate_ = std::move(delegate);
    Accessibility::setElement(innerView_, false);
    Accessibility::setElement(coverImageView_, false);
    Accessibility::setRole(coverImageView_, AccessibilityRole::None);
    errorLabel_->setText(localized(QStringLiteral("Error")));
    const QString t = title();
    titleLabel_->setText(t);
    titleLabel_->setToolTip(localizedFormat(QStringLiteral("Book Title: %@"), t));
    Accessibility::setHelp(titleLabel_, titleLabel_->toolTip());
    QFont font = toolkit::systemFont(16);
    font.setWeight(QFont::Medium);
    titleLabel_->setFont(font);
    const auto metadata = viewModel_ && viewModel_->book ? viewModel_->book->metadata() : std::nullopt;
    authorLabel_->setText(metadata ? metadata->getAuthor() : QString());
    authorLabel_->setToolTip(localizedFormat(QStringLiteral("Author: %@"), authorLabel_->text()));
    Accessibility::setHelp(authorLabel_, authorLabel_->toolTip());
    authorLabel_->setFont(toolkit::systemFont(15));
    downloadButton_->stopProgress();
    downloadButton_->hide();
    shadedCover_->hide();
    Accessibility::setElement(shadedCover_, false);
    shadedCover_->setBackgroundColor(colorFromHexString(QStringLiteral("#000000")));
    shadedCover_->setWantsLayer(true);
    shadedCover_->layer()->setOpacity(0.5);
    downloadedImage_->hide();
    // Clears the previous book's cover, which would otherwise stay until the new one has loaded.
    coverImageView_->setImage(QImage());
    if (viewModel_)
        bindViewModel(viewModel_);
    Accessibility::setLabel(coverImageView_, localizedFormat(QStringLiteral("Book cover for %@"), t));
}

// Subscribes the row to the model's streams and delivers each on the main scheduler, where widgets
// may be touched. The handlers hold a QPointer rather than this, so a value that arrives after the
// row is deleted finds null and is dropped.
void LibraryListViewItem::bindViewModel(const std::shared_ptr<BookViewModel>& model)
{
    const QPointer<LibraryListViewItem> self(this);
    // Asks for the cover only when the model has none yet; the subscription below then receives
    // the result.
    if (!model->_coverImageData.value())
        model->coverImageAction().execute();
    model->_coverImageData.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const std::optional<QByteArray>& data) {
            // No data yet leaves the cover blank. Bytes that cannot be decoded lead further down
            // to the configured default cover or, if that is null, to the stock image.
            if (!self || !data)
                return;
            QImage image;
            if (image.loadFromData(*data)) {
                // Scales to at most 138 by 166, twice the 69 by 83 view, so the cover has enough
                // pixels for a 2x screen.
                self->coverImageView_->setImage(toolkit::aspectFitImage(image, 69 * 2, 83 * 2));
                return;
            }
            self->coverImageView_->setImage(
                self->appConfig_ && !self->appConfig_->libraryDefaultBookCover.isNull()
                    ? self->appConfig_->libraryDefaultBookCover
                    : platform::AssetCatalog::image(QStringLiteral("missing_image")));
        })
        .disposed(disposeBag_);
    // Progress only updates the button's value and clears an old error; showing the button is left
    // to the state handler.
    model->_downloadProgress.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](float value) {
            if (!self)
                return;
            self->downloadButton_->setProgress(value);
            self->errorLabel_->hide();
        })
        .disposed(disposeBag_);
    // The value itself is not used; its arrival just hides the error.
    model->_downloadProgressAnnouncement.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](float) {
            if (self)
                self->errorLabel_->hide();
        })
        .disposed(disposeBag_);
    // The filter stands before distinctUntilChanged(), so bookInCloud, undetermined, bookInCloud
    // reaches the handler once, not twice. Until a determined state arrives, the row keeps the
    // look configure() gave it.
    model->_downloadState.asObservable()
        .filter([](DownloadState state) { return state != DownloadState::undetermined; })
        .distinctUntilChanged()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](DownloadState state) {
            if (!self)
                return;
            auto hideDownload = [&] {
                self->downloadButton_->hide();
                self->shadedCover_->hide();
            };
            switch (state) {
            case DownloadState::bookInCloud:
                hideDownload();
                self->showBookInCloud();
                break;
            // Resets the ring to 0, as it may still hold the value of an earlier attempt. The
            // active state leaves it alone so that it doesn't overwrite reported progress.
            case DownloadState::downloadPending:
                self->showDownloadInProgress();
                self->downloadButton_->setProgress(0);
                break;
            case DownloadState::downloadActive:
                self->showDownloadInProgress();
                break;
            // bookIsOnDevice_ is not touched, so after a failed first download a click on the row
            // still goes to downloadButtonAction().
            case DownloadState::downloadError:
                hideDownload();
                self->errorLabel_->show();
                break;
            case DownloadState::bookOnDevice:
                hideDownload();
                self->showBookOnDevice();
                break;
            // Filtered out above; the case only completes the switch.
            case DownloadState::undetermined:
                break;
            }
        })
        .disposed(disposeBag_);
    bindButtons();
}

// Ties each Qt connection to disposeBag_. Without that, connections would pile up on a reused row,
// and after three configure() calls one click would run its action three times.
void LibraryListViewItem::bindButtons()
{
    const QPointer<LibraryListViewItem> self(this);
    auto connectClick = [this](QPushButton* button, std::function<void()> action) {
        auto connection = connect(button, &QPushButton::clicked, this, [action](bool) { action(); });
        rx::Disposable([connection] { QObject::disconnect(connection); }).disposed(disposeBag_);
    };
    connectClick(downloadButton_, [self] { self ? self->downloadButtonAction() : void(); });
    connectClick(infoButton_, [self] {
        if (!self || !self->viewModel_)
            return;
        if (auto coordinator = self->delegate_.lock())
            coordinator->showInfoPanel(self->viewModel_, localized(QStringLiteral("Details")), nullptr,
                QString(), self->infoButton_);
    });
}

// Clears bookIsOnDevice_, so a click now goes to the download action, and words the labels and
// tooltips to match. The two must change together, here and in showBookOnDevice().
void LibraryListViewItem::showBookInCloud()
{
    errorLabel_->hide();
    downloadButton_->stopProgress();
    downloadButton_->hide();
    downloadedImage_->hide();
    bookIsOnDevice_ = false;
    const QString help = localizedFormat(QStringLiteral("Download Book %@"), title());
    for (QWidget* w : { static_cast<QWidget*>(innerView_), static_cast<QWidget*>(titleLabel_) }) {
        Accessibility::setLabel(w, localized(QStringLiteral("Download Book")));
        Accessibility::setHelp(w, help);
    }
    innerView_->setToolTip(help);
    Accessibility::setRole(downloadButton_, AccessibilityRole::None);
    downloadButton_->setToolTip(help);
}

void LibraryListViewItem::showBookOnDevice()
{
    downloadButton_->hide();
    downloadedImage_->show();
    errorLabel_->hide();
    bookIsOnDevice_ = true;
    const QString help = localizedFormat(QStringLiteral("Open book %@"), title());
    for (QWidget* w : { static_cast<QWidget*>(innerView_), static_cast<QWidget*>(titleLabel_) }) {
        Accessibility::setLabel(w, localized(QStringLiteral("Open book")));
        Accessibility::setHelp(w, help);
    }
    innerView_->setToolTip(help);
}

// The raise order matters: the half-opaque shade goes above the cover, then the button above the
// shade, or the shade would dim it.
void LibraryListViewItem::showDownloadInProgress()
{
    errorLabel_->hide();
    downloadButton_->setLineWidths(4, 4);
    shadedCover_->show();
    shadedCover_->raise();
    downloadButton_->show();
    downloadButton_->raise();
}

// Common end of single, delayed and double clicks. It does nothing without a book, and an expired
// coordinator leaves a book on the device unopened.
void LibraryListViewItem::open()
{
    if (!viewModel_)
        return;
    if (!bookIsOnDevice_) {
        downloadButtonAction();
        return;
    }
    if (auto coordinator = delegate_.lock())
        coordinator->openBookOnDevice(viewModel_);
}

// Runs for the progress button and, through open(), for clicks on a book that is not on the
// device. A false result leaves the overlay as it is; a true one hides it at once instead of
// waiting for the next download state.
void LibraryListViewItem::downloadButtonAction()
{
    if (!performDownloadButtonAction(viewModel_, bookIsOnDevice_, delegate_.lock()))
        return;
    downloadButton_->hide();
    shadedCover_->hide();
}

void LibraryListViewItem::onSingleClick(QWidget*, const toolkit::Context&)
{
    open();
}

// Turns down Escape alone. Tab and back Tab are accepted even if the next delegate doesn't want
// them, because onTab() and onBackTab() check that themselves.
bool LibraryListViewItem::respondsTo(toolkit::KeyboardPressedProtocol::Selector selector) const
{
    return selector != toolkit::KeyboardPressedProtocol::Selector::Escape;
}

// Opens the same details panel as the info button. The key counts as unhandled only when the row
// has no book; an expired coordinator still gives true.
bool LibraryListViewItem::onSpace(QWidget*, const toolkit::Context&)
{
    if (!viewModel_)
        return false;
    if (auto coordinator = delegate_.lock())
        coordinator->showInfoPanel(
            viewModel_, localized(QStringLiteral("Details")), nullptr, QString(), infoButton_);
    return true;
}

// Reports the key as handled whether or not it was passed on, and ignores the next delegate's own
// result.
bool LibraryListViewItem::onTab(QWidget* sender, const toolkit::Context& context)
{
    if (auto next = keyboardPressedDelegate_.lock();
        next && next->respondsTo(toolkit::KeyboardPressedProtocol::Selector::Tab))
        next->onTab(sender, context);
    return true;
}

bool LibraryListViewItem::onBackTab(QWidget* sender, const toolkit::Context& context)
{
    if (auto next = keyboardPressedDelegate_.lock();
        next && next->respondsTo(toolkit::KeyboardPressedProtocol::Selector::BackTab))
        next->onBackTab(sender, context);
    return true;
}

void LibraryListViewItem::onMouseEntered(QWidget*)
{
    innerView_->layer()->setBackgroundColor(innerView_->inColor());
}

void LibraryListViewItem::onMouseExited(QWidget*, bool)
{
    innerView_->layer()->setBackgroundColor(innerView_->outColor());
}

// Uses the tooltip, not the bare title, so the entry carries its prefix: a book called Emma reads
// "Book Title: Emma" where that text is untranslated.
QString LibraryListViewItem::rotorTitle() const
{
    return titleLabel_->toolTip();
}

// Accepting the press makes Qt send the matching release to this row; an ignored press would go on
// to the parent.
void LibraryListViewItem::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

// Opens the book after a delay rather than at once. Qt reports a double click as press, release,
// double click, release: the first release starts the wait, the double click cancels it and opens,
// and the last release is swallowed through releaseOfDoubleClick_. Without that flag the book
// would open a second time half a second later.
void LibraryListViewItem::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (releaseOfDoubleClick_) {
        releaseOfDoubleClick_ = false;
        return;
    }
    // Restarts the wait, so two releases close together open the book once: at 0 s and 0.45 s
    // without a double click, it opens at 0.95 s.
    if (pendingClick_)
        platform::MainClock::current().cancel(pendingClick_);
    const QPointer<LibraryListViewItem> self(this);
    pendingClick_ = platform::mainAfter(delayedClickSeconds, [self] {
        if (!self)
            return;
        // Cleared before open(), since the timer has fired and its id must not be cancelled later.
        self->pendingClick_ = 0;
        self->open();
    });
}

void LibraryListViewItem::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (pendingClick_)
        platform::MainClock::current().cancel(pendingClick_);
    pendingClick_ = 0;
    releaseOfDoubleClick_ = true;
    open();
}

} // namespace library
