#pragma once

#include "platform/accessibility/AccessibilityRole.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

#include <optional>
#include <vector>

namespace platform {

// A widget that wants to hear when assistive technology asks whether it has
// the accessibility focus.
class AccessibilityFocusQuery {
public:
    virtual ~AccessibilityFocusQuery() = default;
    virtual bool isAccessibilityFocused() = 0;
};

// One announcement that was posted.
struct Announcement {
    QString text;
    int priority = 0;
    QPointer<QWidget> window;
};

// The accessibility seam of the application.
//
// Qt 6.4 has no announcement event: announcements are recorded (tests read
// them), written to standard output and the log, and raised as an alert: an
// invisible one-pixel alert element of the main window takes the text as its
// name and shows again, which a screen reader speaks.
//
// The desktop offers no full-keyboard-access or reduce-motion flag: they are
// settings (user defaults "FullKeyboardAccessEnabled", default on, and
// "ReduceMotion", default off) that tests switch.
class Accessibility {
public:
    static constexpr int highPriority = 90;

    // Asks the screen reader to speak the text on the main window. Without a
    // main window, prints "no main window?" and posts nothing.
    static void announce(const QString& text);
    static const std::vector<Announcement>& announcements();
    static void clearAnnouncementsForTesting();
    // The alert element of a window that carries the last announcement.
    static QWidget* liveRegion(QWidget* window);

    static bool isFullKeyboardAccessEnabled();
    static bool isVoiceOverEnabled();
    static bool reduceMotion();
    // Overrides for tests; none returns to the setting (or the system).
    static void setFullKeyboardAccessEnabledForTesting(std::optional<bool> enabled);
    static void setVoiceOverEnabledForTesting(std::optional<bool> enabled);
    static void setReduceMotionForTesting(std::optional<bool> enabled);

    // Role of an element; widgets without one answer Unknown.
    static void setRole(QWidget* widget, AccessibilityRole role);
    static AccessibilityRole role(const QWidget* widget);
    static bool hasRole(const QWidget* widget);

    // Label: none and the empty text are different answers.
    static void setLabel(QWidget* widget, const std::optional<QString>& label);
    static std::optional<QString> label(const QWidget* widget);
    // A label that tells the button's checked state as it is at the moment
    // it is read: the localised "%@, selected" or "%@, not selected" with the
    // name. A screen reader told that the button was checked reads the new
    // state, not the one before; the name change is told as well.
    static void setSelectionLabel(QAbstractButton* button, const QString& name);
    static void setHelp(QWidget* widget, const QString& help);
    static QString help(const QWidget* widget);
    static void setRoleDescription(QWidget* widget, const QString& description);
    static QString roleDescription(const QWidget* widget);

    // Whether the widget is an element of the accessibility tree (default
    // yes). Elements with the empty role or that are not elements are hidden.
    static void setElement(QWidget* widget, bool isElement);
    static bool isElement(const QWidget* widget);

    // Tells assistive technology that the layout of a window changed, or
    // that the focus moved to an element.
    static void postLayoutChanged(QWidget* widget);
    static void postFocusChanged(QWidget* widget);

    // The focus a view shows inside itself while it keeps the keyboard focus
    // (a collection's current card or one of its buttons): while the view has
    // the focus, the element reads as focused and the view does not, and the
    // bus is told that the focus moved to the element. None gives the focus
    // back to the view itself.
    static void setShownFocus(QWidget* view, QWidget* element);
    static QWidget* shownFocus(const QWidget* view);
    // The focused state of a widget as assistive technology reads it, with
    // the focus shown inside views laid over the keyboard's.
    static bool readsAsFocused(const QWidget* widget, bool keyboardFocused);

private:
    static void installFactory();
};

} // namespace platform
