/*
 * Generates EPUB files, intact or with one chosen breakage, and checks what the engine reads from
 * them. Most tests go through KRBook, the record of a book, whose contents, page labels and
 * figures come from an index built on a pool worker; tests that need these wait for index() first.
 * Others open EpubBook directly, where a refusal arrives as a BookOpenError with a case and a
 * detail text. The rest need no book file: they check locations, ranges, link resolution and the
 * parsing of a single chapter. Several tests hold or resize the global thread pool, so they have
 * to give it back as they found it.
 */
#include "EpubGenerator.h"
#include "engine/EngineErrors.h"
#include "engine/books/ArchivePath.h"
#include "engine/books/EpubBook.h"
#include "engine/books/EpubParser.h"
#include "engine/books/KRBook.h"
#include "log/Log.h"
#include "support/HeldEpubOpening.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>

#include <QFile>
#include <atomic>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

using epubgen::Breakage;
using epubgen::EpubVersion;

namespace {

// mkpath also succeeds when the folder exists, so this can be called for each book.
QString bookFolder()
{
    const QString folder = QDir(testsupport::scratchDir()).filePath(QStringLiteral("books"));
    QDir().mkpath(folder);
    return folder;
}

// Writing to a name already used replaces that book, so tests that need separate files pass
// separate names. A failed write is reported by EXPECT and the path is still returned, since
// ASSERT cannot be used in a function that returns a value.
QString writeBook(const epubgen::BookSpec& spec, const QString& name, Breakage breakage = Breakage::None)
{
    const QString path = QDir(bookFolder()).filePath(name + QStringLiteral(".epub"));
    QString error;
    EXPECT_TRUE(epubgen::writeEpub(spec, path, breakage, &error)) << error.toStdString();
    return path;
}

// Serves both as part of file names and as the GoogleTest parameter name, so it must stay free of
// dashes, dots and spaces.
QString versionName(EpubVersion version)
{
    return version == EpubVersion::Epub3 ? QStringLiteral("epub3") : QStringLiteral("epub2");
}

// Keeps the order of the tokens, so that comparing the result also checks the order of the
// contents.
std::vector<QString> titles(
    const KRTableOfContentsCollection& toc, const std::vector<KRTableOfContentsToken>& tokens)
{
    std::vector<QString> result;
    for (const auto& token : tokens)
        result.push_back(toc.getTitle(token));
    return result;
}

// Runs each test once per EPUB version on the same sample content, so the two ways of declaring
// contents and pages must lead to the same answers. The book is written and indexed anew for each
// test.
class KRBookEpubTest : public ::testing::TestWithParam<EpubVersion> {
protected:
    void SetUp() override
    {
        path
            = writeBook(epubgen::sampleBook(GetParam()), QStringLiteral("sample-") + versionName(GetParam()));
        book = KRBook::fromFile(path, QString(), true);
        ASSERT_TRUE(book);
        // Waits for the index. Without this the synchronous getters in the tests could still
        // answer as for a book without contents, labels or figures.
        ASSERT_TRUE(book->index().get()); // built on a worker
    }
    QString path;
    std::shared_ptr<KRBook> book;
};

} // namespace

TEST_P(KRBookEpubTest, ReadsPackageMetadata)
{
    // The record's identifier is the bare ISBN, while the package keeps the "urn:isbn:" prefix it
    // was written with, as checked further down.
    EXPECT_EQ(book->getIdentifier(), QStringLiteral("9780000000017"));
    EXPECT_TRUE(book->isSideLoaded());
    EXPECT_TRUE(book->isOnDevice());
    EXPECT_EQ(book->getContentKind(), 1);
    const auto metadata = book->getMetadata();
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->getBookIdentifier(), book->getIdentifier());
    EXPECT_EQ(metadata->getTitle(), QStringLiteral("A Sampler of Small Things"));
    EXPECT_EQ(
        metadata->getAuthors(), (QStringList { QStringLiteral("Ada Quill"), QStringLiteral("Ben Marrow") }));
    EXPECT_EQ(metadata->getAuthor(), QStringLiteral("Ada Quill, Ben Marrow"));
    EXPECT_EQ(metadata->getIsbn(), QStringLiteral("9780000000017"));
    EXPECT_EQ(metadata->getPublisher(), QStringLiteral("Test Press"));
    EXPECT_EQ(metadata->getPublicationDate(), QStringLiteral("2021-05-04"));
    EXPECT_EQ(metadata->getLanguage(), QStringLiteral("en"));

    const auto content = book->content();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->package().majorVersion, GetParam() == EpubVersion::Epub3 ? 3 : 2);
    EXPECT_EQ(content->package().identifier, QStringLiteral("urn:isbn:9780000000017"));
    // The preface and three chapters. The preface takes spine index 0, so Chapter 1 is at index 1,
    // which the location checks in the other tests count on.
    ASSERT_EQ(content->spineCount(), 4);
    EXPECT_EQ(content->spineItem(1).path, QStringLiteral("OEBPS/text/ch01.xhtml"));
}

