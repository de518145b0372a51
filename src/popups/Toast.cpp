/*
 * Shows a small popup with an image, text, an optional spinner and up to two buttons, placed at
 * the right end of the application's window. One controller serves many toasts: showToast ends the
 * previous one, fills and hides widgets according to its arguments, lays them out, makes a new
 * Popups presenter around itself and positions it. A toast ends by its timer, by a button press or
 * by closePopup. The timer, the press and cover bindings and the presenter belong to the toast on
 * show and must be given up before the next one takes their place.
 */
#include "popups/Toast.h"

#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/assets/AssetCatalog.h"
#include "popups/Bindings.h"
#include "popups/EscapableWindow.h"
#include "popups/Popups.h"
#include "popups/RowSupport.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Layer.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace popups {

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

constexpr double textGap = 10;
constexpr double spinnerSize = 30;

// The application's own window: the main window unless that is a popup,
// else the frontmost window that is no popup.
platform::Window* applicationWindow()
{
    // Popups are told apart by their window class, so a toast is not placed against another popup
    // or against itself.
    auto isPopup = [](platform::Window* w) { return qobject_cast<EscapableWindow*>(w) != nullptr; };
    if (platform::Window* main = platform::Window::mainWindow(); main && !isPopup(main))
        return main;
    for (platform::Window* w : platform::Window::windows())
        if (!isPopup(w))
            return w;
    return nullptr;
}

std::optional<Rect> intersection(const Rect& a, const Rect& b)
{
    const double minX = std::max(a.minX(), b.minX());
    const double minY = std::max(a.minY(), b.minY());
    const double maxX = std::min(a.maxX(), b.maxX());
    const double maxY = std::min(a.maxY(), b.maxY());
    // Rectangles that only touch count as apart: x ranges 0 to 100 and 100 to 200 give nullopt.
    // Ranges 0 to 800 and 500 to 1500 give 500 to 800.
    if (maxX <= minX || maxY <= minY)
        return std::nullopt;
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

QWidget* makeLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    setBackground(line, RowColors::separator);
    return line;
}

} // namespace

ToastSpinner::ToastSpinner(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(int(spinnerSize), int(spinnerSize));
}

void ToastSpinner::startAnimation()
{
    // A start while the spinner is turning does nothing, so a second animation cannot drive the
    // same angle.
    if (rotation_)
        return;
    auto* rotation = new QVariantAnimation(this);
    rotation->setStartValue(0.0);
    rotation->setEndValue(360.0);
    rotation->setDuration(1000);
    // Repeats without end, one turn a second, until stopAnimation; DeleteWhenStopped then disposes
    // of the animation object.
    rotation->setLoopCount(-1);
    connect(rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
    rotation_ = rotation;
    rotation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ToastSpinner::stopAnimation()
{
    if (rotation_)
        rotation_->stop();
}

bool ToastSpinner::isAnimating() const
{
    // The state is tested too, because Qt deletes a stopped animation later, from the event loop.
    return rotation_ && rotation_->state() == QAbstractAnimation::Running;
}

void ToastSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(angle_);
    // Twelve spokes 30 degrees apart fill the circle, each running from 7.5 to 13 points off the
    // centre. Opacity rises from 0.25 at i = 0 to 1.0 at i = 11, which makes the bright end seem
    // to lead as angle_ grows.
    for (int i = 0; i < 12; ++i) {
        QColor color = RowColors::placeholderGrey;
        color.setAlphaF(0.25 + 0.75 * i / 11.0);
        painter.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -spinnerSize / 4), QPointF(0, -spinnerSize / 2 + 2));
        painter.rotate(30);
    }
}

// ---------------------------------------------------------------------------

PopupToastViewController::PopupToastViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

PopupToastViewController::~PopupToastViewController()
{
    // The timer and the bindings go before the presenter is closed, so that neither can call in
    // while the popup is being taken down.
    if (timer_)
        platform::MainClock::current().cancel(*timer_);
    disposeBag_ = rx::DisposeBag();
    dropPresenter();
}

