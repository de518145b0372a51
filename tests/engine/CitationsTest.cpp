/*
 * Checks the citation text the engine builds from a book's authors, title, publisher, date, page
 * and address. In the tests that use facts(), everything but the authors stays constant, so a
 * difference between two expected strings comes from the author list or the format number. The
 * tests cover the shape of the names, the parts dropped when a fact is unknown and the splitting
 * of one line into several authors.
 */
#include "engine/books/Citations.h"

#include <gtest/gtest.h>

using engine::CitationFacts;

namespace {

// Filled by position, so the order must match the members of CitationFacts. Of the date, the
// expected strings show the year alone: "2021-05-04" gives 2021.
CitationFacts facts(QStringList authors)
{
    return { std::move(authors), "A Sampler of Small Things", "Test Press", "2021-05-04", "12",
        "https://books.example.com/book/978?location=x" };
}

} // namespace

TEST(Citations, FollowTheStyleForEachNumberOfAuthors)
{
    struct Case {
        QStringList authors;
        int format;
        QString expected;
    };
    // Must equal the address in facts(), since the expected strings are built from it.
    const QString url = "https://books.example.com/book/978?location=x";
    // The formats differ in when they shorten the author list. Three authors become "et al." in
    // formats 1 and 3, while format 2 names all three. Format 4 names six and shortens a list of
    // seven. Initials come from all given names: "Ada Beth Quill" is "Quill, A. B." in format 2
    // and "Quill AB" in format 4.
    const std::vector<Case> cases = {
        { { "Ada Quill" }, 1,
            "Quill, Ada. A Sampler of Small Things. Test Press, 2021, p. 12. " + url + "." },
        { { "Ada Quill", "Ben Marrow" }, 1,
            "Quill, Ada, and Ben Marrow. A Sampler of Small Things. Test Press, 2021, p. 12. " + url + "." },
        { { "Ada Quill", "Ben Marrow", "Cy Dunn" }, 1,
            "Quill, Ada, et al. A Sampler of Small Things. Test Press, 2021, p. 12. " + url + "." },
        { { "Ada Quill", "Ben Marrow" }, 2,
            "Quill, A., & Marrow, B. (2021). A Sampler of Small Things (p. 12) [Korrin Tomebay version]. "
            "Test "
            "Press. Retrieved from "
                + url },
        { { "Ada Beth Quill", "Ben Marrow", "Cy Dunn" }, 2,
            "Quill, A. B., Marrow, B., & Dunn, C. (2021). A Sampler of Small Things (p. 12) [Korrin Tomebay "
            "version]. Test Press. Retrieved from "
                + url },
        { { "Ada Quill", "Ben Marrow" }, 3,
            "Quill, A. and Marrow, B. (2021) A Sampler of Small Things. Test Press, p. 12. Available from: "
                + url },
        { { "Ada Quill", "Ben Marrow", "Cy Dunn" }, 3,
            "Quill, A. et al. (2021) A Sampler of Small Things. Test Press, p. 12. Available from: " + url },
        { { "Ada Beth Quill", "Ben Marrow" }, 4,
            "Quill AB, Marrow B. A Sampler of Small Things. Test Press; 2021. p. 12. Retrieved from " + url },
        { { "A One", "B Two", "C Three", "D Four", "E Five", "F Six", "G Seven" }, 4,
            "One A, Two B, Three C, Four D, Five E, Six F, et al. A Sampler of Small Things. Test Press; "
            "2021. p. "
            "12. Retrieved from "
                + url },
        { { "Plato" }, 1, "Plato. A Sampler of Small Things. Test Press, 2021, p. 12. " + url + "." },
        { { "Quill, Ada" }, 3,
            "Quill, A. (2021) A Sampler of Small Things. Test Press, p. 12. Available from: " + url },
        // Unknown formats are MLA.
        { { "Ada Quill" }, 9,
            "Quill, Ada. A Sampler of Small Things. Test Press, 2021, p. 12. " + url + "." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::citation(facts(c.authors), c.format), c.expected)
            << c.authors.join(";").toStdString() << " " << c.format;
}

TEST(Citations, LeaveOutWhatIsUnknown)
{
    CitationFacts bare { {}, "Only a Title", "", "", "", "" };
    EXPECT_EQ(engine::citation(bare, 1), "Only a Title.");
    // Format 2 alone marks a missing date; the others drop it without a trace.
    EXPECT_EQ(engine::citation(bare, 2), "(n.d.). Only a Title [Korrin Tomebay version].");
    EXPECT_EQ(engine::citation(bare, 3), "Only a Title.");
    EXPECT_EQ(engine::citation(bare, 4), "Only a Title.");
    // "sometime" holds no year, so it is left out just like an empty date.
    CitationFacts undated { { "Ada Quill" }, "Title", "Press", "sometime", "", "" };
    EXPECT_EQ(engine::citation(undated, 1), "Quill, Ada. Title. Press.");
    EXPECT_EQ(engine::citation(undated, 4), "Quill A. Title. Press.");
}

TEST(Citations, OneLineOfSeveralNamesCitesEachAuthor)
{
    // The whole line goes in as the single element of the author list.
    const auto citation
        = [](const QString& line, int format) { return engine::citation(facts({ line }), format); };
    for (int format = 1; format <= 4; ++format)
        EXPECT_EQ(citation("Ada Quill, Ben Marrow, Cy Dunn", format),
            engine::citation(facts({ "Ada Quill", "Ben Marrow", "Cy Dunn" }), format))
            << format;
    EXPECT_TRUE(citation("Ada Quill, Ben Marrow, Cy Dunn", 2)
                    .startsWith("Quill, A., Marrow, B., & Dunn, C. (2021)."));
    // "Last, First" is one author.
    EXPECT_TRUE(citation("Quill, Ada", 2).startsWith("Quill, A. (2021)."));
}
