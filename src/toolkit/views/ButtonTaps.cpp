/*
 * Connects to a button's clicked signal on subscription and disconnects when the subscription is
 * disposed of.
 */
#include "toolkit/views/ButtonTaps.h"

#include <QAbstractButton>
#include <QPointer>

namespace toolkit {

rx::ControlEvent<rx::Unit> taps(QAbstractButton* button)
{
    QPointer<QAbstractButton> guarded(button);
    return rx::ControlEvent<rx::Unit>(
        rx::Observable<rx::Unit>([guarded](const rx::Observer<rx::Unit>& observer) {
            // The button may be deleted between taps() and the subscription; the subscriber then
            // gets an empty disposable.
            if (!guarded)
                return rx::Disposable();
            auto connection = QObject::connect(
                guarded, &QAbstractButton::clicked, [observer] { observer.onNext(rx::Unit {}); });
            return rx::Disposable([connection] { QObject::disconnect(connection); });
        }));
}

} // namespace toolkit
