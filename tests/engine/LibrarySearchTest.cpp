/*
 * Checks how a query is folded and split into words, how those words are matched in a text, and
 * how a signed-in library answers searches with them. The first tests call the search functions
 * directly; the others share a fixture that signs in to a local service and refreshes the library.
 * Each asynchronous call goes through record() and waitForEnd(), and its values or error are read
 * after that. Content search has an order to keep: a book must be downloaded and indexed before it
 * can be found. The last tests use the same session for covers, device copies, the store address
 * and assignments.
 */
#include "SessionTestSupport.h"

#include "EpubGenerator.h"
#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/library/KRBookSearch.h"
#include "engine/library/KRLibrary.h"
#include "engine/session/KRUser.h"
#include "engine/study/KRAssignmentService.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

using namespace sessiontest;
using namespace servicetest;

namespace {

using Results = std::vector<std::shared_ptr<KRBookSearchResults>>;

// A signed-in library whose first book is a real EPUB (the sample book),
// downloaded to the device.
class LibrarySearchTest : public ::testing::Test {
protected:
    // The EPUB is written over the service's file before the sign-in, with kBookA as its ISBN, so
    // the catalogue entry and the file agree. The refresh comes last because book() finds nothing
    // to work on until the library has its list. A fatal failure here keeps the test body from
    // running.
    void SetUp() override
    {
        auto spec = epubgen::sampleBook();
        spec.isbn = kBookA;
        ASSERT_TRUE(epubgen::writeEpub(spec, h.fixture.path("cloud/book-a.epub")));
        ASSERT_TRUE(h.signIn());
        library = h.session->currentUser()->getLibrary();
        auto refreshed = record(library->refresh());
        ASSERT_TRUE(waitForEnd(refreshed));
    }

    // Looks the book up at each call, so a test sees what the library holds now and not an object
    // kept from before a download or a removal.
    std::shared_ptr<KRBook> book(const QString& id) const { return library->getBook(id); }

    // An error ends the stream too, so the end alone is not enough: completed tells that the
    // download succeeded.
    bool download(const QString& id)
    {
        auto r = record(library->download(book(id)));
        return waitForEnd(r) && r->completed;
    }

    // Gives the first list the search emits. A search that ends without a value reads as one
    // without results, while an error fails the test here.
    Results run(const rx::Observable<Results>& search)
    {
        auto r = record(search);
        EXPECT_TRUE(waitForEnd(r));
        EXPECT_FALSE(r->error.has_value());
        return r->values.empty() ? Results {} : r->values.front();
    }

    // kBookB is part of each search but is not downloaded in these tests, so content hits can come
    // from kBookA alone.
    std::vector<std::shared_ptr<KRBook>> all() const { return { book(kBookA), book(kBookB) }; }

    // Declared before library and so destroyed after it: the test's pointer to the library is
    // released while the session still exists.
    SessionHarness h;
    std::shared_ptr<KRLibrary> library;
};

} // namespace

