/*
 * Scans the application's top-level widgets and refuses at the first other window that is shown,
 * not minimized and of an ordinary window type.
 */
#include "library/views/WindowActivation.h"

#include <QApplication>
#include <QWidget>

namespace library {

bool mayActivateWindow(const QWidget* window)
{
    if (!window || QApplication::activeWindow())
        return false;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->isMinimized())
            continue;
        // Popups, tooltips and splash screens have other types and do not count.
        const Qt::WindowType type = other->windowType();
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet)
            return false;
    }
    return true;
}

} // namespace library
