/*
 * Shows one active download with its progress above a list of those still waiting. Added books go
 * to pending_, and findBookToWatch moves the first active one to watched_ and subscribes to its
 * progress. While books wait and none is active, a one-shot timer runs the search again and renews
 * itself. Removing the watched book frees the place for the next one. The widgets are created on
 * the first call of view(), so methods that touch them call it first.
 */
#include "library/views/CurrentDownloadsViewController.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace library {

using platform::localized;

namespace {
// The bar's range in steps: the fraction 0 to 1 is shown as 0 to 1000.
constexpr int barSteps = 1000;
} // namespace

CurrentDownloadsViewController::CurrentDownloadsViewController()
{
    setIdentifier(QStringLiteral("CurrentDownloadsViewController"));
}

CurrentDownloadsViewController::~CurrentDownloadsViewController()
{
    // The queued recheck is cancelled with the popover, since nothing else would take it off the
    // clock.
    if (timer_)
        platform::MainClock::current().cancel(*timer_);
}

void CurrentDownloadsViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName("currentDownloads");
    root->setMinimumSize(320, 200);
    auto* layout = new QVBoxLayout(root);
    caption_ = new QLabel(localized(QStringLiteral("Currently Downloading:")), root);
    caption_->setObjectName("currentlyDownloadingLabel");
    title_ = new QLabel(root);
    title_->setObjectName("downloadingTitle");
    bar_ = new QProgressBar(root);
    bar_->setObjectName("downloadingProgressBar");
    bar_->setRange(0, barSteps);
    bar_->setTextVisible(false);
    tableHeader_ = new QLabel(localized(QStringLiteral("Pending Downloads:")), root);
    tableHeader_->setObjectName("pendingHeader");
    table_ = new QListWidget(root);
    table_->setObjectName("tableView");
    layout->addWidget(caption_);
    layout->addWidget(title_);
    layout->addWidget(bar_);
    layout->addWidget(tableHeader_);
    layout->addWidget(table_, 1);
    setView(root);
}

QString CurrentDownloadsViewController::titleOf(const std::shared_ptr<BookViewModel>& book)
{
    if (!book || !book->book)
        return {};
    const auto metadata = book->book->metadata();
    return metadata ? metadata->getTitle() : book->book->identifier();
}

// A book leaves pending_ when it becomes the watched one, so the two are added: three waiting and
// one watched give 4.
int CurrentDownloadsViewController::unfinishedCount() const
{
    return static_cast<int>(pending_.size()) + (watched_ ? 1 : 0);
}

void CurrentDownloadsViewController::reloadTable()
{
    view();
    table_->clear();
    for (const auto& book : pending_) {
        auto* row = new QListWidgetItem(titleOf(book), table_);
        row->setToolTip(titleOf(book));
        row->setSizeHint(QSize(0, 17));
    }
}

// A null book is ignored. The same book may be added twice and then has two rows, until it is
// watched or removed, when all its entries go together. The search runs only if nothing is
// watched, so a new entry never displaces the current download.
void CurrentDownloadsViewController::addPendingDownload(const std::shared_ptr<BookViewModel>& book)
{
    if (!book)
        return;
    pending_.push_back(book);
    reloadTable();
    if (!watched_)
        findBookToWatch();
    if (onChange)
        onChange();
}

void CurrentDownloadsViewController::removePendingDownload(const QString& bookIdentifier)
{
    view();
    std::erase_if(pending_, [&](const auto& book) { return book && book->identifier() == bookIdentifier; });
    reloadTable();
    if (watched_ && watched_->identifier() == bookIdentifier) {
        // Replacing the bag ends the progress subscription before the title and bar are cleared;
        // otherwise a later value could fill the bar again for a removed book.
        disposeBag_ = rx::DisposeBag();
        watched_.reset();
        title_->clear();
        title_->setToolTip(QString());
        bar_->setValue(0);
    }
    findBookToWatch();
    if (onChange)
        onChange();
}

void CurrentDownloadsViewController::findBookToWatch()
{
    view();
    if (pending_.empty()) {
        // With nothing waiting no new recheck is queued, so one that is already running ends here
        // when it fires.
        _currentProgress.accept(std::nullopt);
        return;
    }
    if (!watched_) {
        // One download is watched: the first active one; the others stay
        // pending and counted.
        const auto active = std::find_if(pending_.begin(), pending_.end(), [](const auto& book) {
            return book && book->_downloadState.value() == DownloadState::downloadActive;
        });
        if (active != pending_.end()) {
            // The book is copied out of the iterator before the erase below, which invalidates it.
            // The erase goes by identifier and so drops repeated entries of the same book too.
            watched_ = *active;
            const QString identifier = watched_->identifier();
            std::erase_if(
                pending_, [&](const auto& book) { return book && book->identifier() == identifier; });
            reloadTable();
            const QString title = watched_->book && watched_->book->metadata()
                ? watched_->book->metadata()->getTitle()
                : QString();
            title_->setText(title);
            title_->setToolTip(title);
            disposeBag_ = rx::DisposeBag();
            const QPointer<CurrentDownloadsViewController> self(this);
            watched_->_downloadProgress.asObservable()
                .observeOn(rx::MainScheduler::instance())
                .subscribe([self](float value) {
                    if (!self)
                        return;
                    self->_currentProgress.accept(static_cast<double>(value));
                    // The fraction is cut to whole steps: 0.4567 becomes 456 of 1000.
                    self->bar_->setValue(static_cast<int>(value * barSteps));
                })
                .disposed(disposeBag_);
        }
    }
    if (watched_) {
        if (timer_)
            platform::MainClock::current().cancel(*timer_);
        timer_.reset();
        return;
    }
    scheduleRecheck();
}

// Keeps at most one recheck queued: an earlier one is cancelled before timer_ takes the new id.
void CurrentDownloadsViewController::scheduleRecheck()
{
    if (timer_)
        platform::MainClock::current().cancel(*timer_);
    const QPointer<CurrentDownloadsViewController> self(this);
    timer_ = platform::mainAfter(recheckSeconds, [self] {
        if (!self)
            return;
        // The id is dropped before the search because the timer has already fired. The search may
        // store a new id, which a later reset would lose.
        self->timer_.reset();
        self->findBookToWatch();
        if (self->onChange)
            self->onChange();
    });
}

} // namespace library
