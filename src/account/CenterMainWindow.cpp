#include "account/CenterMainWindow.h"

#include "platform/Screen.h"
#include "platform/Window.h"

#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace account {

namespace {

QMargins decorations(const QWidget* window)
{
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

// A window just shown is not framed by the window manager yet: its title bar
// and border are not known. This centres it once more, with them, as soon as
// the window manager has framed it; then it goes. The frame's extents can
// arrive after the window's last move or resize, so it also looks for them a
// few times a second for a while. It holds the window only as a widget (the
// window may be in its destructor when an event comes).
class CentreOnceFramed final : public QObject {
public:
    CentreOnceFramed(QWidget* window, double width, double height)
        : QObject(window)
        , window_(window)
        , width_(width)
        , height_(height)
    {
        window->installEventFilter(this);
        if (window->windowHandle())
            window->windowHandle()->installEventFilter(this);
        look_.setInterval(100);
        QObject::connect(&look_, &QTimer::timeout, this, [this] {
            if (++looks_ > maximumLooks)
                look_.stop();
            else
                centreIfFramed();
        });
        look_.start();
    }

    // The last size asked for wins: an earlier one waiting is dropped.
    static void replaceOn(QWidget* window, double width, double height)
    {
        if (current_)
            current_->deleteLater();
        current_ = new CentreOnceFramed(window, width, height);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // A window centred before it was shown gets its native window at
        // the show: the frame's arrival is watched there too.
        if (type == QEvent::Show && watched == window_ && window_->windowHandle()) {
            window_->windowHandle()->removeEventFilter(this);
            window_->windowHandle()->installEventFilter(this);
        }
        if (window_ && (watched == window_ || watched == window_->windowHandle())
            && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Expose
                || type == QEvent::WindowActivate))
            centreIfFramed();
        return false;
    }

private:
    // Ten seconds of looking: a window manager frames a window long before.
    static constexpr int maximumLooks = 100;

    void centreIfFramed()
    {
        if (current_ != this || !window_ || !window_->isVisible() || decorations(window_).isNull())
            return;
        look_.stop();
        window_->removeEventFilter(this);
        if (window_->windowHandle())
            window_->windowHandle()->removeEventFilter(this);
        current_ = nullptr;
        deleteLater();
        centerMainWindow(width_, height_);
    }

    static inline QPointer<QObject> current_;
    QPointer<QWidget> window_;
    double width_;
    double height_;
    QTimer look_;
    int looks_ = 0;
};

} // namespace

void centerMainWindow(double width, double height)
{
    platform::Window* window = platform::Window::mainWindow();
    if (!window)
        return;
    if (window->isFullScreen())
        window->showNormal();
    const auto screen = platform::Screen::of(window);
    if (!screen)
        return;
    const platform::Rect full = screen->frame();
    // The window manager's title bar and border lie outside the window's
    // frame here: the size is clamped and the window centred with them, so
    // that a page as tall as the screen keeps its title bar on the screen.
    const QMargins margins = decorations(window);
    if (margins.isNull())
        CentreOnceFramed::replaceOn(window, width, height);
    const double left = std::max(0, margins.left());
    const double right = std::max(0, margins.right());
    const double top = std::max(0, margins.top());
    const double bottom = std::max(0, margins.bottom());
    const double w = std::max(0.0, std::min(width, full.size.width - left - right));
    const double h = std::max(0.0, std::min(height, full.size.height - top - bottom));
    // Frames have their origin at the bottom left: the bottom border lies
    // below the origin.
    const double x = std::round(full.origin.x + (full.size.width - (w + left + right)) * 0.5 + left);
    const double y = std::round(full.origin.y + (full.size.height - (h + top + bottom)) * 0.5 + bottom);
    window->setFrame(platform::Rect(x, y, w, h), true);
}

} // namespace account
