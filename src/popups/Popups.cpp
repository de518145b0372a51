#include "popups/Popups.h"

#include "log/Log.h"
#include "platform/MainClock.h"
#include "platform/ViewController.h"
#include "popups/LayoutHelpers.h"
#include "popups/Storyboards.h"
#include "popups/TitlebarViewController.h"
#include "popups/WindowPlacement.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/Theme.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace popups {

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

const QColor popupBackground(0xF6, 0xF6, 0xF6);
const QColor defaultUntint(0x75, 0x75, 0x75);

bool showsTitlebarWrapper(PopupStyle style)
{
    return style == PopupStyle::modal || style == PopupStyle::nonModal;
}

bool isModalStyle(PopupStyle style)
{
    return style == PopupStyle::modal || style == PopupStyle::modalNoTitleBar;
}

void makeTitleless(EscapableWindow* window)
{
    window->setTitleHidden(true);
    window->setTitlebarAppearsTransparent(true);
    window->setTitle("");
    window->setStyleMask(platform::Window::Borderless);
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    window->setBackgroundColor(QColor());
}

} // namespace

Popups::Popups(PopupStyle popupType, platform::ViewController* viewController, const QString& title,
    PopupsOptions options)
    : popupType_(popupType)
    , viewController_(viewController)
    , title_(title)
    , options_(std::move(options))
    , preferredEdge_(options_.preferredEdge.value_or(platform::RectEdge::MinX))
{
    if (showsTitlebarWrapper(popupType_)) {
        auto* wrapper = instantiateController<TitlebarViewController>("Library", "TitlebarViewController");
        wrapper->setParent(this);
        wrapper->view();
        wrapper->configure(title_, viewController);
        wrapper_ = wrapper;
        viewController_ = wrapper;
    }
    bindWindowFrameSaving();
}

Popups::~Popups()
{
    disposeBag_ = rx::DisposeBag();
    if (modalLoop_)
        modalLoop_->quit();
    popover_.reset();
    if (window_) {
        window_->setDelegate(nullptr);
        window_->hide();
        window_->deleteLater();
    }
}

void Popups::show()
{
    close();
    tintSourceButton();
    if (popupType_ == PopupStyle::transient) {
        showPopover();
        return;
    }
    if (popupType_ == PopupStyle::noTitleBar) {
        showWindow(false, true, true, std::nullopt, false);
        return;
    }
    std::optional<Point> origin;
    if (const auto saved = savedWindowFrame()) {
        if (!options_.maxSize)
            options_.initialFrame = Rect(saved->origin.x, saved->origin.y,
                options_.initialFrame ? options_.initialFrame->width() : saved->width(),
                options_.initialFrame ? options_.initialFrame->height() : saved->height());
        else
            options_.initialFrame = *saved;
        origin = saved->origin;
    } else if (options_.initialFrame) {
        origin = options_.initialFrame->origin;
    }
    showWindow(isModalStyle(popupType_), false, false, origin, false);
}

void Popups::show(const Point& origin)
{
    if (popupType_ == PopupStyle::nonModal || popupType_ == PopupStyle::hasOwnTitleBar
        || popupType_ == PopupStyle::transient) {
        show();
        return;
    }
    if (!window_) {
        close();
        tintSourceButton();
    }
    showWindow(false, true, true, origin, isModalStyle(popupType_));
}

