#pragma once

#include "rx/Rx.h"
#include "toolkit/views/AttributedString.h"

#include <QAbstractButton>
#include <QLabel>
#include <QObject>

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

// Shows an attributed string in a label: text, font, colour and alignment.
void setAttributedText(QLabel* label, const toolkit::AttributedString& text);

} // namespace popups
