/*
 * Hands out ownership of one recursive mutex, created on first use.
 */
#include "engine/books/PdfLibraryLock.h"

namespace engine {

std::unique_lock<std::recursive_mutex> lockPdfLibrary()
{
    static std::recursive_mutex mutex;
    return std::unique_lock(mutex);
}

} // namespace engine
