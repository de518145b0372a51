#include "popups/Bindings.h"

namespace popups {

void applyTextAttributes(QWidget* widget, const toolkit::TextAttributes& attributes, QPalette::ColorRole role)
{
    if (!widget)
        return;
    if (attributes.font)
        widget->setFont(*attributes.font);
    if (attributes.foregroundColor) {
        QPalette p = widget->palette();
        p.setColor(role, *attributes.foregroundColor);
        widget->setPalette(p);
    }
}

void setAttributedText(QLabel* label, const toolkit::AttributedString& text)
{
    if (!label)
        return;
    label->setText(text.string);
    applyTextAttributes(label, text.attributes, QPalette::WindowText);
    if (text.attributes.alignment)
        label->setAlignment(*text.attributes.alignment);
}

} // namespace popups
