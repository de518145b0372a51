/*
 * Builds the single-line fields on QLineEdit and reports their edits, focus and clicks to weakly
 * held delegates, which are locked at each use, so an expired one hears nothing. A key press
 * becomes a command name, which doCommand() offers to the delegate before performCommand() acts on
 * it. The base field paints the layer's background, then the cell or the line editor, then
 * drawOver(), then the layer's border; subclasses mostly add to one of these steps.
 */
#include "toolkit/text/TextFields.h"

#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/text/TextCommands.h"
#include "toolkit/views/KeyViewLoop.h"
#include "toolkit/views/TrackingArea.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace toolkit {

using platform::Accessibility;
using platform::AccessibilityRole;

// TextField

TextField::TextField(QWidget* parent)
    : QLineEdit(parent)
    , LayerBacked(this)
{
    // textChanged fires for setStringValue() as well as for typing, so the delegate also hears
    // changes made by the program.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (auto d = delegate.lock())
            d->controlTextDidChange(this);
        update();
    });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (auto d = delegate.lock())
            d->controlTextDidEndEditing(this);
    });
}

TextField::~TextField() = default;

void TextField::setEditable(bool editable)
{
    setReadOnly(!editable);
    // A hidden field keeps its None role; setVisible() reads isEditable() when it gives a role
    // back.
    if (isVisible())
        Accessibility::setRole(this, editable ? AccessibilityRole::TextField : AccessibilityRole::TextArea);
}

void TextField::setVisible(bool visible)
{
    QLineEdit::setVisible(visible);
    if (!visible)
        Accessibility::setRole(this, AccessibilityRole::None);
    else
        Accessibility::setRole(
            this, isEditable() ? AccessibilityRole::TextField : AccessibilityRole::TextArea);
}

void TextField::setCell(std::unique_ptr<TextFieldCell> cell)
{
    cell_ = std::move(cell);
    if (cell_ && cell_->isSecure())
        setEchoMode(QLineEdit::Password);
    placeEditor();
    update();
}

AttributedString TextField::attributedStringValue() const
{
    AttributedString value;
    value.string = text();
    value.attributes.font = font();
    value.attributes.foregroundColor = palette().color(QPalette::Text);
    return value;
}

void TextField::syncCell() const
{
    if (!cell_)
        return;
    cell_->attributedStringValue = attributedStringValue();
    cell_->font = font();
}

void TextField::placeEditor()
{
    if (!cell_)
        return;
    syncCell();
    // The margins are the gaps between the field's edges and the editing frame. In a 200 by 30
    // field, a frame at (4, 3) sized 186 by 24 gives left 4, top 3, right 10 and bottom 3. A frame
    // reaching past an edge gives 0 there.
    const QRectF r = cell_->editingFrame(QRectF(rect()));
    setTextMargins(std::max(0, qRound(r.left())), std::max(0, qRound(r.top())),
        std::max(0, qRound(width() - r.right())), std::max(0, qRound(height() - r.bottom())));
}

bool TextField::doCommand(const QString& selector)
{
    if (auto d = delegate.lock()) {
        if (d->doCommandBySelector(this, selector))
            return true;
    }
    return performCommand(selector);
}

bool TextField::performCommand(const QString& selector)
{
    // The comma expression answers true whatever comes of the move, so Tab counts as handled even
    // when the focus stays.
    if (selector == TextCommand::insertTab)
        return selectKeyViewFollowing(this), true;
    if (selector == TextCommand::insertBacktab)
        return selectKeyViewPreceding(this), true;
    if (selector == TextCommand::insertNewline) {
        // Return does not reach QLineEdit's key handling, which would emit editingFinished, so it
        // is emitted here, after the action.
        emit action();
        emit editingFinished();
        return true;
    }
    return false;
}

