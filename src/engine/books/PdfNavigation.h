#pragma once

// The navigation of a PDF book: one page label per page (the file's own
// labels, else the page numbers) and the contents from its outline, every
// location (page index, 0).

#include "engine/books/BookNavigation.h"

#include <QString>

#include <memory>

namespace engine {

// Nothing when the file is not a readable PDF.
std::shared_ptr<const BookNavigation> pdfNavigation(const QString& path);

} // namespace engine
