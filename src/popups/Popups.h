#pragma once

#include "platform/Geometry.h"
#include "platform/Window.h"
#include "platform/popover/Popover.h"
#include "popups/EscapableWindow.h"
#include "popups/PopupsProtocols.h"
#include "rx/Rx.h"
#include "shell/adapters/StorageEntityProtocol.h"
#include "toolkit/views/WeakRef.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>

#include <memory>
#include <optional>

class QEventLoop;

namespace platform {
class ViewController;
}

namespace popups {

// How a presenter shows its controller.
enum class PopupStyle {
    modal, // application-modal window, content in the popup title bar
    modalNoTitleBar, // application-modal window with the standard title bar
    nonModal, // ordinary window, content in the popup title bar
    hasOwnTitleBar, // ordinary window whose content draws its own title bar
    transient, // popover attached to a source view
    noTitleBar, // title-less window that closes when it stops being key
};

// Everything a creator may give a presenter besides style, content and
// title. All optional.
struct PopupsOptions {
    // The view the popover points at, and the edge it opens at (MinX when
    // none is given).
    QPointer<QWidget> sourceView;
    std::optional<platform::RectEdge> preferredEdge;
    // The button that opened the popup: it shows tintImage in tintColor while
    // the popup is up and the image in untintColor (#757575 when none) after.
    QPointer<QAbstractButton> tintButton;
    std::optional<QImage> tintImage;
    std::optional<QColor> tintColor;
    std::optional<QColor> untintColor;
    // A window is resizable only when both sizes are given; a maximum of 0
    // or less means no upper limit in that direction.
    std::optional<platform::Size> minSize;
    std::optional<platform::Rect> initialFrame;
    std::optional<platform::Size> maxSize;
    // Where the window frame is kept ("window-pos-minX", "window-pos-minY",
    // "window-pos-width", "window-pos-height").
    std::shared_ptr<::StorageEntityProtocol> storageEntity;
    // Added to a saved position when it is read back.
    std::optional<platform::Point> originOffset;
    // False for a popover that only tells (a tip): it takes no focus and no
    // input, and the next click or key anywhere closes it.
    bool takesInput = true;
};

// The one presenter of popups: shows a view controller as a popover or in a
// window of its own, tints the button that opened it, remembers the window's
// frame, closes on Escape, on request, or (noTitleBar) when its window stops
// being key, and tells a weak delegate before the popup goes away.
//
// A creator keeps one presenter per popup while it is up. After a close the
// window stays with the presenter, and the next show reuses it.
class Popups : public QObject,
               public PopupsProtocol,
               public platform::WindowDelegate,
               public platform::PopoverDelegate {
    Q_OBJECT
public:
    static constexpr const char* minXKey = "window-pos-minX";
    static constexpr const char* minYKey = "window-pos-minY";
    static constexpr const char* widthKey = "window-pos-width";
    static constexpr const char* heightKey = "window-pos-height";
    static constexpr double frameSavingInterval = 5.0;
    static constexpr double fadeInDuration = 2.0;

    Popups(PopupStyle popupType, platform::ViewController* viewController, const QString& title,
        PopupsOptions options = {});
    ~Popups() override;

    // Told when the popup closes; held weakly (a QObject or a shared object).
    toolkit::WeakRef<PopupsWillCloseProtocol> willCloseDelegate;

    PopupStyle popupType() const { return popupType_; }
    // The content shown: for modal and nonModal the title-bar wrapper around
    // the creator's controller. Cleared when the window closes.
    platform::ViewController* viewController() const { return viewController_; }
    QString title() const { return title_; }
    std::optional<platform::Rect> initialFrame() const { return options_.initialFrame; }
    bool isModal() const { return isModal_; }
    EscapableWindow* window() const { return window_; }
    platform::Popover* popover() const { return popover_.get(); }
    // The running fade-in of a window shown at a point, if any.
    QPropertyAnimation* fadeInAnimation() const { return fade_; }

    // Closes whatever is shown, tints the source button and shows the popup
    // in its style, restoring the saved frame. For modal and modalNoTitleBar
    // it returns only after the popup has closed.
    virtual void show();
    // modal, modalNoTitleBar and noTitleBar: a title-less window whose origin
    // is the point (screen coordinates); never modal. An existing window is
    // moved, not rebuilt. Other styles: show().
    virtual void show(const platform::Point& origin);
    // Ends a modal session, closes the window and the popover, restores the
    // source button. Safe when nothing is shown.
    void close() override;
    virtual void closeChildWindows();

    // A title-less popup window for a controller at a screen origin, not yet
    // shown; the caller attaches it above a popup window as a child window.
    static EscapableWindow* makeChildWindow(
        platform::ViewController* contentViewController, const platform::Point& origin);

    // The size a window may take when a resize proposes one.
    platform::Size windowWillResize(platform::Window* window, const platform::Size& proposed) const;

    // Window and popover delegate.
    bool windowShouldClose(platform::Window* window) override;
    void windowWillClose(platform::Window* window) override;
    void windowDidMove(platform::Window* window) override;
    void windowDidResize(platform::Window* window) override;
    void windowDidResignKey(platform::Window* window) override;
    void popoverWillClose(platform::Popover* popover) override;

protected:
    virtual void showWindow(bool modal, bool hideCloseButton, bool hideTitleBar,
        const std::optional<platform::Point>& origin, bool fadeIn);
    virtual void showPopover();
    virtual void untintSourceButton();
    virtual void tintSourceButton();
    virtual std::optional<platform::Rect> savedWindowFrame() const;
    virtual void saveWindowFrame(const platform::Rect& frame);
    virtual void bindWindowFrameSaving();

private:
    void buildWindow(bool hideCloseButton, bool hideTitleBar, bool fadeIn);
    void applyFrame(const platform::Rect& frame);
    void placeAtAnchor();
    // Makes the window belong to its owner; answers the owner.
    QWidget* belongTo(QWidget* anchor);
    // Where the window goes next to the anchor, at a size.
    QRect placedNextToAnchor(const QSize& size) const;
    QString frameTitle() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void applySizeLimits();
    void stopModal();

    PopupStyle popupType_;
    QPointer<platform::ViewController> viewController_;
    QString title_;
    PopupsOptions options_;
    platform::RectEdge preferredEdge_;

    QPointer<QAbstractButton> tintedButton_;
    std::optional<QImage> tintedImage_;

    QPointer<EscapableWindow> window_;
    QPointer<QWidget> anchor_;
    bool placementWatch_ = false;
    // The size the window was last placed with.
    QSize placedSize_;
    std::unique_ptr<platform::Popover> popover_;
    bool isModal_ = false;
    bool closingWindow_ = false;
    QEventLoop* modalLoop_ = nullptr;
    QPointer<QPropertyAnimation> fade_;

    rx::BehaviorRelay<std::optional<platform::Rect>> windowFrame_ { std::nullopt };
    rx::DisposeBag disposeBag_;
    // The title-bar wrapper of modal and nonModal popups (owned here).
    QPointer<platform::ViewController> wrapper_;
};

} // namespace popups