bool TextField::event(QEvent* event)
{
    // QWidget's event() would use Tab to move the focus before keyPressEvent() ran, and the
    // delegate would not be asked.
    if (event->type() == QEvent::KeyPress && isTabKey(*static_cast<QKeyEvent*>(event))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QLineEdit::event(event);
}

void TextField::keyPressEvent(QKeyEvent* event)
{
    const QString command = textCommandForKey(*event);
    if (command.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // An ignored key event goes on to the parent widget; this is how an unhandled Escape leaves
    // the field.
    if (doCommand(command))
        event->accept();
    else
        event->ignore();
}

void TextField::setWantsLayer(bool wants)
{
    layerSupport_.setWantsLayer(wants);
    QPalette p = palette();
    // An opaque Base would let the line editor paint over the layer's background. Turning the
    // layer off takes the application's Base, not a colour set on this field earlier.
    p.setColor(
        QPalette::Base, wants ? QColor(Qt::transparent) : QApplication::palette(this).color(QPalette::Base));
    setPalette(p);
}

void TextField::paintEvent(QPaintEvent* event)
{
    {
        // Scoped so that this painter ends before QLineEdit opens its own; a widget takes one
        // active painter at a time.
        QPainter beneath(this);
        layerSupport_.paint(beneath, Layer::Parts::Background);
    }
    if (cell_ && !hasFocus()) {
        syncCell();
        QPainter painter(this);
        cell_->drawWithFrame(painter, QRectF(rect()), this);
    } else {
        QLineEdit::paintEvent(event);
    }
    QPainter painter(this);
    drawOver(painter, QRectF(rect()));
    layerSupport_.paint(painter, Layer::Parts::Border);
}

void TextField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeEditor();
}

void TextField::focusInEvent(QFocusEvent* event)
{
    placeEditor();
    QLineEdit::focusInEvent(event);
    update();
}

void TextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

// ColorTextField

ColorTextField::ColorTextField(QWidget* parent)
    : TextField(parent)
    , borderColor(cloud2Color())
{
}

void ColorTextField::setWantsLayer(bool wants)
{
    // The base call comes first because the layer it asks for is used next. A borderColor assigned
    // later is passed on only at the next call.
    TextField::setWantsLayer(wants);
    if (Layer* l = layer())
        l->setBorderColor(borderColor);
}

// BasicTextField

BasicTextField::BasicTextField(QWidget* parent)
    : ColorTextField(parent)
{
}

void BasicTextField::focusInEvent(QFocusEvent* event)
{
    ColorTextField::focusInEvent(event);
    if (auto d = focusDelegate.lock())
        d->onFocus(this, {});
}

bool BasicTextField::isAccessibilityFocused()
{
    // Read once before the delegate runs, so the answer returned is the one the delegate was told,
    // even if it moves the focus.
    const bool focused = hasFocus();
    if (auto d = focusMeDelegate.lock())
        d->focusMe(this, context, focused);
    return focused;
}

// ImageTextField

ImageTextField::ImageTextField(QWidget* parent)
    : TextField(parent)
{
    setReadOnly(true);
}

QRectF ImageTextField::imageRect(const QRectF& r) const
{
    const double w = image.width();
    const double h = image.height();
    // Puts the image's right edge 5 left of the centre and its bottom on the centre line. In a 200
    // by 60 rectangle, a 40 by 20 image lands at (55, 10).
    return QRectF(r.center().x() - w - 5, r.center().y() - h, w, h);
}

void ImageTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF r(rect());
    if (!image.isNull())
        painter.drawImage(imageRect(r), image);
    AttributedString right { rightText, { boldSystemFont26(), cloud10Color(), std::nullopt, false } };
    right.drawAt(painter, QPointF(r.center().x(), 0));
    AttributedString bottom { bottomText, { systemFont11(), cloud6Color(), std::nullopt, false } };
    bottom.drawAt(painter, QPointF(r.center().x() - bottom.size().width() * 0.5, 35));
    layerSupport_.paint(painter);
}

// Click fields

ClickTextField::ClickTextField(QWidget* parent)
    : TextField(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::TabFocus);
    // The lambdas call virtual methods when a click arrives, so a subclass's override runs
    // although the base constructor sets this up.
    new FixedDelayClicks(
        this, this, [this] { takeAction(); }, [this] { doubleClickAction(); });
}

void ClickTextField::takeAction()
{
    auto d = mouseClickDelegate.lock();
    if (d && d->respondsTo(MouseClickProtocol::Selector::SingleClick))
        d->onSingleClick(this, {});
}

void TrackingTextField::enterEvent(QEnterEvent*)
{
    forwardMouseEntered(this);
}

void TrackingTextField::leaveEvent(QEvent*)
{
    forwardMouseExited(this);
}

void MouseClickTextField::doubleClickAction()
{
    auto d = mouseClickDelegate.lock();
    if (d && d->respondsTo(MouseClickProtocol::Selector::DoubleClick))
        d->onDoubleClick(this, {});
}

// TextFieldWithPlaceholder

TextFieldWithPlaceholder::TextFieldWithPlaceholder(QWidget* parent)
    : TextField(parent)
{
}

bool TextFieldWithPlaceholder::showsPlaceholder() const
{
    // An unset string and an empty one both mean no placeholder; the optional is tested before it
    // is dereferenced.
    return customColorPlaceholderString && !customColorPlaceholderString->isEmpty()
        && stringValue().isEmpty();
}

void TextFieldWithPlaceholder::drawOver(QPainter& painter, const QRectF& r)
{
    if (!showsPlaceholder())
        return;
    const AttributedString placeholder { *customColorPlaceholderString, placeholderAttributes };
    const QSizeF size = placeholder.size();
    // In a 200 by 30 field, text of 80 by 14 is drawn at (60, 8). Text wider than the field starts
    // at a negative x and overruns both sides equally.
    placeholder.drawAt(
        painter, QPointF(r.center().x() - size.width() * 0.5, r.center().y() - size.height() * 0.5));
}

} // namespace toolkit