void Popups::showWindow(
    bool modal, bool hideCloseButton, bool hideTitleBar, const std::optional<Point>& origin, bool fadeIn)
{
    isModal_ = false;
    if (auto* adopter = dynamic_cast<PopupsViewController*>(viewController_.data()))
        adopter->setDelegate(this);

    if (!window_) {
        if (!viewController_)
            return;
        buildWindow(hideCloseButton, hideTitleBar, fadeIn);
    }
    if (!window_)
        fatalError(platform::localized("Fatal Error"), platform::localized("Can't create window"));

    if (origin) {
        // Placed by its caller, it still belongs to a window (the window
        // manager keeps it above that one and names it its owner).
        QWidget* anchor = options_.sourceView ? options_.sourceView.data() : options_.tintButton.data();
        belongTo(anchor && anchor->isVisible() && anchor->window() != window_ ? anchor : nullptr);
        const Size size = options_.initialFrame ? options_.initialFrame->size : window_->frame().size;
        const Rect fitted = fitRectOnMainScreen(Rect(origin->x, origin->y, size.width, size.height));
        if (options_.initialFrame)
            applyFrame(fitted);
        else
            window_->setFrameOrigin(fitted.origin);
    } else {
        placeAtAnchor();
    }

    if (modal) {
        isModal_ = true;
        if (!window_->isVisible())
            window_->setWindowModality(Qt::ApplicationModal);
        window_->makeKeyAndOrderFront();
        QEventLoop loop;
        modalLoop_ = &loop;
        QPointer<Popups> self(this);
        loop.exec();
        if (!self)
            return;
        modalLoop_ = nullptr;
        isModal_ = false;
        if (window_ && !window_->isVisible())
            window_->setWindowModality(Qt::NonModal);
        return;
    }

    if (!window_->isVisible())
        window_->setWindowModality(Qt::NonModal);
    window_->makeKeyAndOrderFront();
    if (isModalStyle(popupType_))
        window_->setLevel(EscapableWindow::statusLevel);
    if (options_.storageEntity)
        saveWindowFrame(window_->frame());
}

QString Popups::frameTitle() const
{
    if (!title_.isEmpty())
        return title_;
    if (viewController_ && !viewController_->title().isEmpty())
        return viewController_->title();
    const platform::Window* main = platform::Window::mainWindow();
    return main && main != window_ ? main->title() : QString();
}