void PopupToastViewController::loadView()
{
    root_ = new toolkit::ColorView;
    image_ = new toolkit::ColorImageView(root_);
    label_ = makeLabel(root_, Qt::AlignLeft | Qt::AlignVCenter, true);
    headerLabel_ = makeLabel(root_, Qt::AlignLeft | Qt::AlignVCenter, true);
    descriptionLabel_ = makeLabel(root_, Qt::AlignLeft | Qt::AlignVCenter, true);
    workingSpinner_ = new ToastSpinner(root_);
    buttonVerticalDividerLine_ = makeLine(root_);
    buttonDividerLine_ = makeLine(root_);
    for (QPointer<toolkit::BasicButton>* button : { &button1_, &button2_ }) {
        *button = new toolkit::BasicButton(root_);
        (*button)->setFlat(true);
    }
    setView(root_);
    layoutToast();
}

void PopupToastViewController::viewDidLoad()
{
    root_->setBackgroundColor(RowColors::white);
    root_->setWantsLayer(true);
    root_->layer()->setBackgroundColor(RowColors::white);
    root_->layer()->setCornerRadius(4);
    setShadow(root_, toolkit::cloud4Color(), QPointF(0, -2), 2);
    // Stands in until showToast chooses an image.
    image_->setImage(platform::AssetCatalog::image(QStringLiteral("missing_image")));
    workingSpinner_->hide();
    headerLabel_->hide();
    descriptionLabel_->hide();
}

void PopupToastViewController::layoutToast()
{
    // A text longer than the toast's lines (a citation copied) makes it
    // taller, so that all of it shows.
    double height = toastHeight;
    // isHidden() is used here and below because isVisible() would be false for children of a
    // window not yet on screen, and the layout runs before the popup is shown. A text that needs
    // 200 points makes the toast at least 200 + 2 * 10 = 220 high.
    if (label_ && !label_->isHidden())
        height = std::max(height, label_->heightForWidth(int(labelWidth_)) + 2 * textGap);
    image_->setGeometry(
        QRectF(imageLeading_, imageTop_, imageWidth, height - imageTop_ - imageBottom_).toRect());
    const double textX = imageLeading_ + imageWidth + textGap;
    label_->setGeometry(QRectF(textX, textGap, labelWidth_, height - 2 * textGap).toRect());
    // Header and description share the area of the plain label: the header takes the first 22
    // points and the description the rest. At a height of 100 that leaves 100 - 20 - 22 = 58 for
    // the description.
    headerLabel_->setGeometry(QRectF(textX, textGap, labelWidth_, 22).toRect());
    descriptionLabel_->setGeometry(
        QRectF(textX, textGap + 22, labelWidth_, height - 2 * textGap - 22).toRect());
    // From here x is the right edge reached so far. Parts that are hidden add nothing, and its
    // final value becomes the width of the toast.
    double x = textX + labelWidth_ + textGap;
    if (!workingSpinner_->isHidden()) {
        workingSpinner_->move(int(x), int((height - spinnerSize) / 2));
        x += spinnerSize + textGap;
    }
    const bool one = !button1_->isHidden();
    const bool two = !button2_->isHidden();
    if (one || two) {
        buttonVerticalDividerLine_->setGeometry(int(x), 0, 1, int(height));
        // button1Bottom_ is 0 for a single button, which then fills the full height. With two it
        // equals secondButtonHeight, so the first button ends where the dividing line begins.
        button1_->setGeometry(QRectF(x + 1, 0, button1Width_, height - button1Bottom_).toRect());
        buttonDividerLine_->setGeometry(
            QRectF(x + 1, height - secondButtonHeight, button1Width_, 1).toRect());
        button2_->setGeometry(
            QRectF(x + 1, height - secondButtonHeight + 1, button1Width_, secondButtonHeight - 1).toRect());
        x += 1 + button1Width_;
    }
    root_->resize(int(std::ceil(x)), int(height));
}