// The contents can be asked for in two ways. tokens(1) goes by depth and gives the preface, the
// part and Chapter 3. tokensForLevel(3) goes by kind and gathers all three chapters, although
// Chapters 1 and 2 lie inside the part and Chapter 3 stands beside it.
TEST_P(KRBookEpubTest, ContentsAreNestedWithKinds)
{
    const KRTableOfContentsCollection toc = book->tableOfContents();
    const auto top = toc.tokens(1);
    EXPECT_EQ(titles(toc, top),
        (std::vector<QString> { QStringLiteral("Preface"), QStringLiteral("Part I: Small Matter"),
            QStringLiteral("Chapter 3: Putting It Together") }));
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(toc.getKind(top[0]), 0);
    EXPECT_EQ(toc.getKind(top[1]), 2);
    EXPECT_EQ(toc.getKind(top[2]), 3);
    // Token 0 is the root above the entries: its kind is 0 and its children are the top level.
    EXPECT_EQ(toc.getKind(KRTableOfContentsToken(0)), 0);

    const auto chapters = toc.tokensForLevel(3);
    EXPECT_EQ(titles(toc, chapters),
        (std::vector<QString> { QStringLiteral("Chapter 1: Grains of Sand"),
            QStringLiteral("Chapter 2: Drops of Water"), QStringLiteral("Chapter 3: Putting It Together") }));
    ASSERT_TRUE(toc.hasChildren(top[1]));
    EXPECT_EQ(toc.getChildren(top[1]), (std::vector<KRTableOfContentsToken> { chapters[0], chapters[1] }));
    EXPECT_EQ(titles(toc, toc.getChildren(chapters[0])),
        (std::vector<QString> {
            QStringLiteral("1.1 Where sand comes from"), QStringLiteral("1.2 What sand is made of") }));
    EXPECT_EQ(toc.tokensForLevel(4).size(), 3u);
    EXPECT_FALSE(toc.hasChildren(chapters[2]));
    EXPECT_EQ(toc.getChildren(KRTableOfContentsToken(0)), top);

    // Locations: chapters start their documents; sections sit at their anchors.
    const auto ch1 = toc.getBookLocation(chapters[0]);
    const auto ch2 = toc.getBookLocation(chapters[1]);
    ASSERT_TRUE(ch1 && ch2);
    EXPECT_EQ(ch1->spineIndex(), 1);
    EXPECT_EQ(ch1->offset(), 0);
    // Index 1 is section 1.2. The first section would be a weaker check, as it lies closer to the
    // chapter's start.
    const auto section = toc.getBookLocation(toc.getChildren(chapters[0])[1]);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->spineIndex(), 1);
    EXPECT_TRUE(
        book->content()->documentText(1).mid(section->offset()).startsWith(QStringLiteral("1.2 What sand")));

    // Ranges run to the next entry at the same or a shallower depth.
    const KRBookTextRange range = toc.getRange(chapters[0]);
    EXPECT_EQ(range.start(), *ch1);
    EXPECT_EQ(range.end(), *ch2);
    const KRBookTextRange last = toc.getRange(chapters[2]);
    EXPECT_EQ(last.end(), book->content()->endLocation());
    EXPECT_EQ(toc.getRange(top[1]).end(), *toc.getBookLocation(chapters[2]));

    // A token that belongs to no entry gives an empty title and no location instead of an error.
    EXPECT_EQ(toc.getTitle(KRTableOfContentsToken(999)), QString());
    EXPECT_FALSE(toc.getBookLocation(KRTableOfContentsToken(999)));
}

TEST_P(KRBookEpubTest, PageLabelsFromThePageList)
{
    ASSERT_TRUE(book->hasPageLabels());
    const KRPageLabelCollection pages = book->pageLabels();
    QStringList labels;
    for (const auto& token : pages.tokens())
        labels << pages.getPageLabel(token);
    EXPECT_EQ(labels,
        (QStringList { QStringLiteral("i"), QStringLiteral("ii"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
            QStringLiteral("7") }));
    // The two roman pages come first, so the indexes run ahead of the labels: tokens[2] is page
    // "1" and tokens[3] is page "2".
    const auto& tokens = pages.tokens();
    EXPECT_EQ(pages.getChapterTitle(tokens[0]), QStringLiteral("Preface"));
    EXPECT_EQ(pages.getChapterTitle(tokens[2]), QStringLiteral("Chapter 1: Grains of Sand"));

    // A location inside page 2 answers "2"; labels are exact texts.
    const auto page2 = pages.getBookLocation(tokens[3]);
    ASSERT_TRUE(page2);
    // Three characters past the page's start, where no label sits. The lookup has to go back to
    // the last label at or before the location.
    const KRBookLocation inside(page2->spineIndex(), page2->offset() + 3);
    EXPECT_EQ(book->getPageLabelForLocation(inside), QStringLiteral("2"));
    EXPECT_EQ(book->getPageLabelForLocation(*page2), QStringLiteral("2"));
    EXPECT_EQ(book->getChapterTitleForLocation(inside), QStringLiteral("Chapter 1: Grains of Sand"));

    // The contents entries know the page they start on.
    const auto toc = book->tableOfContents();
    EXPECT_EQ(toc.getPageLabel(toc.tokensForLevel(3)[1]), QStringLiteral("4"));

    // Filtered by a chapter's range.
    const KRPageLabelCollection chapter2 = book->pageLabels({ toc.getRange(toc.tokensForLevel(3)[1]) });
    QStringList filtered;
    for (const auto& token : chapter2.tokens())
        filtered << chapter2.getPageLabel(token);
    EXPECT_EQ(filtered, (QStringList { QStringLiteral("4"), QStringLiteral("5") }));
}

// The whole list holds one figure from each of two chapters. The heading of a caption becomes the
// title and the remaining text the body, and the image path is resolved to a full path inside the
// archive.
TEST_P(KRBookEpubTest, FiguresWithCaptions)
{
    ASSERT_TRUE(book->hasFigures());
    const KRFigureCollection figures = book->figures();
    ASSERT_EQ(figures.tokens().size(), 2u);
    const auto first = figures.tokens()[0];
    EXPECT_EQ(figures.getCaptionTitle(first), QStringLiteral("Figure 1.1 A grain"));
    EXPECT_EQ(figures.getCaptionBody(first), QStringLiteral("Seen under a lens."));
    EXPECT_EQ(figures.getAltText(first), QStringLiteral("A magnified grain of sand"));
    EXPECT_EQ(figures.getImageDataPath(first), QStringLiteral("OEBPS/images/fig-1-1.png"));
    const auto location = figures.getBookLocation(first);
    ASSERT_TRUE(location);
    EXPECT_EQ(location->spineIndex(), 1);
    EXPECT_EQ(location->documentId(), QStringLiteral("ch01"));

    const auto image = book->image(figures.getImageDataPath(first));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image().size(), QSize(480, 320));
    EXPECT_TRUE(image->getPNGData().startsWith("\x89PNG"));
    const auto thumbnail = book->thumbnail(figures.getImageDataPath(first), 120);
    ASSERT_TRUE(thumbnail);
    // The thumbnail keeps the proportions: 480 to 120 is a quarter, so 320 becomes 80.
    EXPECT_EQ(thumbnail->image().size(), QSize(120, 80));

    const auto toc = book->tableOfContents();
    const KRFigureCollection chapter2 = book->figures({ toc.getRange(toc.tokensForLevel(3)[1]) });
    ASSERT_EQ(chapter2.tokens().size(), 1u);
    EXPECT_EQ(chapter2.getCaptionTitle(chapter2.tokens()[0]), QStringLiteral("Figure 2.1 A droplet"));
    // A token kept from the full list therefore still names the same figure after the list is
    // narrowed to a chapter.
    EXPECT_EQ(chapter2.tokens()[0], figures.tokens()[1]) << "tokens are stable across filters";
}

