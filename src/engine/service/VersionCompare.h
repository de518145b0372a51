#pragma once

#include <QString>

namespace engine {

// Compares dotted version texts component by component, numerically:
// "1.10" is newer than "1.9", "2" equals "2.0.0". A component's text after its
// leading digits breaks ties ("1.0-beta" is older than "1.0"); blank or
// malformed components count as 0. Answers -1 when a is older than b, 0 when
// they are the same version, 1 when a is newer.
int compareVersions(const QString& a, const QString& b);

} // namespace engine
