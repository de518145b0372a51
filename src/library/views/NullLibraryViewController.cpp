/*
 * Shows either a welcome with a shop offer or one book as a large card, chosen by whether
 * configure gets a book. configure is the centre: it drops the subscriptions of the previous book,
 * fills the card and subscribes to the cover, progress and download state of the new one. Clicks
 * on the cover and the main button go through downloadOrOpen to the coordinator, and the state
 * stream then switches the card between idle and downloading. All positions come from layOut,
 * which reads book_ and coverSize_ and so runs after either changes and on each resize.
 */
#include "library/views/NullLibraryViewController.h"

#include "library/views/TrackingHelpers.h"

#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

namespace library {

using platform::Accessibility;
using platform::localized;
using platform::localizedFormat;
using toolkit::colorFromHexString;

namespace {

// A missing view model, a missing book and missing metadata all give an empty title.
QString titleOf(const std::shared_ptr<BookViewModel>& book)
{
    const auto metadata = book && book->book ? book->book->metadata() : std::nullopt;
    return metadata ? metadata->getTitle() : QString();
}

// A flat button that draws its image scaled into its bounds (the cover).
class CoverButton : public toolkit::BasicButton {
public:
    using BasicButton::BasicButton;

protected:
    bool drawsItself() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        // The fitted rectangle is worked out from sizes alone, so it is moved to the corner of the
        // drawing area. A 200 by 300 cover in 300 by 330 is scaled by 1.1 to 220 by 330, which
        // leaves room at the sides for the blurred backdrop.
        if (!image().isNull())
            painter.drawImage(
                toolkit::aspectFitRect(QSizeF(image().size()), rect.size()).translated(rect.topLeft()),
                image());
    }
};

} // namespace

NullLibraryViewController::NullLibraryViewController()
    : continueString_(localized(QStringLiteral("Continue Reading")))
{
    setIdentifier(QStringLiteral("NullLibraryViewController"));
}

void NullLibraryViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName("nullLibrary");
    scroll_ = new QScrollArea(root);
    scroll_->setObjectName("scrollView");
    scroll_->setFrameShape(QFrame::NoFrame);
    // The scroll area leaves the size of its content alone; layOut sets it, with a minimum that
    // makes small windows scroll.
    scroll_->setWidgetResizable(false);
    content_ = new toolkit::ColorView;
    content_->setObjectName("nullLibraryContent");
    scroll_->setWidget(content_);
    welcome_ = new QLabel(content_);
    welcome_->setObjectName("welcome");
    welcome_->setWordWrap(true);
    welcomeText_ = new QLabel(content_);
    welcomeText_->setObjectName("welcomeText");
    welcomeText_->setWordWrap(true);
    card_ = new QWidget(content_);
    card_->setObjectName("recentBookCard");
    // Siblings made later lie on top, so the order here stacks the backdrop, the cover, the veil
    // and the download button from bottom to top.
    coverBlur_ = new toolkit::ImageView(card_);
    coverBlur_->setObjectName("recentBookCoverBlur");
    cover_ = new CoverButton(card_);
    cover_->setObjectName("recentBookCoverButton");
    cover_->setFlat(true);
    veil_ = new toolkit::ColorView(card_);
    veil_->setObjectName("recentBookVeil");
    downloadButton_ = new toolkit::DownloadProgressButton(card_);
    downloadButton_->setObjectName("downloadButton");
    title_ = new QLabel(card_);
    title_->setObjectName("recentBookTitle");
    title_->setWordWrap(true);
    author_ = new QLabel(card_);
    author_->setObjectName("recentBookAuthor");
    continue_ = new toolkit::BasicButton(card_);
    continue_->setObjectName("continueReadingButton");
    info_ = new toolkit::BasicButton(card_);
    info_->setObjectName("recentBookInfoButton");
    info_->setFlat(true);
    search_ = new toolkit::BasicButton(card_);
    search_->setObjectName("recentBookSearchButton");
    search_->setFlat(true);
    assignments_ = new toolkit::BasicButton(card_);
    assignments_->setObjectName("recentBookAssignmentsButton");
    shopHeader_ = new QLabel(content_);
    shopText_ = new QLabel(content_);
    shopText_->setWordWrap(true);
    shop_ = new QPushButton(content_);
    shop_->setObjectName("shopNowButton");
    debug_ = new QPushButton(localized(QStringLiteral("Debug")), content_);
    debug_->hide();
    // A child of the root and not of the content, so it covers the whole view and does not scroll
    // away.
    overlay_ = new OverlayView(root);
    root->installEventFilter(this);
    setView(root);
}

