#pragma once

#include "platform/MainClock.h"
#include "rx/Rx.h"
#include "toolkit/views/AttributedString.h"

#include <QAbstractButton>
#include <QLabel>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <functional>

namespace popups {

// A subscription to a button's presses that ends when disposed (or when
// the button goes away).
inline rx::Disposable bindPresses(QAbstractButton* button, std::function<void()> onPress)
{
    if (!button)
        return rx::Disposable();
    const QMetaObject::Connection connection
        = QObject::connect(button, &QAbstractButton::clicked, button, [onPress] { onPress(); });
    return rx::Disposable([connection] { QObject::disconnect(connection); });
}

// Presses of a button handled on a later turn of the main queue, while the
// controller still exists.
template <class Controller>
rx::Disposable bindLaterPresses(
    QAbstractButton* button, Controller* controller, std::function<void(Controller&)> handle)
{
    QPointer<Controller> weak(controller);
    return bindPresses(button, [weak, handle] {
        if (!weak)
            return;
        platform::mainAsync([weak, handle] {
            if (weak)
                handle(*weak);
        });
    });
}

// The font, the colour (in the given role) and, for labels, the alignment
// of an attributed string.
void applyTextAttributes(
    QWidget* widget, const toolkit::TextAttributes& attributes, QPalette::ColorRole role);

// Shows an attributed string in a label: text, font, colour and alignment.
void setAttributedText(QLabel* label, const toolkit::AttributedString& text);

} // namespace popups
