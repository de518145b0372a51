#pragma once

#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/TrackingArea.h"

#include <QLabel>
#include <QMetaType>
#include <QPointer>

namespace toolkit {

// What a button's tracking area switches when the pointer enters and leaves
// it, stored in the area's user info under "mode".
enum class MouseMode {
    mouseOver,
    alternateImage,
    alternateImageAndLabel,
    textColorOnMouseOver,
    textColorAndAltImageOnMouseOver,
    backgroundColorChange,
    trackingDelegate,
    pointingHandCursor,
};

// User-info keys.
namespace MouseOverKey {
inline const QString mode = QStringLiteral("mode");
inline const QString attributedTitle = QStringLiteral("attributedTitle");
inline const QString mouseOverAttributedTitle = QStringLiteral("mouseOverAttributedTitle");
inline const QString backgroundColor = QStringLiteral("backgroundColor");
inline const QString mouseOverBackgroundColor = QStringLiteral("mouseOverBackgroundColor");
inline const QString textField = QStringLiteral("textField");
inline const QString trackingDelegate = QStringLiteral("trackingDelegate");
} // namespace MouseOverKey

// How near the window's right edge a pointer that leaves counts as leaving
// there.
constexpr double rightWindowEdgeMargin = 15;

void removeAllTrackingAreas(BasicButton* button);
// Replaces the button's tracking areas by one over its bounds carrying the
// user info; the button then follows the pointer as the info's mode says.
void addMouseOverTrackingArea(BasicButton* button, const QVariantMap& userInfo);

// Title, background and corner radius, with a hover title colour and
// background; 32 points high, no border.
void setMouseOver(BasicButton* button, const QString& title, Qt::Alignment alignment, const QFont& font,
    const QColor& textColor, const QColor& backgroundColor, const QColor& mouseOverTextColor,
    const QColor& mouseOverBackgroundColor, double cornerRadius);
// Centred title, 40 points high, radius 4; only the background changes on
// hover.
void setMouseOverStyle(BasicButton* button, const QString& title, const QFont& font, const QColor& textColor,
    const QColor& backgroundColor, const QColor& mouseOverBackgroundColor);
// Only the title colour changes on hover (and the image in mode
// textColorAndAltImageOnMouseOver).
void setMouseOverTitle(BasicButton* button, const QString& title, const QFont& font, const QColor& textColor,
    const QColor& mouseOverTextColor, Qt::Alignment alignment, MouseMode mode);
// White system-24 title on a rounded face whose background changes on hover.
void setBackgroundColorChange(BasicButton* button, const QString& title, const QString& subtitle,
    const QColor& backgroundColor, const QColor& mouseOverBackgroundColor);
// Swaps the images and switches a label's text on hover.
void setAlternateImageAndLabel(BasicButton* button, QLabel* textField, const AttributedString& title,
    const AttributedString& mouseOverTitle);

// The handlers (the button's enter and leave events call them). The exit
// takes the pointer's x in window coordinates, when known.
void mouseEntered(BasicButton* button);
void mouseExited(BasicButton* button, std::optional<double> xInWindow);

} // namespace toolkit

Q_DECLARE_METATYPE(toolkit::MouseMode)
Q_DECLARE_METATYPE(QPointer<QLabel>)
