/*
 * Drives one book's download state and cover, and reports how each download ends. make() builds
 * the object and setUp() waits for the first activation, when bind() connects errors, arrivals and
 * the cover to the relays that screens read. The download action is made on first use and brings
 * its own bindings for progress and for start and end, so these work even before bind(). The flags
 * cancelled_, failed_ and isUpdating tell the different endings apart, and they must be set before
 * the event that makes a subscriber read them. Child view models are created on demand, and the
 * search and notebook ones draw on the shared table of contents.
 */
#include "library/model/BookViewModel.h"

#include "library/model/BookNotifications.h"

#include "engine/books/KRBook.h"
#include "engine/net/Reachability.h"
#include "engine/net/ReactiveReachability.h"
#include "engine/service/ServiceErrors.h"
#include "log/Log.h"
#include "platform/UserDefaults.h"
#include "reader/navigation/model/BookSearchViewModel.h"
#include "reader/navigation/model/TableOfContentsViewModel.h"
#include "reader/notebook/model/NotebookViewModel2.h"
#include "reader/panels/model/PageLabelsViewModel.h"

namespace library {

QString nameOf(DownloadState state)
{
    switch (state) {
    case DownloadState::undetermined:
        return QStringLiteral("undetermined");
    case DownloadState::bookInCloud:
        return QStringLiteral("bookInCloud");
    case DownloadState::downloadPending:
        return QStringLiteral("downloadPending");
    case DownloadState::downloadActive:
        return QStringLiteral("downloadActive");
    case DownloadState::downloadError:
        return QStringLiteral("downloadError");
    case DownloadState::bookOnDevice:
        return QStringLiteral("bookOnDevice");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new state is left out.
    return {};
}

bool sameBooks(const std::optional<BookViewModelList>& a, const std::optional<BookViewModelList>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Here both lists are set or both are absent, so *b is valid whenever a is set. Elements
    // compare as pointers: two view models of the same book still count as different.
    return !a || *a == *b;
}

namespace {
const QString kAllowCellular = QStringLiteral("KRAllowCellularDownload");
}

std::shared_ptr<BookViewModel> BookViewModel::make(std::shared_ptr<BookProtocol> book,
    std::shared_ptr<UserDataStoreProtocol> userDataStore,
    std::shared_ptr<StorageEntityProtocol> userStorageEntity,
    std::shared_ptr<StorageEntityProtocol> appStorageRoot,
    std::shared_ptr<NotificationCenterProtocol> notificationCenter,
    rx::Observable<HighlighterList> highlighters)
{
    // The constructor is private, so std::make_shared cannot reach it. setUp() must run after the
    // shared_ptr owns the object, because weak_from_this() gives an empty pointer inside the
    // constructor.
    std::shared_ptr<BookViewModel> model(
        new BookViewModel(std::move(book), std::move(userDataStore), std::move(userStorageEntity),
            std::move(appStorageRoot), std::move(notificationCenter), std::move(highlighters)));
    model->setUp();
    return model;
}

// A null notification centre is replaced by a default adapter, so the posts in this class need no
// null check. A null book is kept as it is, and the methods that read from it test for it.
BookViewModel::BookViewModel(std::shared_ptr<BookProtocol> book,
    std::shared_ptr<UserDataStoreProtocol> userDataStore,
    std::shared_ptr<StorageEntityProtocol> userStorageEntity,
    std::shared_ptr<StorageEntityProtocol> appStorageRoot,
    std::shared_ptr<NotificationCenterProtocol> notificationCenter,
    rx::Observable<HighlighterList> highlighters)
    : book(std::move(book))
    , userDataStore(std::move(userDataStore))
    , userStorageEntity(std::move(userStorageEntity))
    , appStorageRoot(std::move(appStorageRoot))
    , notificationCenter(
          notificationCenter ? std::move(notificationCenter) : std::make_shared<NotificationCenterAdapter>())
    , highlighters(std::move(highlighters))
{
}

bool BookViewModel::isEqual(const BookViewModel* other) const
{
    // A view model without a book equals nothing, not even itself.
    return other && book && other->book && book->identifier() == other->book->identifier();
}

QString BookViewModel::identifier() const
{
    if (!book)
        return {};
    // The metadata's identifier wins over the book's own. isEqual() compares book->identifier()
    // instead, so do not swap one for the other.
    if (const auto metadata = book->metadata())
        return metadata->getBookIdentifier();
    return book->identifier();
}

QString BookViewModel::title() const
{
    if (!book)
        return {};
    // Metadata decides as soon as it is present, even if its title is empty; the engine's title is
    // used only when there is no metadata.
    if (const auto metadata = book->metadata())
        return metadata->getTitle();
    if (auto engineBook = krBook())
        return engineBook->info().title;
    return {};
}

std::shared_ptr<KRBook> BookViewModel::krBook() const
{
    // The cast gives null for a null book and for a BookProtocol that is not a KRBookAdapter, so
    // callers must check the result.
    if (const auto* adapted = dynamic_cast<const KRBookAdapter*>(book.get()))
        return adapted->book();
    return nullptr;
}

bool BookViewModel::hasPageLabels()
{
    // The optional separates "not read yet" from "read as false", so a book without labels is not
    // asked again.
    if (!hasPageLabels_)
        hasPageLabels_ = book && book->hasPageLabels();
    return *hasPageLabels_;
}

const std::shared_ptr<reader::TableOfContentsViewModel>& BookViewModel::tableOfContentsViewModel()
{
    if (!tableOfContentsViewModel_) {
        tableOfContentsViewModel_ = reader::TableOfContentsViewModel::make(book, userDataStore);
        // Remembers whether a reload is owed. The branch below clears the flag before it starts
        // the load, so later reads do not start another; while a load is still running the flag
        // stays set and the next read checks again.
        contentsMadeInCloud_ = !isOnDevice();
    } else if (contentsMadeInCloud_ && isOnDevice() && !tableOfContentsViewModel_->_isLoading.value()) {
        // Made while the book was in the cloud (no contents to read then):
        // loaded once the copy is here, for everything that follows it.
        contentsMadeInCloud_ = false;
        tableOfContentsViewModel_->loadTOCAction.execute().subscribe(
            [](const KRTableOfContentsCollection&) {}, [](const rx::Error&) {});
    }
    return tableOfContentsViewModel_;
}

const std::shared_ptr<reader::PageLabelsViewModel>& BookViewModel::pageLabelsViewModel()
{
    if (!pageLabelsViewModel_) {
        pageLabelsViewModel_ = std::make_shared<reader::PageLabelsViewModel>(book);
        // Same scheme as for the contents, with its own flag, so labels and contents catch up
        // independently, each when it is next read.
        labelsMadeInCloud_ = !isOnDevice();
    } else if (labelsMadeInCloud_ && isOnDevice() && !pageLabelsViewModel_->_isLoading.value()) {
        labelsMadeInCloud_ = false;
        pageLabelsViewModel_->loadPageLabelsAction.execute().subscribe(
            [](const std::optional<KRPageLabelCollection>&) {}, [](const rx::Error&) {});
    }
    return pageLabelsViewModel_;
}

const std::shared_ptr<reader::BookSearchViewModel>& BookViewModel::bookSearchViewModel()
{
    // Goes through the accessor, not the field: this creates the contents view model if needed and
    // gives a copy that has arrived since the chance to load.
    if (!bookSearchViewModel_)
        bookSearchViewModel_ = reader::BookSearchViewModel::make(
            book, tableOfContentsViewModel()->_flattenedItems.asObservable(), userDataStore);
    return bookSearchViewModel_;
}

const std::shared_ptr<reader::NotebookViewModel2>& BookViewModel::notebookViewModel()
{
    if (!notebookViewModel_)
        notebookViewModel_ = makeNotebookViewModel();
    return notebookViewModel_;
}

std::shared_ptr<reader::NotebookViewModel2> BookViewModel::makeNotebookViewModel()
{
    // Each call returns a separate notebook, but all of them follow the same flattened contents
    // items and the same highlighters stream.
    reader::NotebookViewModel2::Inputs inputs;
    inputs.highlights = reader::NotebookViewModel2::Inputs::observing(book);
    inputs.userDataStore = userDataStore;
    inputs.storageEntity = appStorageRoot;
    inputs.tocItems = tableOfContentsViewModel()->_flattenedItems.asObservable();
    inputs.highlighters = highlighters;
    return reader::NotebookViewModel2::make(std::move(inputs));
}

void BookViewModel::setUp()
{
    // The subscription lives in this object's own disposeBag, so capturing a strong pointer would
    // form a cycle and keep the view model alive for good. take(1) limits this to the first
    // activation.
    const std::weak_ptr<BookViewModel> weak = weak_from_this();
    didBecomeActive()
        .take(1)
        .subscribe(rx::weakly(weak, [](BookViewModel& self, const rx::Unit&) { self.bind(); }))
        .disposed(disposeBag);
}

void BookViewModel::bind()
{
    // A second run would subscribe everything twice and post each notification twice.
    // downloadEnded() also reads this flag and stays silent until the bindings exist.
    if (bound_)
        return;
    bound_ = true;
    const std::weak_ptr<BookViewModel> weak = weak_from_this();

    // The cover: PNG bytes made off the main thread. A book without a cover
    // image gives empty bytes, on which the screens show the brand's default
    // cover.
    coverImageAction()
        .elements()
        .observeOn(rx::BackgroundScheduler())
        .map([](const std::shared_ptr<KRImage>& image) {
            // Keeps two cases apart: nullopt means no cover result is there yet, or the conversion
            // failed, while empty bytes are a definite answer that there is no image.
            return std::optional<QByteArray>(image ? image->getPNGData() : QByteArray());
        })
        .observeOn(rx::MainScheduler::instance())
        .catchErrorJustReturn(std::nullopt)
        .bind(_coverImageData)
        .disposed(disposeBag);

    // Failures of the work (a refused second execution is no failure).
    downloadAction()
        .errors()
        .filter([](const rx::ActionError& error) { return error.underlying().has_value(); })
        .subscribe(rx::weakly(weak,
            [](BookViewModel& self, const rx::ActionError& error) {
                // Message and state go out before the notification, so whoever handles the
                // notification already finds downloadError in _downloadState. isUpdating is not
                // cleared here, so a retry after a failed update is again reported as an update.
                const ErrorMessage message = self.downloadErrorMessage(error.underlying());
                self._error.accept(message);
                self._downloadState.accept(DownloadState::downloadError);
                self.notificationCenter->post(
                    self.isUpdating ? BookUpdateFailedNotification : BookDownloadFailedNotification,
                    self.shared_from_this());
            }))
        .disposed(disposeBag);

    // Progress for announcements: at most one value per 5 s, the latest.
    _downloadProgress.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .throttle(5.0, true, rx::MainScheduler::instance())
        .bind(_downloadProgressAnnouncement)
        .disposed(disposeBag);

    // Arrivals on the device from a download, after the first settled state.
    auto previous = std::make_shared<DownloadState>(DownloadState::undetermined);
    // Example: undetermined, bookInCloud, downloadPending, downloadActive, bookOnDevice. The first
    // is filtered out, the second is dropped by skip(1), and the last passes because the state
    // before it was downloadActive. A book already on the device at the start gives bookOnDevice
    // as its first settled state, which is skipped, so nothing is announced for it.
    _downloadState.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .filter([](DownloadState state) { return state != DownloadState::undetermined; })
        .distinctUntilChanged()
        .skip(1)
        .filter([previous](DownloadState state) {
            // The stored state must be replaced for every value, including those the filter
            // rejects; otherwise the next value would be compared with an outdated one.
            const DownloadState before = *previous;
            *previous = state;
            return state == DownloadState::bookOnDevice
                && (before == DownloadState::downloadPending || before == DownloadState::downloadActive);
        })
        .subscribe(rx::weakly(weak,
            [](BookViewModel& self, DownloadState) {
                // The flag selects the notification and is cleared only after the post, so the
                // next plain download is reported as a download again.
                if (self.isUpdating) {
                    self.notificationCenter->post(BookUpdatedNotification, self.shared_from_this());
                    self.isUpdating = false;
                } else {
                    self.notificationCenter->post(BookDownloadedNotification, self.shared_from_this());
                }
                self.lastDownloadProgress = 0;
            }))
        .disposed(disposeBag);

    // The first state.
    downloadAction()
        .executing()
        .take(1)
        .subscribe(rx::weakly(weak,
            [](BookViewModel& self, bool executing) {
                // A download started before activation has already set the state through the
                // bindings in downloadAction(); writing here would replace downloadPending while
                // it runs.
                if (!executing)
                    self._downloadState.accept(
                        self.isOnDevice() ? DownloadState::bookOnDevice : DownloadState::bookInCloud);
            }))
        .disposed(disposeBag);
}

// Runs on each completion of the download sequence, and a cancel completes it too, through
// takeUntil. The cancelled_ test keeps a user's cancel from being shown as a failure.
void BookViewModel::downloadEnded()
{
    // The engine ended the download without a failure and without a copy:
    // no silent success.
    if (cancelled_ || isOnDevice() || !bound_)
        return;
    LOG_ERROR("the download of book {} ended without a copy on the device", identifier());
    _error.accept(ErrorMessage {
        QStringLiteral("Download Failed"), QStringLiteral("The book could not be saved on this device.") });
    _downloadState.accept(DownloadState::downloadError);
    notificationCenter->post(
        isUpdating ? BookUpdateFailedNotification : BookDownloadFailedNotification, shared_from_this());
}

const rx::Action<bool, BookViewModel::Progress>& BookViewModel::downloadAction()
{
    if (!downloadAction_) {
        const std::weak_ptr<BookViewModel> weak = weak_from_this();
        // The action is a member, so its lambda holds the view model weakly to avoid a cycle. If
        // the view model is gone or has no book, the run completes at once without progress.
        downloadAction_.emplace([weak](const bool& force) -> rx::Observable<Progress> {
            auto self = weak.lock();
            if (!self || !self->book)
                return rx::empty<Progress>();
            // takeUntil comes before the two hooks, so a cancel passes through doOnCompleted like
            // a normal end.
            return self->book->download(force)
                .takeUntil(self->downloadCancelSubject.asObservable())
                .doOnError([weak](const rx::Error&) {
                    // Set while the error is on its way to the action, so the flag is in place
                    // when executing turns false and the subscriber below reads it.
                    if (auto model = weak.lock())
                        model->failed_ = true;
                })
                .doOnCompleted([weak] {
                    if (auto model = weak.lock())
                        model->downloadEnded();
                });
        });
        // What the download does to the state, bound as the action is made
        // (before its first run): a book that nobody shows or downloads never
        // makes it. Progress of the running download.
        downloadAction_->elements()
            .observeOn(rx::MainScheduler::instance())
            .subscribe(rx::weakly(weak,
                [](BookViewModel& self, const Progress& progress) {
                    // Only downloadPending moves on to downloadActive. A first value of 0.1 makes
                    // the switch, 0.2 leaves the state alone, and a late value after a cancel
                    // finds bookInCloud and cannot bring the download back to active.
                    self.lastDownloadProgress = progress.first;
                    if (self._downloadState.value() == DownloadState::downloadPending)
                        self._downloadState.accept(DownloadState::downloadActive);
                    self._downloadProgress.accept(progress.first);
                }))
            .disposed(disposeBag);

        // Requests and their end.
        downloadAction_->executing()
            .skip(1)
            .distinctUntilChanged()
            .subscribe(rx::weakly(weak,
                [](BookViewModel& self, bool executing) {
                    // Both flags describe the previous run, so they are reset when a new one
                    // starts; a leftover cancelled_ would silence downloadEnded() for this one.
                    // When a run ends without a copy, the state is left to the cancel, error or
                    // downloadEnded() path.
                    if (executing) {
                        self.cancelled_ = false;
                        self.failed_ = false;
                        self._downloadState.accept(DownloadState::downloadPending);
                        self.notificationCenter->post(BookDownloadWasRequestedNotification, self.book);
                    } else if (self.isOnDevice() && !self.failed_) {
                        // A failed update leaves the old copy on the device: that is
                        // no completion (the failure is reported right after).
                        self._downloadState.accept(DownloadState::bookOnDevice);
                    }
                }))
            .disposed(disposeBag);
    }
    // The action is never replaced once made, so the returned reference stays valid as long as
    // this view model lives.
    return *downloadAction_;
}

const rx::Action<void, std::shared_ptr<KRImage>>& BookViewModel::coverImageAction()
{
    if (!coverImageAction_) {
        const std::weak_ptr<BookViewModel> weak = weak_from_this();
        // bind() only listens to this action; the cover is not loaded until someone executes it.
        // Without a book the run is empty and _coverImageData keeps its value.
        coverImageAction_.emplace([weak]() -> rx::Observable<std::shared_ptr<KRImage>> {
            auto self = weak.lock();
            if (!self || !self->book)
                return rx::empty<std::shared_ptr<KRImage>>();
            return self->book->loadCoverImage();
        });
    }
    return *coverImageAction_;
}

rx::Observable<std::shared_ptr<BookViewModel>> BookViewModel::shouldAskUserToDownloadWithCellularData() const
{
    return _shouldAskUserToDownloadWithCellularData.asObservable().observeOn(rx::MainScheduler::instance());
}

void BookViewModel::download(bool force)
{
    const QVariant allow = platform::UserDefaults::standard().objectForKey(kAllowCellular);
    const bool wifi = Reachability::shared().isConnectedToWifi();
    // Only a stored boolean false blocks the download; a missing value or one of another type
    // counts as allowed. On Wi-Fi the setting has no effect. A refusal sends just the message: the
    // state stays as it was and no notification is posted.
    if (allow.isValid() && allow.typeId() == QMetaType::Bool && !allow.toBool() && !wifi) {
        _error.accept(ErrorMessage { QStringLiteral("Download Failed"),
            QStringLiteral(
                "You have disabled book downloads via cellular data.  Feel free to re-enable using "
                "the Settings App.") });
        return;
    }
    if (wifi) {
        downloadAction().execute(force);
        return;
    }
    // Without Wi-Fi the first answer from the reachability stream decides. The confirmation
    // request carries the view model but not force, so whoever confirms must execute
    // downloadAction() with its own value. If the connection is not cellular either, the action
    // runs and any failure takes the usual error path.
    const std::weak_ptr<BookViewModel> weak = weak_from_this();
    ReactiveReachability::shared()
        .isCellular()
        .take(1)
        .subscribe(rx::weakly(weak,
            [force](BookViewModel& self, bool cellular) {
                if (cellular)
                    self._shouldAskUserToDownloadWithCellularData.accept(self.shared_from_this());
                else
                    self.downloadAction().execute(force);
            }))
        .disposed(disposeBag);
}

void BookViewModel::cancelDownload()
{
    // Must be set before the subject fires: onNext can complete the download at once and so call
    // downloadEnded(), which would otherwise report a missing copy as a failure.
    cancelled_ = true;
    downloadCancelSubject.onNext(rx::Unit {});
    lastDownloadProgress = 0;
    _downloadState.accept(DownloadState::bookInCloud);
    notificationCenter->post(BookDownloadCanceledNotification, book);
}

void BookViewModel::removeFromDevice()
{
    // A download still running would put the copy back.
    cancelled_ = true;
    // The flag above is already set, so ending the download this way raises no error message.
    // Without a book nothing is deleted, but the state and the notification still go out.
    downloadCancelSubject.onNext(rx::Unit {});
    if (book)
        book->deleteFromDevice();
    lastDownloadProgress = 0;
    _downloadState.accept(DownloadState::bookInCloud);
    notificationCenter->post(BookRemovedFromDeviceNotification, book);
}

// Besides building the text, this logs an analytics event for coded errors, so call it once per
// failure. An absent error or one of another type gives the fallback text and logs nothing.
ErrorMessage BookViewModel::downloadErrorMessage(const std::optional<rx::Error>& error) const
{
    const ErrorMessage fallback { QStringLiteral("Download Failed"), QStringLiteral("Unknown error") };
    if (!error)
        return fallback;
    const auto* coded = error->as<ReactiveTessalyError>();
    if (!coded)
        return fallback;
    const auto metadata = book ? book->metadata() : std::nullopt;
    const QString qzid = metadata ? metadata->getBookIdentifier() : identifier();
    if (!coded->message().isEmpty()) {
        logEvent(shell::AnalyticsEvent::book_download_error,
            { { "qzid", qzid }, { "code", coded->code() }, { "description", coded->message() } });
        return ErrorMessage { QStringLiteral("Download Failed"), coded->message() };
    }
    // A coded error with an empty message is logged with code "0" whatever its own code is, and
    // the user sees the fallback text.
    logEvent(shell::AnalyticsEvent::book_download_error,
        { { "qzid", qzid }, { "code", QStringLiteral("0") },
            { "description", QStringLiteral("Unknown error") } });
    return fallback;
}

} // namespace library