// A PNG figure's picture keeps the book's own bytes: the worker that decodes
// it does not encode it again for the tiles and the viewer.
TEST_P(KRBookEpubTest, APngFigureHandsOnTheBooksOwnBytes)
{
    KRFigureCollection figures = book->figures();
    figures.setBook(book);
    ASSERT_FALSE(figures.tokens().empty());
    const auto token = figures.tokens()[0];
    const auto content = book->content();
    ASSERT_TRUE(content);
    const std::optional<QByteArray> stored = content->readResource(figures.getImageDataPath(token));
    ASSERT_TRUE(stored);
    std::shared_ptr<KRImage> image;
    bool done = false;
    // The error callback sets done as well, so a failed load ends the wait at once and shows up as
    // a missing image rather than as a timeout.
    auto load = figures.loadImage(token).subscribe([&](const std::shared_ptr<KRImage>& i) { image = i; },
        [&](const rx::Error&) { done = true; }, [&] { done = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image().size(), QSize(480, 320));
    // Compared inside EXPECT_TRUE, so a failure does not print the bytes of both pictures.
    EXPECT_TRUE(image->getPNGData() == *stored) << "the figure's PNG was encoded again";
}

TEST_P(KRBookEpubTest, CoverImage)
{
    const auto cover = book->coverImage();
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->image().size(), QSize(600, 800));
}

// Block elements end in a line break, which is why the heading and the first paragraph are two
// lines. An index past the spine gives empty text.
TEST_P(KRBookEpubTest, SpineTextIsPlain)
{
    const QString text = book->content()->documentText(3);
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Chapter 3: Putting It Together\nSand and water make mud.\n")));
    EXPECT_FALSE(text.contains(QLatin1Char('<')));
    EXPECT_TRUE(book->content()->documentHtml(3).contains("<p>Mud makes bricks.</p>"));
    EXPECT_EQ(book->content()->documentText(99), QString());
}

// A path is decoded and resolved before it is judged. "%2D" is just a dash, and ".." is accepted
// as long as it stays below the archive's root, as in "OEBPS/text/../images".
TEST_P(KRBookEpubTest, ImagePathsAreConfinedToTheBook)
{
    EXPECT_TRUE(book->image(QStringLiteral("OEBPS/images/fig-1-1.png")));
    EXPECT_TRUE(book->image(QStringLiteral("OEBPS/images/fig%2D1%2D1.png")));
    EXPECT_TRUE(book->image(QStringLiteral("OEBPS/text/../images/fig-1-1.png")));
    // "../OEBPS/images/fig-1-1.png" would name a real entry if the leading ".." were dropped, so a
    // path that climbs past the root must be refused and not cut to fit. The same holds when it
    // climbs halfway through or when the dots are written as "%2E%2E". A leading slash, a
    // backslash, an encoded null and an empty path are refused too.
    for (const char* refused : { "/OEBPS/images/fig-1-1.png", "../OEBPS/images/fig-1-1.png",
             "OEBPS/../../OEBPS/images/fig-1-1.png", "%2E%2E/OEBPS/images/fig-1-1.png", "file:///etc/passwd",
             "/etc/passwd", "OEBPS/images/missing.png", "OEBPS\\images\\fig-1-1.png",
             "OEBPS/images/fig-1-1.png%00.txt", "" }) {
        EXPECT_FALSE(book->image(QString::fromLatin1(refused))) << refused;
    }
    // The entry exists, so a resolved path alone is not enough to get a picture.
    EXPECT_FALSE(book->image(QStringLiteral("OEBPS/text/ch01.xhtml"))) << "not an image";
}

// The third argument chooses how the two texts are read: 1 as page labels, 0 as CFIs. The last
// argument leaves out the end page. With pages "1" to "2" the range stops at the start of page 3,
// or at the start of page 2 when the end is excluded. A text that cannot be resolved, or a kind
// such as 7, gives no range.
TEST_P(KRBookEpubTest, RangesFromPageLabelsAndCfis)
{
    const auto byLabel = book->createRange(QStringLiteral("1"), QStringLiteral("2"), 1, false);
    ASSERT_TRUE(byLabel);
    const auto pages = book->pageLabels();
    EXPECT_EQ(byLabel->start(), *pages.getBookLocation(pages.tokens()[2]));
    EXPECT_EQ(byLabel->end(), *pages.getBookLocation(pages.tokens()[4]))
        << "inclusive: to the start of page 3";
    const auto exclusive = book->createRange(QStringLiteral("1"), QStringLiteral("2"), 1, true);
    ASSERT_TRUE(exclusive);
    EXPECT_EQ(exclusive->end(), *pages.getBookLocation(pages.tokens()[3]));
    EXPECT_FALSE(book->createRange(QStringLiteral("1"), QStringLiteral("99"), 1, false));
    // There is no page labelled "0", so kind 2 does not read its texts as page labels.
    EXPECT_TRUE(book->createRange(QStringLiteral("0"), QStringLiteral("2"), 2, false));

    const KRBookLocation start(1, 5, QStringLiteral("ch01"));
    const KRBookLocation end(2, 7, QStringLiteral("ch02"));
    const auto byCfi = book->createRange(start.getCFI(), end.getCFI(), 0, false);
    ASSERT_TRUE(byCfi);
    EXPECT_EQ(byCfi->start(), start);
    EXPECT_EQ(byCfi->end(), end);
    // A spine step is twice the index plus two, so 40 means index 19, and this book ends at index
    // 3.
    EXPECT_FALSE(book->createRange(QStringLiteral("/6/40[x]!/4:0"), end.getCFI(), 0, false))
        << "no such spine item";
    EXPECT_FALSE(book->createRange(QStringLiteral("garbage"), end.getCFI(), 0, false));
    EXPECT_FALSE(book->createRange(start.getCFI(), end.getCFI(), 7, false));
}