void NullLibraryViewController::viewDidLoad()
{
    overlay_->setStyleSheet(
        QStringLiteral("#overlay { background-color: rgba(0, 0, 0, 230); } QLabel { color: #FFFFFF; }"));
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    overlay_->setAttribute(Qt::WA_StyledBackground);
    overlay_->titleLabel()->setText(localized(QStringLiteral("Updating Library")));
    overlay_->detailsLabel()->setText(localized(QStringLiteral("this may take a moment...")));
    overlay_->hide();
    Accessibility::setHelp(scroll_, localized(QStringLiteral("Main scroll area for the library")));
    Accessibility::setLabel(scroll_, localized(QStringLiteral("Library")));
    search_->setToolTip(localized(QStringLiteral("Search book")));
    Accessibility::setLabel(search_, search_->toolTip());
    search_->setImage(platform::AssetCatalog::image(QStringLiteral("search_circle")));
    info_->setToolTip(localized(QStringLiteral("Book Information")));
    Accessibility::setLabel(info_, info_->toolTip());
    info_->setImage(platform::AssetCatalog::image(QStringLiteral("info_circle")));
    assignments_->hide();
    shop_->setText(localized(QStringLiteral("Shop Now")));
    shop_->setStyleSheet(QStringLiteral(
        "QPushButton { color: #FFFFFF; background-color: #007fad; border-radius: 4px; padding: 6px 16px; }"
        " QPushButton:hover { background-color: #005a75; }"));
    Accessibility::setLabel(shop_, localized(QStringLiteral("Shop Now")));
    welcome_->setText(localized(QStringLiteral("Start building your library!")));
    welcome_->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    QFont header = toolkit::systemFont(58);
    header.setBold(true);
    welcome_->setFont(header);
    welcomeText_->setText(
        localized(QStringLiteral("Add books to your library and easily read across all your devices.")));
    welcomeText_->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    welcomeText_->setFont(toolkit::systemFont(18));
    shopHeader_->setText(localized(QStringLiteral("Shop Now")));
    QFont shopFont = toolkit::systemFont(24);
    shopFont.setBold(true);
    shopHeader_->setFont(shopFont);
    shopText_->setText(
        localized(QStringLiteral("Visit our online store to save up to 80% on eTextbooks from Korrin!")));
    shopText_->setFont(toolkit::systemFont(16));
    content_->setBackgroundColor(colorFromHexString(QStringLiteral("#334A88")));
    content_->setWantsLayer(true);
    content_->layer()->setBackgroundColor(colorFromHexString(QStringLiteral("#334A88")));
    veil_->setBackgroundColor(colorFromHexString(QStringLiteral("#000000")));
    veil_->setWantsLayer(true);
    // Black at 0.65 lets 35% of the picture through: a channel value of 200 behind it shows as 70.
    veil_->layer()->setOpacity(0.65);
    veil_->hide();
    downloadButton_->hide();
    // Entering and leaving the cover arrive in onMouseEntered and onMouseExited, which resize it.
    addTrackingArea(cover_, this);
    connect(shop_, &QPushButton::clicked, this, [this] {
        if (auto coordinator = delegate.lock())
            coordinator->showShop();
    });
    connect(cover_, &QPushButton::clicked, this, [this] { downloadOrOpen(); });
    connect(continue_, &QPushButton::clicked, this, [this] { downloadOrOpen(); });
    connect(downloadButton_, &QPushButton::clicked, this, [this] { downloadButtonClicked(); });
    // The three panel buttons make the same call and differ in the section text and the widget
    // passed last. With no book or no coordinator a click does nothing.
    connect(info_, &QPushButton::clicked, this, [this] {
        auto coordinator = delegate.lock();
        if (book_ && coordinator)
            coordinator->showInfoPanel(
                book_, localized(QStringLiteral("Details")), nullptr, QString(), info_);
    });
    connect(search_, &QPushButton::clicked, this, [this] {
        auto coordinator = delegate.lock();
        if (book_ && coordinator)
            coordinator->showInfoPanel(book_, QString(), nullptr, QString(), search_);
    });
    connect(assignments_, &QPushButton::clicked, this, [this] {
        auto coordinator = delegate.lock();
        if (book_ && coordinator)
            coordinator->showInfoPanel(
                book_, localized(QStringLiteral("Assignments")), nullptr, QString(), assignments_);
    });
    // Starts in the welcome state. It comes last because configure works on the widgets prepared
    // above.
    configure(nullptr);
}

