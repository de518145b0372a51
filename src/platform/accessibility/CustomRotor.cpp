/*
 * Keeps a window's rotor list in a dynamic property of the widget, so the list goes when the
 * window does.
 */
#include "platform/accessibility/CustomRotor.h"

#include <QVariant>

// Must stand outside the namespaces, since the macro specialises a Qt template.
Q_DECLARE_METATYPE(std::vector<std::shared_ptr<platform::CustomRotor>>)

namespace platform {
namespace {

constexpr const char* rotorsProperty = "rdCustomRotors";

using RotorList = std::vector<std::shared_ptr<CustomRotor>>;

} // namespace

void setCustomRotors(QWidget* window, std::vector<std::shared_ptr<CustomRotor>> rotors)
{
    if (window)
        window->setProperty(rotorsProperty, QVariant::fromValue(RotorList(std::move(rotors))));
}

std::vector<std::shared_ptr<CustomRotor>> customRotors(const QWidget* window)
{
    // A window without the property gives an empty list too.
    if (!window)
        return {};
    return window->property(rotorsProperty).value<RotorList>();
}

} // namespace platform
