#include "SessionTestSupport.h"

#include "EpubGenerator.h"
#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/library/KRBookSearch.h"
#include "engine/library/KRLibrary.h"
#include "engine/session/KRUser.h"

#include <gtest/gtest.h>

using namespace sessiontest;
using namespace servicetest;

namespace {

using Answer = std::optional<std::shared_ptr<KRBookSearchResults>>;

// One downloaded book of a signed-in library, searched through the book.
class BookSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto spec = epubgen::sampleBook();
        spec.isbn = kBookA;
        spec.chapters[1].paragraphs
            = { QStringLiteral("Sand and more sand."), QStringLiteral("Grains of sand, then sandstone."),
                  QStringLiteral("Nothing here but stones."), QStringLiteral("Caf\u00E9 au lait.") };
        ASSERT_TRUE(epubgen::writeEpub(spec, h.fixture.path("cloud/book-a.epub")));
        ASSERT_TRUE(h.signIn());
        library = h.session->currentUser()->getLibrary();
        auto refreshed = record(library->refresh());
        ASSERT_TRUE(waitForEnd(refreshed));
        auto downloaded = record(library->download(book()));
        ASSERT_TRUE(waitForEnd(downloaded) && downloaded->completed);
    }

    std::shared_ptr<KRBook> book() const { return library->getBook(kBookA); }

    std::vector<KRBookTextToken> hits(const QString& terms, const std::vector<KRBookTextRange>& filter = {})
    {
        auto r = record(book()->search(terms, 1, filter));
        EXPECT_TRUE(waitForEnd(r));
        EXPECT_FALSE(r->error.has_value());
        if (r->values.empty() || !r->values.front() || !(*r->values.front())->getTextHits())
            return {};
        return (*r->values.front())->getTextHits()->tokens;
    }
    QString matched(const KRBookTextToken& token)
    {
        const QString text = book()->content()->documentText(token.location().spineIndex());
        return text.mid(token.location().offset(), token.length());
    }

    SessionHarness h;
    std::shared_ptr<KRLibrary> library;
};

} // namespace

TEST_F(BookSearchTest, EveryMatchIsAHitInBookOrder)
{
    // Not indexed before: the first search indexes the book, it never
    // answers "no hits".
    const auto found = hits("SAND");
    ASSERT_GE(found.size(), 2u);
    for (std::size_t i = 1; i < found.size(); ++i)
        EXPECT_LT(found[i - 1].location(), found[i].location());
    // A paragraph that holds the word twice gives two hits, each at its own
    // match, as the library's content search counts them.
    std::vector<QString> inParagraph;
    for (const auto& hit : found)
        if (hit.passage() == QStringLiteral("Sand and more sand."))
            inParagraph.push_back(matched(hit));
    EXPECT_EQ(inParagraph, (std::vector<QString> { "Sand", "sand" }));

    struct Case {
        const char* terms;
        bool any;
    };
    const std::vector<Case> cases = {
        { "grains sand", true }, // two words in one paragraph
        { "sand stones", false }, // never in the same paragraph
        { "\"sand\" OR *", false }, // operators are words ("or" is in no paragraph with sand)
        { "sand -grains", true }, // "-" is no operator: both words

        { "   ", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(!hits(c.terms).empty(), c.any) << c.terms;
}

TEST_F(BookSearchTest, TheFilterKeepsOnlyHitsInsideItsRanges)
{
    const auto all = hits("sand");
    ASSERT_GE(all.size(), 2u);
    const auto& chosen = all[1];
    const KRBookTextRange range(
        chosen.location(), KRBookLocation(chosen.location().spineIndex(), chosen.location().offset() + 1));
    const auto inside = hits("sand", { range });
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside.front().location(), chosen.location());
}

TEST_F(BookSearchTest, OnlyTheLastWordMatchesAsAPrefix)
{
    struct Case {
        const char* terms;
        int hits; // every match of the words in the paragraphs that hold them all
        const char* firstMatch;
    };
    const std::vector<Case> cases = {
        { "sandst", 1, "sandst" }, // the last word: the start of "sandstone"
        { "grains sandst", 2, "Grains" },
        { "sandst grains", 0, "" }, // an earlier word is a whole word
        { "stone", 1, "stone" }, // "stones", not the middle of "sandstone"
        { "stone here", 0, "" },
        { "here stone", 2, "here" },
        { "GR\u00C1INS SANDST", 2, "Grains" }, // case and accents ignored
        { "cafe lait", 2, "Caf\u00E9" },
        { "caf lait", 0, "" },
        { "lait caf", 2, "Caf" },
    };
    for (const auto& c : cases) {
        const auto found = hits(QString::fromUtf8(c.terms));
        ASSERT_EQ(static_cast<int>(found.size()), c.hits) << c.terms;
        if (!found.empty()) {
            EXPECT_EQ(matched(found.front()), QString::fromUtf8(c.firstMatch)) << c.terms;
        }
    }
}
