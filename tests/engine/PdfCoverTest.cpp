/*
 * Checks that a PDF book's cover is its first page, drawn on white with the longer side at a set
 * length, and that unreadable files give a null image. One test asks the book and then the cover
 * function itself; the other feeds that function small broken files.
 */
#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/books/PdfNavigation.h"
#include "support/TestEnvironment.h"

#include <QColor>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Truncates what an earlier run left. The file is closed, and so flushed, on return, before the
// caller opens the path.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(testsupport::scratchDir()).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

// Counts pixels with a grey value below 128. White has 255 and is left out, while a fully
// transparent black pixel has 0 and would count as ink.
int inkedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

} // namespace

TEST(PdfCover, APdfBooksCoverIsItsFirstPageWithinTheSide)
{
    KRBookInfo info;
    info.identifier = QStringLiteral("cover-pdf");
    info.filePath = QDir(testsupport::scratchDir()).filePath(QStringLiteral("cover.pdf"));
    QString error;
    ASSERT_TRUE(epubgen::writePdf(info.filePath, 3, &error)) << error.toStdString();

    const auto cover = KRBook(info).coverImage();
    ASSERT_TRUE(cover);
    const QImage image = cover->image();
    EXPECT_EQ(std::max(image.width(), image.height()), 600);
    EXPECT_GT(image.height(), image.width()); // a portrait page
    EXPECT_GT(inkedPixels(image), 0); // the page's heading is drawn
    // on white paper: a see-through page would show the card's colour
    // through the cover, and only the heading is ink
    EXPECT_EQ(QColor(image.pixel(2, image.height() - 3)), QColor(Qt::white));
    EXPECT_LT(inkedPixels(image), image.width() * image.height() / 10);

    // Here the caller sets the longer side; through the book it came out as 600.
    const QImage small = engine::pdfCoverImage(info.filePath, 120);
    EXPECT_EQ(std::max(small.width(), small.height()), 120);
}

TEST(PdfCover, FilesThatAreNoReadablePdfHaveNoCover)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    for (const Case& c : { Case { "truncated.pdf", "%PDF-1.4\nnot really a document" },
             Case { "empty.pdf", "" }, Case { "text.pdf", "plain text, not a PDF" } }) {
        const QString path = writeFile(QString::fromLatin1(c.name), c.bytes);
        EXPECT_TRUE(engine::pdfCoverImage(path, 200).isNull()) << c.name;
    }
    EXPECT_TRUE(engine::pdfCoverImage(QStringLiteral("/nonexistent/book.pdf"), 200).isNull());
    EXPECT_FALSE(engine::isPdfFile(writeFile(QStringLiteral("zip.epub"), "PK\x03\x04")));
    // The header alone is enough for a yes, so a yes does not promise a document that opens.
    EXPECT_TRUE(engine::isPdfFile(writeFile(QStringLiteral("head.pdf"), "%PDF-1.7\n")));
}
