/*
 * Turns a JSON list of buttons into values in file order and stops with an exception at the first
 * bad element, so a caller gets the whole list or nothing.
 */
#include "shell/config/BrandedButton.h"

#include "platform/Localization.h"
#include "shell/config/BrandConfigurationError.h"
#include "shell/config/JsonReader.h"

namespace shell {

std::vector<BrandedButton> parseBrandedButtons(
    const QJsonArray& array, const JsonReader& owner, const QString& key)
{
    std::vector<BrandedButton> buttons;
    buttons.reserve(static_cast<std::size_t>(array.size()));
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The index becomes part of the path that error messages show: a missing icon in the third
        // main menu button is reported as "MainMenu.Buttons[2].icon", counting from 0. Both the
        // check below and the element's own reader build on this key.
        const QString elementKey = key + "[" + QString::number(i) + "]";
        if (!array[i].isObject())
            throw BrandConfigurationError(platform::localized("Fatal Error"),
                platform::formatString("brand.json: the required key \"%@\" is missing or is not %@",
                    { owner.keyPath(elementKey), "an object" }));
        const JsonReader element = owner.child(elementKey, array[i].toObject());
        BrandedButton button;
        button.name = element.requireString("name");
        button.enabled = element.requireBool("enabled");
        button.icon = element.requireString("icon");
        button.title = element.requireString("title");
        button.label = element.requireString("label");
        button.hint = element.requireString("hint");
        buttons.push_back(std::move(button));
    }
    return buttons;
}

} // namespace shell
