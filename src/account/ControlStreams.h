#pragma once

#include "rx/Rx.h"

#include <QLineEdit>
#include <QPointer>

namespace account {

// The field's text: its current text first, then every change. An absent
// field reads as empty.
inline rx::Observable<QString> textOf(QLineEdit* field)
{
    QPointer<QLineEdit> weak = field;
    return rx::deferred([weak] {
        return rx::fromListener<QString>([weak](std::function<void(const QString&)> fn) {
            if (!weak)
                return std::function<void()>([] {});
            const auto connection = QObject::connect(weak, &QLineEdit::textChanged, weak, fn);
            return std::function<void()>([connection] { QObject::disconnect(connection); });
        }).startWith(weak ? weak->text() : QString());
    });
}

} // namespace account
