#pragma once

// A reader of our own for the page tree of a PDF file, run before Qt PDF is
// given the file. Qt PDF loops for ever on a page tree that lists itself
// (and cannot be stopped), trusts a page count that lies and takes memory for
// every page of a file that claims hundreds of thousands: a file is handed
// to it only once its tree has been walked here, within bounds of file size,
// decompressed size, depth, pages and time.

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace engine {

struct PdfLimits {
    // More pages than any textbook has; what the page tables of one book may
    // hold.
    int maxPages = 20000;
    std::int64_t maxFileBytes = std::int64_t(2) << 30;
    // All object streams of the file together, once inflated.
    std::int64_t maxInflatedBytes = std::int64_t(256) << 20;
    int maxDepth = 64;
    std::chrono::milliseconds timeBudget { 20000 };
};

// The number of pages, when the file's page tree is sound and inside the
// limits; otherwise nothing, and problem (when given) says what is wrong.
std::optional<int> checkPdfPageTree(const QString& path, QString* problem, const PdfLimits& limits = {});

} // namespace engine
