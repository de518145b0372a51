/*
 * Translates a role between the application's enum value, its raw string and a Qt role, all
 * through one constant table. Each lookup walks the table from the top and stops at the first
 * match, so one new row makes a role known to all three. A role or string without a row gets a
 * fallback: an empty string, no value, or the Qt role Client.
 */
#include "platform/accessibility/AccessibilityRole.h"

#include <array>

namespace platform {
namespace {

struct RoleRow {
    AccessibilityRole role;
    const char* raw;
    QAccessible::Role qt;
};

// A new row needs the size raised too; a size above the row count would add zero-filled rows with
// a null raw pointer.
constexpr std::array<RoleRow, 23> roleTable { {
    { AccessibilityRole::None, "", QAccessible::NoRole },
    { AccessibilityRole::Unknown, "AXUnknown", QAccessible::Client },
    { AccessibilityRole::Button, "AXButton", QAccessible::Button },
    { AccessibilityRole::StaticText, "AXStaticText", QAccessible::StaticText },
    { AccessibilityRole::TextField, "AXTextField", QAccessible::EditableText },
    { AccessibilityRole::TextArea, "AXTextArea", QAccessible::EditableText },
    { AccessibilityRole::Image, "AXImage", QAccessible::Graphic },
    { AccessibilityRole::ScrollArea, "AXScrollArea", QAccessible::Pane },
    { AccessibilityRole::Table, "AXTable", QAccessible::Table },
    { AccessibilityRole::Row, "AXRow", QAccessible::Row },
    { AccessibilityRole::Cell, "AXCell", QAccessible::Cell },
    { AccessibilityRole::Group, "AXGroup", QAccessible::Grouping },
    { AccessibilityRole::TabGroup, "AXTabGroup", QAccessible::PageTabList },
    { AccessibilityRole::RadioGroup, "AXRadioGroup", QAccessible::Grouping },
    { AccessibilityRole::RadioButton, "AXRadioButton", QAccessible::RadioButton },
    { AccessibilityRole::CheckBox, "AXCheckBox", QAccessible::CheckBox },
    { AccessibilityRole::PopUpButton, "AXPopUpButton", QAccessible::ComboBox },
    { AccessibilityRole::DisclosureTriangle, "AXDisclosureTriangle", QAccessible::ButtonDropDown },
    { AccessibilityRole::Drawer, "AXDrawer", QAccessible::Pane },
    { AccessibilityRole::Slider, "AXSlider", QAccessible::Slider },
    { AccessibilityRole::List, "AXList", QAccessible::List },
    { AccessibilityRole::Link, "AXLink", QAccessible::Link },
    { AccessibilityRole::ListItem, "AXListItem", QAccessible::ListItem },
} };

} // namespace

QString rawValue(AccessibilityRole role)
{
    for (const auto& row : roleTable) {
        if (row.role == role)
            return QString::fromLatin1(row.raw);
    }
    return {};
}

// The match is exact and case-sensitive. An empty or null string matches the first row and gives
// None, so no value means an unlisted string, not an empty one.
std::optional<AccessibilityRole> accessibilityRoleFromRawValue(const QString& raw)
{
    for (const auto& row : roleTable) {
        if (raw == QLatin1String(row.raw))
            return row.role;
    }
    return std::nullopt;
}

// Roles can share a Qt role, as TextField and TextArea share EditableText, so the result cannot be
// turned back into a role.
QAccessible::Role qtAccessibleRole(AccessibilityRole role)
{
    for (const auto& row : roleTable) {
        if (row.role == role)
            return row.qt;
    }
    return QAccessible::Client;
}

} // namespace platform