void NullLibraryViewController::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig_ = std::move(config);
    // A null configuration is stored, but colours and shop visibility stay as they are.
    if (!appConfig_)
        return;
    // The widgets used below are made by loadView, so the view has to exist first.
    view();
    content_->setBackgroundColor(appConfig_->themeColorC(8));
    content_->layer()->setBackgroundColor(appConfig_->themeColorC(8));
    // The offer belongs to the welcome state, so a configuration that arrives while a book is
    // shown keeps it hidden.
    const bool shop = appConfig_->shopNowEnabled;
    shopHeader_->setVisible(shop && !book_);
    shopText_->setVisible(shop && !book_);
    shop_->setVisible(shop && !book_);
}

bool NullLibraryViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The root has no layout manager, so its resize is what starts layOut. The event is still
    // passed on to the base class.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layOut();
    return platform::ViewController::eventFilter(watched, event);
}

void NullLibraryViewController::layOut()
{
    const int w = view()->width();
    const int h = view()->height();
    scroll_->setGeometry(0, 0, w, h);
    overlay_->setGeometry(0, 0, w, h);
    // A 500 by 500 view still gets 600 by 640 of content and scrolls; a 1000 by 800 view gets 998
    // by 798.
    content_->resize(std::max(w - 2, 600), std::max(h - 2, 640));
    welcome_->setGeometry(40, 40, std::max(300, w - 80), 150);
    welcomeText_->setGeometry(40, 190, std::max(300, w - 80), 40);
    // Shares its place with the welcome texts; configure shows one or the other.
    card_->setGeometry(40, 40, std::max(600, w - 80), 400);
    coverBlur_->setGeometry(0, 0, coverSize_.width(), coverSize_.height());
    cover_->setGeometry(0, 0, coverSize_.width(), coverSize_.height());
    veil_->setGeometry(0, 0, coverSize_.width(), coverSize_.height());
    // Centres the 60 by 60 button: a cover of 300 by 330 puts it at 120, 135.
    downloadButton_->setGeometry(coverSize_.width() / 2 - 30, coverSize_.height() / 2 - 30, 60, 60);
    // The text column follows the cover. A width of 300 starts it at 340, and at the hover width
    // of 320 it starts at 360. With a card 920 wide, the first case leaves 920 - 340 - 20 = 560
    // for the text.
    const int x = coverSize_.width() + 40;
    const int textWidth = std::max(200, card_->width() - x - 20);
    title_->setGeometry(x, 10, textWidth, 110);
    author_->setGeometry(x, 125, textWidth, 34);
    continue_->setGeometry(x, 175, 220, 44);
    info_->setGeometry(x, 235, 32, 32);
    search_->setGeometry(x + 44, 235, 32, 32);
    assignments_->setGeometry(x + 88, 231, 40, 40);
    // Without a book the offer starts 30 below the welcome text, which ends at 230. With a book
    // the position is below the card, which ends at 440.
    const int shopTop = book_ ? 460 : 260;
    shopHeader_->setGeometry(40, shopTop, 400, 34);
    shopText_->setGeometry(40, shopTop + 40, std::max(300, w - 80), 24);
    shop_->setGeometry(40, shopTop + 76, 140, 34);
    downloadButton_->raise();
}

