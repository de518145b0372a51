/*
 * Lays a click-through widget over a control's parent and shows it while the control has the
 * focus. The frame watches the control through an event filter, follows its geometry and paints
 * itself with drawFocusRing(). An application-wide filter makes such frames for editable text
 * views when they take the focus. A property on the control marks that it has a frame, so no
 * second one is stacked on it.
 */
#include "toolkit/accessibility/FocusRingFrame.h"

#include "platform/accessibility/Accessibility.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/text/TextViews.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace toolkit {

namespace {

constexpr const char* frameProperty = "rdFocusRingFrame";

class FocusRingFrame : public QWidget {
public:
    explicit FocusRingFrame(QWidget* control)
        : QWidget(control->parentWidget())
        , control_(control)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // Only drawn: a screen reader hears the control, not its ring.
        platform::Accessibility::setElement(this, false);
        hide();
        control->installEventFilter(this);
        // The frame is a child of the control's parent, not of the control, so ownership alone
        // would not remove it with the control.
        connect(control, &QObject::destroyed, this, &QObject::deleteLater);
        // A control that already has the focus may send no further FocusIn to show the ring.
        if (control->hasFocus())
            follow(true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the control's own focus changes; the control is compared, not
        // cast (it may be going away).
        if (watched == control_.data()) {
            const QEvent::Type type = event->type();
            if (type == QEvent::FocusIn)
                follow(true);
            else if (type == QEvent::FocusOut || type == QEvent::Hide)
                follow(false);
            else if ((type == QEvent::Move || type == QEvent::Resize) && isVisible())
                follow(true);
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFocusRing(painter, QRectF(rect()));
    }

private:
    void follow(bool focused)
    {
        // A control moved to another parent has its geometry in other coordinates, so its ring is
        // hidden.
        if (focused && control_ && control_->parentWidget() == parentWidget()) {
            // drawFocusRing() paints inside its rectangle, so the frame is larger by the ring's
            // width on each side: a control at (10, 20) sized 80 by 24 gets a frame at (7, 17)
            // sized 86 by 30.
            const QRect around = control_->geometry().adjusted(
                -int(FocusRing::width), -int(FocusRing::width), int(FocusRing::width), int(FocusRing::width));
            setGeometry(around);
            show();
            raise();
        } else {
            hide();
        }
    }

    QPointer<QWidget> control_;
};

// Gives a text view its ring the first time it takes the focus.
class TextViewRings : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A view taking the focus is whole (one going away gives it up).
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()
            && !watched->property(frameProperty).toBool() && takesRing(watched))
            showFocusRingWhileFocused(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static bool takesRing(QObject* object)
    {
        // The toolkit's placeholder views ring their own layer.
        if (qobject_cast<TextViewWithPlaceholder*>(object))
            return false;
        // Asked at each focus until the view has its frame, so a view made editable later gets one
        // the next time.
        if (auto* edit = qobject_cast<QPlainTextEdit*>(object))
            return !edit->isReadOnly();
        if (auto* edit = qobject_cast<QTextEdit*>(object))
            return !edit->isReadOnly();
        return false;
    }
};

} // namespace

void showFocusRingWhileFocused(QWidget* control)
{
    if (!control || !control->parentWidget() || control->property(frameProperty).toBool())
        return;
    control->setProperty(frameProperty, true);
    new FocusRingFrame(control);
}

void showFocusRingsOnTextViews()
{
    // The initialiser runs once, so later calls add no second filter; the application object must
    // exist by the first call.
    static const bool installed = [] {
        auto* rings = new TextViewRings;
        rings->setParent(qApp);
        qApp->installEventFilter(rings);
        return true;
    }();
    (void)installed;
}

} // namespace toolkit