void Popups::buildWindow(bool hideCloseButton, bool hideTitleBar, bool fadeIn)
{
    QWidget* view = viewController_->view();
    const QSize size = preferredViewSize(view);

    auto* window = new EscapableWindow(viewController_);
    window->resize(size);
    if (fadeIn)
        window->setWindowOpacity(0.0);
    window->setExcludedFromWindowsMenu(false);
    window->setDelegate(this);

    unsigned mask = window->styleMask();
    if (!(options_.minSize && options_.maxSize))
        mask &= ~platform::Window::Resizable;
    if (hideCloseButton)
        mask &= ~platform::Window::Closable;
    window->setTitle(frameTitle());

    if (hideTitleBar) {
        makeTitleless(window);
        // No title to show, but a screen reader still names the window by
        // the popup's title ("Book download completed").
        window->setAccessibleName(frameTitle());
    } else {
        if (popupType_ == PopupStyle::modal || popupType_ == PopupStyle::nonModal
            || popupType_ == PopupStyle::hasOwnTitleBar) {
            // The ground under the content: the popup's own by day, the
            // theme's when the content is drawn in another reading mode.
            toolkit::onThemeColor(
                viewController_->view(), toolkit::ColorRole::SunkenGround, popupBackground,
                [window = QPointer<EscapableWindow>(window)](const QColor& ground) {
                    if (window)
                        window->setBackgroundColor(ground);
                },
                QStringLiteral("popupWindow"));
            // The window still has a name for the window manager and the
            // screen reader: the popup's title, else the application's (the
            // main window's), not the program's file name.
            window->setTitle(frameTitle());
            window->setTitlebarAppearsTransparent(true);
            window->setTitleHidden(true);
            mask |= platform::Window::FullSizeContentView;
        }
        window->setStyleMask(mask);
        if (auto* wrapper = qobject_cast<TitlebarViewController*>(wrapper_.data())) {
            // The title row drawn over the content is the window's only
            // title bar: the window manager is asked for no frame of its
            // own, and the row carries the close button.
            // (The title and button hints go: with them the frame stays.)
            window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
            wrapper->setCloseButtonShown(mask & platform::Window::Closable);
            window->setSizeGripShown(mask & platform::Window::Resizable);
        }
    }
    window->setMovableByWindowBackground(true);
    window_ = window;
    applySizeLimits();

    if (fadeIn) {
        auto* fade = new QPropertyAnimation(window, "windowOpacity", window);
        fade->setDuration(int(fadeInDuration * 1000));
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        QObject::connect(
            fade, &QPropertyAnimation::finished, window, [window] { window->setWindowOpacity(1.0); });
        fade_ = fade;
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

namespace {

// The shown top-level widget of a native window or, for a window that has
// closed but still holds the focus, of the window it belonged to.
QWidget* shownWindowOf(const QWindow* window)
{
    for (; window; window = window->transientParent())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window && w->isVisible())
                return w;
    return nullptr;
}

// Where a window opens at its button: below it when the screen has room
// below, else above it; then slid sideways onto the screen. Only the height
// decides between below and above: a window wider than the room beside a
// button at the screen's edge still opens above it rather than over it.
QPoint besideAnchor(const QRect& anchor, const QSize& size, const QScreen* screen)
{
    if (!screen)
        return platform::placeNextTo(anchor, size, platform::RectEdge::MaxY, QRect()).topLeft();
    const QRect available = screen->availableGeometry();
    const int wide = std::max(available.width(), size.width()) * 4;
    const QRect column(anchor.center().x() - wide / 2, available.top(), wide, available.height());
    QRect placed = platform::placeNextTo(anchor, size, platform::RectEdge::MaxY, column);
    placed.moveLeft(std::clamp(
        placed.left(), available.left(), std::max(available.left(), available.right() - placed.width() + 1)));
    return placed.topLeft();
}

} // namespace

// The window a popup window belongs to: its button's, else the active one,
// else the main window. A window that has closed but is not yet gone can
// still be the active one: only a shown window can be the owner.
QWidget* Popups::belongTo(QWidget* anchor)
{
    const auto usable = [this](QWidget* w) { return w && w != window_ && w->isVisible() ? w : nullptr; };
    QWidget* owner = anchor ? anchor->window() : usable(QApplication::activeWindow());
    if (!owner)
        owner = usable(shownWindowOf(QGuiApplication::focusWindow()));
    if (!owner)
        owner = usable(platform::Window::mainWindow());
    window_->setTransientParentWindow(owner);
    // The desktop keeps a window that belongs to another above it, and names
    // that one its owner, only when it is a dialog (or a tool window, as the
    // title-less ones are): the figure viewers too.
    if (owner && !window_->isVisible() && (window_->windowFlags() & Qt::WindowType_Mask) == Qt::Window)
        window_->setWindowFlags((window_->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    return owner;
}

// A window without a place of its own opens next to what opened it: below
// its button when the screen has room there, else above it, slid onto the
// screen; without a button, centred over the window it belongs to. Left to
// the window manager, it would open wherever the manager puts new windows.
void Popups::placeAtAnchor()
{
    QWidget* anchor = options_.sourceView ? options_.sourceView.data() : options_.tintButton.data();
    if (anchor && (!anchor->isVisible() || anchor->window() == window_))
        anchor = nullptr;
    QWidget* owner = belongTo(anchor);
    // The window manager's frame is known only once the window shows: the
    // size is the frame's when it is known, and the window is placed again
    // when it becomes known.
    const QSize size = window_->frameGeometry().size().expandedTo(window_->size());
    if (anchor) {
        anchor_ = anchor;
        window_->move(placedNextToAnchor(size).topLeft());
        placedSize_ = size;
        if (!placementWatch_) {
            placementWatch_ = true;
            window_->installEventFilter(this);
        }
    } else if (owner && owner->isVisible()) {
        QRect placed(QPoint(0, 0), size);
        placed.moveCenter(owner->geometry().center());
        QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect available = screen->availableGeometry();
            placed.moveLeft(std::clamp(placed.left(), available.left(),
                std::max(available.left(), available.right() - placed.width() + 1)));
            placed.moveTop(std::clamp(placed.top(), available.top(),
                std::max(available.top(), available.bottom() - placed.height() + 1)));
        }
        window_->move(placed.topLeft());
    }
}

// Below the anchor, else above it (the room up and down decides), slid onto
// the screen; and across, within the
// window of the anchor where it is not wider, as a sheet of that window: a
// button near the window's side does not push the popup past it.
QRect Popups::placedNextToAnchor(const QSize& size) const
{
    const QRect at(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
    QScreen* screen = anchor_->screen() ? anchor_->screen() : QGuiApplication::primaryScreen();
    QRect placed(besideAnchor(at, size, screen), size);
    const QWidget* owner = anchor_->window();
    // The part of the window on the screen: a window partly past the
    // screen's edge does not take its popup past it.
    QRect area = owner ? owner->geometry() : QRect();
    if (screen)
        area &= screen->availableGeometry();
    if (area.isValid() && placed.width() <= area.width())
        placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() - placed.width() + 1));
    return placed;
}

bool Popups::eventFilter(QObject* watched, QEvent* event)
{
    // A window that grows to its content as it shows, or that the window
    // manager frames, is placed next to the anchor again with its new size,
    // until the window manager's frame is known (once per showing).
    // The type first: a window being destroyed is no longer an escapable one.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched == window_ && anchor_
        && placementWatch_) {
        const QRect frame = window_->frameGeometry();
        if (frame.size() != placedSize_) {
            placedSize_ = frame.size();
            if (window_->isVisible() && frame.size() != window_->size()) {
                placementWatch_ = false;
                window_->removeEventFilter(this);
            }
            const QPoint topLeft = placedNextToAnchor(frame.size()).topLeft();
            if (topLeft != frame.topLeft())
                window_->move(topLeft);
        }
    }
    return QObject::eventFilter(watched, event);
}

