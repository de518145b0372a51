/*
 * Prints ranges of a book's pages end to end: the book turns two page labels into addresses, a
 * loopback HTTP server answers them with PNG images, and a SQLite store remembers the ranges asked
 * for. The fixture gives a test a database file of its own, a listening server and a book tied to
 * both. Answers come asynchronously, so tests wait on the event loop and then look at plain
 * values. The last test needs no server or store: it checks by a table how page starts become text
 * spans.
 */
#include "PageViewFixture.h"

#include "EpubGenerator.h"
#include "engine/books/BookNavigation.h"
#include "engine/books/KRBook.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/pageview/PrintImages.h"
#include "engine/service/LoopbackHttpServer.h"
#include "engine/service/PrintPageServer.h"
#include "engine/service/ServiceErrors.h"
#include "engine/storage/KRAppDataStore.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace engine;

// What a stream had delivered when the wait was over. A later value replaces an earlier one;
// errorCode stays 0 without an error and is -1 for an error that is not a ReactiveTessalyError.
template <class T> struct Outcome {
    std::optional<T> value;
    int errorCode = 0;
    bool ended = false;
};

// The callbacks share ownership of the outcome, so one that fires after the wait has given up
// still writes to live memory. After 10 seconds without an end the test is marked as failed but
// goes on, and the value may be empty: check it before reading through it.
template <class T> Outcome<T> await(const rx::Observable<T>& stream)
{
    auto out = std::make_shared<Outcome<T>>();
    auto sub = stream.subscribe([out](const T& v) { out->value = v; },
        [out](const rx::Error& e) {
            const auto* coded = e.as<ReactiveTessalyError>();
            out->errorCode = coded ? coded->code() : -1;
            out->ended = true;
        },
        [out] { out->ended = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return out->ended; }, 10000));
    return *out;
}

struct Fetched {
    int status = 0;
    QByteArray body;
};

// The manager is declared before the reply so that the reply is destroyed first. Without an HTTP
// answer the status attribute is missing and reads as 0, which no expected status equals.
Fetched get(const QString& url)
{
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
    return { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll() };
}

class PrintDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrintImages::installAsPrintPageRenderer();
        const QString name
            = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        dbPath = QDir(testsupport::scratchDir()).filePath(QStringLiteral("print-%1.sqlite").arg(name));
        // SQLite keeps its write-ahead log and shared memory beside the database under these
        // suffixes; a log left by an earlier run could bring old records back into the new file.
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(dbPath + QLatin1String(suffix));
        ASSERT_TRUE(server.listen());
        pages = PrintPageServer::create(&server);
        openStore();
        book = bookAt(pageviewtest::writeBook(epubgen::sampleBook(), QStringLiteral("print-sample")));
    }
    // Drops the store and closes the database before opening the same file again, so it also
    // stands for a restart of the program. A book made earlier still holds the old store and has
    // to be made anew with bookAt.
    void openStore()
    {
        store.reset();
        if (app)
            app->close();
        app = KRAppDataStore::open(dbPath);
        store = HighlightStore::create(app->database(), QStringLiteral("user-1"));
    }
    std::shared_ptr<KRBook> bookAt(const QString& path)
    {
        auto b = KRBook::fromFile(path, QStringLiteral("book-1"));
        b->setUserData(store);
        b->setPrintPages(pages);
        return b;
    }
    std::vector<KRPrintRangeHistoryRecord> history()
    {
        return await(book->getPrintHistory()).value.value_or(std::vector<KRPrintRangeHistoryRecord> {});
    }

    QString dbPath;
    LoopbackHttpServer server;
    std::shared_ptr<PrintPageServer> pages;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<HighlightStore> store;
    std::shared_ptr<KRBook> book;
};

