/*
 * Puts the attributes of an attributed string on Qt widgets. Null widgets are ignored, and an
 * absent font or alignment leaves the widget's own in place.
 */
#include "popups/Bindings.h"

#include "toolkit/palette/Theme.h"

namespace popups {

void applyTextAttributes(QWidget* widget, const toolkit::TextAttributes& attributes, QPalette::ColorRole role)
{
    if (!widget)
        return;
    if (attributes.font)
        widget->setFont(*attributes.font);
    toolkit::applyForeground(widget, attributes.foregroundColor, attributes.foregroundRole, { role });
}

void setAttributedText(QLabel* label, const toolkit::AttributedString& text)
{
    if (!label)
        return;
    label->setText(text.string);
    // A label draws its text in the WindowText role.
    applyTextAttributes(label, text.attributes, QPalette::WindowText);
    if (text.attributes.alignment)
        label->setAlignment(*text.attributes.alignment);
}

} // namespace popups
