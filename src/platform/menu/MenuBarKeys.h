#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class QMenuBar;

namespace platform {

// The menu bar from the keyboard, as on the other desktop applications: F10
// opens the first menu, Alt with a menu's access letter opens that menu, and
// the arrows walk the menus and their items (Left and Right go from menu to
// menu). An opened menu starts on its first enabled item, so that a screen
// reader speaks it at once.
class MenuBarKeys {
public:
    // Follows the keys of the bar's window from now on.
    static void install(QMenuBar* bar);
    // The access letter of each title, in order: the first letter of the
    // title that no earlier title took, else the first letter of another of
    // its words, else any other letter of it (a space when none is left).
    static QList<QChar> accessLetters(const QStringList& titles);
    // Opens the menu at that index of the bar, on its first enabled item;
    // false when there is none.
    static bool openMenu(QMenuBar* bar, int index);
};

} // namespace platform
