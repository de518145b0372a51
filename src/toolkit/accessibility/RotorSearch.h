#pragma once

#include "platform/accessibility/CustomRotor.h"
#include "toolkit/accessibility/RotorProtocols.h"

#include <any>
#include <optional>
#include <vector>

namespace toolkit {

// The search behind the custom rotors. The window hands over the elements
// registered with one rotor (views as QWidget pointers, in registration
// order) and the rotor's search parameters; the answer is the element to
// move to, or none. The kind of search follows the kinds of the elements:
// headings only → heading search (text, or a typed number equal to the
// heading level); text fields, search fields, buttons or image views only →
// item search (by rotor title); other views → view search (scroll areas,
// boxes, tables and collection views). The search stops at both ends.
class RotorHandler {
public:
    enum class SearchKind { None, Heading, Item, View };

    static SearchKind searchKind(const std::vector<std::any>& candidates);

    std::optional<platform::RotorItemResult> result(
        const std::vector<std::any>& candidates, const platform::RotorSearchParameters& parameters) const;
};

} // namespace toolkit
