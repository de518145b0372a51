#pragma once

#include "toolkit/text/FocusProtocol.h"
#include "toolkit/views/AttributedString.h"
#include "toolkit/views/ClickTiming.h"
#include "toolkit/views/LayerSupport.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QTextEdit>

#include <optional>

namespace toolkit {

class TextView;

// Hears the text commands of a text view (insertTab:, insertBacktab:,
// cancelOperation:, insertNewline:); true = handled, the view does nothing
// more.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool doCommandBySelector(TextView* view, const QString& selector)
    {
        return (void)view, (void)selector, false;
    }
};

// The application's multi-line text view. Text commands go to the delegate
// first; otherwise insertTab: and insertNewline: insert their character
// (insertTab: moves the focus on instead when tabChangesFocus() is set),
// insertBacktab: moves the focus backwards along the key-view loop, and
// cancelOperation: travels on to the parent. The view is its own scroll
// view: its border is the enclosing scroll view's border.
class TextView : public QTextEdit, public LayerBacked {
    Q_OBJECT
public:
    enum class BorderType { None = 0, Line = 1, Bezel = 2 };

    explicit TextView(QWidget* parent = nullptr);

    WeakRef<TextViewDelegate> delegate;

    QString string() const { return toPlainText(); }
    void setString(const QString& text) { setPlainText(text); }

    BorderType borderType() const { return borderType_; }
    void setBorderType(BorderType type);

    void setWantsLayer(bool wants) { layerSupport_.setWantsLayer(wants); }

    // Runs a text command as the view does for its key.
    bool doCommand(const QString& selector, QObject* sender = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The command the delegate left to the view; answers whether it was
    // handled.
    virtual bool performCommand(const QString& selector, QObject* sender);
    // Escape; the base lets it travel on.
    virtual bool cancelOperation(QObject* sender) { return (void)sender, false; }
    // Draws over the text (placeholders) in the viewport's coordinates.
    virtual void drawOver(QPainter& painter, const QRectF& rect) { (void)painter, (void)rect; }

private:
    BorderType borderType_ = BorderType::None;
};

class TextViewWithPlaceholder;

// Told when a text view with placeholder gains (true) or loses the focus.
class TextViewWithPlaceholderProtocol {
public:
    virtual ~TextViewWithPlaceholderProtocol() = default;
    virtual void textViewFocusChanged(bool focused, TextViewWithPlaceholder* textView) = 0;
};

// Draws a grey placeholder, centred, while empty; reports focus changes and
// shows the focus ring on its layer while focused.
class TextViewWithPlaceholder : public TextView {
    Q_OBJECT
public:
    explicit TextViewWithPlaceholder(QWidget* parent = nullptr);

    QString placeholderString;
    WeakRef<TextViewWithPlaceholderProtocol> responderDelegate;
    bool useBasicFocusMe = true;

    bool showsPlaceholder() const { return string().isEmpty() && !placeholderString.isEmpty(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void drawOver(QPainter& painter, const QRectF& rect) override;
};

// Adds a focus report and Escape handling: Escape goes to the keyboard
// delegate's onEscape (with the command's sender) and never further.
class FocusEventTextView : public TextViewWithPlaceholder {
    Q_OBJECT
public:
    using TextViewWithPlaceholder::TextViewWithPlaceholder;

    WeakRef<FocusProtocol> focusDelegate;
    WeakRef<KeyboardPressedProtocol> keyboardPressedDelegate;

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool cancelOperation(QObject* sender) override;
};

// Turns clicks into single (0.5 s late) and double clicks, never placing
// the caret; shows a bezel border while focused.
class ClickMeTextView : public TextView {
    Q_OBJECT
public:
    explicit ClickMeTextView(QWidget* parent = nullptr);

    WeakRef<MouseClickProtocol> mouseClickDelegate;
    // Whether the view takes the focus (stands in for a refusal).
    bool acceptsFirstResponder = true;

    virtual void takeAction();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void doubleClickAction();
};

// Shows an attributed placeholder at the top of the text while empty.
class PlaceholderTextView : public TextView {
    Q_OBJECT
public:
    explicit PlaceholderTextView(QWidget* parent = nullptr);

    std::optional<AttributedString> placeholderAttributedString() const { return placeholder_; }
    void setPlaceholderAttributedString(const std::optional<AttributedString>& placeholder);

protected:
    void drawOver(QPainter& painter, const QRectF& rect) override;

private:
    std::optional<AttributedString> placeholder_;
};

} // namespace toolkit
