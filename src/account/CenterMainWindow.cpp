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

// The window manager's title bar and border around the window, or none while
// they are not known. Before the frame's extents arrive, the toolkit can
// answer with the difference between a frame it has not learned yet and the
// window (a left and top of 0 and a right and bottom of minus the window's
// size): such margins are not known either.
QMargins decorations(const QWidget* window)
{
    const QMargins margins = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return QMargins();
    return margins;
}

void centreWith(platform::Window* window, double width, double height, const QMargins& margins)
{
    const auto screen = platform::Screen::of(window);
    if (!screen)
        return;
    const platform::Rect full = screen->frame();
    // The window manager's title bar and border lie outside the window's
    // frame here: the size is clamped and the window centred with them, so
    // that a page as tall as the screen keeps its title bar on the screen.
    const double left = margins.left();
    const double right = margins.right();
    const double top = margins.top();
    const double bottom = margins.bottom();
    const double w = std::max(0.0, std::min(width, full.size.width - left - right));
    const double h = std::max(0.0, std::min(height, full.size.height - top - bottom));
    // Frames have their origin at the bottom left: the bottom border lies
    // below the origin.
    const double x = std::round(full.origin.x + (full.size.width - (w + left + right)) * 0.5 + left);
    const double y = std::round(full.origin.y + (full.size.height - (h + top + bottom)) * 0.5 + bottom);
    window->setFrame(platform::Rect(x, y, w, h), true);
}

// A window just shown is not framed by the window manager yet: its title bar
// and border are not known, and the first answer can be wrong (the frame's
// whole size put on its right and bottom, before the frame's extents are
// read). For a while after a centring this centres the window again whenever
// its border becomes known or differs from the one it was centred with; a
// move by the user changes no border and is kept. The frame's extents can
// arrive after the window's last move or resize, so it also looks a few
// times a second. It holds the window only as a widget (the window may be in
// its destructor when an event comes).
class CentreOnceFramed final : public QObject {
public:
    CentreOnceFramed(QWidget* window, double width, double height, const QMargins& centredWith)
        : QObject(window)
        , window_(window)
        , width_(width)
        , height_(height)
        , centredWith_(centredWith)
    {
        window->installEventFilter(this);
        if (window->windowHandle())
            window->windowHandle()->installEventFilter(this);
        look_.setInterval(100);
        QObject::connect(&look_, &QTimer::timeout, this, [this] {
            if (++looks_ > maximumLooks)
                finish();
            else
                centreIfFramedAnew();
        });
        look_.start();
    }

    // The last size asked for wins: an earlier one waiting is dropped.
    static void replaceOn(QWidget* window, double width, double height, const QMargins& centredWith)
    {
        if (current_)
            current_->deleteLater();
        current_ = new CentreOnceFramed(window, width, height, centredWith);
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
            centreIfFramedAnew();
        return false;
    }

private:
    // Ten seconds of looking: a window manager frames a window long before.
    static constexpr int maximumLooks = 100;

    void centreIfFramedAnew()
    {
        if (current_ != this || !window_ || !window_->isVisible())
            return;
        const QMargins margins = decorations(window_);
        if (margins.isNull() || margins == centredWith_)
            return;
        centredWith_ = margins;
        if (auto* window = qobject_cast<platform::Window*>(window_.data()))
            centreWith(window, width_, height_, margins);
    }

    void finish()
    {
        look_.stop();
        if (window_) {
            window_->removeEventFilter(this);
            if (window_->windowHandle())
                window_->windowHandle()->removeEventFilter(this);
        }
        if (current_ == this)
            current_ = nullptr;
        deleteLater();
    }

    static inline QPointer<QObject> current_;
    QPointer<QWidget> window_;
    double width_;
    double height_;
    QMargins centredWith_;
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
    if (!platform::Screen::of(window))
        return;
    const QMargins margins = decorations(window);
    centreWith(window, width, height, margins);
    CentreOnceFramed::replaceOn(window, width, height, margins);
}

} // namespace account
