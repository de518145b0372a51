/*
 * Builds a fixed-size card for one book and keeps it in step with the book's download state,
 * progress and cover bytes. The constructor lays out the widgets, wires the clicks, subscribes,
 * and only then activates the book and asks for its cover. State changes pass through update(),
 * which derives the texts and decides which parts show; clicks go the other way, to the
 * coordinator, which is held weakly and locked for each call.
 */
#include "library/views/BookCardView.h"

#include "platform/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace library {

using platform::localized;

BookCardView::BookCardView(std::shared_ptr<BookViewModel> book,
    std::weak_ptr<LibraryCoordinatorProtocol> coordinator, QWidget* parent)
    : QWidget(parent)
    , book_(std::move(book))
    , coordinator_(std::move(coordinator))
{
    setObjectName("bookCard");
    setFixedSize(cardWidth, cardHeight);
    auto* layout = new QVBoxLayout(this);
    cover_ = new QLabel(this);
    cover_->setObjectName("cover");
    cover_->setFixedSize(cardWidth - 20, 190);
    cover_->setAlignment(Qt::AlignCenter);
    cover_->setStyleSheet("background-color: #EEEEEE;");
    title_ = new QLabel(book_ ? book_->title() : QString(), this);
    title_->setObjectName("title");
    title_->setWordWrap(true);
    state_ = new QLabel(this);
    state_->setObjectName("state");
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->setAccessibleName(localized("Download progress"));
    auto* buttons = new QHBoxLayout;
    button_ = new QPushButton(this);
    button_->setObjectName("action");
    remove_ = new QPushButton(localized("Remove"), this);
    remove_->setObjectName("remove");
    info_ = new QPushButton(localized("Info"), this);
    info_->setObjectName("info");
    buttons->addWidget(button_);
    buttons->addWidget(remove_);
    buttons->addWidget(info_);
    layout->addWidget(cover_);
    layout->addWidget(title_);
    layout->addWidget(state_);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
    setAccessibleName(title_->text());

    connect(button_, &QPushButton::clicked, this, [this] { act(); });
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (auto coordinator = coordinator_.lock())
            coordinator->removeDownload(book_);
    });
    connect(info_, &QPushButton::clicked, this, [this] {
        if (auto coordinator = coordinator_.lock())
            coordinator->showInfoPanel(book_, localized("Details"), nullptr, QString(), info_);
    });
    // Without a book nothing is subscribed, so update() doesn't run and can use book_ without
    // testing it.
    if (!book_)
        return;
    // A value may still be waiting for the main scheduler when the card is destroyed; the QPointer
    // then reads null and the callback does nothing.
    const QPointer<BookCardView> self(this);
    book_->_downloadState.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](DownloadState state) {
            if (self)
                self->update(state);
        })
        .disposed(bag_);
    book_->_downloadProgress.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](float value) {
            // The value is a fraction, the bar counts whole percent, and the cast cuts: 0.756
            // shows as 75.
            if (self)
                self->progress_->setValue(static_cast<int>(value * 100));
        })
        .disposed(bag_);
    book_->_coverImageData.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const std::optional<QByteArray>& bytes) {
            QPixmap pixmap;
            // Absent or undecodable bytes leave the label as it was. A cover is scaled to fit 216
            // by 190 (236 less 20) with its proportions kept.
            if (self && bytes && pixmap.loadFromData(*bytes))
                self->cover_->setPixmap(
                    pixmap.scaled(self->cover_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        })
        .disposed(bag_);
    // Activated after the subscriptions are in place, so that what this and the cover request
    // publish finds the card listening.
    book_->setActive(true);
    book_->coverImageAction().execute();
}

QString BookCardView::actionTitle(DownloadState state, bool onDevice)
{
    // A waiting or running download comes before onDevice: the button offers Cancel even if a copy
    // is on the device.
    if (state == DownloadState::downloadPending || state == DownloadState::downloadActive)
        return localized("Cancel");
    return onDevice ? localized("Open") : localized("Download");
}

QString BookCardView::stateText(DownloadState state)
{
    switch (state) {
    case DownloadState::undetermined:
        return QString();
    case DownloadState::bookInCloud:
        return localized("In the cloud");
    case DownloadState::downloadPending:
        return localized("Waiting to download…");
    case DownloadState::downloadActive:
        return localized("Downloading…");
    case DownloadState::downloadError:
        return localized("Download failed");
    case DownloadState::bookOnDevice:
        return localized("On this device");
    }
    return {};
}

void BookCardView::update(DownloadState state)
{
    const bool onDevice = book_->isOnDevice();
    state_->setText(stateText(state));
    button_->setText(actionTitle(state, onDevice));
    const bool downloading
        = state == DownloadState::downloadPending || state == DownloadState::downloadActive;
    progress_->setVisible(downloading);
    // Filled from the last known progress, since a card made in mid-download may learn its state
    // before the next progress value.
    if (downloading)
        progress_->setValue(static_cast<int>(book_->lastDownloadProgress * 100));
    remove_->setVisible(onDevice && !downloading);
}

void BookCardView::act()
{
    auto coordinator = coordinator_.lock();
    if (!coordinator || !book_)
        return;
    // Read at the click rather than taken from the button's text, which follows the state through
    // the scheduler and may lag behind it.
    const DownloadState state = book_->_downloadState.value();
    if (state == DownloadState::downloadPending || state == DownloadState::downloadActive) {
        // On a yes the download is stopped first and the book removed after it; on a no nothing
        // changes.
        if (coordinator->confirmCancelDownload(book_)) {
            book_->cancelDownload();
            book_->removeFromDevice();
        }
        return;
    }
    coordinator->downloadOrOpenBook(book_, false);
}

void BookCardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (book_ && book_->isOnDevice())
        if (auto coordinator = coordinator_.lock())
            coordinator->downloadOrOpenBook(book_, false);
}

} // namespace library