void Popups::applySizeLimits()
{
    if (!window_)
        return;
    if (options_.minSize && options_.maxSize) {
        window_->setMinimumSize(int(options_.minSize->width), int(options_.minSize->height));
        window_->setMaximumSize(options_.maxSize->width > 0 ? int(options_.maxSize->width) : QWIDGETSIZE_MAX,
            options_.maxSize->height > 0 ? int(options_.maxSize->height) : QWIDGETSIZE_MAX);
    }
}

void Popups::applyFrame(const Rect& frame)
{
    const bool fixed = window_->minimumSize() == window_->maximumSize();
    if (fixed) {
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    window_->setFrame(frame, false);
    if (fixed)
        window_->setFixedSize(window_->size());
}

void Popups::showPopover()
{
    popover_ = std::make_unique<platform::Popover>();
    popover_->setDelegate(this);
    popover_->setBehavior(platform::Popover::Behavior::Transient);
    popover_->setAnimates(true);
    popover_->setTakesInput(options_.takesInput);
    if (auto* adopter = dynamic_cast<PopupsViewController*>(viewController_.data()))
        adopter->setDelegate(this);
    popover_->setContentViewController(viewController_);
    QWidget* source = options_.sourceView;
    if (!source || !source->isVisible())
        return;
    // White by day; the ground of the reading mode when the content is
    // lent the theme of the place it opens from.
    toolkit::onThemeColor(
        viewController_->view(), toolkit::ColorRole::Ground, QColor(0xFF, 0xFF, 0xFF),
        [popover = QPointer<platform::Popover>(popover_.get())](const QColor& ground) {
            if (popover)
                popover->setBackgroundColor(ground);
        },
        QStringLiteral("popoverGround"));
    popover_->show(source->rect(), source, preferredEdge_);
    // Named for the window manager as the popup is ("Download Details"),
    // not by the program's file name.
    if (QWidget* frame = popover_->frameView())
        frame->setWindowTitle(frameTitle());
}

void Popups::tintSourceButton()
{
    if (!options_.tintButton || !options_.tintImage)
        return;
    tintedButton_ = options_.tintButton;
    tintedImage_ = options_.tintImage;
    const QImage image
        = options_.tintColor ? toolkit::tintedImage(*tintedImage_, *options_.tintColor) : *tintedImage_;
    tintedButton_->setIcon(QIcon(QPixmap::fromImage(image)));
}

void Popups::untintSourceButton()
{
    if (tintedButton_ && tintedImage_) {
        // Without a colour of its own the button goes back to the grey of
        // its reading mode's icons.
        const QColor untint = options_.untintColor.value_or(toolkit::themeColor(
            toolkit::ColorRole::IconTint, toolkit::ThemeScope::themeOf(tintedButton_), defaultUntint));
        const QImage image = toolkit::tintedImage(*tintedImage_, untint);
        tintedButton_->setIcon(QIcon(QPixmap::fromImage(image)));
    }
    tintedButton_.clear();
    tintedImage_.reset();
}

std::optional<Rect> Popups::savedWindowFrame() const
{
    const auto& entity = options_.storageEntity;
    if (!entity)
        return std::nullopt;
    const double height = entity->getFloat(heightKey);
    if (height == 0)
        return std::nullopt;
    const double width = entity->getFloat(widthKey);
    if (width == 0)
        return std::nullopt;
    Rect frame(entity->getFloat(minXKey), entity->getFloat(minYKey), width, height);
    if (options_.originOffset) {
        frame.origin.x += options_.originOffset->x;
        frame.origin.y += options_.originOffset->y;
    }
    return fitRectOnMainScreen(frame);
}

void Popups::saveWindowFrame(const Rect& frame)
{
    const auto& entity = options_.storageEntity;
    if (!entity)
        return;
    entity->setFloat(frame.minX(), minXKey);
    entity->setFloat(frame.minY(), minYKey);
    entity->setFloat(frame.width(), widthKey);
    entity->setFloat(frame.height(), heightKey);
}

void Popups::bindWindowFrameSaving()
{
    if (!options_.storageEntity)
        return;
    disposeBag_ = rx::DisposeBag();
    const auto& main = rx::MainScheduler::instance();
    // Moves and resizes are reported on the main thread already.
    windowFrame_.asObservable()
        .throttle(frameSavingInterval, true, main)
        .filter([](const std::optional<Rect>& frame) { return frame.has_value(); })
        .distinctUntilChanged()
        .subscribe(rx::weakly(
            this, [](Popups& self, const std::optional<Rect>& frame) { self.saveWindowFrame(*frame); }))
        .disposed(disposeBag_);
}

void Popups::close()
{
    if (isModal_) {
        isModal_ = false;
        stopModal();
        if (window_)
            window_->orderOut();
    }
    if (window_ && window_->isVisible()) {
        closingWindow_ = true;
        window_->close();
        closingWindow_ = false;
    }
    if (popover_)
        popover_->close();
    untintSourceButton();
}

void Popups::stopModal()
{
    if (modalLoop_)
        modalLoop_->quit();
}

void Popups::closeChildWindows()
{
    if (!window_)
        return;
    for (platform::Window* child : window_->childWindows()) {
        child->close();
        window_->removeChildWindow(child);
    }
}

EscapableWindow* Popups::makeChildWindow(platform::ViewController* contentViewController, const Point& origin)
{
    if (!contentViewController)
        return nullptr;
    const QSize size = preferredViewSize(contentViewController->view());
    auto* window = new EscapableWindow(contentViewController);
    // Nothing keeps a child popup once it is closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(size);
    makeTitleless(window);
    window->setMovableByWindowBackground(false);
    const Rect frame = window->frame();
    window->setFrameOrigin(
        fitRectOnMainScreen(Rect(origin.x, origin.y, frame.width(), frame.height())).origin);
    return window;
}

Size Popups::windowWillResize(platform::Window*, const Size& proposed) const
{
    if (!(options_.minSize && options_.maxSize))
        return proposed;
    auto limit = [](double value, double minimum, double maximum) {
        if (maximum > 0 && value > maximum)
            return maximum;
        if (value < minimum)
            return minimum;
        return value;
    };
    return { limit(proposed.width, options_.minSize->width, options_.maxSize->width),
        limit(proposed.height, options_.minSize->height, options_.maxSize->height) };
}

bool Popups::windowShouldClose(platform::Window*)
{
    if (closingWindow_)
        return true;
    platform::mainAsync([self = QPointer<Popups>(this)] {
        if (!self)
            return;
        // Its own child window (a chooser beside it) taking the keys keeps it.
        if (self->window_) {
            const auto children = self->window_->childWindows();
            if (std::find(children.begin(), children.end(), QApplication::activeWindow()) != children.end())
                return;
        }
        self->close();
    });
    return true;
}

void Popups::windowWillClose(platform::Window* window)
{
    if (isModal_) {
        isModal_ = false;
        stopModal();
        if (window_)
            window_->orderOut();
    }
    viewController_.clear();
    if (auto delegate = willCloseDelegate.lock())
        delegate->popupWillClose(window);
}

void Popups::windowDidMove(platform::Window*)
{
    if (options_.storageEntity && window_)
        windowFrame_.accept(window_->frame());
}

void Popups::windowDidResize(platform::Window* window)
{
    windowDidMove(window);
}

void Popups::windowDidResignKey(platform::Window*)
{
    if (popupType_ != PopupStyle::noTitleBar)
        return;
    platform::mainAsync([self = QPointer<Popups>(this)] {
        if (!self)
            return;
        // Its own child window (a chooser beside it) taking the keys keeps it.
        if (self->window_) {
            const auto children = self->window_->childWindows();
            if (std::find(children.begin(), children.end(), QApplication::activeWindow()) != children.end())
                return;
        }
        self->close();
    });
}

void Popups::popoverWillClose(platform::Popover*)
{
    untintSourceButton();
    if (auto delegate = willCloseDelegate.lock())
        delegate->popupWillClose(window_);
}

} // namespace popups