TEST_F(PrintDataTest, EachAddressAnswersItsPageAsA150DpiPng)
{
    const auto result = await(book->loadPrintData(QStringLiteral("i"), QStringLiteral("2")));
    ASSERT_TRUE(result.value);
    ASSERT_EQ(result.value->size(), 4u);
    const QRegularExpression shape(
        QStringLiteral("^http://127\\.0\\.0\\.1:%1/print/([0-9a-f]{32})/(\\d+)\\.png$").arg(server.port()));
    QString token;
    // File numbers count from 1 within the job whatever the labels are: the page labelled i is
    // 1.png and the one labelled 2 is 4.png. All four addresses carry the token of the first.
    for (std::size_t n = 0; n < result.value->size(); ++n) {
        const auto match = shape.match(result.value->at(n).url);
        ASSERT_TRUE(match.hasMatch()) << result.value->at(n).url.toStdString();
        EXPECT_EQ(match.captured(2).toInt(), static_cast<int>(n + 1));
        if (n == 0)
            token = match.captured(1);
        EXPECT_EQ(match.captured(1), token);
    }
    std::vector<QImage> images;
    for (const auto& record : *result.value) {
        const auto answer = get(record.url);
        EXPECT_EQ(answer.status, 200);
        QImage image;
        ASSERT_TRUE(image.loadFromData(answer.body, "PNG"));
        // Letter paper of 8.5 by 11 inches at 150 dots: 8.5 * 150 = 1275 and 11 * 150 = 1650. PNG
        // stores dots per metre, hence the factor 0.0254 and the rounding.
        EXPECT_EQ(image.size(), QSize(1275, 1650));
        EXPECT_EQ(qRound(image.dotsPerMeterX() * 0.0254), 150);
        images.push_back(image);
    }
    EXPECT_NE(images[0], images[2]); // different pages
    // A second job has its own token.
    const auto again = await(book->loadPrintData(QStringLiteral("1"), QStringLiteral("1")));
    ASSERT_TRUE(again.value);
    ASSERT_EQ(again.value->size(), 1u);
    EXPECT_FALSE(again.value->front().url.contains(token));
}

TEST_F(PrintDataTest, AddressesOutsideALiveJobAnswerNotFound)
{
    const auto result = await(book->loadPrintData(QStringLiteral("1"), QStringLiteral("2")));
    ASSERT_TRUE(result.value);
    const QString url = result.value->front().url;
    const QString base = server.baseUrl().toString();
    // In turn: a number past the job's two pages, the number before the first, a made-up token,
    // and a path that climbs out of the print folder.
    for (const QString& wrong : { QString(url).replace(QStringLiteral("/1.png"), QStringLiteral("/3.png")),
             QString(url).replace(QStringLiteral("/1.png"), QStringLiteral("/0.png")),
             base + QStringLiteral("print/0123456789abcdef0123456789abcdef/1.png"),
             base + QStringLiteral("print/../1.png") })
        EXPECT_EQ(get(wrong).status, 404) << wrong.toStdString();
}

TEST_F(PrintDataTest, RefusedRangesFailWith1014AndAreNotRecorded)
{
    struct Case {
        const char* from;
        const char* to;
    };
    for (const Case& c : { Case { "x", "1" }, Case { "1", "x" }, Case { "2", "i" }, Case { "IV", "iv" } }) {
        const auto result = await(book->loadPrintData(QString::fromUtf8(c.from), QString::fromUtf8(c.to)));
        EXPECT_FALSE(result.value) << c.from << "-" << c.to;
        EXPECT_EQ(result.errorCode, ReactiveTessalyError::PrintRangeRefused) << c.from << "-" << c.to;
    }
    EXPECT_TRUE(history().empty());
}

TEST_F(PrintDataTest, MoreThan200PagesAreRefused)
{
    // One page label for every paragraph: 201 labels in one chapter.
    epubgen::BookSpec spec = epubgen::sampleBook();
    spec.paragraphsPerPage = 1;
    epubgen::Chapter chapter;
    chapter.id = QStringLiteral("long");
    chapter.title = QStringLiteral("Long");
    // A few paragraphs to spare, so that the 201 labels needed below are there. A range includes
    // both ends: 1 to 201 is 201 pages and refused, 2 to 201 is 200 and just allowed.
    for (int n = 0; n < 205; ++n)
        chapter.paragraphs.append(QStringLiteral("Paragraph %1.").arg(n));
    spec.chapters = { chapter };
    book = bookAt(pageviewtest::writeBook(spec, QStringLiteral("print-201")));
    const auto all = book->openContent()->pageTargets();
    ASSERT_GE(all.size(), 201u);
    ASSERT_EQ(all[0].label, QStringLiteral("1"));
    EXPECT_EQ(await(book->loadPrintData(QStringLiteral("1"), QStringLiteral("201"))).errorCode,
        ReactiveTessalyError::PrintRangeRefused);
    const auto most = await(book->loadPrintData(QStringLiteral("2"), QStringLiteral("201")));
    ASSERT_TRUE(most.value);
    EXPECT_EQ(most.value->size(), 200u);
}

