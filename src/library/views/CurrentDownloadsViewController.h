#pragma once

#include "library/model/BookViewModel.h"

#include "platform/ViewController.h"
#include "rx/Rx.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>

#include <optional>

namespace library {

// The downloads popover: the one download being watched (its title and
// progress) and the list of downloads still waiting. A requested download
// waits until its state is active, then it is watched; the popover looks
// once a second while downloads wait and none is watched.
class CurrentDownloadsViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double recheckSeconds = 1.0;

    CurrentDownloadsViewController();
    ~CurrentDownloadsViewController() override;

    void addPendingDownload(const std::shared_ptr<BookViewModel>& book);
    // Forgets every entry of the book, and the watched download when it is
    // the book's.
    void removePendingDownload(const QString& bookIdentifier);
    void findBookToWatch();

    // The number of unfinished downloads: those waiting and the watched one.
    int unfinishedCount() const;
    const BookViewModelList& pendingBookDownloads() const { return pending_; }
    const std::shared_ptr<BookViewModel>& viewModel() const { return watched_; }
    rx::BehaviorRelay<std::optional<double>> _currentProgress { std::nullopt };
    // Tells the banner after every change of the lists.
    std::function<void()> onChange;

    QLabel* currentlyDownloadingLabel() const { return caption_; }
    QLabel* downloadingTitle() const { return title_; }
    QProgressBar* downloadingProgressBar() const { return bar_; }
    QListWidget* tableView() const { return table_; }

protected:
    void loadView() override;

private:
    void reloadTable();
    void scheduleRecheck();
    static QString titleOf(const std::shared_ptr<BookViewModel>& book);

    BookViewModelList pending_;
    std::shared_ptr<BookViewModel> watched_;
    std::optional<quint64> timer_;
    rx::DisposeBag disposeBag_;
    QPointer<QLabel> caption_;
    QPointer<QLabel> title_;
    QPointer<QProgressBar> bar_;
    QPointer<QLabel> tableHeader_;
    QPointer<QListWidget> table_;
};

} // namespace library
