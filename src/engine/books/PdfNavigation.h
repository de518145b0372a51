#pragma once

// The navigation of a PDF book: one page label per page (the file's own
// labels, else the page numbers) and the contents from its outline, every
// location (page index, 0).

#include "engine/books/BookNavigation.h"

#include <QImage>
#include <QString>

#include <memory>

namespace engine {

// Nothing when the file is not a readable PDF.
std::shared_ptr<const BookNavigation> pdfNavigation(const QString& path);

// Whether the file starts as a PDF does.
bool isPdfFile(const QString& path);

// The side of the square a PDF's cover fits: about the size of an EPUB cover.
inline constexpr int kPdfCoverSide = 600;

// The first page, scaled to fit a square of the given side: a PDF's cover.
// A null image when the file is not a readable PDF.
QImage pdfCoverImage(const QString& path, int maxSide = kPdfCoverSide);

} // namespace engine
