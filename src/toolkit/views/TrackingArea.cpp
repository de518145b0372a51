/*
 * Stores a view's tracking areas as a list in a dynamic property of the widget, so the list goes
 * away with the widget. Forwarding reads that list and calls the delegates that are still alive.
 */
#include "toolkit/views/TrackingArea.h"

namespace toolkit {
namespace {

constexpr const char* areasProperty = "rdTrackingAreas";

} // namespace

void TrackingAreas::add(QWidget* view, const TrackingArea& area)
{
    if (!view)
        return;
    // The property yields a copy, so the list is read, extended and written back; an unset
    // property reads as an empty list.
    QList<TrackingArea> areas = of(view);
    areas.append(area);
    view->setProperty(areasProperty, QVariant::fromValue(areas));
    view->setAttribute(Qt::WA_Hover);
}

void TrackingAreas::removeAll(QWidget* view)
{
    if (view)
        view->setProperty(areasProperty, QVariant::fromValue(QList<TrackingArea>()));
}

QList<TrackingArea> TrackingAreas::of(const QWidget* view)
{
    return view ? view->property(areasProperty).value<QList<TrackingArea>>() : QList<TrackingArea>();
}

QVariant trackingDelegateValue(TrackingProtocol* delegate)
{
    return QVariant::fromValue(TrackingDelegateRef { WeakRef<TrackingProtocol>(delegate) });
}

QVariant trackingDelegateValue(const std::shared_ptr<TrackingProtocol>& delegate)
{
    return QVariant::fromValue(TrackingDelegateRef { WeakRef<TrackingProtocol>(delegate) });
}

std::shared_ptr<TrackingProtocol> trackingDelegateOf(const QVariantMap& userInfo)
{
    const QVariant value = userInfo.value(QStringLiteral("trackingDelegate"));
    // A missing entry or a value of another type gives none.
    if (value.metaType() != QMetaType::fromType<TrackingDelegateRef>())
        return nullptr;
    return value.value<TrackingDelegateRef>().delegate.lock();
}

void forwardMouseEntered(QWidget* view)
{
    // The loop runs over a copy, so a delegate may change the view's areas meanwhile. Rectangles
    // are not consulted: two areas sharing a delegate call it twice.
    for (const auto& area : TrackingAreas::of(view)) {
        if (auto d = trackingDelegateOf(area.userInfo))
            d->onMouseEntered(view);
    }
}

void forwardMouseExited(QWidget* view)
{
    for (const auto& area : TrackingAreas::of(view)) {
        if (auto d = trackingDelegateOf(area.userInfo))
            d->onMouseExited(view, false);
    }
}

} // namespace toolkit
