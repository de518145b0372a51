#pragma once

#include "library/model/DownloadState.h"

#include "rx/Rx.h"
#include "shell/BookViewModelProtocol.h"
#include "shell/ErrorMessage.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/adapters/NotificationCenterProtocol.h"
#include "shell/adapters/StorageEntityProtocol.h"
#include "shell/adapters/UserDataStoreProtocol.h"
#include "shell/analytics/AnalyticsLogger.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class KRBook;
class KRHighlighter;

namespace reader {
class BookSearchViewModel;
class PageLabelsViewModel;
class NotebookViewModel2;
class TableOfContentsViewModel;
} // namespace reader

namespace library {

using HighlighterList = std::vector<std::shared_ptr<KRHighlighter>>;

// One book of the signed-in user's library. The library view model keeps one
// per book identifier and reuses it when the list changes, so every screen of
// a book holds the same object: its download state and progress, download
// errors, the download, cancel and remove commands, the cover image and the
// seven book notifications.
class BookViewModel : public rx::ReactiveViewModel,
                      public shell::AnalyticsLoggable,
                      public BookViewModelProtocol,
                      public std::enable_shared_from_this<BookViewModel> {
public:
    using Progress = std::pair<float, bool>;

    // The one way to make a book view model; its bindings run the first time
    // it becomes active.
    static std::shared_ptr<BookViewModel> make(std::shared_ptr<BookProtocol> book,
        std::shared_ptr<UserDataStoreProtocol> userDataStore,
        std::shared_ptr<StorageEntityProtocol> userStorageEntity,
        std::shared_ptr<StorageEntityProtocol> appStorageRoot,
        std::shared_ptr<NotificationCenterProtocol> notificationCenter,
        rx::Observable<HighlighterList> highlighters);

    // Equal exactly when the books' identifiers are equal.
    bool isEqual(const BookViewModel* other) const;
    bool operator==(const BookViewModel& other) const { return isEqual(&other); }

    // The book's identifier, and its title (the metadata's, else the
    // catalogue's) for screens and logs.
    QString identifier() const;
    QString title() const;
    bool isOnDevice() const { return book && book->isOnDevice(); }
    // The engine's book behind `book`, when it is one.
    std::shared_ptr<KRBook> krBook() const;

    // Starts a download: refused with a message when cellular downloads are
    // switched off and the connection is not Wi-Fi; a request to confirm on a
    // cellular connection; else the download action runs with force.
    void download(bool force);
    // Ends the running download; the book goes back to the cloud.
    void cancelDownload();
    // Deletes the device copy (ending a running download first).
    void removeFromDevice();
    ErrorMessage downloadErrorMessage(const std::optional<rx::Error>& error) const;

    // Streams and state the screens read.
    rx::BehaviorRelay<std::optional<QByteArray>> _coverImageData { std::nullopt };
    rx::PublishRelay<rx::Unit> openRequests;
    rx::BehaviorRelay<DownloadState> _downloadState { DownloadState::undetermined };
    rx::BehaviorRelay<float> _downloadProgress { 0.0f };
    rx::BehaviorRelay<float> _downloadProgressAnnouncement { 0.0f };
    rx::PublishRelay<ErrorMessage> _error;
    rx::PublishRelay<std::shared_ptr<BookViewModel>> _shouldAskUserToDownloadWithCellularData;
    rx::Observable<std::shared_ptr<BookViewModel>> shouldAskUserToDownloadWithCellularData() const;

    const std::shared_ptr<BookProtocol> book;
    const std::shared_ptr<UserDataStoreProtocol> userDataStore;
    const std::shared_ptr<StorageEntityProtocol> userStorageEntity;
    const std::shared_ptr<StorageEntityProtocol> appStorageRoot;
    const std::shared_ptr<NotificationCenterProtocol> notificationCenter;
    const rx::Observable<HighlighterList> highlighters;

    float lastDownloadProgress = 0;
    // When true, the end of the next download is reported with the update
    // notifications; a completed update clears it.
    bool isUpdating = false;
    rx::PublishSubject<rx::Unit> downloadCancelSubject;

    // Runs the engine's download (input: force); callers may execute it
    // directly, skipping the cellular rule.
    const rx::Action<bool, Progress>& downloadAction();
    // Loads the cover through the engine; its images reach _coverImageData
    // as PNG bytes once the view model is bound (empty bytes: the book has
    // no cover image).
    const rx::Action<void, std::shared_ptr<KRImage>>& coverImageAction();

    // Whether the book has page labels, read once and kept.
    bool hasPageLabels();

    // The book's child view models, each made on its first read and kept
    // for the life of this view model: every screen of the book (the
    // reader's panels, the info panel) gets the same object. Contents and
    // labels made while the book was in the cloud load on the first read
    // after it came to the device.
    const std::shared_ptr<reader::TableOfContentsViewModel>& tableOfContentsViewModel();
    const std::shared_ptr<reader::PageLabelsViewModel>& pageLabelsViewModel();
    const std::shared_ptr<reader::BookSearchViewModel>& bookSearchViewModel();
    const std::shared_ptr<reader::NotebookViewModel2>& notebookViewModel();
    // A new notebook made like notebookViewModel() and not kept (an
    // assignment's notebook, restricted to its readings).
    std::shared_ptr<reader::NotebookViewModel2> makeNotebookViewModel();

private:
    BookViewModel(std::shared_ptr<BookProtocol> book, std::shared_ptr<UserDataStoreProtocol> userDataStore,
        std::shared_ptr<StorageEntityProtocol> userStorageEntity,
        std::shared_ptr<StorageEntityProtocol> appStorageRoot,
        std::shared_ptr<NotificationCenterProtocol> notificationCenter,
        rx::Observable<HighlighterList> highlighters);
    void setUp();
    void bind();
    void downloadEnded();

    std::optional<rx::Action<bool, Progress>> downloadAction_;
    std::optional<rx::Action<void, std::shared_ptr<KRImage>>> coverImageAction_;
    std::optional<bool> hasPageLabels_;
    std::shared_ptr<reader::TableOfContentsViewModel> tableOfContentsViewModel_;
    std::shared_ptr<reader::PageLabelsViewModel> pageLabelsViewModel_;
    std::shared_ptr<reader::BookSearchViewModel> bookSearchViewModel_;
    std::shared_ptr<reader::NotebookViewModel2> notebookViewModel_;
    bool contentsMadeInCloud_ = false;
    bool labelsMadeInCloud_ = false;
    bool cancelled_ = false;
    bool failed_ = false;
    bool bound_ = false;
};

using BookViewModelList = std::vector<std::shared_ptr<BookViewModel>>;

// Same books in the same order (by object).
bool sameBooks(const std::optional<BookViewModelList>& a, const std::optional<BookViewModelList>& b);

} // namespace library
