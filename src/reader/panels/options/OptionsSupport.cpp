/*
 * Sets and reads the checked state of toggle buttons, tolerating null ones, and builds from that
 * state the texts a screen reader gets for a row.
 */
#include "reader/panels/options/OptionsSupport.h"

#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"

namespace options {

void setOn(QAbstractButton* button, bool on)
{
    if (!button)
        return;
    // Comes first because Qt ignores setChecked on a button that is not checkable.
    button->setCheckable(true);
    button->setChecked(on);
}

bool isOn(const QAbstractButton* button)
{
    return button && button->isChecked();
}

void updateRowAccessibility(
    QWidget* box, const QString& caption, const std::vector<std::pair<QAbstractButton*, QString>>& buttons)
{
    QString selected;
    for (const auto& [button, name] : buttons) {
        if (!button)
            continue;
        const QString text = isOn(button)
            ? platform::localizedFormat("%@, selected", platform::localized(name))
            : platform::localizedFormat("%@, not selected", platform::localized(name));
        button->setToolTip(text);
        platform::Accessibility::setSelectionLabel(button, platform::localized(name));
        platform::Accessibility::setHelp(button, text);
        // Overwritten by later buttons: with Day and then Night both on, the box names Night.
        if (isOn(button))
            selected = text;
    }
    // The buttons have their texts by now, so a null box loses only the summary.
    if (!box)
        return;
    const QString boxText = selected.isEmpty() ? platform::localizedFormat("%@, nothing selected", caption)
                                               : platform::formatString("%@, %@", { caption, selected });
    platform::Accessibility::setLabel(box, boxText);
    platform::Accessibility::setHelp(box, boxText);
}

} // namespace options
