/*
 * Builds the multi-line text views on QTextEdit, with commands, placeholders, focus reports and
 * click handling layered over it. Keys that stand for a command go through doCommand(), where the
 * delegate may take them before performCommand() does; other keys are left to QTextEdit. Painting
 * and click detection work on the viewport, the child widget that shows the text. Placeholders are
 * drawn from drawOver(), after the text and before the layer's border.
 */
#include "toolkit/text/TextViews.h"

#include "platform/accessibility/Accessibility.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/text/TextCommands.h"
#include "toolkit/views/KeyViewLoop.h"

#include <QKeyEvent>
#include <QPainter>

namespace toolkit {

// TextView

TextView::TextView(QWidget* parent)
    : QTextEdit(parent)
    , LayerBacked(viewport())
{
    setAcceptRichText(false);
    setBorderType(BorderType::None);
}

void TextView::setBorderType(BorderType type)
{
    borderType_ = type;
    switch (type) {
    case BorderType::None:
        setFrameShape(QFrame::NoFrame);
        break;
    case BorderType::Line:
        setFrameShape(QFrame::Box);
        break;
    case BorderType::Bezel:
        setFrameShape(QFrame::StyledPanel);
        break;
    }
}

bool TextView::doCommand(const QString& selector, QObject* sender)
{
    // The delegate is not given the sender; only cancelOperation() receives it.
    if (auto d = delegate.lock()) {
        if (d->doCommandBySelector(this, selector))
            return true;
    }
    return performCommand(selector, sender);
}

bool TextView::performCommand(const QString& selector, QObject* sender)
{
    if (selector == TextCommand::insertTab) {
        // A view that passes Tab on (a form's comment field) moves along the
        // key-view loop as every other control does.
        if (tabChangesFocus())
            return selectKeyViewFollowing(this), true;
        insertPlainText(QStringLiteral("\t"));
        return true;
    }
    if (selector == TextCommand::insertNewline) {
        // Shift is not filtered out of command keys, so Shift+Return also starts a new paragraph
        // here instead of QTextEdit's line break within one.
        insertPlainText(QStringLiteral("\n"));
        return true;
    }
    if (selector == TextCommand::insertBacktab)
        return selectKeyViewPreceding(this), true;
    if (selector == TextCommand::cancelOperation)
        return cancelOperation(sender);
    return false;
}

bool TextView::event(QEvent* event)
{
    // With tabChangesFocus() set, QTextEdit's event() would move the focus itself, before the
    // delegate was asked about the command.
    if (event->type() == QEvent::KeyPress && isTabKey(*static_cast<QKeyEvent*>(event))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QTextEdit::event(event);
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    const QString command = textCommandForKey(*event);
    if (command.isEmpty()) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    if (doCommand(command, this))
        event->accept();
    else
        event->ignore();
}

void TextView::paintEvent(QPaintEvent* event)
{
    {
        // The layer's background lies beneath the text.
        QPainter beneath(viewport());
        layerSupport_.paint(beneath, Layer::Parts::Background);
    }
    // The painter above has ended by now, since QTextEdit opens its own on the same viewport.
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    drawOver(painter, QRectF(viewport()->rect()));
    layerSupport_.paint(painter, Layer::Parts::Border);
}

// TextViewWithPlaceholder

TextViewWithPlaceholder::TextViewWithPlaceholder(QWidget* parent)
    : TextView(parent)
{
    // The focus ring is shown on layer(), so the view asks for a layer from the start.
    setWantsLayer(true);
    // Repaints the whole viewport, because QTextEdit may refresh only the changed text while the
    // centred placeholder lies elsewhere.
    connect(this, &QTextEdit::textChanged, viewport(), qOverload<>(&QWidget::update));
}

void TextViewWithPlaceholder::focusInEvent(QFocusEvent* event)
{
    viewport()->update();
    if (auto d = responderDelegate.lock())
        d->textViewFocusChanged(true, this);
    // useBasicFocusMe governs the ring alone; the responder delegate has been told either way.
    if (useBasicFocusMe)
        animateFocusRing(layer(), true);
    TextView::focusInEvent(event);
}

void TextViewWithPlaceholder::focusOutEvent(QFocusEvent* event)
{
    viewport()->update();
    if (auto d = responderDelegate.lock())
        d->textViewFocusChanged(false, this);
    if (useBasicFocusMe && layer() && platform::Accessibility::isFullKeyboardAccessEnabled())
        clearFocusRing(layer());
    TextView::focusOutEvent(event);
}

void TextViewWithPlaceholder::drawOver(QPainter& painter, const QRectF& r)
{
    if (!showsPlaceholder())
        return;
    AttributedString placeholder { placeholderString, {} };
    placeholder.attributes.foregroundColor = cloud6Color();
    const QSizeF size = placeholder.size();
    // In a 300 by 100 viewport, a placeholder of 120 by 16 is drawn at (90, 42).
    placeholder.drawAt(
        painter, QPointF(r.center().x() - size.width() * 0.5, r.center().y() - size.height() * 0.5));
}

// FocusEventTextView

void FocusEventTextView::focusInEvent(QFocusEvent* event)
{
    // The base reports to responderDelegate first, so focusDelegate hears of the focus last.
    TextViewWithPlaceholder::focusInEvent(event);
    if (auto d = focusDelegate.lock())
        d->onFocus(this, {});
}

bool FocusEventTextView::cancelOperation(QObject* sender)
{
    auto d = keyboardPressedDelegate.lock();
    // A key press passes this view as the sender. A doCommand() call without a sender hands the
    // delegate a null widget, as qobject_cast of null gives null.
    if (d && d->respondsTo(KeyboardPressedProtocol::Selector::Escape))
        d->onEscape(qobject_cast<QWidget*>(sender), {});
    // Escape ends here, handled or not.
    return true;
}

// ClickMeTextView

ClickMeTextView::ClickMeTextView(QWidget* parent)
    : TextView(parent)
{
    setReadOnly(true);
    // Must follow setReadOnly(), which sets interaction flags of its own that still allow
    // selecting with the mouse.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::TabFocus);
    // Clicks are watched on the viewport, where a scroll area's mouse events arrive.
    new FixedDelayClicks(
        this, viewport(), [this] { takeAction(); }, [this] { doubleClickAction(); });
}

void ClickMeTextView::takeAction()
{
    auto d = mouseClickDelegate.lock();
    if (d && d->respondsTo(MouseClickProtocol::Selector::SingleClick))
        d->onSingleClick(this, {});
}

void ClickMeTextView::doubleClickAction()
{
    auto d = mouseClickDelegate.lock();
    if (d && d->respondsTo(MouseClickProtocol::Selector::DoubleClick))
        d->onDoubleClick(this, {});
}

void ClickMeTextView::focusInEvent(QFocusEvent* event)
{
    // A refusal gives the focus straight back and returns before the bezel is set or QTextEdit
    // learns of the focus.
    if (!acceptsFirstResponder) {
        clearFocus();
        return;
    }
    setBorderType(BorderType::Bezel);
    TextView::focusInEvent(event);
}

void ClickMeTextView::focusOutEvent(QFocusEvent* event)
{
    setBorderType(BorderType::None);
    TextView::focusOutEvent(event);
}

// PlaceholderTextView

PlaceholderTextView::PlaceholderTextView(QWidget* parent)
    : TextView(parent)
{
    connect(this, &QTextEdit::textChanged, viewport(), qOverload<>(&QWidget::update));
}

void PlaceholderTextView::setPlaceholderAttributedString(const std::optional<AttributedString>& placeholder)
{
    placeholder_ = placeholder;
    // The text has not changed, so no textChanged signal would bring the new placeholder to the
    // screen.
    viewport()->update();
}

void PlaceholderTextView::drawOver(QPainter& painter, const QRectF&)
{
    if (!placeholder_ || !string().isEmpty())
        return;
    // Uses the document's margin so that the placeholder starts where typed text would: with Qt's
    // default margin of 4, at (4, 4).
    const double margin = document()->documentMargin();
    placeholder_->drawAt(painter, QPointF(margin, margin));
}

} // namespace toolkit
