#pragma once

// PDF files written byte by byte for the tests that attack the PDF reading:
// page trees that list themselves, counts that lie, huge page counts, files
// cut short, compressed objects.

#include <QByteArray>
#include <QString>

#include <vector>

namespace testsupport {

// A PDF of the given object bodies (object n is objects[n - 1]), with a
// cross-reference table and a trailer whose root is object 1.
QByteArray pdfOf(const std::vector<QByteArray>& objects);

// A catalogue (1), a page tree node (2) and `pages` pages under it; the node
// says it has `declaredCount` pages (-1: the truth).
QByteArray pdfWithPages(int pages, long long declaredCount = -1);

// Writes the bytes to a file in the scratch folder; its path.
QString writeScratchFile(const QString& name, const QByteArray& bytes);

} // namespace testsupport
