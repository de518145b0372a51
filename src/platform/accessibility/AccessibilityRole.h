#pragma once

#include <QAccessible>
#include <QString>

#include <optional>

namespace platform {

// The roles the application gives its elements. `None` (the empty role)
// hides an element from assistive technology.
enum class AccessibilityRole {
    None,
    Unknown,
    Button,
    StaticText,
    TextField,
    TextArea,
    Image,
    ScrollArea,
    Table,
    Row,
    Cell,
    Group,
    TabGroup,
    RadioGroup,
    RadioButton,
    CheckBox,
    PopUpButton,
    DisclosureTriangle,
    Drawer,
    Slider,
    List,
    Link,
    ListItem,
};

// The raw value of a role ("AXButton"; "" for None) and back.
QString rawValue(AccessibilityRole role);
std::optional<AccessibilityRole> accessibilityRoleFromRawValue(const QString& raw);

// The nearest Qt accessibility role.
QAccessible::Role qtAccessibleRole(AccessibilityRole role);

} // namespace platform