void NullLibraryViewController::viewDidLayout()
{
    if (auto coordinator = delegate.lock())
        coordinator->libraryViewDidLayout();
}

void NullLibraryViewController::restyleContinue()
{
    // An unchanged text means the style is already in place, so the style sheet is not parsed
    // again. configure empties the text first to get past this test.
    if (continue_->text() == continueString_)
        return;
    continue_->setText(continueString_);
    continue_->setStyleSheet(QStringLiteral(
        "QPushButton { color: #FFFFFF; background-color: #CA500F; border-radius: 4px; font-size: 16pt; }"));
}

void NullLibraryViewController::configure(const std::shared_ptr<BookViewModel>& book)
{
    // On first use, loading the view runs viewDidLoad, which calls configure with no book. That
    // has to happen before book_ is set below, or the nested call would clear the new book.
    view();
    // Ends the subscriptions to the previous book, whose progress or cover could otherwise still
    // change this card. progressBound_ is reset along with them, or bindDownloadProgress would
    // return early for the new book.
    bookBag_ = rx::DisposeBag();
    progressBound_ = false;
    book_ = book;
    overlay_->setOverlay(QString(), QString());
    // Until a configuration is set, the shop counts as enabled.
    const bool shop = !appConfig_ || appConfig_->shopNowEnabled;
    welcome_->setVisible(!book_);
    welcomeText_->setVisible(!book_);
    shopHeader_->setVisible(shop && !book_);
    shopText_->setVisible(shop && !book_);
    shop_->setVisible(shop && !book_);
    card_->setVisible(book_ != nullptr);
    // Clears what a download of the previous book left on the card. If the new book is
    // downloading, its state subscription shows the progress again.
    hideDownloadProgress();
    if (!book_) {
        // Still needed without a book, as the position of the shop offer depends on book_.
        layOut();
        return;
    }
    book_->setActive(true);
    const QString t = titleOf(book_);
    const auto metadata = book_->book ? book_->book->metadata() : std::nullopt;
    // The count is read here, so it has to be set before configure is called. Zero hides the
    // badge.
    assignments_->setText(QString::number(bookUnarchivedAssignmentsCount));
    assignments_->setStyleSheet(QStringLiteral("QPushButton { color: #FFFFFF; background-color: #684182; "
                                               "border: 1px solid #FFFFFF; border-radius: 20px; }"));
    Accessibility::setLabel(assignments_,
        localizedFormat(QStringLiteral("%d assignments"), QString::number(bookUnarchivedAssignmentsCount)));
    assignments_->setHidden(bookUnarchivedAssignmentsCount == 0);
    Accessibility::setLabel(cover_, localizedFormat(QStringLiteral("Book cover for %@"), t));
    title_->setText(t);
    QFont titleFont = toolkit::systemFont(38);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    title_->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    title_->setToolTip(localizedFormat(QStringLiteral("Book Title: %@"), t));
    author_->setText(metadata ? metadata->getAuthor() : QString());
    QFont authorFont = toolkit::systemFont(22);
    authorFont.setWeight(QFont::Light);
    author_->setFont(authorFont);
    author_->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    author_->setToolTip(localizedFormat(QStringLiteral("Author: %@"), author_->text()));
    // Text and tooltip say what a click will do. The state subscription corrects the button text
    // later, when a download ends or the book leaves the device.
    if (book_->isOnDevice()) {
        continueString_ = localized(QStringLiteral("Continue Reading"));
        cover_->setToolTip(localizedFormat(QStringLiteral("Open book %@"), t));
    } else {
        continueString_ = localized(QStringLiteral("Download Book"));
        cover_->setToolTip(localizedFormat(QStringLiteral("Download book %@"), t));
    }
    Accessibility::setLabel(cover_, cover_->toolTip());
    // Emptied so that restyleContinue sees a change and applies text and style even when the new
    // book has the same text as the last.
    continue_->setText(QString());
    restyleContinue();
    const QPointer<NullLibraryViewController> self(this);
    // The cover is requested only when no data is held. The subscription below receives data
    // already present as well as data that arrives later.
    if (!book_->_coverImageData.value())
        book_->coverImageAction().execute();
    // The book's own stream holds the callback, so a strong pointer in it would keep the book
    // alive through itself for as long as the subscription lasts.
    const std::weak_ptr<BookViewModel> weakBook = book_;
    book_->_coverImageData.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self, weakBook](const std::optional<QByteArray>& data) {
            auto book = weakBook.lock();
            // Nothing yet: the cover is on its way.
            if (!self || !book || !data)
                return;
            QImage image;
            // Data that does not decode falls back to the brand's cover, then to the built-in one.
            // The backdrop is cleared so that the previous book's does not stay behind it.
            if (!image.loadFromData(*data)) {
                self->cover_->setImage(self->appConfig_ && !self->appConfig_->libraryDefaultBookCover.isNull()
                        ? self->appConfig_->libraryDefaultBookCover
                        : platform::AssetCatalog::image(QStringLiteral("default_book_cover")));
                self->coverBlur_->setImage(QImage());
                return;
            }
            const QImage rounded = toolkit::roundedCornerImage(image);
            if (book->isOnDevice()) {
                // The conversion gives a format that QPainter can draw on and that keeps the
                // transparent corners.
                QImage marked = rounded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&marked);
                // The mark is 25 wide and starts 36 from the right, which leaves a margin of 11 as
                // at the top: on an image 300 wide it spans 264 to 289. These are image pixels, so
                // the mark scales with the cover.
                const QImage check = platform::AssetCatalog::image(QStringLiteral("downloaded_mark"));
                painter.drawImage(QRectF(marked.width() - 36, 11, 25, 25), check);
                // Ended before the image is handed on, so the button does not take an image that
                // is still being painted.
                painter.end();
                self->cover_->setImage(marked);
                self->coverBlur_->setImage(QImage());
            } else {
                self->cover_->setImage(rounded);
                // A book that is not on the device gets a blurred copy of its cover as backdrop,
                // stretched to the current cover size. It also stays in view while a download
                // hides the cover itself.
                self->coverBlur_->setImage(toolkit::resizedImage(
                    toolkit::blurredImage(image), self->coverSize_.width(), self->coverSize_.height()));
            }
        })
        .disposed(bookBag_);
    bindDownloadProgress();
    layOut();
}