INSTANTIATE_TEST_SUITE_P(Versions, KRBookEpubTest, ::testing::Values(EpubVersion::Epub3, EpubVersion::Epub2),
    [](const auto& info) { return versionName(info.param).toStdString(); });

namespace {

// One breakage with the refusal it must lead to. The detail is matched without regard to case, and
// it tells apart faults that share the same error case.
struct BrokenCase {
    Breakage breakage;
    BookOpenError::Case expected;
    const char* detail; // a piece of the error text
};

class EngineBrokenEpubTest : public ::testing::TestWithParam<std::tuple<BrokenCase, EpubVersion>> { };

} // namespace

// Each broken book is tried twice: opened directly, where it must throw, and through a KRBook,
// whose getters must answer empty instead.
TEST_P(EngineBrokenEpubTest, RefusedWithAClearError)
{
    const auto [broken, version] = GetParam();
    const QString path = writeBook(epubgen::sampleBook(version),
        QStringLiteral("broken-%1-%2").arg(epubgen::breakageName(broken.breakage), versionName(version)),
        broken.breakage);
    try {
        engine::EpubBook::open(path);
        // FAIL returns from the test, so the checks of the record below run only when the open was
        // refused.
        FAIL() << "opened a broken book";
    } catch (const BookOpenError& error) {
        EXPECT_EQ(error.errorCase(), broken.expected);
        // The message must name the file, so that a reader of the log can tell which book was
        // refused.
        EXPECT_TRUE(error.detail().contains(path)) << error.what();
        EXPECT_TRUE(error.detail().contains(QString::fromLatin1(broken.detail), Qt::CaseInsensitive))
            << error.what();
    }
    // A book record over the broken file answers empty, never throws.
    KRBookInfo info;
    info.identifier = QStringLiteral("broken");
    info.filePath = path;
    const KRBook book(info);
    // Being on the device depends on the file and not on whether it can be read.
    EXPECT_TRUE(book.isOnDevice());
    EXPECT_FALSE(book.content());
    EXPECT_FALSE(book.hasFigures());
    EXPECT_FALSE(book.hasPageLabels());
    EXPECT_TRUE(book.tableOfContents().tokens(1).empty());
    EXPECT_FALSE(book.coverImage());
    // openContent() passes the error on, where content() turns it into a null pointer. Callers
    // that need the reason have to use openContent().
    EXPECT_THROW(book.openContent(), BookOpenError);
}

// Seven breakages with two versions each make 14 tests. The two escaping paths share the word
// "outside", and an entry that declares a huge size is refused with the same words as the size
// limits further down.
INSTANTIATE_TEST_SUITE_P(Variants, EngineBrokenEpubTest,
    ::testing::Combine(
        ::testing::Values(
            BrokenCase { Breakage::NotAZip, BookOpenError::Case::ContentCorrupted, "not a zip" },
            BrokenCase { Breakage::MissingContainer, BookOpenError::Case::ContentCorrupted, "container.xml" },
            BrokenCase { Breakage::MissingOpf, BookOpenError::Case::ContentCorrupted, "content.opf" },
            BrokenCase { Breakage::BadOpfXml, BookOpenError::Case::ContentCorrupted, "well-formed" },
            BrokenCase { Breakage::PathEscape, BookOpenError::Case::ContentCorrupted, "outside" },
            BrokenCase { Breakage::AbsolutePath, BookOpenError::Case::ContentCorrupted, "outside" },
            BrokenCase {
                Breakage::HugeDeclaredEntry, BookOpenError::Case::ContentCorrupted, "more than allowed" }),
        ::testing::Values(EpubVersion::Epub3, EpubVersion::Epub2)),
    [](const auto& info) {
        return (
            epubgen::breakageName(std::get<0>(info.param).breakage) + versionName(std::get<1>(info.param)))
            .toStdString();
    });

// A malformed chapter does not stop the book from opening, whereas a malformed package document
// does, as BadOpfXml shows above.
TEST(EngineEpubTest, MalformedChapterIsReadByHtmlRules)
{
    const QString path
        = writeBook(epubgen::sampleBook(), QStringLiteral("bad-chapter"), Breakage::BadChapterXml);
    const auto book = engine::EpubBook::open(path);
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->documentText(0).startsWith(QStringLiteral("Preface")))
        << book->documentText(0).toStdString();
}

TEST(EngineEpubTest, EveryBreakageIsCovered)
{
    // Fails when the generator gains a breakage, so a new one cannot go without a case here
    // unnoticed. Seven are in the table above and BadChapterXml has its own test.
    EXPECT_EQ(epubgen::allBreakages().size(), 9u);
}

// Two failures are told apart: a path that leads to no file gives FileMissing, while a record
// without a path gives NotOnDevice.
TEST(EngineEpubTest, MissingFile)
{
    const QString path = QDir(bookFolder()).filePath(QStringLiteral("absent.epub"));
    try {
        engine::EpubBook::open(path);
        FAIL();
    } catch (const BookOpenError& error) {
        EXPECT_EQ(error.errorCase(), BookOpenError::Case::FileMissing);
    }
    KRBookInfo info;
    info.identifier = QStringLiteral("x");
    info.filePath = path;
    EXPECT_FALSE(KRBook(info).isOnDevice());
    KRBookInfo catalogueOnly;
    catalogueOnly.identifier = QStringLiteral("y");
    try {
        KRBook(catalogueOnly).openContent();
        FAIL();
    } catch (const BookOpenError& error) {
        EXPECT_EQ(error.errorCase(), BookOpenError::Case::NotOnDevice);
    }
}

