/*
 * Writes EPUB files that each carry one fault, opens them with the engine and checks that the book
 * still reads or that the open is refused. The parameterised test takes a fault and a version, has
 * faultBook write the file and then follows one of two paths. The two inflate bombs must be
 * refused with the "more than allowed" error. With the other faults, text, contents, page labels
 * and figures must still answer. A second, plain test checks what isEpub turns down.
 */
#include "EpubGenerator.h"
#include "RealToolFaults.h"
#include "engine/EngineErrors.h"
#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using epubgen::RealToolFault;

struct FaultCase {
    RealToolFault fault;
    epubgen::EpubVersion version;
};

// The write is checked with EXPECT because ASSERT needs a function that returns void, so the path
// comes back even when writing failed. The name ends in "-3.epub" or "-2.epub", which keeps the
// two versions of one fault in separate files.
QString faultBook(RealToolFault fault, epubgen::EpubVersion version)
{
    const QString folder = QDir(testsupport::scratchDir()).filePath(QStringLiteral("faults"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.epub")
                                                   .arg(epubgen::realToolFaultName(fault))
                                                   .arg(version == epubgen::EpubVersion::Epub3 ? 3 : 2));
    QString error;
    EXPECT_TRUE(epubgen::writeEpubWithFault(epubgen::sampleBook(version), path, fault, &error))
        << error.toStdString();
    return path;
}

class RealToolFaultTest : public testing::TestWithParam<std::tuple<RealToolFault, epubgen::EpubVersion>> { };

// False means that the book opened or that it was refused for another reason. An exception of
// another type leaves the function and fails the test.
bool refusedAsTooLarge(const QString& path)
{
    try {
        engine::EpubBook::open(path);
    } catch (const BookOpenError& error) {
        return error.errorCase() == BookOpenError::Case::ContentCorrupted
            && error.detail().contains(QStringLiteral("more than allowed"));
    }
    return false;
}

} // namespace

TEST_P(RealToolFaultTest, OpensAsReadersDoOrIsRefusedQuickly)
{
    const auto [fault, version] = GetParam();
    const QString path = faultBook(fault, version);
    const int chapters = static_cast<int>(epubgen::sampleBook(version).chapters.size());
    // Every variant is an EPUB for the import and open checks.
    EXPECT_TRUE(engine::EpubBook::isEpub(path));

    // The return is needed: a refused bomb leaves no book for the checks below.
    if (fault == RealToolFault::InflateBomb || fault == RealToolFault::InflateBombChapter) {
        EXPECT_TRUE(refusedAsTooLarge(path));
        return;
    }
    const auto book = engine::EpubBook::open(path);
    ASSERT_TRUE(book);
    const QString first = book->documentText(0);
    switch (fault) {
    case RealToolFault::RawLessThan:
        EXPECT_TRUE(first.contains(QStringLiteral("if a < b then c"))) << first.toStdString();
        break;
    case RealToolFault::HtmlEntities:
        EXPECT_TRUE(first.contains(QStringLiteral("\u203a\u00a0\u00be\u2026"))) << first.toStdString();
        break;
    case RealToolFault::RepeatedSpineEntries:
        EXPECT_EQ(book->spineCount(), chapters); // folded into the first entry
        break;
    case RealToolFault::UnreadableChapter:
        // An unreadable chapter keeps its place in the spine. Were it dropped, the document at
        // index 2 would slide to index 1 and locations behind it would point to the wrong text.
        EXPECT_EQ(book->spineCount(), chapters);
        EXPECT_TRUE(book->isDocumentUnreadable(1));
        EXPECT_EQ(book->documentText(1), QString());
        EXPECT_EQ(book->documentHtml(1), QByteArray());
        EXPECT_FALSE(book->documentText(2).isEmpty());
        break;
    default:
        EXPECT_EQ(book->spineCount(), chapters);
        break;
    }
    EXPECT_FALSE(first.isEmpty());

    // Contents and page labels locate as in the faultless book.
    const auto record = KRBook::fromFile(path);
    // get() waits for the index, which a pool worker builds. Contents, labels and figures asked
    // for before that answer as if the book had none.
    const auto navigation = record->index().get();
    ASSERT_TRUE(navigation);
    const auto toc = record->tableOfContents();
    const auto level3 = toc.tokensForLevel(3);
    ASSERT_EQ(level3.size(), 3u);
    for (const auto& token : level3)
        EXPECT_TRUE(toc.getBookLocation(token)) << toc.getTitle(token).toStdString();
    EXPECT_TRUE(record->hasPageLabels());
    const auto pages = record->pageLabels();
    for (const auto& token : pages.tokens())
        EXPECT_TRUE(pages.getBookLocation(token)) << pages.getPageLabel(token).toStdString();
    EXPECT_TRUE(record->hasFigures());
}

INSTANTIATE_TEST_SUITE_P(Faults, RealToolFaultTest,
    testing::Combine(testing::ValuesIn(epubgen::allRealToolFaults()),
        testing::Values(epubgen::EpubVersion::Epub3, epubgen::EpubVersion::Epub2)),
    [](const auto& info) {
        // GoogleTest takes letters, digits and underscores in these names, so the parts are joined
        // without the dash used in the file names.
        return (epubgen::realToolFaultName(std::get<0>(info.param))
            + (std::get<1>(info.param) == epubgen::EpubVersion::Epub3 ? QStringLiteral("Epub3")
                                                                      : QStringLiteral("Epub2")))
            .toStdString();
    });

TEST(EpubCheckTest, NotEveryZipIsAnEpub)
{
    const QString folder = QDir(testsupport::scratchDir()).filePath(QStringLiteral("checks"));
    QDir().mkpath(folder);
    const QString good = QDir(folder).filePath(QStringLiteral("good.epub"));
    ASSERT_TRUE(epubgen::writeEpub(epubgen::sampleBook(), good));
    EXPECT_TRUE(engine::EpubBook::isEpub(good));
    for (const auto breakage :
        { epubgen::Breakage::NotAZip, epubgen::Breakage::MissingContainer, epubgen::Breakage::MissingOpf }) {
        const QString path = QDir(folder).filePath(epubgen::breakageName(breakage) + QStringLiteral(".epub"));
        ASSERT_TRUE(epubgen::writeEpub(epubgen::sampleBook(), path, breakage));
        EXPECT_FALSE(engine::EpubBook::isEpub(path)) << epubgen::breakageName(breakage).toStdString();
    }
    EXPECT_FALSE(engine::EpubBook::isEpub(QDir(folder).filePath(QStringLiteral("absent.epub"))));
    EXPECT_FALSE(engine::EpubBook::isEpub(folder));
}