void NullLibraryViewController::bindDownloadProgress()
{
    // configure and downloadOrOpen both call this. The flag makes the second call do nothing, so
    // each stream has one subscription per configured book.
    if (!book_ || progressBound_)
        return;
    progressBound_ = true;
    const QPointer<NullLibraryViewController> self(this);
    book_->_downloadProgress.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](float value) {
            if (self)
                self->downloadButton_->setProgress(value);
        })
        .disposed(bookBag_);
    const std::weak_ptr<BookViewModel> weakBook = book_;
    // Undetermined states are removed before repeats are compared, so active, undetermined, active
    // reaches the switch as a single active and the progress display is not restarted.
    book_->_downloadState.asObservable()
        .filter([](DownloadState state) { return state != DownloadState::undetermined; })
        .distinctUntilChanged()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self, weakBook](DownloadState state) {
            auto book = weakBook.lock();
            if (!self || !book)
                return;
            switch (state) {
            case DownloadState::downloadPending:
                self->showDownloadProgress();
                self->downloadButton_->setProgress(0);
                break;
            case DownloadState::downloadActive:
                self->showDownloadProgress();
                // Starts from the last known value, so a card configured in the middle of a
                // download does not fall back to zero.
                self->downloadButton_->setProgress(book->lastDownloadProgress);
                break;
            // The button keeps its text and is enabled again, so the user can try once more.
            case DownloadState::downloadError:
                self->hideDownloadProgress();
                break;
            case DownloadState::bookOnDevice:
                self->hideDownloadProgress();
                self->continueString_ = localized(QStringLiteral("Continue Reading"));
                self->restyleContinue();
                break;
            case DownloadState::bookInCloud:
                self->hideDownloadProgress();
                self->continueString_ = localized(QStringLiteral("Download Book"));
                self->restyleContinue();
                break;
            // The filter above holds this state back; the case keeps the switch complete.
            case DownloadState::undetermined:
                break;
            }
        })
        .disposed(bookBag_);
}