// One oversized chapter is tried against three limits. The entry limit costs the reader that
// chapter alone; the total and the ratio refuse the whole book.
TEST(EngineEpubTest, DecompressedSizeIsCapped)
{
    epubgen::BookSpec spec = epubgen::sampleBook();
    spec.chapters[1].paragraphs.append(QString(200000, QLatin1Char('a'))); // compresses to almost nothing
    const QString path = writeBook(spec, QStringLiteral("bomb"));
    // A document over the entry limit stands as an empty chapter.
    engine::ArchiveLimits limits;
    // 65536 bytes, well under the 200000 letters of the added paragraph but enough for the other
    // chapters read here.
    limits.maxEntryBytes = 64 * 1024;
    const auto capped = engine::EpubBook::open(path, limits);
    EXPECT_TRUE(capped->isDocumentUnreadable(1));
    EXPECT_EQ(capped->documentText(1), QString());
    EXPECT_FALSE(capped->documentText(2).isEmpty());
    // The whole container over the total or the ratio is refused.
    const auto refused = [&](const engine::ArchiveLimits& bounds) {
        try {
            engine::EpubBook::open(path, bounds);
        } catch (const BookOpenError& error) {
            EXPECT_EQ(error.errorCase(), BookOpenError::Case::ContentCorrupted);
            return error.detail().contains(QStringLiteral("more than allowed"));
        }
        return false;
    };
    engine::ArchiveLimits total;
    // 102400 bytes, about half of what the long paragraph alone takes when unpacked.
    total.maxTotalBytes = 100 * 1024;
    EXPECT_TRUE(refused(total));
    engine::ArchiveLimits ratio;
    // Set together with the low ratio, because this small book passes the ratio check under the
    // default limits, as the last line shows.
    ratio.ratioFloorBytes = 0;
    ratio.maxInflateRatio = 2;
    EXPECT_TRUE(refused(ratio));
    EXPECT_NO_THROW(engine::EpubBook::open(path));
}

namespace {

// Keeps the text of warnings and drops messages with another flag. The mutex is needed because
// books read on pool workers can log while a test is running; whoever reads the list has to take
// it too.
class WarningRecorder : public logging::Sink {
public:
    void write(const logging::Message& m) override
    {
        std::lock_guard lock(mutex);
        if (m.flag == logging::FlagWarning)
            warnings.push_back(m.text);
    }
    std::mutex mutex;
    std::vector<std::string> warnings;
};

} // namespace

// A book whose chapters are all over the limit but one says so in two lines
// however many they are, at every opening.
TEST(EngineEpubTest, ABooksRepeatedFaultIsLoggedOnceWithItsCount)
{
    epubgen::BookSpec spec = epubgen::sampleBook();
    // A copy and not a reference, since growing the list below may move its elements.
    const epubgen::Chapter model = spec.chapters.back();
    // Text that does not compress, so that only the entry limit refuses it.
    QString noise;
    // A fixed seed gives the same text on each run. The product wraps at 32 bits, as unsigned
    // arithmetic does, and the letter is taken from the upper bits because the low bits of such a
    // generator repeat quickly. The first step gives 3554416254; shifted by 16 that is 54236, a
    // multiple of 26, so the first letter is "a".
    quint32 seed = 12345;
    for (int i = 0; i < 60000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += QChar(u'a' + (seed >> 16) % 26);
    }
    for (int i = 0; i < 100; ++i) {
        epubgen::Chapter chapter = model;
        // Each chapter gets an id of its own, so the copies do not clash in the package.
        chapter.id = QStringLiteral("extra-%1").arg(i);
        chapter.title = QStringLiteral("Extra %1").arg(i);
        chapter.paragraphs = { noise };
        chapter.figures.clear();
        chapter.sections.clear();
        spec.chapters.push_back(chapter);
    }
    const QString path = writeBook(spec, QStringLiteral("many-over-limit"));
    engine::ArchiveLimits limits;
    // Below the 60000 letters of each added chapter, so all hundred of them are over the limit.
    limits.maxEntryBytes = 50000;
    auto recorder = std::make_shared<WarningRecorder>();
    logging::Logger::shared().addSink(recorder);
    // The logger is shared by the whole process. The guard takes the recorder out even when an
    // ASSERT leaves the test early.
    const auto removeSink = qScopeGuard([&] { logging::Logger::shared().removeSink(recorder); });
    // Opened twice to show that the summary is given at each opening and not just at the first.
    for (int opening = 0; opening < 2; ++opening) {
        const auto book = engine::EpubBook::open(path, limits);
        ASSERT_TRUE(book);
        // The last spine entry is one of the added chapters, so it must stand as unreadable.
        EXPECT_TRUE(book->isDocumentUnreadable(book->spineCount() - 1));
    }
    // Declared after the guard, so the lock is released before the recorder is removed.
    std::lock_guard lock(recorder->mutex);
    int chapterLines = 0;
    bool counted = false;
    for (const std::string& line : recorder->warnings) {
        if (line.find("many-over-limit") == std::string::npos)
            continue; // another test's book, read in the background
        if (line.find("empty chapter") != std::string::npos)
            ++chapterLines;
        if (line.find(" spine documents missing or too large") != std::string::npos)
            counted = true;
    }
    // Two openings with up to two lines each make four. One line per chapter would give 200.
    EXPECT_LE(chapterLines, 4) << "one line and one count per opening";
    EXPECT_TRUE(counted);
}

