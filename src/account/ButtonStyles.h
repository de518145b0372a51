#pragma once

#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/MouseOver.h"

namespace account {

// A filled button of the sign-in screens: the mouse-over styling, and the
// title's font and colour on the button itself.
inline void styleFilledButton(toolkit::BasicButton* button, const QString& title, const QFont& font,
    const QColor& background, const QColor& hover)
{
    toolkit::setMouseOver(button, title, Qt::AlignCenter, font, Qt::white, background, Qt::white, hover, 4);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::white);
    button->setPalette(palette);
    button->setMinimumHeight(40);
}

// A borderless text link of the sign-in screens.
inline void styleLinkButton(toolkit::BasicButton* button, const QString& title, const QFont& font,
    const QColor& color, const QColor& hover)
{
    toolkit::setMouseOverTitle(
        button, title, font, color, hover, Qt::AlignCenter, toolkit::MouseMode::textColorOnMouseOver);
    button->setFont(font);
    button->setFlat(true);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    button->setPalette(palette);
}

} // namespace account
