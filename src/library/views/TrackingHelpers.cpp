/*
 * Puts the delegate into a tracking area's user information, directly for a plain view and through
 * the mouse-over helper for a button. A null view or button is ignored.
 */
#include "library/views/TrackingHelpers.h"

#include "toolkit/buttons/MouseOver.h"
#include "toolkit/views/TrackingArea.h"

namespace library {

void addHoverTrackingArea(toolkit::BasicView* view, toolkit::TrackingProtocol* delegate)
{
    if (!view)
        return;
    // Clearing first lets a repeated call replace the area and its delegate instead of adding a
    // second one.
    toolkit::TrackingAreas::removeAll(view);
    toolkit::TrackingArea area;
    area.rect = QRectF(view->rect());
    area.userInfo.insert(toolkit::MouseOverKey::trackingDelegate, toolkit::trackingDelegateValue(delegate));
    toolkit::TrackingAreas::add(view, area);
}

void addTrackingArea(toolkit::BasicButton* button, toolkit::TrackingProtocol* delegate)
{
    if (!button)
        return;
    toolkit::removeAllTrackingAreas(button);
    QVariantMap info;
    info.insert(toolkit::MouseOverKey::mode, QVariant::fromValue(toolkit::MouseMode::trackingDelegate));
    info.insert(toolkit::MouseOverKey::trackingDelegate, toolkit::trackingDelegateValue(delegate));
    toolkit::addMouseOverTrackingArea(button, info);
}

} // namespace library