// The getters must return at once with empty answers while the index is not ready, and give the
// real ones after it has been built.
TEST(EngineEpubTest, SynchronousGettersNeverParseOnTheCallersThread)
{
    const QString path = writeBook(epubgen::sampleBook(), QStringLiteral("sync-getters"));
    const auto book = KRBook::fromFile(path);
    // Hold every worker of the pool, so the index cannot be built yet.
    QThreadPool* pool = QThreadPool::globalInstance();
    // A shared future, because each blocking task needs its own copy and one set_value() has to
    // wake them all.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // As many tasks as the pool has threads. With one fewer, a free worker could build the index
    // and the empty answers below would depend on timing.
    const int workers = pool->maxThreadCount();
    for (int i = 0; i < workers; ++i)
        pool->start([released] { released.wait(); });
    EXPECT_FALSE(book->hasFigures());
    EXPECT_FALSE(book->hasPageLabels());
    EXPECT_TRUE(book->tableOfContents().tokens(1).empty());
    EXPECT_EQ(book->getChapterTitleForLocation(KRBookLocation(1, 0)), QString());
    EXPECT_FALSE(book->isIndexed());
    release.set_value();
    // The wait comes after the release; before it, no worker could have built the index.
    ASSERT_TRUE(book->index().get());
    EXPECT_TRUE(book->hasFigures());
    EXPECT_TRUE(book->hasPageLabels());
    EXPECT_EQ(
        book->getChapterTitleForLocation(KRBookLocation(1, 0)), QStringLiteral("Chapter 1: Grains of Sand"));
    pool->waitForDone();
}

// A worker that waits for the index must not wait for the index's own
// worker queued behind it: with one thread in the pool, that never runs.
TEST(EngineEpubTest, AWorkerWaitingForTheIndexBuildsItWhenThePoolHasNoOtherThread)
{
    const QString path = writeBook(epubgen::sampleBook(), QStringLiteral("one-thread"));
    const auto book = KRBook::fromFile(path);
    QThreadPool* pool = QThreadPool::globalInstance();
    // Lets earlier work finish, so that the single thread is not taken up by another test's book.
    pool->waitForDone();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    std::optional<std::size_t> chapters;
    auto subscription = book->loadTableOfContents({}).subscribe(
        [&](const KRTableOfContentsCollection& toc) { chapters = toc.tokens(1).size(); });
    // The figures wait for the index on the worker too, after the contents.
    std::optional<bool> figures;
    // Subscribed while the contents may still be loading, so both loads share the one thread and
    // neither may block the other for good.
    auto figureSubscription = book->loadFigures({}).subscribe(
        [&](const KRFigureCollection& all) { figures = !all.tokens().empty(); });
    const bool delivered = testsupport::waitUntil([&] { return chapters && figures; }, 10000);
    // Restored before the ASSERT, which would otherwise return and leave the tests that follow
    // with a single thread.
    pool->setMaxThreadCount(threads);
    ASSERT_TRUE(delivered);
    EXPECT_GT(*chapters, 0u);
    EXPECT_TRUE(*figures);
    EXPECT_TRUE(book->isIndexed());
    pool->waitForDone();
}

// Whether a book has page labels is told without waiting for its package:
// nothing while the package is held on its worker, the answer on the main
// thread once it is read; and the labels loaded meanwhile are those of the
// index, waited for on the worker, not the none of a book not indexed yet.
TEST(EngineEpubTest, PageLabelsAreToldWithoutWaitingForThePackage)
{
    const struct {
        const char* name;
        bool pageList;
    } cases[] = { { "declared-labels", true }, { "declared-no-labels", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto spec = epubgen::sampleBook();
        spec.pageList = c.pageList;
        KRBookInfo info;
        info.identifier = QString::fromUtf8(c.name);
        info.filePath = writeBook(spec, QString::fromUtf8(c.name));
        const KRBook book(info);
        // Created before the two loads start, or a worker could read the package before the hold
        // is in place.
        testsupport::HeldEpubOpening held;
        std::optional<bool> declared;
        auto declaration = book.loadDeclaresPageLabels().subscribe([&](bool has) { declared = has; });
        // The outer optional tells whether the load has delivered, the inner one whether the book
        // has labels. A book without a page list thus ends as a filled outer and an empty inner
        // value.
        std::optional<std::optional<KRPageLabelCollection>> labels;
        auto loading = book.loadPageLabels().subscribe(
            [&](const std::optional<KRPageLabelCollection>& collection) { labels = collection; });
        EXPECT_FALSE(book.declaresPageLabels().has_value()) << "the package is still being read";
        // Waiting 50 ms gives an answer sent too early the chance to arrive.
        EXPECT_FALSE(testsupport::waitUntil([&] { return declared.has_value(); }, 50));
        held.release();
        ASSERT_TRUE(testsupport::waitUntil([&] { return declared && labels; }));
        EXPECT_EQ(*declared, c.pageList);
        EXPECT_EQ(book.declaresPageLabels(), std::optional<bool>(c.pageList)) << "known from now on";
        EXPECT_EQ(labels->has_value(), c.pageList);
        if (c.pageList) {
            EXPECT_FALSE((*labels)->tokens().empty());
        }
        // Ends the work of this case before the next one puts a new hold on opening.
        QThreadPool::globalInstance()->waitForDone();
    }
}

// Each demo book must fill the views that depend on the index: figures, page labels, a cover and
// at least three chapters.
TEST(EngineEpubTest, DemoBooksOpen)
{
    for (const auto& spec : epubgen::demoBooks()) {
        const QString path = writeBook(spec, QStringLiteral("demo-") + spec.isbn);
        const auto book = KRBook::fromFile(path);
        EXPECT_EQ(book->getIdentifier(), spec.isbn);
        EXPECT_EQ(book->getMetadata()->getTitle(), spec.title);
        EXPECT_EQ(book->getMetadata()->getAuthors(), spec.authors);
        ASSERT_TRUE(book->index().get());
        EXPECT_TRUE(book->hasFigures()) << spec.title.toStdString();
        EXPECT_TRUE(book->hasPageLabels()) << spec.title.toStdString();
        EXPECT_TRUE(book->coverImage());
        EXPECT_GE(book->tableOfContents().tokensForLevel(3).size(), 3u) << spec.title.toStdString();
    }
}

// A default-made record has neither metadata nor a file. Each getter must cope with that by an
// empty text, an empty list or a null result, so callers need no check of their own.
TEST(KRBookTest, EmptyBookAnswersEmpty)
{
    const KRBook book;
    EXPECT_EQ(book.getIdentifier(), QString());
    EXPECT_FALSE(book.isSideLoaded());
    EXPECT_FALSE(book.isOnDevice());
    EXPECT_FALSE(book.hasPageLabels());
    EXPECT_FALSE(book.hasFigures());
    EXPECT_EQ(book.getContentKind(), 0);
    EXPECT_FALSE(book.getMetadata());
    EXPECT_EQ(book.getVersion(), QString());
    EXPECT_FALSE(book.content());
    EXPECT_TRUE(book.tableOfContents().tokens(1).empty());
    EXPECT_TRUE(book.pageLabels().tokens().empty());
    EXPECT_TRUE(book.figures().tokens().empty());
    EXPECT_EQ(book.getPageLabelForLocation(KRBookLocation()), QString());
    EXPECT_EQ(book.getChapterTitleForLocation(KRBookLocation()), QString());
    EXPECT_FALSE(book.coverImage());
    EXPECT_FALSE(book.image(QStringLiteral("a.png")));
    EXPECT_FALSE(book.createRange(QStringLiteral("1"), QStringLiteral("2"), 1, false));
}

// compare() gives 0 when this location comes before the other, 1 when they are equal and 2 when it
// comes after. It is not the usual negative, zero and positive, so a test such as "compare() < 0"
// would be wrong. The document id does not count: two locations with the same index and offset are
// equal.
TEST(KRBookLocationTest, CompareCodesAndOrder)
{
    const KRBookLocation a(1, 10);
    const KRBookLocation b(1, 11);
    const KRBookLocation c(2, 0);
    EXPECT_EQ(a.compare(b), 0);
    EXPECT_EQ(a.compare(KRBookLocation(1, 10, QStringLiteral("other id"))), 1);
    EXPECT_EQ(c.compare(b), 2);
    EXPECT_LT(b, c);
}

// The spine index becomes an even step: index 3 gives 2 * (3 + 1) = 8, hence "/6/8". The id holds
// "^", "[" and "]", which have a meaning in a CFI and are escaped there, so it checks that writing
// and reading undo each other.
TEST(KRBookLocationTest, CfiRoundTrip)
{
    const KRBookLocation location(3, 117, QStringLiteral("chap^03[x]"));
    const QString cfi = location.getCFI();
    EXPECT_TRUE(cfi.startsWith(QStringLiteral("/6/8[")));
    const auto back = KRBookLocation::fromCFI(cfi);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, location);
    EXPECT_EQ(back->documentId(), location.documentId());
    // A path with more steps behind the "!" is accepted, and its offset is read all the same.
    EXPECT_EQ(KRBookLocation::fromCFI(QStringLiteral("/6/8[chap03]!/4/2:117"))->offset(), 117);
    // Refused are an odd spine step, the step 0, a path without an offset, an offset too large for
    // 32 bits, and texts that are no CFI.
    for (const char* bad :
        { "", "/6/7[x]!/4:1", "/6/0!/4:1", "/6/8[x]!/4", "/6/8[x]!/4:99999999999", "hello" })
        EXPECT_FALSE(KRBookLocation::fromCFI(QString::fromLatin1(bad))) << bad;
}

