#include "popups/Bindings.h"

namespace popups {

void setAttributedText(QLabel* label, const toolkit::AttributedString& text)
{
    if (!label)
        return;
    label->setText(text.string);
    if (text.attributes.font)
        label->setFont(*text.attributes.font);
    if (text.attributes.foregroundColor) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, *text.attributes.foregroundColor);
        label->setPalette(p);
    }
    if (text.attributes.alignment)
        label->setAlignment(*text.attributes.alignment);
}

} // namespace popups
