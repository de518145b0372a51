/*
 * Builds the waiting screen of the library and the overlay that covers a view during longer work.
 * The waiting screen is one centred column whose image and details stay hidden until there is
 * something to show; configuration and texts may arrive before or after the view is made. Its
 * first layout on screen is reported once to the coordinator. The overlay is a plain child widget
 * that shows or hides by its title, while its owner sets its size and stacking.
 */
#include "library/views/LoadingViewController.h"

#include "platform/Localization.h"
#include "shell/config/AppConfiguration.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace library {

namespace {

// The screen's texts: the 18-point system font in black, on the white box.
void styleText(QLabel* label)
{
    QFont font = QApplication::font();
    font.setPointSizeF(18);
    label->setFont(font);
    // WindowText is the palette role in which a label paints its text.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor("#000000"));
    label->setPalette(palette);
}

constexpr int waitingImageWidth = 120;
constexpr int waitingImageHeight = 160;
constexpr int progressBarWidth = 320;

} // namespace

void LoadingViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName("libraryLoading");
    // The library container's ground is the brand's dark colour: the
    // screen is a light ground of its own, so that its black texts read.
    view->setAutoFillBackground(true);
    // The automatic fill paints the Window role, so the white has to be set on that role.
    QPalette ground = view->palette();
    ground.setColor(QPalette::Window, QColor("#FFFFFF"));
    view->setPalette(ground);
    auto* outer = new QVBoxLayout(view);
    outer->addStretch();
    inner_ = new QWidget(view);
    inner_->setObjectName("libraryLoadingInnerView");
    auto* layout = new QVBoxLayout(inner_);
    layout->setSpacing(12);
    waitingImage_ = new QLabel(inner_);
    waitingImage_->setObjectName("waitingImage");
    waitingImage_->setFixedSize(waitingImageWidth, waitingImageHeight);
    waitingImage_->setAlignment(Qt::AlignCenter);
    // Hidden widgets take no room in the layout, so without an image the message moves up into its
    // place.
    waitingImage_->hide();
    message_ = new QLabel(platform::localized("Retrieving Library Information..."), inner_);
    message_->setObjectName("message");
    message_->setAlignment(Qt::AlignCenter);
    styleText(message_);
    progress_ = new QProgressBar(inner_);
    progress_->setObjectName("progress");
    // No minimum and maximum: the bar runs without an end.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(progressBarWidth);
    progress_->setAccessibleName(message_->text());
    details_ = new QLabel(inner_);
    details_->setObjectName("details");
    details_->setAlignment(Qt::AlignCenter);
    styleText(details_);
    details_->hide();
    andThen_ = new QPushButton(platform::localized("And then..."), inner_);
    QFont small = QApplication::font();
    small.setPointSizeF(13);
    andThen_->setFont(small);
    andThen_->setEnabled(false);
    andThen_->hide();
    layout->addWidget(waitingImage_, 0, Qt::AlignCenter);
    layout->addWidget(message_, 0, Qt::AlignCenter);
    layout->addWidget(progress_, 0, Qt::AlignCenter);
    layout->addWidget(details_, 0, Qt::AlignCenter);
    layout->addWidget(andThen_, 0, Qt::AlignCenter);
    outer->addWidget(inner_, 0, Qt::AlignCenter);
    outer->addStretch();
    setView(view);
    // Picks up a configuration that was set before the view existed; setAppConfig only stores it
    // then.
    showWaitingImage();
}

void LoadingViewController::viewDidLayout()
{
    // Laid out on the screen, not while it is made.
    if (laidOut_ || !view()->isVisible())
        return;
    // Set before the coordinator is called, so that a layout caused by that call is not reported
    // again.
    laidOut_ = true;
    if (auto coordinator = delegate.lock())
        coordinator->loadingViewDidLayout();
}

void LoadingViewController::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig_ = std::move(config);
    if (isViewLoaded())
        showWaitingImage();
}

void LoadingViewController::showWaitingImage()
{
    // Without a cover the label keeps its present state, which is hidden at the start.
    if (!appConfig_ || appConfig_->libraryDefaultBookCover.isNull())
        return;
    // Scales in device pixels to stay sharp. At ratio 2 the box is 240 by 320 pixels, so a square
    // cover becomes 240 by 240, and with the ratio set on the pixmap it shows as 120 by 120.
    // Without that ratio it would be drawn at double size and cut off by the fixed label.
    const qreal ratio = waitingImage_->devicePixelRatioF();
    QPixmap image = QPixmap::fromImage(appConfig_->libraryDefaultBookCover.scaled(
        QSize(waitingImageWidth, waitingImageHeight) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    image.setDevicePixelRatio(ratio);
    waitingImage_->setPixmap(image);
    waitingImage_->show();
}

void LoadingViewController::setMessage(const QString& message, const QString& details)
{
    // The labels are null until loadView has run, so the view is asked for first.
    view();
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    details_->setText(details);
    details_->setVisible(!details.isEmpty());
    // The bar shows no text, so its spoken name follows the message, or the details when the
    // message is empty.
    progress_->setAccessibleName(message.isEmpty() ? details : message);
}

// Starts hidden and without a geometry of its own; the parent's layout has to place it.
OverlayView::OverlayView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("overlay");
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setObjectName("overlayTitle");
    details_ = new QLabel(this);
    details_->setObjectName("overlayDetails");
    layout->addWidget(title_, 0, Qt::AlignCenter);
    layout->addWidget(details_, 0, Qt::AlignCenter);
    hide();
}

void OverlayView::setOverlay(const QString& title, const QString& details)
{
    title_->setText(title);
    details_->setText(details);
    // The title alone decides: details without a title stay hidden. Showing does not raise the
    // overlay, so a caller with overlapping siblings does that itself.
    setVisible(!title.isEmpty());
}

} // namespace library
