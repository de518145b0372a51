#pragma once

#include "engine/books/EpubBook.h"

#include <exception>
#include <optional>

namespace engine {

// Whether the package that read() gives lists its pages: nothing while it
// gives none; a package that cannot be read lists none (the reason is logged
// where it was raised).
template <class Read> std::optional<bool> packageListsPages(Read&& read)
{
    try {
        if (const auto book = read())
            return !book->package().pageList.empty();
    } catch (const std::exception&) {
        return false;
    }
    return std::nullopt;
}

} // namespace engine
