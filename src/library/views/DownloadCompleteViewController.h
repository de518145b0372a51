#pragma once

#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

#include "platform/ViewController.h"
#include "popups/Popups.h"

#include <QImage>
#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;
class QWindow;

namespace library {

// The popup that tells the user a book was downloaded; it closes itself
// after 10 s.
class DownloadCompleteViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double closeDelay = 10.0;
    // How often a popup held back by a question looks again.
    static constexpr double questionRetryDelay = 0.25;

    ~DownloadCompleteViewController() override;

    // Closes an earlier popup, then shows the book's cover (else the image)
    // and title.
    void showPopup(const std::shared_ptr<BookViewModel>& book, const QImage& image);

    std::shared_ptr<BookViewModel> bookViewModel;
    // Opens the shown book ("Open").
    std::weak_ptr<LibraryCoordinatorProtocol> delegate;
    QPushButton* openButton() const { return open_; }
    void closePopup();
    // The popup while it is up; none after it closed.
    popups::Popups* currentPopup() const;
    QLabel* messageLabel() const { return message_; }
    QLabel* coverLabel() const { return cover_; }

protected:
    void loadView() override;

private:
    void dropPresenter();
    // The first visible main window of the application, if any.
    QWindow* firstWindow() const;
    // Shows the popup at the first window's top-right corner once no
    // question is open.
    void placeWhenClear(std::uint64_t shown);
    // Back to the widget that had the focus before the popup showed.
    void giveFocusBack();
    void closeLater(std::uint64_t shown);

    QLabel* cover_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* open_ = nullptr;
    std::unique_ptr<popups::Popups> popup_;
    std::uint64_t shown_ = 0;
    QPointer<QWidget> focusBefore_;
};

} // namespace library
