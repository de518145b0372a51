/*
 * Declares a list row widget that configure() ties to one book model, a coordinator, the app
 * configuration and a keyboard delegate. Input reaches the row by two routes: the Qt mouse events
 * it overrides, and the toolkit click, key and tracking callbacks, which name the sending widget.
 * The child widgets can be read through const getters, while the binding helpers and the click
 * bookkeeping stay private.
 */
#pragma once

#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/accessibility/RotorItemProtocol.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/ProgressButtons.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace library {

// One book row of the library's list: cover, title and author, and the
// download state (a progress ring while downloading, the downloaded mark,
// "Error" after a failure). A click opens a book on the device and
// otherwise downloads it or offers to cancel; the info button and Space
// open the information panel.
class LibraryListViewItem : public QWidget,
                            public toolkit::RotorItemProtocol,
                            public toolkit::TrackingProtocol,
                            public toolkit::MouseClickProtocol,
                            public toolkit::KeyboardPressedProtocol {
    Q_OBJECT
public:
    // QString is no literal type, so this cannot be constexpr like rowHeight; static inline still
    // gives one shared object for every source file that includes the header.
    static inline const QString reuseIdentifier = QStringLiteral("LibraryListViewItem");
    static constexpr int rowHeight = 103;

    explicit LibraryListViewItem(QWidget* parent = nullptr);

    // The coordinator comes as a weak pointer, so a row does not keep it alive, while the model
    // and the configuration come as shared pointers. The keyboard delegate is a plain pointer, and
    // the member of that name is a WeakRef.
    void configure(const std::shared_ptr<BookViewModel>& model,
        std::weak_ptr<LibraryCoordinatorProtocol> delegate,
        std::shared_ptr<shell::AppConfiguration> appConfig, const toolkit::Context& context,
        toolkit::KeyboardPressedProtocol* keyboardPressedDelegate);
    void prepareForReuse();

    void open();
    void downloadButtonAction();
    void showBookInCloud();
    void showBookOnDevice();
    void showDownloadInProgress();

    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    // Claims the single click alone; asked about another mouse selector, the row answers false.
    bool respondsTo(toolkit::MouseClickProtocol::Selector selector) const override
    {
        return selector == toolkit::MouseClickProtocol::Selector::SingleClick;
    }
    bool respondsTo(toolkit::KeyboardPressedProtocol::Selector selector) const override;
    bool onSpace(QWidget* sender, const toolkit::Context& context) override;
    bool onTab(QWidget* sender, const toolkit::Context& context) override;
    bool onBackTab(QWidget* sender, const toolkit::Context& context) override;
    void onMouseEntered(QWidget* view) override;
    void onMouseExited(QWidget* view, bool atRightWindowEdge) override;
    QString rotorTitle() const override;
    // The rotor item names no cell widget, so whoever asks must be ready for null.
    QWidget* rotorCell() const override { return nullptr; }

    const std::shared_ptr<BookViewModel>& viewModel() const { return viewModel_; }
    bool bookIsOnDevice() const { return bookIsOnDevice_; }
    // The widget getters from here on read QPointer members: they pass no ownership and return
    // null once the widget has been destroyed.
    toolkit::BasicView* innerView() const { return innerView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* authorLabel() const { return authorLabel_; }
    QLabel* errorLabel() const { return errorLabel_; }
    toolkit::ImageView* coverImageView() const { return coverImageView_; }
    toolkit::ImageView* downloadedImage() const { return downloadedImage_; }
    toolkit::BasicButton* infoButton() const { return infoButton_; }
    toolkit::DownloadProgressButton* downloadButton() const { return downloadButton_; }
    toolkit::ColorView* shadedCover() const { return shadedCover_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void bindViewModel(const std::shared_ptr<BookViewModel>& model);
    void bindButtons();
    QString title() const;

    std::shared_ptr<BookViewModel> viewModel_;
    // Has to be locked before each use, and the result may be empty.
    std::weak_ptr<LibraryCoordinatorProtocol> delegate_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    toolkit::WeakRef<toolkit::KeyboardPressedProtocol> keyboardPressedDelegate_;
    bool bookIsOnDevice_ = false;
    // Subscriptions put in this bag end when it is replaced or destroyed, so at the latest with
    // the row.
    rx::DisposeBag disposeBag_;
    std::uint64_t pendingClick_ = 0;
    bool releaseOfDoubleClick_ = false;

    // QPointer members do not own their widgets; they only turn null when the widget is deleted.
    QPointer<toolkit::BasicView> innerView_;
    QPointer<toolkit::ImageView> coverImageView_;
    QPointer<toolkit::ColorView> shadedCover_;
    QPointer<toolkit::DownloadProgressButton> downloadButton_;
    QPointer<toolkit::ImageView> downloadedImage_;
    QPointer<QLabel> titleLabel_;
    QPointer<QLabel> authorLabel_;
    QPointer<QLabel> errorLabel_;
    QPointer<toolkit::BasicButton> infoButton_;
    QPointer<toolkit::ColorView> bottomLine_;
};

} // namespace library
