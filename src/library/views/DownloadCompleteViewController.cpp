#include "library/views/DownloadCompleteViewController.h"

#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace library {

DownloadCompleteViewController::~DownloadCompleteViewController()
{
    dropPresenter();
}

void DownloadCompleteViewController::dropPresenter()
{
    if (!popup_)
        return;
    popup_->close();
    // A window adopts a controller nobody owns; this one outlives the window.
    if (popup_->window() && parent() == popup_->window())
        setParent(nullptr);
    popup_.reset();
}

popups::Popups* DownloadCompleteViewController::currentPopup() const
{
    return popup_ && popup_->window() && popup_->window()->isVisible() ? popup_.get() : nullptr;
}

void DownloadCompleteViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName("downloadComplete");
    view->setAutoFillBackground(true);
    view->setStyleSheet("QWidget#downloadComplete { background-color: #FFFFFF; }");
    view->setMinimumWidth(260);
    auto* layout = new QVBoxLayout(view);
    cover_ = new QLabel(view);
    cover_->setFixedSize(120, 160);
    cover_->setAlignment(Qt::AlignCenter);
    message_ = new QLabel(view);
    message_->setObjectName("message");
    message_->setWordWrap(true);
    open_ = new QPushButton(platform::localized("Open"), view);
    open_->setObjectName("openButton");
    // Return presses it as well as Space.
    open_->setAutoDefault(true);
    layout->addWidget(cover_, 0, Qt::AlignCenter);
    layout->addWidget(message_);
    layout->addWidget(open_, 0, Qt::AlignRight);
    setView(view);
    connect(open_, &QPushButton::clicked, this, [this] {
        if (auto coordinator = delegate.lock(); coordinator && bookViewModel)
            coordinator->openBookOnDevice(bookViewModel);
        closePopup();
    });
}

void DownloadCompleteViewController::giveFocusBack()
{
    QWidget* target = focusBefore_;
    focusBefore_ = nullptr;
    if (!target || !target->isVisible() || !target->isEnabled())
        return;
    target->window()->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

void DownloadCompleteViewController::closePopup()
{
    if (popup_)
        popup_->close();
}

void DownloadCompleteViewController::showPopup(
    const std::shared_ptr<BookViewModel>& book, const QImage& image)
{
    view();
    dropPresenter();
    bookViewModel = book;
    QPixmap pixmap;
    const auto cover = book ? book->_coverImageData.value() : std::nullopt;
    if (!(cover && pixmap.loadFromData(*cover)))
        pixmap = QPixmap::fromImage(image);
    if (!pixmap.isNull()) {
        // In the screen's pixels, so that a scaled screen shows it sharp.
        const qreal dpr = cover_->devicePixelRatioF();
        pixmap = pixmap.scaled(cover_->size() * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(dpr);
        cover_->setPixmap(pixmap);
    } else
        cover_->clear();
    message_->setText(platform::localizedFormat(
        QStringLiteral("'%@' was successfully downloaded."), book ? book->title() : QString()));
    // The focus the popup takes goes back where it was when it closes on
    // its own: to the book that was downloaded.
    if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() != view()->window())
        focusBefore_ = focused;
    popup_ = std::make_unique<popups::Popups>(
        popups::PopupStyle::noTitleBar, this, platform::localized("Book download completed"));
    const std::uint64_t shown = ++shown_;
    placeWhenClear(shown);
}

void DownloadCompleteViewController::closeLater(std::uint64_t shown)
{
    // The time counts from when the popup shows, not from the download's end
    // (a question asked meanwhile keeps it back).
    const QPointer<DownloadCompleteViewController> self(this);
    platform::mainAfter(closeDelay, [self, shown] {
        if (self && self->shown_ == shown && self->popup_) {
            const bool hadFocus = self->view()->isAncestorOf(QApplication::focusWidget());
            self->popup_->close();
            if (hadFocus)
                self->giveFocusBack();
        }
    });
}

QWindow* DownloadCompleteViewController::firstWindow() const
{
    const QWindow* own = popup_ && popup_->window() ? popup_->window()->windowHandle() : nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window != own && window->isVisible() && window->type() == Qt::Window
            && !window->transientParent())
            return window;
    return nullptr;
}

void DownloadCompleteViewController::placeWhenClear(std::uint64_t shown)
{
    if (!popup_ || shown != shown_)
        return;
    // A question being asked keeps the screen until it is answered.
    if (QApplication::activeModalWidget()) {
        const QPointer<DownloadCompleteViewController> self(this);
        platform::mainAfter(questionRetryDelay, [self, shown] {
            if (self)
                self->placeWhenClear(shown);
        });
        return;
    }
    const QWindow* first = firstWindow();
    closeLater(shown);
    if (!first) {
        popup_->show();
        return;
    }
    // The popup's top-right corner meets the first window's top-right corner.
    const QSize size = view()->sizeHint().expandedTo(view()->minimumSizeHint());
    const QRect frame = first->frameGeometry();
    const QRectF target(frame.right() + 1 - size.width(), frame.top(), size.width(), size.height());
    popup_->show(platform::fromQtScreen(target).origin);
    // The window's frame is known once it shows: its corner is put in place.
    if (QWidget* window = popup_->window()) {
        const QRect placed = window->frameGeometry();
        window->move(window->pos() + QPoint(frame.right() - placed.right(), frame.top() - placed.top()));
    }
}

} // namespace library