void NullLibraryViewController::showDownloadProgress()
{
    downloadButton_->setLineWidths(4, 4);
    downloadButton_->show();
    downloadButton_->raise();
    veil_->show();
    // The veil goes above the backdrop, and the button is then raised above the veil, where it
    // stays visible and can be clicked to cancel.
    veil_->raise();
    downloadButton_->raise();
    cover_->hide();
    // Cover and main button both start downloadOrOpen, so while the download runs one is hidden
    // and the other disabled.
    continue_->setEnabled(false);
}

// Undoes showDownloadProgress. configure also calls it when no progress is showing, so it must not
// depend on an earlier show.
void NullLibraryViewController::hideDownloadProgress()
{
    downloadButton_->stopProgress();
    downloadButton_->hide();
    veil_->hide();
    cover_->show();
    continue_->setEnabled(true);
}

void NullLibraryViewController::downloadOrOpen()
{
    if (!book_)
        return;
    // Binding comes before the request, so the first states of the download are seen. After
    // configure it is normally bound already, and the call returns at once.
    if (!book_->isOnDevice())
        bindDownloadProgress();
    if (auto coordinator = delegate.lock())
        coordinator->downloadOrOpenBook(book_, false);
}

void NullLibraryViewController::downloadButtonClicked()
{
    if (!book_)
        return;
    // Held locally because the question below may let other events run, and configure could then
    // replace book_. The cancel has to reach the book that was asked about.
    const std::shared_ptr<BookViewModel> book = book_;
    // A click while nothing is downloading acts like the main button.
    if (!isDownloading(book->_downloadState.value())) {
        downloadOrOpen();
        return;
    }
    auto coordinator = delegate.lock();
    // A refusal ends here. Without a coordinator no question is asked and the cancel goes ahead.
    if (coordinator && !coordinator->confirmCancelDownload(book))
        return;
    // Only a copy that is still arriving is removed.
    if (!isDownloading(book->_downloadState.value()))
        return;
    // The download is stopped before its files are removed, so that it does not go on writing to
    // them.
    book->cancelDownload();
    book->removeFromDevice();
    hideDownloadProgress();
}

void NullLibraryViewController::setOverlay(const QString& title, const QString& details)
{
    view();
    overlay_->setOverlay(title, details);
    // Brings the overlay above the scroll area, its sibling in the root.
    if (!title.isEmpty())
        overlay_->raise();
}

void NullLibraryViewController::onMouseEntered(QWidget*)
{
    const QPointer<NullLibraryViewController> self(this);
    // Starts from the present size and not from the resting size, so entering again while the
    // cover is still shrinking causes no jump.
    const QSize from = coverSize_;
    hover_.run(this, hoverSeconds, [self, from](double f) {
        if (!self)
            return;
        // From 300 by 330, f = 0.5 gives 310 by 340, and f = 1 ends exactly at 320 by 350. int()
        // drops fractions, so the steps are whole pixels.
        self->coverSize_ = QSize(
            from.width() + int((320 - from.width()) * f), from.height() + int((350 - from.height()) * f));
        // Each step lays out everything, because the veil, the download button and the text column
        // depend on the cover size.
        self->layOut();
    });
}

void NullLibraryViewController::onMouseExited(QWidget*, bool)
{
    const QPointer<NullLibraryViewController> self(this);
    // The way back also starts where the cover is now, so leaving halfway through the growth
    // shrinks from there.
    const QSize from = coverSize_;
    hover_.run(this, hoverSeconds, [self, from](double f) {
        if (!self)
            return;
        // From 320 by 350, f = 0.25 gives 315 by 345, and f = 1 ends at the resting 300 by 330.
        self->coverSize_ = QSize(
            from.width() + int((300 - from.width()) * f), from.height() + int((330 - from.height()) * f));
        self->layOut();
    });
}

} // namespace library