void PopupToastViewController::dropPresenter()
{
    if (!currentPopup_)
        return;
    // The order matters: close the popup, take this controller away from the window, and only then
    // destroy the presenter. A QObject deletes its children, so a window destroyed while still the
    // parent would take this controller with it.
    currentPopup_->close();
    // A window adopts a controller nobody owns; this one outlives the window.
    if (currentPopup_->window() && parent() == currentPopup_->window())
        setParent(nullptr);
    currentPopup_.reset();
}

void PopupToastViewController::showToast(const std::optional<QString>& text, std::optional<double> labelWidth,
    const std::optional<toolkit::AttributedString>& header,
    const std::optional<toolkit::AttributedString>& description, bool autoClose,
    const std::optional<QString>& button1Title, const std::optional<QString>& button2Title,
    const std::optional<QImage>& image, const std::optional<QColor>& imageBackgroundColor,
    std::shared_ptr<ToastBookProtocol> bookViewModel, const shell::AppConfiguration* configuration,
    bool showSpinner, ButtonAction button1Action, ButtonAction button2Action)
{
    view();
    // Drops the button and cover bindings of the previous toast, so that its actions and its late
    // cover no longer reach this one.
    disposeBag_ = rx::DisposeBag();
    if (currentPopup_)
        currentPopup_->close();

    // A timer left running from an earlier toast would close the new one too soon.
    if (timer_)
        platform::MainClock::current().cancel(*timer_);
    timer_.reset();
    // The callback holds the controller weakly, as it may be gone when the interval ends.
    if (autoClose)
        timer_ = platform::mainAfter(autoCloseInterval, [self = QPointer<PopupToastViewController>(this)] {
            if (self)
                self->closePopup();
        });

    workingSpinner_->setVisible(showSpinner);
    if (showSpinner)
        workingSpinner_->startAnimation();
    else
        workingSpinner_->stopAnimation();

    // All three texts start hidden and only those given are shown, so nothing of an earlier toast
    // stays visible.
    headerLabel_->hide();
    descriptionLabel_->hide();
    label_->hide();
    if (text) {
        label_->setText(*text);
        label_->setToolTip(*text);
        label_->show();
    }
    if (header) {
        setAttributedText(headerLabel_, *header);
        headerLabel_->show();
    }
    if (description) {
        setAttributedText(descriptionLabel_, *description);
        descriptionLabel_->show();
    }

    // An image with its own background colour fills the left end of the toast edge to edge;
    // otherwise it stands imageInset away from the sides. toastOrigin uses imageLeading_ as well,
    // so this choice also moves the toast.
    if (imageBackgroundColor) {
        image_->setBackgroundColor(*imageBackgroundColor);
        image_->setWantsLayer(true);
        image_->layer()->setBackgroundColor(*imageBackgroundColor);
        imageLeading_ = imageTop_ = imageBottom_ = 0;
    } else {
        imageLeading_ = imageTop_ = imageBottom_ = imageInset;
    }
    labelWidth_ = labelWidth.value_or(defaultLabelWidth);

    // The image given wins, then the configuration's default cover, then an empty image that
    // clears the one before.
    if (image)
        image_->setImage(*image);
    else if (configuration)
        image_->setImage(configuration->libraryDefaultBookCover);
    else
        image_->setImage(QImage());

    // Has to follow the choice of image above, so that a cover delivered by the binding replaces
    // it and not the other way round.
    if (bookViewModel) {
        bookViewModel_ = std::move(bookViewModel);
        bindCoverImage();
    } else {
        bookViewModel_.reset();
    }

    if (button1Title) {
        button1_->setText(*button1Title);
        button1_->show();
        buttonVerticalDividerLine_->show();
        bindButton(button1_, std::move(button1Action));
    } else {
        button1_->hide();
        buttonVerticalDividerLine_->hide();
    }
    // The second button also decides the width and the lower edge of the first, so both must be
    // settled before layoutToast runs.
    if (button2Title) {
        button2_->setText(*button2Title);
        button2_->show();
        buttonDividerLine_->show();
        button1Bottom_ = secondButtonHeight;
        button1Width_ = twoButtonWidth;
        bindButton(button2_, std::move(button2Action));
    } else {
        button2_->hide();
        buttonDividerLine_->hide();
        button1Bottom_ = 0;
        button1Width_ = oneButtonWidth;
    }
    layoutToast();

    // The old presenter must let go of this controller before a new one is built around it;
    // assigning directly would construct the new one first.
    dropPresenter();
    // A toast that closes by itself is not modal. One without a timer is modal and waits for a
    // button press or closePopup.
    currentPopup_ = std::make_unique<Popups>(
        autoClose ? PopupStyle::noTitleBar : PopupStyle::modalNoTitleBar, this, text.value_or(QString()));
    positionToast();
}

