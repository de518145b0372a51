/*
 * Feeds hand-built PDF files to the page tree check, which gives the number of pages of a sound
 * file and refuses others with a reason. The files are lists of objects numbered from 1 in the
 * order given, so a reference such as 2 0 R means the second entry. One set of hostile files
 * serves two tests: the first calls the check directly, the last goes through the navigation and
 * cover functions, which have to come back empty-handed.
 */
#include "engine/books/PdfPageTree.h"
#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/books/PdfNavigation.h"
#include "support/HostilePdf.h"
#include "support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

using testsupport::pdfOf;
using testsupport::pdfWithPages;
using testsupport::writeScratchFile;

namespace {

// An object stream holding the given objects (numbers from `first`), inflated
// by zlib (qCompress writes a zlib stream after a four-byte length).
QByteArray objectStream(int first, const std::vector<QByteArray>& objects)
{
    QByteArray header;
    QByteArray body;
    // The header holds pairs of object number and offset, the offset counted from the start of the
    // body, which /First locates by the header's length. With first = 3, a first object of 47
    // characters and its separating space, the pairs begin 3 0 and 4 48.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        header += QByteArray::number(first + int(i)) + ' ' + QByteArray::number(body.size()) + ' ';
        body += objects[i] + ' ';
    }
    const QByteArray packed = qCompress(header + body).mid(4);
    return "<< /Type /ObjStm /N " + QByteArray::number(qulonglong(objects.size())) + " /First "
        + QByteArray::number(header.size()) + " /Filter /FlateDecode /Length "
        + QByteArray::number(packed.size()) + " >>\nstream\n" + packed + "\nendstream";
}

struct Hostile {
    const char* name;
    QByteArray bytes;
    const char* problem; // a word of the reason
};

