#pragma once

#include "toolkit/palette/ColorRole.h"

#include "toolkit/views/AttributedString.h"
#include "toolkit/views/Protocols.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QLabel;
class QWidget;

namespace platform {
class ViewController;
}

namespace toolkit {
class BasicButton;
class ColorView;
class Layer;
} // namespace toolkit

namespace popups {

// Colours and fonts the rows, menus and small popups share.
namespace RowColors {
inline const QColor white { 0xFF, 0xFF, 0xFF };
inline const QColor rowHover { 0xEA, 0xF7, 0xFC };
inline const QColor separator { 0xDA, 0xDA, 0xDA };
inline const QColor popupGrey { 0xF6, 0xF6, 0xF6 };
inline const QColor hintBackground { 0xFA, 0xFA, 0xFA };
inline const QColor placeholderGrey { 0x75, 0x75, 0x75 };
inline const QColor textGrey { 0x52, 0x52, 0x52 };
inline const QColor headerText { 0x2F, 0x2F, 0x39 };
inline const QColor hintText { 0x1C, 0x1C, 0x1C };
inline const QColor black { 0x00, 0x00, 0x00 };
inline const QColor focusRing { 0x59, 0xA9, 0xFF };
} // namespace RowColors

// The key of the focus-ring animation on a row's inner view.
inline constexpr const char* focusRingAnimationKey = "color and width";
inline constexpr double focusRingFadeDuration = 0.3;

// Replaces every tracking area of the view by one over its bounds (entered
// and exited, always active, in the visible rectangle) whose user info holds
// the delegate under "trackingDelegate". A reused view never has two.
void installTrackingArea(QWidget* view, toolkit::TrackingProtocol* delegate);

// The separator under a row: #DADADA, one point high, shown.
void showBottomLine(QWidget* line);

// Fades a row's ring in: the border colour animates from a transparent blue
// to #59A9FF in 0.3 s (ease in, ease out); the model colour is the final one.
void fadeInFocusRing(toolkit::Layer* layer);

// "%@, selected" or "%@, not selected" (localised) filled with the text.
QString selectionPhrase(bool selected, const QString& text);

// Gives a push button an attributed title it also draws: text, font, colour.
void setButtonTitle(QAbstractButton* button, const toolkit::AttributedString& title);
void setButtonTitle(toolkit::BasicButton* button, const toolkit::AttributedString& title);

// A drop shadow as the desktop describes one: offset with y up, blur radius.
void setShadow(QWidget* view, const QColor& color, const QPointF& offset, double blurRadius);

// The background a plain widget paints.
void setBackground(QWidget* widget, const QColor& color);
// The same by role: the colour follows the reading theme.
void setBackground(QWidget* widget, toolkit::ColorRole role);

// A plain-text label.
QLabel* makeLabel(QWidget* parent, Qt::Alignment alignment, bool wordWrap);

// A layer-backed view with a white background (view and layer).
void whiteLayer(toolkit::ColorView* view);

// The colour of a label's text.
void setTextColor(QWidget* widget, const QColor& color);
void setTextColor(QWidget* widget, toolkit::ColorRole role);

// The context as an integer, when it holds one.
std::optional<int> intContext(const toolkit::Context& context);

} // namespace popups

namespace popups {

// Deletes a controller's view before the controller goes, so that views
// reporting to it (focus changes while they go) never reach a controller
// that is half destroyed.
void deleteViewFirst(platform::ViewController* controller);

// A toggle shows its alternate image while on, its image otherwise.
void showStateImage(toolkit::BasicButton* button);

// An image of the asset catalogue; the named artwork drawn here when the
// catalogue has none ("check", "search_history").
QImage assetImage(const QString& name);

// The accessibility value and frame (screen coordinates) an element reports.
void setAccessibilityValue(QWidget* widget, const QVariant& value);
QVariant accessibilityValue(const QWidget* widget);
void setAccessibilityFrame(QWidget* widget, const QRect& frame);
QRect accessibilityFrame(const QWidget* widget);

} // namespace popups
