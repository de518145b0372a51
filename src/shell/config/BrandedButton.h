#pragma once

#include <QJsonArray>
#include <QString>

#include <vector>

namespace shell {

class JsonReader;

// One button of the brand's menus and tab bars.
struct BrandedButton {
    QString name;
    bool enabled = false;
    QString icon;
    QString title;
    QString label;
    QString hint;

    friend bool operator==(const BrandedButton&, const BrandedButton&) = default;
};

// Every element must be an object with all six keys of the right types; the
// order is kept. Throws BrandConfigurationError otherwise.
std::vector<BrandedButton> parseBrandedButtons(
    const QJsonArray& array, const JsonReader& owner, const QString& key);

} // namespace shell