// Ranges include their start and exclude their end, so two ranges that only touch at offset 10 do
// not overlap. An empty range inside another one does count as overlapping.
TEST(KRBookLocationTest, RangesOverlap)
{
    const KRBookTextRange r(KRBookLocation(1, 0), KRBookLocation(1, 10));
    EXPECT_TRUE(r.contains(KRBookLocation(1, 0)));
    EXPECT_FALSE(r.contains(KRBookLocation(1, 10)));
    EXPECT_TRUE(r.overlaps(KRBookTextRange(KRBookLocation(1, 9), KRBookLocation(2, 0))));
    EXPECT_FALSE(r.overlaps(KRBookTextRange(KRBookLocation(1, 10), KRBookLocation(2, 0))));
    EXPECT_TRUE(r.overlaps(KRBookTextRange(KRBookLocation(1, 5), KRBookLocation(1, 5))));
}

// The href is resolved against the base folder, percent signs are decoded and the fragment is
// split off. An unusable href gives no result rather than a corrected path.
TEST(EngineArchivePathTest, ResolvesAndConfines)
{
    struct Case {
        const char* href;
        const char* base;
        const char* path; // nullptr = refused
        const char* fragment;
    };
    // In "a%2F..%2F..%2Fx" the slashes show up after decoding as "a/../../x", which climbs past
    // the root, so the check has to follow the decoding. "a%zzb" and "a%" are broken escapes,
    // "%FF" is not valid UTF-8, and "folder/" names no file. The query of "ch01.xhtml?x=1" is
    // dropped.
    const Case cases[] = {
        { "text/ch01.xhtml", "OEBPS/", "OEBPS/text/ch01.xhtml", "" },
        { "../images/a.png", "OEBPS/text/", "OEBPS/images/a.png", "" }, { "./a/./b.png", "", "a/b.png", "" },
        { "c%20d.png", "OEBPS/", "OEBPS/c d.png", "" },
        { "ch01.xhtml#sec%201", "OEBPS/", "OEBPS/ch01.xhtml", "sec 1" },
        { "ch01.xhtml?x=1", "OEBPS/", "OEBPS/ch01.xhtml", "" },
        { "#frag", "OEBPS/", "OEBPS/doc.xhtml", "frag" }, { "../x", "", nullptr, nullptr },
        { "../../x", "OEBPS/", nullptr, nullptr }, { "a/../../x", "", nullptr, nullptr },
        { "%2e%2e/x", "", nullptr, nullptr }, { "a%2F..%2F..%2Fx", "", nullptr, nullptr },
        { "/etc/passwd", "OEBPS/", nullptr, nullptr }, { "%2Fetc%2Fpasswd", "", nullptr, nullptr },
        { "http://example.com/a.png", "", nullptr, nullptr }, { "file:///etc/passwd", "", nullptr, nullptr },
        { "C:/x", "", nullptr, nullptr }, { "//host/x", "", nullptr, nullptr },
        { "a\\b", "", nullptr, nullptr }, { "a%5Cb", "", nullptr, nullptr },
        { "a%00b", "", nullptr, nullptr }, { "a%zzb", "", nullptr, nullptr }, { "a%", "", nullptr, nullptr },
        { "%FF", "", nullptr, nullptr }, { "folder/", "", nullptr, nullptr },
        { "", "", "OEBPS/doc.xhtml", "" }, // the document itself, as in any URL
    };
    for (const Case& c : cases) {
        const auto result = engine::resolveArchiveHref(
            QString::fromUtf8(c.href), QString::fromUtf8(c.base), QStringLiteral("OEBPS/doc.xhtml"));
        if (!c.path) {
            EXPECT_FALSE(result) << c.href << " -> " << (result ? result->path.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(result) << c.href;
        EXPECT_EQ(result->path, QString::fromUtf8(c.path)) << c.href;
        EXPECT_EQ(result->fragment, QString::fromUtf8(c.fragment)) << c.href;
    }
    // Without the path of the current document, a bare fragment and an empty href have nothing to
    // refer to.
    EXPECT_FALSE(engine::resolveArchiveHref(QStringLiteral("#frag"), QString()));
    EXPECT_FALSE(engine::resolveArchiveHref(QString(), QString()));
}

TEST(EngineContentDocumentTest, TextAnchorsEntitiesAndFigures)
{
    // The sample packs the cases into one chapter: runs of spaces, a line break, preformatted
    // text, HTML entities that plain XML does not define, and three figures, of which the one with
    // the absolute path must be left out.
    const QByteArray xhtml = R"(<?xml version="1.0"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>T&amp;C</title><style>p { x: y }</style></head>
<body><h1 id="top">Heading</h1>
<p>One&nbsp;two   three
   four<br/>five</p>
<pre>  keep   this  </pre>
<figure id="f1"><img src="../img/a%20b.png" alt="Alt &mdash; text"/>
<figcaption><h4>Figure 1</h4> Body <em>text</em>.</figcaption></figure>
<figure><img src="/abs.png" alt="refused"/></figure>
<figure><svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><image xlink:href="b.png"/></svg>
<figcaption>Only a caption</figcaption></figure>
<p id="end">End</p><script>ignored()</script></body></html>)";
    engine::EpubContentDocument doc;
    QString error;
    ASSERT_TRUE(engine::parseContentDocument(xhtml, QStringLiteral("OEBPS/text/c.xhtml"), &doc, &error))
        << error.toStdString();
    EXPECT_EQ(doc.title, QStringLiteral("T&C"));
    // Spaces and line breaks in the source shrink to one space, so "two   three" and "four" end up
    // on one line. The non-breaking space stays, "br" starts a new line, and "pre" keeps its
    // spaces.
    EXPECT_TRUE(
        doc.text.startsWith(QStringLiteral("Heading\nOne\u00a0two three four\nfive\n  keep   this  \n")))
        << doc.text.toStdString();
    EXPECT_FALSE(doc.text.contains(QStringLiteral("ignored")));
    EXPECT_FALSE(doc.text.contains(QStringLiteral("x: y")));
    EXPECT_EQ(doc.anchors.value(QStringLiteral("top")), 0);
    EXPECT_TRUE(doc.text.mid(doc.anchors.value(QStringLiteral("end"))).startsWith(QStringLiteral("End")));
    ASSERT_EQ(doc.figures.size(), 2u);
    EXPECT_EQ(doc.figures[0].imagePath, QStringLiteral("OEBPS/img/a b.png"));
    EXPECT_EQ(doc.figures[0].altText, QStringLiteral("Alt \u2014 text"));
    EXPECT_EQ(doc.figures[0].captionTitle, QStringLiteral("Figure 1"));
    EXPECT_EQ(doc.figures[0].captionBody, QStringLiteral("Body text."));
    // The picture sits inside an SVG and is still found, resolved against the chapter's own
    // folder.
    EXPECT_EQ(doc.figures[1].imagePath, QStringLiteral("OEBPS/text/b.png"));
    // A caption without a heading becomes the title as a whole and leaves the body empty.
    EXPECT_EQ(doc.figures[1].captionTitle, QStringLiteral("Only a caption"));
    EXPECT_EQ(doc.figures[1].captionBody, QString());

    // Malformed documents are read by HTML rules.
    engine::EpubContentDocument lenient;
    EXPECT_TRUE(engine::parseContentDocument(
        "<html><body><p>open</body></html>", QStringLiteral("x.xhtml"), &lenient, &error));
    EXPECT_EQ(lenient.text, QStringLiteral("open"));
    engine::EpubContentDocument unknown;
    EXPECT_TRUE(engine::parseContentDocument(
        "<html><body>&unknownentity;</body></html>", QStringLiteral("x.xhtml"), &unknown, &error));
    // An entity nobody knows stays in the text as written, so the reader loses nothing.
    EXPECT_EQ(unknown.text, QStringLiteral("&unknownentity;"));
}

// Each entity from b to h is ten references to the one before it, so a single "&h;" would stand
// for 10 to the 7th copies of the text of a.
TEST(EngineContentDocumentTest, EntityExpansionIsBounded)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE html [\n<!ENTITY a "
                     "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n";
    const char* previous = "a";
    const char* names[] = { "b", "c", "d", "e", "f", "g", "h" };
    for (const char* name : names) {
        xml += QByteArray("<!ENTITY ") + name + " \"";
        for (int i = 0; i < 10; ++i)
            xml += QByteArray("&") + previous + ";";
        xml += "\">\n";
        // The entity just written becomes the one the next entity repeats.
        previous = name;
    }
    xml += "]>\n<html><body><p>&h;</p></body></html>";
    // XML rules refuse the expansion; HTML rules expand no declared entity.
    engine::EpubContentDocument doc;
    QString error;
    ASSERT_TRUE(engine::parseContentDocument(xml, QStringLiteral("bomb.xhtml"), &doc, &error));
    // The parse has to succeed and still stay small, so the chapter opens without the expansion.
    EXPECT_LT(doc.text.size(), 1000);
}
