#pragma once

#include "engine/books/KRBookLocation.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace reader {

// Which row of a contents pane holds the reader's location. rowStarts are
// the starts of the pane's entries in order (none for an entry without a
// location); navigated tells a navigation from a scroll; samePage, given
// only for a book with page labels, tells whether an entry's start is on
// the location's page. When no entry starts after the location the last
// row is marked. Nothing for an empty pane.
std::optional<std::size_t> markedContentsRow(const std::vector<std::optional<KRBookLocation>>& rowStarts,
    const KRBookLocation& location, bool navigated,
    const std::function<bool(const KRBookLocation&)>& samePage = {});

} // namespace reader
