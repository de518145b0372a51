#pragma once

#include <optional>

class QWidget;

namespace platform {

// An element that opens and closes (a disclosure row): it reads as
// expandable, and expanded or collapsed as given; a change is told to
// assistive technology.
void setAccessibleExpanded(QWidget* widget, bool expanded);
std::optional<bool> accessibleExpanded(const QWidget* widget);

} // namespace platform
