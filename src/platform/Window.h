#pragma once

#include "platform/Geometry.h"
#include "platform/ViewController.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace platform {

class Window;

class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(Window*) { return true; }
    virtual void windowWillClose(Window*) { }
    virtual void windowDidResize(Window*) { }
    virtual void windowDidMove(Window*) { }
    virtual void windowDidBecomeKey(Window*) { }
    virtual void windowDidResignKey(Window*) { }
    virtual void windowWillEnterFullScreen(Window*) { }
    virtual void windowWillExitFullScreen(Window*) { }
};

// A top-level window with a content view controller. Frames are in the
// desktop convention (origin bottom-left, y up; see Geometry.h).
class Window : public QWidget {
    Q_OBJECT
public:
    enum StyleMask : unsigned {
        Borderless = 0,
        Titled = 1 << 0,
        Closable = 1 << 1,
        Miniaturizable = 1 << 2,
        Resizable = 1 << 3,
        FullSizeContentView = 1 << 15,
    };

    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The controller whose view fills the window; the window owns it.
    void setContentViewController(ViewController* controller);
    ViewController* contentViewController() const { return content_; }

    QString title() const { return windowTitle(); }
    void setTitle(const QString& title) { setWindowTitle(title); }

    unsigned styleMask() const { return styleMask_; }
    void setStyleMask(unsigned mask);
    bool titleHidden() const { return titleHidden_; }
    void setTitleHidden(bool hidden) { titleHidden_ = hidden; }
    bool titlebarAppearsTransparent() const { return titlebarTransparent_; }
    void setTitlebarAppearsTransparent(bool transparent) { titlebarTransparent_ = transparent; }
    bool isRestorable() const { return restorable_; }
    void setRestorable(bool restorable) { restorable_ = restorable; }
    bool isExcludedFromWindowsMenu() const { return excludedFromWindowsMenu_; }
    void setExcludedFromWindowsMenu(bool excluded) { excludedFromWindowsMenu_ = excluded; }

    // The least size the user can resize the window to. A frame set by the
    // program may be smaller (a sign-in screen); the minimum gives way
    // until the window is as large again.
    Size minSize() const;
    void setMinSize(const Size& size);

    Rect frame() const;
    void setFrame(const Rect& frame, bool display = true);
    void setFrameOrigin(const Point& origin);
    void setFrameTopLeftPoint(const Point& point);
    void center();

    // A number that stays the window's own for the session.
    int windowNumber() const { return number_; }

    void setDelegate(WindowDelegate* delegate);
    WindowDelegate* delegate() const;

    void makeKeyAndOrderFront();
    void orderFront();
    void orderOut();
    // Closes as the user would: asks the delegate, then tells it.
    void performClose();

    bool isKeyWindow() const;

    // The window this one belongs to: the window manager keeps it above that
    // window and places it for it. Applied at every showing; held weakly.
    void setTransientParentWindow(QWidget* parent) { transientParent_ = parent; }
    QWidget* transientParentWindow() const { return transientParent_; }

    // The open windows, frontmost first.
    static std::vector<Window*> windows();
    // Every window, shown or not, frontmost first, then in order of creation.
    static std::vector<Window*> allWindows();
    static Window* mainWindow();
    static Window* keyWindow();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;

private:
    void bringToFrontOfRegistry();
    // Qt's minimum: the window's own, but no larger than the size given.
    void applyMinSize(const QSize& within);

    QPointer<ViewController> content_;
    QPointer<QWidget> transientParent_;
    WindowDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    unsigned styleMask_ = Titled | Closable | Miniaturizable | Resizable;
    bool titleHidden_ = false;
    bool titlebarTransparent_ = false;
    bool restorable_ = true;
    bool excludedFromWindowsMenu_ = false;
    int number_;
    std::optional<Size> minSize_;
    bool settingFrame_ = false;
};

} // namespace platform
