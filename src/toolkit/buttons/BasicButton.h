#pragma once

#include "toolkit/accessibility/RotorItemProtocol.h"
#include "toolkit/views/AttributedString.h"
#include "toolkit/views/KeyRouting.h"
#include "toolkit/views/KeyViewLoop.h"
#include "toolkit/views/LayerSupport.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <optional>

namespace toolkit {

// The application's base button: takes keyboard focus, tells a delegate
// about focus changes, shows the focus ring 5 points outside itself while
// full keyboard access is on, and routes Return, Space (one command, at
// key-up), Tab and Shift-Tab to a keyboard delegate with its context.
//
// The on/off state is the checked state; "bordered" is the opposite of flat.
class BasicButton : public QPushButton,
                    public RotorItemProtocol,
                    public PreviousKeyViewOverride,
                    public LayerBacked {
    Q_OBJECT
    Q_PROPERTY(bool acceptsFirst READ acceptsFirst WRITE setAcceptsFirst)
    Q_PROPERTY(bool useBasicFocusMe READ useBasicFocusMe WRITE setUseBasicFocusMe)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool haveKeyDown READ haveKeyDown)
public:
    static constexpr std::uint16_t VK_Return = 36;
    static constexpr std::uint16_t VK_Space = 49;
    static constexpr std::uint16_t VK_Tab = 48;
    // How far the focus ring stands outside the button.
    static constexpr double focusRingOutset = 5;

    explicit BasicButton(QWidget* parent = nullptr);
    ~BasicButton() override;

    WeakRef<FocusMeProtocol> focusMeDelegate;
    WeakRef<KeyboardPressedProtocol> keyboardPressedDelegate;
    Context context;

    bool acceptsFirst() const { return acceptsFirst_; }
    void setAcceptsFirst(bool accepts);
    bool useBasicFocusMe() const { return useBasicFocusMe_; }
    void setUseBasicFocusMe(bool use) { useBasicFocusMe_ = use; }
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color) { borderColor_ = color; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color) { backgroundColor_ = color; }
    bool haveKeyDown() const { return keys_.haveKeyDown(); }

    // Once layer-backed, the layer takes borderColor and backgroundColor.
    virtual void setWantsLayer(bool wants);
    // The focus-ring layer, made on the first focus with full keyboard
    // access.
    Layer* externalBorder() const { return externalBorder_; }

    // On/off: shows or clears the focus ring (nothing without full keyboard
    // access).
    virtual void showFocusRing(bool on);

    // State and look.
    bool isOn() const { return isChecked(); }
    void setOn(bool on);
    bool isBordered() const { return !isFlat(); }
    void setBordered(bool bordered) { setFlat(!bordered); }
    QImage image() const { return image_; }
    void setImage(const QImage& image);
    // Shown instead of the image while the button is on.
    QImage alternateImage() const { return alternateImage_; }
    void setAlternateImage(const QImage& image);
    // The title with its attributes (the plain title in the button's font
    // when none was set).
    AttributedString attributedTitle() const;
    void setAttributedTitle(const AttributedString& title);
    // The font the drawn looks use: the font given to the button, else the
    // system font of the given size.
    QFont drawingFont(double fallbackSize) const;

    // The label, except that an empty label gives the title; none stays none.
    std::optional<QString> accessibilityLabel() const;

    // Where Shift-Tab goes: the preceding view of the key-view loop, unless
    // a subclass names another (or none, to keep the focus).
    QWidget* previousKeyView() const override;

    QString rotorTitle() const override { return text(); }
    QWidget* rotorCell() const override { return const_cast<BasicButton*>(this); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Buttons that draw themselves answer true and draw in drawRect; their
    // drawing replaces the push button's.
    virtual bool drawsItself() const { return false; }
    virtual void drawRect(QPainter& painter, const QRectF& rect);

private:
    void placeFocusRingOverlay();
    void showStateImage();

    bool acceptsFirst_ = true;
    bool useBasicFocusMe_ = true;
    KeyRouting keys_ { KeyRouting::Rules { false, false } };
    // Return went down on the button without a keyboard delegate: the button
    // is pressed when it goes up, as a desktop button is.
    bool returnKeyDown_ = false;
    QColor borderColor_;
    QColor backgroundColor_;
    QImage image_;
    QImage alternateImage_;
    std::optional<AttributedString> attributedTitle_;
    QPointer<Layer> externalBorder_;
    QPointer<QWidget> focusRingOverlay_;
};

// A button that reports no previous key view.
class NoPreviousKeyViewButton : public BasicButton {
    Q_OBJECT
public:
    using BasicButton::BasicButton;
    QWidget* previousKeyView() const override { return nullptr; }
};

} // namespace toolkit