std::vector<Hostile> hostileFiles()
{
    QByteArray good = pdfWithPages(3);
    QByteArray deep = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    std::vector<QByteArray> chain { "<< /Type /Catalog /Pages 2 0 R >>", deep };
    // Level 0 becomes object 3 and points to 4; level 99 becomes object 102 and points to 103, the
    // single page added after the loop. The counts are all truthful, so depth is the one thing
    // wrong.
    for (int level = 0; level < 100; ++level)
        chain.push_back("<< /Type /Pages /Kids [" + QByteArray::number(level + 4) + " 0 R] /Count 1 >>");
    chain.push_back("<< /Type /Page >>");
    // The second argument of pdfWithPages replaces the true count. A claim of 5 is contradicted by
    // the one page found, while 2000000000 is refused for the claim itself. The file with 200,000
    // real pages shows that the default limit lies below that number.
    return {
        { "self-listing",
            pdfOf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] /Count 1 >>" }),
            "more than once" },
        { "two-node cycle",
            pdfOf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R >>" }),
            "more than once" },
        { "shared page",
            pdfOf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>",
                "<< /Type /Page /Parent 2 0 R >>" }),
            "more than once" },
        { "count lies a little", pdfWithPages(1, 5), "counts 5 pages where it has 1" },
        { "count lies hugely", pdfWithPages(1, 2000000000), "claims more than" },
        { "200,000 pages", pdfWithPages(200000), "more than" },
        { "nested too deeply", pdfOf(chain), "too deeply" },
        { "truncated", good.left(good.size() / 2), "cut short" },
        { "no page tree", pdfOf({ "<< /Type /Catalog >>" }), "no page tree" },
        { "missing kid",
            pdfOf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [9 0 R] /Count 1 >>" }),
            "missing" },
        { "unterminated dictionary", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages [[[[[[\n%%EOF\n", "" },
        { "empty", QByteArray(), "empty" },
        { "not a PDF", "plain text, not a PDF at all\n%%EOF", "not a PDF" },
    };
}

} // namespace

TEST(PdfPageTree, RefusesEveryHostileFileWithItsReason)
{
    for (const Hostile& file : hostileFiles()) {
        const QString path = writeScratchFile(QStringLiteral("hostile.pdf"), file.bytes);
        QString problem;
        EXPECT_FALSE(engine::checkPdfPageTree(path, &problem)) << file.name;
        EXPECT_FALSE(problem.isEmpty()) << file.name;
        EXPECT_TRUE(problem.contains(QString::fromUtf8(file.problem)))
            << file.name << ": " << problem.toStdString();
    }
}

TEST(PdfPageTree, CountsTheTreesOfSoundFiles)
{
    QString error;
    const QString generated = QDir(testsupport::scratchDir()).filePath(QStringLiteral("sound.pdf"));
    ASSERT_TRUE(epubgen::writePdf(generated, 7, &error)) << error.toStdString();
    EXPECT_EQ(engine::checkPdfPageTree(generated, nullptr), 7) << "a file Qt PDF's own writer made";

    EXPECT_EQ(
        engine::checkPdfPageTree(writeScratchFile(QStringLiteral("flat.pdf"), pdfWithPages(12)), nullptr),
        12);

    // The tree inside a compressed object stream, the catalogue beside it.
    const QByteArray compressed = pdfOf({ "<< /Type /Catalog /Pages 3 0 R >>",
        objectStream(3,
            { "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>", "<< /Type /Page /Parent 3 0 R >>",
                "<< /Type /Page /Parent 3 0 R >>" }) });
    // The file itself has just objects 1 and 2, and 2 is the stream; the pages node 3 and its
    // pages 4 and 5 are found only by inflating it.
    EXPECT_EQ(
        engine::checkPdfPageTree(writeScratchFile(QStringLiteral("objstm.pdf"), compressed), nullptr), 2);

    // An update appended to the file replaces the tree: the later one counts.
    QByteArray updated = pdfWithPages(2);
    // Defines object 2 a second time, now with one kid instead of two, so the count falls from 2
    // to 1. The appended part has no cross-reference table, and the check has to pick the later
    // definition without one.
    updated
        += "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n";
    EXPECT_EQ(engine::checkPdfPageTree(writeScratchFile(QStringLiteral("updated.pdf"), updated), nullptr), 1);
}

TEST(PdfPageTree, ABookOverTheLimitIsRefusedAndOneUnderItCounted)
{
    const QString path = writeScratchFile(QStringLiteral("limit.pdf"), pdfWithPages(50));
    engine::PdfLimits limits;
    // The limit is inclusive: 50 pages fail at 49 and pass at 50.
    limits.maxPages = 49;
    QString problem;
    EXPECT_FALSE(engine::checkPdfPageTree(path, &problem, limits));
    EXPECT_TRUE(problem.contains(QStringLiteral("more than 49 pages"))) << problem.toStdString();
    limits.maxPages = 50;
    EXPECT_EQ(engine::checkPdfPageTree(path, nullptr, limits), 50);
}

TEST(PdfPageTree, ACompressionBombStopsAtTheLimit)
{
    // Eight megabytes of zeros, in a few kilobytes, where the tree's objects
    // should be; the limit is one megabyte.
    const QByteArray bomb = qCompress(QByteArray(8 << 20, '0'), 9).mid(4);
    // The catalogue points to object 3, which is not among the plain objects, so the check has to
    // inflate the stream to look for it.
    const QByteArray file = pdfOf({ "<< /Type /Catalog /Pages 3 0 R >>",
        "<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length " + QByteArray::number(bomb.size())
            + " >>\nstream\n" + bomb + "\nendstream" });
    engine::PdfLimits limits;
    // Counts bytes after inflating, whatever the small /Length says: the stream would grow to
    // 8,388,608 bytes against 1,048,576 allowed.
    limits.maxInflatedBytes = 1 << 20;
    QString problem;
    EXPECT_FALSE(
        engine::checkPdfPageTree(writeScratchFile(QStringLiteral("bomb.pdf"), file), &problem, limits));
    EXPECT_TRUE(problem.contains(QStringLiteral("inflate beyond"))) << problem.toStdString();
}

// The book's own roads that read a PDF (its index, its cover) never hand a
// refused file to Qt PDF, which would loop for ever on the first of these.
TEST(PdfPageTree, TheIndexAndTheCoverOfAHostileBookAreNothing)
{
    for (const Hostile& file : hostileFiles()) {
        // The empty file is left out here; its refusal is covered where the check is called
        // directly.
        if (file.bytes.isEmpty())
            continue;
        const QString path = writeScratchFile(QStringLiteral("hostile-book.pdf"), file.bytes);
        EXPECT_EQ(engine::pdfNavigation(path), nullptr) << file.name;
        EXPECT_TRUE(engine::pdfCoverImage(path, 100).isNull()) << file.name;
    }
}
