/*
 * Declares the controller whose public methods take in the configuration, the book and mouse
 * events, and whose private part holds the state and widgets behind them. The coordinator is
 * reached through a weak pointer, while the book and the configuration are shared. The widget
 * accessors hand out raw pointers that carry no ownership, so callers must allow for null and not
 * keep them.
 */
#pragma once

#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/views/LoadingViewController.h"
#include "library/views/ViewAnimation.h"

#include "platform/ViewController.h"
#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/ProgressButtons.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Protocols.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <memory>

class QLabel;

namespace library {

// The Library tab for a library of no book or one: with none the welcome
// state ("Start building your library!") and the shop section; with one a
// large card of that book: its cover (the blurred cover with the download
// ring while it downloads), title, author, "Continue Reading" or "Download
// Book", its information and search buttons and its assignments.
class NullLibraryViewController : public platform::ViewController, public toolkit::TrackingProtocol {
    Q_OBJECT
public:
    // In seconds, the unit MainClockAnimator::run takes. With its frames 1/60 s apart, 0.3 comes
    // to about 18 steps.
    static constexpr double hoverSeconds = 0.3;

    NullLibraryViewController();

    // Weak, so this controller doesn't keep its coordinator alive; each use has to lock it and
    // cope with an expired one.
    std::weak_ptr<LibraryCoordinatorProtocol> delegate;
    // A plain field: writing it runs no code that would refresh a view.
    int bookUnarchivedAssignmentsCount = 0;

    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    void configure(const std::shared_ptr<BookViewModel>& book);
    void setOverlay(const QString& title, const QString& details);
    // A book on the device opens; else its download starts.
    void downloadOrOpen();
    void downloadButtonClicked();
    void showDownloadProgress();
    void hideDownloadProgress();
    void onMouseEntered(QWidget* view) override;
    void onMouseExited(QWidget* view, bool atRightWindowEdge) override;

    // Gives a reference to the member, so a caller that needs the book beyond a change of book_
    // has to copy the pointer.
    const std::shared_ptr<BookViewModel>& book() const { return book_; }
    const QString& continueString() const { return continueString_; }
    OverlayView* overlayView() const { return overlay_; }
    QLabel* welcomeLabel() const { return welcome_; }
    QLabel* welcomeText() const { return welcomeText_; }
    QWidget* card() const { return card_; }
    QLabel* recentBookTitle() const { return title_; }
    QLabel* recentBookAuthor() const { return author_; }
    toolkit::BasicButton* recentBookCoverButton() const { return cover_; }
    toolkit::ImageView* recentBookCoverBlur() const { return coverBlur_; }
    toolkit::BasicButton* continueReadingButton() const { return continue_; }
    toolkit::DownloadProgressButton* downloadButton() const { return downloadButton_; }
    toolkit::BasicButton* recentBookInfoButton() const { return info_; }
    toolkit::BasicButton* recentBookSearchButton() const { return search_; }
    toolkit::BasicButton* recentBookAssignmentsButton() const { return assignments_; }
    QPushButton* debugButton() const { return debug_; }
    QPushButton* shopButton() const { return shop_; }
    QScrollArea* scrollView() const { return scroll_; }
    QSize coverSize() const { return coverSize_; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override;

private:
    void bindDownloadProgress();
    void restyleContinue();
    void layOut();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<shell::AppConfiguration> appConfig_;
    std::shared_ptr<BookViewModel> book_;
    QString continueString_;
    bool progressBound_ = false;
    QSize coverSize_ { 300, 330 };
    // run() hands its frames a pointer to this member, guarded only by the owner passed in, so
    // that owner must not outlive the controller. One animator means one run at a time: a newer
    // run changes the generation, and the older one's next frame returns without calling its done
    // callback.
    MainClockAnimator hover_;
    rx::DisposeBag bookBag_;

    // These refer to the widgets without owning them: null until assigned, and null again once Qt
    // deletes the widget.
    QPointer<QScrollArea> scroll_;
    QPointer<toolkit::ColorView> content_;
    QPointer<QLabel> welcome_;
    QPointer<QLabel> welcomeText_;
    QPointer<QWidget> card_;
    QPointer<toolkit::ImageView> coverBlur_;
    QPointer<toolkit::BasicButton> cover_;
    QPointer<toolkit::ColorView> veil_;
    QPointer<toolkit::DownloadProgressButton> downloadButton_;
    QPointer<QLabel> title_;
    QPointer<QLabel> author_;
    QPointer<toolkit::BasicButton> continue_;
    QPointer<toolkit::BasicButton> info_;
    QPointer<toolkit::BasicButton> search_;
    QPointer<toolkit::BasicButton> assignments_;
    QPointer<QLabel> shopHeader_;
    QPointer<QLabel> shopText_;
    QPointer<QPushButton> shop_;
    QPointer<QPushButton> debug_;
    OverlayView* overlay_ = nullptr;
};

} // namespace library
