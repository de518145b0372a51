#pragma once

#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/model/LibraryViewModel_V2.h"
#include "library/views/BookCardView.h"
#include "library/views/LoadingViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ViewController.h"
#include "rx/Rx.h"

#include <QPointer>

#include <memory>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace library {

// The library: a search field, the Update Library button, the line of
// downloads in progress, the busy overlay and the books' cards (all books,
// or the title and author matches of the search).
class LibraryViewController : public platform::ViewController {
    Q_OBJECT
public:
    LibraryViewController() = default;
    ~LibraryViewController() override;

    std::weak_ptr<LibraryCoordinatorProtocol> delegate;
    // Binds the library's list, search terms and downloads.
    void setLibraryViewModel(std::shared_ptr<LibraryViewModel_V2> library);
    // Called when the search terms of a link arrive (the Library tab is
    // brought forward).
    std::function<void()> showLibraryTab;

    void setOverlay(const QString& title, const QString& details);
    OverlayView* overlayView() const { return overlay_; }
    void removeFromDownloads(const std::shared_ptr<BookViewModel>& book);
    // Back to all books: with refresh the cards are rebuilt, else the search
    // field takes the focus.
    void returnToBooksAndAssignments(bool refresh);

    QLineEdit* searchField() const { return search_; }
    QPushButton* updateButton() const { return update_; }
    QLabel* downloadsLabel() const { return downloads_; }
    std::vector<BookCardView*> cards() const;
    const BookViewModelList& downloadsInProgress() const { return inProgress_; }

protected:
    void loadView() override;
    void viewDidLayout() override;

private:
    void showBooks(const BookViewModelList& books);
    void searchChanged(const QString& text);
    void addDownload(const std::shared_ptr<BookViewModel>& book);
    void updateDownloads();

    std::shared_ptr<LibraryViewModel_V2> library_;
    BookViewModelList all_;
    BookViewModelList inProgress_;
    QLineEdit* search_ = nullptr;
    QPushButton* update_ = nullptr;
    QLabel* downloads_ = nullptr;
    OverlayView* overlay_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    std::vector<QPointer<BookCardView>> cards_;
    platform::NotificationObservation requested_;
    rx::DisposeBag bag_;
};

} // namespace library
