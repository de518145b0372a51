/*
 * Writes PDF files from raw object bodies, so a test decides what the reader meets. pdfWithPages()
 * makes a catalogue and a flat page tree and hands them to pdfOf(), which numbers the bodies by
 * position and adds the cross-reference table and trailer. writeScratchFile() puts such bytes on
 * disk.
 */
#include "support/HostilePdf.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace testsupport {

QByteArray pdfOf(const std::vector<QByteArray>& objects)
{
    QByteArray out("%PDF-1.4\n");
    std::vector<qsizetype> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
    // Table entries are 20 bytes wide, hence the ten-digit padding: the first object follows the
    // 9-byte header and gets 0000000009.
    for (const qsizetype offset : offsets)
        out += QByteArray::number(qlonglong(offset)).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(qulonglong(objects.size() + 1))
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
    return out;
}

QByteArray pdfWithPages(int pages, long long declaredCount)
{
    std::vector<QByteArray> objects { "<< /Type /Catalog /Pages 2 0 R >>", QByteArray() };
    QByteArray kids;
    kids.reserve(pages * 8);
    for (int p = 0; p < pages; ++p) {
        // Objects 1 and 2 are the catalogue and the tree node, so page 0 is object 3.
        kids += QByteArray::number(p + 3) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count "
        + QByteArray::number(declaredCount < 0 ? pages : declaredCount) + " >>";
    return pdfOf(objects);
}

QString writeScratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(scratchDir()).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

} // namespace testsupport
