#pragma once

#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

#include "rx/Rx.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace library {

// One book's card: cover, title, download state and progress, and one
// button that opens, downloads, cancels or removes as the state asks; an
// info button opens the book's panel. Clicks go to the coordinator.
class BookCardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 236;
    static constexpr int cardHeight = 323;

    BookCardView(std::shared_ptr<BookViewModel> book, std::weak_ptr<LibraryCoordinatorProtocol> coordinator,
        QWidget* parent = nullptr);

    const std::shared_ptr<BookViewModel>& book() const { return book_; }
    QPushButton* actionButton() const { return button_; }
    QPushButton* infoButton() const { return info_; }
    QLabel* stateLabel() const { return state_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* coverLabel() const { return cover_; }

    // The button's title for a state ("Open", "Download", "Cancel").
    static QString actionTitle(DownloadState state, bool onDevice);
    // The state line ("In the cloud", "Downloading…", …).
    static QString stateText(DownloadState state);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void update(DownloadState state);
    void act();

    std::shared_ptr<BookViewModel> book_;
    std::weak_ptr<LibraryCoordinatorProtocol> coordinator_;
    QLabel* cover_;
    QLabel* title_;
    QLabel* state_;
    QProgressBar* progress_;
    QPushButton* button_;
    QPushButton* remove_;
    QPushButton* info_;
    rx::DisposeBag bag_;
};

} // namespace library