TEST_F(PrintDataTest, HistoryIsNewestFirstKeepsDuplicatesAndTheLatest50)
{
    for (const auto& [from, to] : { std::pair { "i", "2" }, { "1", "1" }, { "i", "2" } })
        ASSERT_TRUE(await(book->loadPrintData(QString::fromUtf8(from), QString::fromUtf8(to))).value);
    EXPECT_EQ(
        history(), (std::vector<KRPrintRangeHistoryRecord> { { "i", "2" }, { "1", "1" }, { "i", "2" } }));

    // Fifty newer records push out the three made through the book above: 49 is then the newest
    // and 0 the oldest that is kept.
    for (int n = 0; n < 50; ++n)
        store->recordPrintRange(QStringLiteral("book-1"), QString::number(n), QStringLiteral("9"));
    openStore(); // a restart
    book = bookAt(book->filePath());
    const auto kept = history();
    ASSERT_EQ(kept.size(), 50u);
    EXPECT_EQ(kept.front().from, QStringLiteral("49"));
    EXPECT_EQ(kept.back().from, QStringLiteral("0"));
    // Another book's history is its own.
    auto other = KRBook::fromFile(book->filePath(), QStringLiteral("book-2"));
    other->setUserData(store);
    EXPECT_TRUE(await(other->getPrintHistory()).value->empty());
}

// A book made without a file, store or page server still answers: the range is refused, and the
// history is an empty list instead of an error.
TEST_F(PrintDataTest, TheEmptyBookRefusesEveryRange)
{
    KRBook empty;
    EXPECT_EQ(await(empty.loadPrintData(QStringLiteral("1"), QStringLiteral("1"))).errorCode,
        ReactiveTessalyError::PrintRangeRefused);
    EXPECT_TRUE(await(empty.getPrintHistory()).value->empty());
}

} // namespace

// The pages a range prints: each span once, from a page's start to the next
// later start of any page.
TEST(PrintPageSpans, EachPageOnceFromItsStartToTheNextLaterStart)
{
    using engine::BookNavigation;
    using engine::PageNode;
    const KRBookLocation end(9, 0);
    const auto at
        = [](int spine, int offset) { return std::optional<KRBookLocation>(KRBookLocation(spine, offset)); };
    const auto span = [](KRBookLocation from, KRBookLocation to) { return KRBookTextRange(from, to); };
    struct Case {
        const char* name;
        std::vector<PageNode> pages;
        int first;
        int last;
        std::vector<KRBookTextRange> spans;
    };
    // first and last are places in the list, both included. A page's end is sought among all
    // pages, not just those asked for: in the case out of book order, 1 at (1, 0) ends at (2, 0)
    // though page 2 is not printed. It must also be strictly later, so 2 at (1, 500) skips 3 at
    // the same place and ends at (2, 0).
    const std::vector<Case> cases = {
        { "pages in order", { { "1", at(1, 0) }, { "2", at(1, 500) }, { "3", at(2, 0) } }, 0, 2,
            { span({ 1, 0 }, { 1, 500 }), span({ 1, 500 }, { 2, 0 }), span({ 2, 0 }, end) } },
        { "two labels at one place print it once",
            { { "1", at(1, 0) }, { "2", at(1, 500) }, { "3", at(1, 500) }, { "4", at(2, 0) } }, 0, 3,
            { span({ 1, 0 }, { 1, 500 }), span({ 1, 500 }, { 2, 0 }), span({ 2, 0 }, end) } },
        { "a page without a place adds nothing",
            { { "1", at(1, 0) }, { "x", std::nullopt }, { "2", at(1, 500) } }, 0, 2,
            { span({ 1, 0 }, { 1, 500 }), span({ 1, 500 }, end) } },
        { "the list out of book order ends each page at the next later start",
            { { "i", at(3, 0) }, { "1", at(1, 0) }, { "2", at(2, 0) } }, 0, 1,
            { span({ 3, 0 }, end), span({ 1, 0 }, { 2, 0 }) } },
        { "a part of the list", { { "1", at(1, 0) }, { "2", at(1, 500) }, { "3", at(2, 0) } }, 1, 1,
            { span({ 1, 500 }, { 2, 0 }) } },
        { "positions outside the list are held to it", { { "1", at(1, 0) }, { "2", at(1, 500) } }, -4, 99,
            { span({ 1, 0 }, { 1, 500 }), span({ 1, 500 }, end) } },
        { "no pages", {}, 0, 3, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BookNavigation nav({}, c.pages, KRBookLocation(0, 0), end);
        EXPECT_EQ(nav.pageSpans(c.first, c.last), c.spans);
    }
}
