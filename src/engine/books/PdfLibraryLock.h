#pragma once

// Qt PDF locks most, but not all, of its calls into the PDF library, whose
// state every document shares: two documents loaded on two threads at once
// can trip the library's own checks (the process ends on a trap) or crash it.
// Every use of Qt PDF here holds this one lock, from a document's making
// through its loading, reading and drawing to its end. It is recursive, so a
// holder may call another function that takes it.

#include <mutex>

namespace engine {

[[nodiscard]] std::unique_lock<std::recursive_mutex> lockPdfLibrary();

} // namespace engine