void PopupToastViewController::bindButton(QAbstractButton* button, ButtonAction action)
{
    QPointer<PopupToastViewController> weak(this);
    bindPresses(button, [weak, action] {
        if (!weak)
            return;
        // The action gets the book held at the time of the press, which is null for a toast shown
        // without one. It runs before the popup closes and may destroy this controller, hence the
        // second test of weak below.
        if (action)
            action(weak->bookViewModel_);
        if (weak && weak->currentPopup_)
            weak->currentPopup_->close();
    }).disposed(disposeBag_);
}

// Prefers the part of the application's window that lies on its screen, so that a window dragged
// half off the screen still gets a toast in view. If they do not overlap, or no screen is known,
// the whole frame is used; without such a window, the main screen.
std::optional<Rect> PopupToastViewController::placementArea()
{
    if (platform::Window* window = applicationWindow()) {
        const Rect frame = window->frame();
        if (const auto screen = platform::Screen::of(window))
            if (const auto visible = intersection(frame, screen->visibleFrame()))
                return visible;
        return frame;
    }
    if (const auto screen = platform::Screen::main())
        return screen->visibleFrame();
    return std::nullopt;
}

Point PopupToastViewController::toastOrigin(const Rect& area, const Size& toast) const
{
    // In an area 1000 wide from x = 0, a toast 400 wide with a label 50 wider than the default and
    // an inset of 12 starts at 1000 - 400 - 50 - 12 = 538. In y, the far edge of the toast meets
    // the far edge of the area: height 800 and toast 100 give 700.
    const double inset = imageLeading_ + (button2_ && !button2_->isHidden() ? secondButtonMargin : 0);
    return { area.minX() + (area.width() - toast.width) - (labelWidth_ - defaultLabelWidth) - inset,
        area.minY() + area.height() - toast.height };
}

void PopupToastViewController::positionToast()
{
    if (!currentPopup_)
        return;
    const auto area = placementArea();
    // Without any area to place it in, the popup is not shown.
    if (!area)
        return;
    // Correct only after layoutToast, which resizes the root to the finished toast.
    const QSize size = view()->size();
    currentPopup_->show(
        toastOrigin(*area, Size { static_cast<double>(size.width()), static_cast<double>(size.height()) }));
}

void PopupToastViewController::bindCoverImage()
{
    if (!bookViewModel_)
        return;
    bookViewModel_->setActive(true);
    const auto cover = bookViewModel_->coverImageData();
    // Loading is asked for only when no cover is there yet; the subscription below takes the data
    // when it arrives.
    if (!cover.value())
        bookViewModel_->loadCoverImage();
    QPointer<PopupToastViewController> weak(this);
    cover.asObservable()
        .filter([](const std::optional<QByteArray>& data) { return data && !data->isEmpty(); })
        .subscribe([weak](const std::optional<QByteArray>& data) {
            if (!weak)
                return;
            const QImage loaded = QImage::fromData(*data);
            // Data that cannot be decoded leaves the current image in place.
            if (!loaded.isNull())
                weak->image_->setImage(loaded);
        })
        .disposed(disposeBag_);
}

void PopupToastViewController::closePopup()
{
    // The presenter is kept after closing, until the next showToast or the destructor drops it.
    if (currentPopup_)
        currentPopup_->close();
}

} // namespace popups
