#pragma once

#include "reader/navigation/model/BookmarksViewModel.h"
#include "reader/panels/PanelViewController.h"
#include "rx/Rx.h"
#include "toolkit/views/WeakRef.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace shell {
class AppConfiguration;
}

namespace navigation {

// The bookmarks side panel of one open book: one row per bookmark with its
// chapter, page label and the date and time it was made, or one empty-state
// row. A click goes to the bookmark; the delete button shown under the
// pointer deletes it at once; Return or Space opens the row's bookmark menu.
class BookmarksCoordinator : public QObject {
    Q_OBJECT
public:
    static constexpr double rowHeight = 60;
    static constexpr double emptyRowHeight = 340;

    // The delegate comes first: the rows of the bookmarks already known are
    // made at once and keep the delegate they were made with.
    BookmarksCoordinator(std::shared_ptr<BookmarksViewModel> bookmarksViewModel, bool usingPageLabels,
        std::shared_ptr<shell::AppConfiguration> appConfig,
        toolkit::WeakRef<BookmarksViewControllerProtocol> delegate = {}, QObject* parent = nullptr);
    ~BookmarksCoordinator() override;

    // The reader coordinator; rows made while it is gone get no delegate.
    toolkit::WeakRef<BookmarksViewControllerProtocol> delegate;
    // The assignment ranges last given (the model observes them).
    std::vector<KRBookTextRange> pageFilter;

    panels::PanelViewController* panelViewController() const { return panel_; }
    const std::shared_ptr<BookmarksViewModel>& bookmarksViewModel() const { return model_; }

    // Before each opening of the panel: a failed bookmark stream is tried
    // again.
    void panelWillShow();
    // Whether the rows show page labels, learnt after the panel was made:
    // rows shown already are made again.
    void setUsingPageLabels(bool usingPageLabels);

private:
    void bindViewModel();
    void showEmptyState();
    void showFailure();
    void showRows(const BookmarkList& items);

    std::shared_ptr<BookmarksViewModel> model_;
    bool usingPageLabels_ = false;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    QPointer<panels::PanelViewController> panel_;
    rx::DisposeBag disposeBag_;
    std::optional<rx::DisposeBag> itemBag_;
};

} // namespace navigation
