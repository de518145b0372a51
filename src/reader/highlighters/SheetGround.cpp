/*
 * Styles a sheet's root through a style sheet built in a theme callback, where the ground colour
 * arrives as the argument and the frame colour is looked up for the same widget.
 */
#include "reader/highlighters/SheetGround.h"

#include "toolkit/palette/Theme.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace highlighters {

void drawSheetGround(QWidget* root)
{
    if (!root)
        return;
    // The callback can outlive the root; the guard then reads null and nothing is styled.
    const QPointer<QWidget> guard(root);
    toolkit::onThemeColor(
        root, toolkit::ColorRole::Ground, QColor(0xFF, 0xFF, 0xFF),
        [guard](const QColor& ground) {
            if (!guard)
                return;
            const QColor frame = toolkit::themeColor(
                toolkit::ColorRole::Separator, toolkit::ThemeScope::themeOf(guard), QColor(0xDA, 0xDA, 0xDA));
            guard->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; }")
                                     .arg(guard->objectName(), ground.name(), frame.name()));
        },
        QStringLiteral("sheetGround"));
}

} // namespace highlighters
