#include "reader/navigation/model/ContentsMark.h"

namespace reader {

std::optional<std::size_t> markedContentsRow(const std::vector<std::optional<KRBookLocation>>& rowStarts,
    const KRBookLocation& location, bool navigated,
    const std::function<bool(const KRBookLocation&)>& samePage)
{
    std::optional<std::size_t> remembered;
    for (std::size_t row = 0; row < rowStarts.size(); ++row) {
        const auto& start = rowStarts[row];
        if (!start) {
            remembered = row;
            continue;
        }
        const int order = start->compare(location);
        if (order == 0) {
            remembered = row;
            continue;
        }
        if (order == 1)
            return row;
        // The entry starts after the location.
        const bool markThis = samePage ? samePage(*start) : navigated;
        if (markThis)
            return row;
        if (remembered)
            return remembered;
        remembered = row;
    }
    // Every entry starts before the location (or has none): the location lies
    // in the last entry.
    return remembered;
}

} // namespace reader