TEST(LibrarySearchWords, OneRuleForEveryQuery)
{
    struct Case {
        QString query;
        QStringList words;
    };
    // Case and accents are folded, and quotes and asterisks only separate words, so OR is a word
    // like another. Of a repeated word the later one is kept: "ce cell ce" gives cell, ce. The
    // place matters because the last word may still be half typed and is matched as a prefix.
    const std::vector<Case> cases {
        { "Sand", { "sand" } },
        { "  CÉLL   biology ", { "cell", "biology" } },
        { "naïve café", { "naive", "cafe" } },
        { "\"sand\" OR *", { "sand", "or" } },
        { "sand sand", { "sand" } },
        { "ce cell ce", { "cell", "ce" } }, // the last word typed stays last
        { "cafe\u0301 au", { "cafe", "au" } }, // a combining accent is part of its letter
        { "   ", {} },
        { "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::searchWords(c.query), c.words) << c.query.toStdString();
}

TEST(LibrarySearchWords, MatchesStartAtWordStartsAndKeepTheTextLength)
{
    const QString text = QStringLiteral("Sandy sand, quicksand and SÁND.");
    // Matches are given as a start and a length in the text as written, and the equal length lets
    // positions in the folded text serve for it: "SÁND" and "sand" both take 4 places.
    EXPECT_EQ(engine::foldForSearch(text).size(), text.size());
    // "Sandy" counts because a single word is also the last word and so matches a word's
    // beginning. "quicksand" does not, as its "sand" starts inside the word.
    const auto matches = engine::findWordMatches(text, { "sand" });
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(text.mid(matches[0].first, matches[0].second), "Sand");
    EXPECT_EQ(text.mid(matches[1].first, matches[1].second), "sand");
    EXPECT_EQ(text.mid(matches[2].first, matches[2].second), "SÁND");
}

TEST(LibrarySearchWords, AsciiFoldsAsItsAccentedFormsDo)
{
    // Plain ASCII takes a shortcut; it must fold as the Unicode rule folds the
    // same letters written otherwise.
    for (char16_t u = 0; u < 0x80; ++u) {
        // Runs through all 128 ASCII characters, control characters included, with Qt's own case
        // folding as the measure.
        const QString ascii(QChar { u });
        EXPECT_EQ(engine::foldForSearch(ascii), ascii.toCaseFolded()) << int(u);
    }
    // These letters lie outside ASCII and cannot take the shortcut, so both ways of folding have
    // to meet at "aeiou".
    EXPECT_EQ(engine::foldForSearch(QStringLiteral("ÀÉÎÕÜ")), engine::foldForSearch(QStringLiteral("aeiou")));
}

TEST(LibrarySearchWords, EarlierWordsMatchWholeWordsTheLastAlsoAPrefix)
{
    struct Case {
        QString text;
        QStringList words;
        QStringList matched;
    };
    // The first two rows differ only in the order of the words: "sand" before another word skips
    // "Sandy", and as the last word it takes both. A combining accent belongs to the match, so
    // "cafei" covers six places of the text for five letters. A hyphen ends a word, which lets
    // "born" match the start of "borne".
    const std::vector<Case> cases {
        { "Sandy sand", { "sand", "x" }, { "sand" } },
        { "Sandy sand", { "x", "sand" }, { "Sand", "sand" } },
        { "cafe\u0301s and cafe\u0301", { "cafe", "x" }, { "cafe\u0301" } },
        { "cafe\u0301ine", { "cafei" }, { "cafe\u0301i" } },
        { "water-borne", { "water", "born" }, { "water", "born" } },
    };
    for (const auto& c : cases) {
        QStringList matched;
        for (const auto& [start, length] : engine::findWordMatches(c.text, c.words))
            matched << c.text.mid(start, length);
        // The lists are compared in order, so the matches also have to come in the order of the
        // text and not in that of the query.
        EXPECT_EQ(matched, c.matched) << c.text.toStdString();
    }
}

TEST(LibrarySearchWords, TheTermLocatorCutsThePassageIntoSegments)
{
    KRBookTextTermLocator locator({ "sand" });
    const auto records = locator.locateTermsInText("Sand is everywhere, sand!");
    // A record pairs the text before a match with the match itself. Two matches give three
    // records, since the last one holds the rest of the passage with an empty term. Put together
    // in order, they give the whole passage again.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (KRBookSearchTermRecord { "", "Sand" }));
    EXPECT_EQ(records[1], (KRBookSearchTermRecord { " is everywhere, ", "sand" }));
    EXPECT_EQ(records[2], (KRBookSearchTermRecord { "!", "" }));
}

TEST_F(LibrarySearchTest, TitleAndAuthorSearchIgnoresCaseAndAccents)
{
    struct Case {
        QString query;
        QStringList ids;
        bool title;
    };
    const std::vector<Case> cases {
        { "atoms", { kBookA }, true },
        { "ÄTO", { kBookA }, true },
        { "b. author", { kBookB }, false },
        { "author", { kBookA, kBookB }, false },
        { "nothing like it", {}, false },
        { "", {}, false },
        { "   ", {}, false },
    };
    for (const auto& c : cases) {
        const Results results = run(library->search(c.query, all()));
        QStringList ids;
        for (const auto& r : results)
            ids << r->getBookIdentifier();
        // The comparison minds the order: "author" is in both books and must give kBookA before
        // kBookB, the order in which all() lists them.
        EXPECT_EQ(ids, c.ids) << c.query.toStdString();
        if (!results.empty()) {
            // The flag tells a hit in the title from one in the author. Rows without results have
            // no hit to ask, so their flag is not looked at.
            EXPECT_EQ(results.front()->isTitleHit(), c.title) << c.query.toStdString();
        }
    }
}

TEST_F(LibrarySearchTest, ContentSearchFindsEveryHitOfADownloadedBookInBookOrder)
{
    // Before the download there is nothing on the device to search.
    EXPECT_TRUE(run(library->searchContent("sand", all())).empty());
    ASSERT_TRUE(download(kBookA));
    // The downloaded book is indexed in the background.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !library->isIndexing(); }));

    const Results results = run(library->searchContent("SAND", all()));
    ASSERT_EQ(results.size(), 1u);
    const auto& result = results.front();
    EXPECT_EQ(result->getBookIdentifier(), kBookA);
    ASSERT_TRUE(result->hasTextHits());
    const auto hits = result->getTextHits();
    ASSERT_FALSE(hits->tokens.empty());
    // Strictly rising locations rule out both a wrong order and the same hit given twice.
    for (std::size_t i = 1; i < hits->tokens.size(); ++i)
        EXPECT_LT(hits->tokens[i - 1].location(), hits->tokens[i].location());
    const auto content = book(kBookA)->content();
    ASSERT_TRUE(content);
    // A hit's offset and length count in the document text as written. The cut is folded before
    // the comparison because the text may have "Sand" where the query had "SAND".
    for (const auto& token : hits->tokens) {
        const QString text = content->documentText(token.location().spineIndex());
        EXPECT_EQ(engine::foldForSearch(text.mid(token.location().offset(), token.length())), "sand");
        EXPECT_FALSE(token.location().documentId().isEmpty());
    }

    // A second search answers from the index; a query that could be read as
    // search syntax is only words.
    EXPECT_EQ(run(library->searchContent("sand", all())).size(), 1u);
    // Taken as an operator, OR would let "sand" alone find the book. Taken as words, the query
    // asks for "or" as well and finds nothing.
    EXPECT_EQ(run(library->searchContent("\"sand\" OR *", all())).size(), 0u);
    EXPECT_TRUE(run(library->searchContent("  ", all())).empty());

    // Removed from the device, the book leaves the index.
    library->deleteFromDevice(book(kBookA));
    // Asked directly after the removal with no wait in between, so the book must be out of the
    // results by the time deleteFromDevice() returns.
    EXPECT_TRUE(run(library->searchContent("sand", all())).empty());
}

TEST_F(LibrarySearchTest, CoversComeFromTheDeviceCopyOrTheService)
{
    // In the cloud: the service's copy gives the cover.
    // The cover is decoded off the main thread but still delivered on it.
    QThread* deliveredOn = nullptr;
    auto cloudStream = book(kBookA)->loadCoverImage();
    // The function given to map() runs where the value is delivered, which makes it the place to
    // note the thread.
    auto cloud = record(cloudStream.map([&deliveredOn](const std::shared_ptr<KRImage>& image) {
        deliveredOn = QThread::currentThread();
        return image;
    }));
    ASSERT_TRUE(waitForEnd(cloud));
    ASSERT_EQ(cloud->values.size(), 1u);
    ASSERT_TRUE(cloud->values.front());
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
    // A cover is bounded to 300 pixels in width, whatever the size of the picture in the book.
    EXPECT_LE(cloud->values.front()->image().width(), 300);
    EXPECT_FALSE(cloud->values.front()->getPNGData().isEmpty());
    // The service's bytes are decoded where they are read, off the main
    // thread, and only what was made comes to the main thread.
    std::vector<QThread*> decodedOn;
    // The caller brings the decoder, and its calls are noted to show that it runs once and not on
    // the main thread. What it returns is what the stream delivers.
    auto decoded = record(library->serviceCoverImage(kBookA, [&decodedOn](const QByteArray& bytes) {
        decodedOn.push_back(QThread::currentThread());
        QImage image;
        image.loadFromData(bytes);
        return std::make_shared<KRImage>(image);
    }));
    ASSERT_TRUE(waitForEnd(decoded));
    ASSERT_EQ(decodedOn.size(), 1u);
    EXPECT_NE(decodedOn.front(), QCoreApplication::instance()->thread());
    ASSERT_EQ(decoded->values.size(), 1u);
    ASSERT_TRUE(decoded->values.front());
    EXPECT_FALSE(decoded->values.front()->image().isNull());
    // A service file that is no book has no cover, and no error.
    auto none = record(book(kBookB)->loadCoverImage());
    ASSERT_TRUE(waitForEnd(none));
    // The missing cover arrives as one null pointer and not as an empty stream, so a receiver has
    // to test the value it gets.
    ASSERT_EQ(none->values.size(), 1u);
    EXPECT_FALSE(none->values.front());

    ASSERT_TRUE(download(kBookA));
    auto device = record(book(kBookA)->loadCoverImage());
    ASSERT_TRUE(waitForEnd(device));
    ASSERT_TRUE(device->values.front());
    // The same book gives the same picture from either copy.
    EXPECT_EQ(device->values.front()->image(), cloud->values.front()->image());
}

TEST_F(LibrarySearchTest, TheBookForwardsItsDeviceCopyCallsToTheLibrary)
{
    auto a = book(kBookA);
    auto r = record(a->download());
    ASSERT_TRUE(waitForEnd(r));
    EXPECT_TRUE(r->completed);
    // The book is looked up again after the download, and again after the removal, to read the
    // state the library has by then.
    EXPECT_TRUE(book(kBookA)->isOnDevice());
    auto check = record(book(kBookA)->versionCheck());
    ASSERT_TRUE(waitForEnd(check));
    ASSERT_EQ(check->values.size(), 1u);
    // The copy was downloaded a moment ago from the same service, so the two versions are equal
    // and nothing newer is reported.
    EXPECT_FALSE(check->values.front().remoteIsNewer);
    book(kBookA)->deleteFromDevice();
    EXPECT_FALSE(book(kBookA)->isOnDevice());
}

TEST_F(LibrarySearchTest, TheBookAddressIsTheStoreWithTheBookEncoded)
{
    const QString url = book(kBookA)->getBookUrl();
    // kBookA is appended as it stands, which holds as long as the identifier has no character that
    // encoding would change.
    EXPECT_EQ(url, "https://service.example.org/store?book=" + kBookA);
    // A default-constructed book has no address to give, and the answer is an empty string.
    EXPECT_TRUE(KRBook().getBookUrl().isEmpty());
}

TEST_F(LibrarySearchTest, ArchivingAnAssignmentIsStoredByTheService)
{
    auto service = h.session->currentUser()->getAssignmentService();
    auto list = record(service->getAssignmentList());
    ASSERT_TRUE(waitForEnd(list));
    ASSERT_FALSE(list->values.front().empty());
    // The identifier is copied out of the first list, and the list is then asked for anew after
    // each write, so the flag checked is the one the service stored.
    const QString uuid = list->values.front().front().uuid;
    auto archived = record(service->archiveAssignment(uuid));
    ASSERT_TRUE(waitForEnd(archived));
    EXPECT_TRUE(archived->completed);
    auto after = record(service->getAssignmentList());
    ASSERT_TRUE(waitForEnd(after));
    // An archived assignment stays in the list with its flag set; leaving it out is up to whoever
    // shows the list.
    EXPECT_TRUE(after->values.front().front().archived);
    auto undone = record(service->unarchiveAssignment(uuid));
    ASSERT_TRUE(waitForEnd(undone));
    auto again = record(service->getAssignmentList());
    ASSERT_TRUE(waitForEnd(again));
    EXPECT_FALSE(again->values.front().front().archived);
    auto unknown = record(service->archiveAssignment("no-such-assignment"));
    ASSERT_TRUE(waitForEnd(unknown));
    // An unknown identifier ends in an error and not in a quiet completion, so a caller can tell
    // that nothing was archived.
    EXPECT_TRUE(unknown->error.has_value());
}

TEST_F(LibrarySearchTest, ReadingProgressIsStoredClampedAndListedAfterwards)
{
    auto service = h.session->currentUser()->getAssignmentService();
    auto list = record(service->getAssignmentList());
    ASSERT_TRUE(waitForEnd(list));
    ASSERT_FALSE(list->values.front().empty());
    const KRAssignmentRecord assignment = list->values.front().front();
    ASSERT_FALSE(assignment.readings.empty());
    const KRReadingRecord reading = assignment.readings.front();
    // Pairs of the value written and the value expected back: 140 is brought down to 100 and -5 up
    // to 0. A value out of range is no error, as the write still completes.
    for (const auto& [progress, stored] :
        { std::pair { 100, 100 }, std::pair { 140, 100 }, std::pair { -5, 0 } }) {
        auto write = record(service->setReadingProgress(assignment.uuid, reading, progress));
        ASSERT_TRUE(waitForEnd(write));
        EXPECT_TRUE(write->completed);
        auto after = record(service->getAssignmentList());
        ASSERT_TRUE(waitForEnd(after));
        EXPECT_EQ(after->values.front().front().readings.front().completion, stored) << progress;
    }
    // Keeps the real assignment and changes the reading's identifier alone, so the refusal can
    // only be about the reading.
    KRReadingRecord unknown = reading;
    unknown.uuid = QStringLiteral("no-such-reading");
    auto refused = record(service->setReadingProgress(assignment.uuid, unknown, 50));
    ASSERT_TRUE(waitForEnd(refused));
    EXPECT_TRUE(refused->error.has_value());
}
