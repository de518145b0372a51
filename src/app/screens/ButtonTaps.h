#pragma once

#include "rx/Rx.h"

#include <QAbstractButton>
#include <QObject>

#include <functional>

namespace app {

// A subscription to a button's clicks; disposing it (or destroying the
// button) ends it.
inline rx::Disposable bindTap(QAbstractButton* button, std::function<void()> onTap)
{
    if (!button)
        return rx::Disposable();
    const QMetaObject::Connection connection = QObject::connect(
        button, &QAbstractButton::clicked, button, [onTap = std::move(onTap)] { onTap(); });
    return rx::Disposable([connection] { QObject::disconnect(connection); });
}

} // namespace app
