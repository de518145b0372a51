#pragma once

#include "toolkit/accessibility/RotorItemProtocol.h"
#include "toolkit/views/ClickTiming.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/KeyRouting.h"
#include "toolkit/views/KeyViewLoop.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <cstdint>

namespace toolkit {

// The clickable, keyboard-focusable view that panels, rows, cards and popups
// are built on. Clicks and keys reach weak delegates with the view's context:
// a single click one double-click interval after the button went up (a double
// click cancels it), Return and Space as one command at key-up, Escape, and
// Tab and Shift-Tab to the delegate first, else along the key-view loop.
class BasicView : public ColorView, public RotorItemProtocol {
    Q_OBJECT
    Q_PROPERTY(bool acceptsFirst READ acceptsFirst WRITE setAcceptsFirst)
    Q_PROPERTY(bool useBasicFocusMe READ useBasicFocusMe WRITE setUseBasicFocusMe)
    Q_PROPERTY(bool haveKeyDown READ haveKeyDown)
public:
    static constexpr std::uint16_t VK_Return = 36;
    static constexpr std::uint16_t VK_Space = 49;
    static constexpr std::uint16_t VK_Tab = 48;
    static constexpr std::uint16_t VK_Escape = 53;

    explicit BasicView(QWidget* parent = nullptr);

    WeakRef<MouseClickProtocol> mouseClickDelegate;
    WeakRef<KeyboardPressedProtocol> keyboardPressedDelegate;
    WeakRef<FocusMeProtocol> focusMeDelegate;
    Context context;

    bool acceptsFirst() const { return acceptsFirst_; }
    void setAcceptsFirst(bool accepts);
    bool useBasicFocusMe() const { return useBasicFocusMe_; }
    void setUseBasicFocusMe(bool use) { useBasicFocusMe_ = use; }
    bool haveKeyDown() const { return keys_.haveKeyDown(); }

    // The wait before a single click is confirmed (the double-click
    // interval), in seconds.
    virtual double singleClickDelay() const;

    // Tells the click delegate about a confirmed single click.
    virtual void singleClickAction();
    // Tells the click delegate about a double click.
    void doubleClickAction();
    void removeAllTrackingAreas();

    QString rotorTitle() const override;
    QWidget* rotorCell() const override { return nullptr; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Without a layer the view draws its own focus ring while focused.
    void paintEvent(QPaintEvent* event) override;

    virtual void rightMouseDown();

private:
    bool acceptsFirst_ = true;
    bool useBasicFocusMe_ = true;
    KeyRouting keys_ { KeyRouting::Rules {} };
    ClickTiming clicks_;
};

// A BasicView whose coordinates have their origin at the top left.
class FlippedBasicView : public BasicView {
    Q_OBJECT
public:
    using BasicView::BasicView;
    bool isFlipped() const override { return true; }
};

} // namespace toolkit
