#pragma once

#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/views/BookCardView.h"
#include "library/views/LoadingViewController.h"

#include "platform/ViewController.h"

#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;

namespace library {

// The library with no book or one: the welcome texts and, for one book,
// its card.
class NullLibraryViewController : public platform::ViewController {
    Q_OBJECT
public:
    std::weak_ptr<LibraryCoordinatorProtocol> delegate;
    int bookUnarchivedAssignmentsCount = 0;

    void configure(const std::shared_ptr<BookViewModel>& book);
    void setOverlay(const QString& title, const QString& details);
    OverlayView* overlayView() const { return overlay_; }
    QLabel* welcomeLabel() const { return welcome_; }
    BookCardView* card() const { return card_; }
    QPushButton* debugButton() const { return debug_; }
    QPushButton* shopButton() const { return shop_; }

protected:
    void loadView() override;
    void viewDidLayout() override;

private:
    QLabel* welcome_ = nullptr;
    QLabel* assignments_ = nullptr;
    OverlayView* overlay_ = nullptr;
    QWidget* cardHolder_ = nullptr;
    QPointer<BookCardView> card_;
    QPushButton* debug_ = nullptr;
    QPushButton* shop_ = nullptr;
};

} // namespace library
