#pragma once

#include "platform/accessibility/Accessibility.h"
#include "toolkit/accessibility/RotorItemProtocol.h"
#include "toolkit/accessibility/RotorProtocols.h"
#include "toolkit/text/FieldCells.h"
#include "toolkit/text/FocusProtocol.h"
#include "toolkit/views/AttributedString.h"
#include "toolkit/views/ClickTiming.h"
#include "toolkit/views/LayerSupport.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QImage>
#include <QLineEdit>

#include <memory>
#include <optional>

namespace toolkit {

class TextField;

// Hears a field's editing: text changes, the end of editing, and the text
// commands (insertTab:, insertBacktab:, cancelOperation:, insertNewline:);
// answering true from doCommandBySelector means the delegate handled the
// command and the field does nothing more.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool doCommandBySelector(TextField* field, const QString& selector)
    {
        return (void)field, (void)selector, false;
    }
    virtual void controlTextDidChange(TextField* field) { (void)field; }
    virtual void controlTextDidEndEditing(TextField* field) { (void)field; }
};

// The application's single-line text field. Text commands go to the delegate
// first; otherwise insertTab: and insertBacktab: move the focus along the
// key-view loop, insertNewline: sends the action (and, for a search field,
// records a recent search) and cancelOperation: travels on to the parent.
// A hidden field leaves the accessibility tree (empty role); a shown one is a
// text field when editable, else a text area. A cell, when set, draws the
// field while it is not being edited.
class TextField : public QLineEdit, public LayerBacked {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);
    ~TextField() override;

    WeakRef<TextFieldDelegate> delegate;

    QString stringValue() const { return text(); }
    void setStringValue(const QString& value) { setText(value); }
    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable);

    TextFieldCell* cell() const { return cell_.get(); }
    void setCell(std::unique_ptr<TextFieldCell> cell);
    // The field's text with its font and colour.
    AttributedString attributedStringValue() const;

    // A layer-backed field shows the layer's background beneath its text.
    virtual void setWantsLayer(bool wants);

    void setVisible(bool visible) override;

    // Runs a text command as the field does for its key.
    // Answers whether the command was handled.
    bool doCommand(const QString& selector);

signals:
    // Return (insertNewline:) in the field.
    void action();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The command the delegate left to the field.
    // Answers whether the field handled it (cancelOperation: it does not).
    virtual bool performCommand(const QString& selector);
    // Draws over the field's own drawing (placeholders, custom looks).
    virtual void drawOver(QPainter& painter, const QRectF& rect) { (void)painter, (void)rect; }

private:
    void syncCell() const;
    void placeEditor();

    std::unique_ptr<TextFieldCell> cell_;
    bool commandKeyDown_ = false;
};

// A field whose layer takes a border colour when it becomes layer-backed (the
// owner sets the width).
class ColorTextField : public TextField {
    Q_OBJECT
public:
    explicit ColorTextField(QWidget* parent = nullptr);

    QColor borderColor;

    void setWantsLayer(bool wants) override;
};

// A field that reports focus to its delegates and is an item of the rotors.
class BasicTextField : public ColorTextField,
                       public RotorItemProtocol,
                       public platform::AccessibilityFocusQuery {
    Q_OBJECT
public:
    explicit BasicTextField(QWidget* parent = nullptr);

    WeakRef<FocusMeProtocol> focusMeDelegate;
    WeakRef<FocusProtocol> focusDelegate;
    Context context;

    // Tells the focus-me delegate the current answer on every query.
    bool isAccessibilityFocused() override;

    QString rotorTitle() const override { return stringValue(); }
    // The field is its own cell, the rotor's target element.
    QWidget* rotorCell() const override { return const_cast<BasicTextField*>(this); }

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// A heading for the headings rotor.
class HeaderTextField : public BasicTextField, public RotorHeaderProtocol {
    Q_OBJECT
public:
    using BasicTextField::BasicTextField;
    int headingLevel = 1;
};

// Draws an image with two captions instead of its string value.
class ImageTextField : public TextField {
    Q_OBJECT
public:
    explicit ImageTextField(QWidget* parent = nullptr);

    QImage image;
    QString rightText;
    QString bottomText;

    // The rectangle the image is drawn in, for the drawing rectangle.
    QRectF imageRect(const QRectF& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The click-reporting fields: a click is never a selection or an edit.
class ClickTextField : public TextField {
    Q_OBJECT
public:
    explicit ClickTextField(QWidget* parent = nullptr);

    WeakRef<MouseClickProtocol> mouseClickDelegate;

    // The confirmed single click.
    virtual void takeAction();

protected:
    // Sent at the second release of a double click.
    virtual void doubleClickAction() { }

private:
};

// Forwards pointer entries and exits to the tracking delegate of its
// tracking areas; a double click reports nothing.
class TrackingTextField : public ClickTextField {
    Q_OBJECT
public:
    using ClickTextField::ClickTextField;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// Reports single clicks (0.5 s late) and double clicks.
class MouseClickTextField : public ClickTextField {
    Q_OBJECT
public:
    using ClickTextField::ClickTextField;

protected:
    void doubleClickAction() override;
};

// Draws a placeholder with its own attributes, centred, while the field is
// empty.
class TextFieldWithPlaceholder : public TextField {
    Q_OBJECT
public:
    explicit TextFieldWithPlaceholder(QWidget* parent = nullptr);

    std::optional<QString> customColorPlaceholderString;
    TextAttributes placeholderAttributes;

    // Whether the placeholder shows now.
    bool showsPlaceholder() const;

protected:
    void drawOver(QPainter& painter, const QRectF& rect) override;
};

} // namespace toolkit
