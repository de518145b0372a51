#pragma once

#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QVariantMap>
#include <QWidget>

namespace toolkit {

// A region of a view whose pointer entries and exits the view handles, with
// the user info its owner gave it.
struct TrackingArea {
    // Entered and exited, active always, in the visible rectangle.
    static constexpr unsigned mouseOverOptions = 0x281;

    QRectF rect;
    unsigned options = mouseOverOptions;
    QVariantMap userInfo;
};

// The TrackingProtocol object stored under "trackingDelegate"; held weakly.
struct TrackingDelegateRef {
    WeakRef<TrackingProtocol> delegate;
};

namespace TrackingAreas {
void add(QWidget* view, const TrackingArea& area);
void removeAll(QWidget* view);
QList<TrackingArea> of(const QWidget* view);
} // namespace TrackingAreas

// A user-info value holding a tracking delegate.
QVariant trackingDelegateValue(TrackingProtocol* delegate);
QVariant trackingDelegateValue(const std::shared_ptr<TrackingProtocol>& delegate);
// The tracking delegate of a user info, when it holds one.
std::shared_ptr<TrackingProtocol> trackingDelegateOf(const QVariantMap& userInfo);

// Tells the tracking delegate of each of the view's tracking areas that the
// pointer entered the view, or left it (not at the right window edge).
void forwardMouseEntered(QWidget* view);
void forwardMouseExited(QWidget* view);

} // namespace toolkit

Q_DECLARE_METATYPE(toolkit::TrackingArea)
Q_DECLARE_METATYPE(toolkit::TrackingDelegateRef)
