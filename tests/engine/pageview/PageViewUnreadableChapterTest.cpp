/*
 * Builds a chapter whose archive entry declares a false size and checks that a notice takes the
 * place of its text while another chapter stays readable. The archive is altered after it is
 * written and before KRBook opens it, so the wrong size is what the engine meets.
 */
#include "PageViewFixture.h"
#include "engine/books/EpubBook.h"
#include "engine/pageview/BookResources.h"
#include "engine/pageview/ChapterPreparer.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pageviewtest;

namespace {

// Rewrites the uncompressed size that the central directory gives the entry.
bool declareSize(const QString& path, const QString& entry, quint32 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const QByteArray name = entry.toUtf8();
    // Goes from one central directory record to the next by their signature. In a record the
    // uncompressed size is at byte 24, the name's length at 28 and the name at 46.
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        const auto u16 = [&](qsizetype i) {
            return quint16(quint8(bytes[at + i])) | quint16(quint8(bytes[at + i + 1])) << 8;
        };
        if (bytes.mid(at + 46, u16(28)) != name)
            continue;
        // Little-endian, as the zip format has it: 16 becomes the bytes 10 00 00 00 in hex.
        for (int i = 0; i < 4; ++i)
            bytes[at + 24 + i] = char((size >> (8 * i)) & 0xff);
        // readAll left the position at the end. The length is unchanged, so writing from 0
        // replaces the whole file.
        file.seek(0);
        return file.write(bytes) == bytes.size();
    }
    return false;
}

} // namespace

TEST(PageViewUnreadableChapter, AChapterThatLiesAboutItsSizeSaysItCouldNotBeRead)
{
    const QString path = writeBook(epubgen::textbook(3, 30000), QStringLiteral("pv-lying-chapter"));
    QString entry;
    {
        // Opened just to learn the entry's path, in a scope of its own so that this pointer is
        // gone before the file is rewritten.
        const auto epub = engine::EpubBook::open(path);
        ASSERT_EQ(epub->spineCount(), 3);
        entry = epub->spineItem(1).path;
    }
    ASSERT_TRUE(declareSize(path, entry, 16));

    const auto book = KRBook::fromFile(path);
    const auto epub = book->openContent();
    ASSERT_TRUE(epub);
    const auto resources = std::make_shared<engine::BookResources>(epub);
    engine::ChapterStyle style;
    style.pageSize = QSizeF(500, 700);
    const auto lying = engine::buildChapter(*epub, resources, 1, style);
    EXPECT_TRUE(lying->document()->toPlainText().contains("This chapter could not be read."))
        << lying->document()->toPlainText().left(200).toStdString();
    // Its neighbours read as they are.
    const auto honest = engine::buildChapter(*epub, resources, 2, style);
    EXPECT_FALSE(honest->document()->toPlainText().contains("could not be read"));
    EXPECT_GT(honest->document()->toPlainText().size(), 100);
}
