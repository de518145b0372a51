/*
 * Pins down what the feedback form's view model offers, encodes and sends. A model built by a
 * small factory is driven through its public fields and toggleTag(), then read back through its
 * titles, its selected tag names or the form body. The chosen category decides which tags count,
 * and those tags, the book, the comments and the email choice all meet in httpBody(). The
 * submission tests post that body to a scripted local HTTP server and wait on the result callback,
 * except for a refused address, which has to be reported without any wait.
 */
#include "feedback/GiveFeedbackViewModel.h"

#include "support/HttpFixture.h"

#include <gtest/gtest.h>

using feedback::FeedbackCategory;
using feedback::FeedbackMode;
using feedback::FeedbackResult;
using feedback::GiveFeedbackViewModel;
using testsupport::HttpFixture;

namespace {

// Passing an empty list gives a model for a reader without books, which changes the categories on
// offer.
GiveFeedbackViewModel withBooks(QStringList books = { "Biology (bio-1)", "Chemistry (chem-2)" })
{
    return GiveFeedbackViewModel(QStringLiteral("reader@example.org"), books, FeedbackMode::tellUsMore);
}

// Gives -1 when no tag has the name. The tests hand the result straight to toggleTag(), so they
// must ask for names that are in the list.
int indexOfTag(const std::vector<feedback::TagPtr>& tags, const QString& name)
{
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i]->name == name)
            return int(i);
    return -1;
}

} // namespace

TEST(GiveFeedbackViewModel, CategoriesWithAndWithoutBooks)
{
    auto books = withBooks();
    EXPECT_EQ(books.categoryTitles(),
        QStringList({ "Kudos", "Book Issues", "Bugs in App", "App Improvements and Ideas" }));
    EXPECT_EQ(books.category(1), FeedbackCategory::bookIssues);
    EXPECT_EQ(books.category(3), FeedbackCategory::appImprovementsAndIdeas);

    // Without books the Book Issues row is left out and the later rows move up, so index 1 changes
    // from bookIssues to bugsInApp. An index therefore has meaning only together with the model
    // that produced it.
    auto none = withBooks({});
    EXPECT_EQ(none.categoryTitles(), QStringList({ "Kudos", "Bugs in App", "App Improvements and Ideas" }));
    EXPECT_EQ(none.category(0), FeedbackCategory::kudos);
    EXPECT_EQ(none.category(1), FeedbackCategory::bugsInApp);
    EXPECT_EQ(none.category(2), FeedbackCategory::appImprovementsAndIdeas);
}

TEST(GiveFeedbackViewModel, TagListsHaveElevenAndNineTagsWithSeparateOthers)
{
    auto model = withBooks();
    // The sizes are asserted, not just expected, because back() on an empty vector below would be
    // undefined.
    ASSERT_EQ(model._bugTags.value().size(), 11u);
    ASSERT_EQ(model._bookIssueTags.value().size(), 9u);
    EXPECT_EQ(model._bugTags.value().back()->name, "Other");
    EXPECT_EQ(model._bookIssueTags.value().back()->name, "Other");
    // Both last tags are called "Other", so this compares the pointers: a shared object would make
    // a choice in one list show up in the other.
    EXPECT_NE(model._bugTags.value().back(), model._bookIssueTags.value().back());
}

TEST(GiveFeedbackViewModel, TagNamesGoInListOrderAndOnlyWithTheCategoryThatShowsThem)
{
    auto model = withBooks();
    int fired = 0;
    // Declared after the counter and the model, so the bag is destroyed before both and the
    // subscription does not outlive what it uses.
    rx::DisposeBag bag;
    model.bugTagSelected.asObservable().subscribe([&](const rx::Unit&) { ++fired; }).disposed(bag);

    // Without a category nothing toggles.
    model.toggleTag(0);
    EXPECT_EQ(fired, 0);

    model.selectedCategory = FeedbackCategory::bugsInApp;
    // Search is switched on before Sign In, yet the names come out as "Sign In,Search": the order
    // follows the tag list and not the order of the clicks.
    model.toggleTag(indexOfTag(model._bugTags.value(), "Search"));
    model.toggleTag(indexOfTag(model._bugTags.value(), "Sign In"));
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(model.selectedTagNames(), "Sign In,Search");

    // Toggled twice: off again, and the relay fired both times.
    model.toggleTag(indexOfTag(model._bugTags.value(), "Search"));
    model.toggleTag(indexOfTag(model._bugTags.value(), "Search"));
    EXPECT_EQ(fired, 4);
    EXPECT_EQ(model.selectedTagNames(), "Sign In,Search");

    struct Row {
        std::optional<FeedbackCategory> category;
        QString tags;
    };
    // Changing the category hides the bug tags without clearing them. The other rows give an empty
    // string, and the last row, back on bugsInApp, gives "Sign In,Search" again with no further
    // toggling.
    for (const Row& row :
        { Row { FeedbackCategory::kudos, "" }, Row { FeedbackCategory::appImprovementsAndIdeas, "" },
            Row { std::nullopt, "" }, Row { FeedbackCategory::bookIssues, "" },
            Row { FeedbackCategory::bugsInApp, "Sign In,Search" } }) {
        model.selectedCategory = row.category;
        EXPECT_EQ(model.selectedTagNames(), row.tags);
    }
    model.selectedCategory = FeedbackCategory::kudos;
    // Kudos has no tags to show, so index 0 must neither toggle a hidden tag nor fire the relay;
    // the count stays at 4.
    model.toggleTag(0);
    EXPECT_EQ(fired, 4);
}

TEST(GiveFeedbackViewModel, CommentsAreEncodedAsTheFormSerialisationSays)
{
    struct Row {
        QString comments;
        QByteArray encoded;
    };
    // A space becomes "+", so a real plus has to become %2B. Other characters are escaped byte by
    // byte in UTF-8: é gives %C3%A9 and the emoji four escapes. Line breaks are kept as typed,
    // "\n" as %0A and "\r\n" as %0D%0A. The marks * - . _ pass through unchanged, while ~ does
    // not.
    const Row rows[] = {
        { "a&b=c +%é", "a%26b%3Dc+%2B%25%C3%A9" },
        { "one\ntwo\r\n", "one%0Atwo%0D%0A" },
        { QString::fromUtf8("\xF0\x9F\x98\x80 ok"), "%F0%9F%98%80+ok" },
        { "", "" },
        { "*-._~!'()", "*-._%7E%21%27%28%29" },
        { " - MAC Version: x", "+-+MAC+Version%3A+x" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GiveFeedbackViewModel::encodeFormComponent(row.comments), row.encoded)
            << row.comments.toStdString();
        auto model = withBooks();
        model.comments = row.comments;
        // Every field is present even when nothing was chosen: the category falls back to "na",
        // the book and the tags are empty, and the email choice is "no".
        EXPECT_EQ(model.httpBody(),
            "entry.2113543303=na&entry.689310773=&entry.1495804462=" + row.encoded
                + "&entry.1790631542=&entry.1829366444=no");
    }
}

TEST(GiveFeedbackViewModel, TheBodyCarriesCategoryBookTagsAndEmailChoice)
{
    auto model = withBooks();
    model.selectedCategory = FeedbackCategory::bookIssues;
    model.selectedBook = "Biology (bio-1)";
    // The category is set first because toggleTag() works on the list that category shows. Here
    // index 1 is the second book issue tag, "Content".
    model.toggleTag(1);
    model.comments = "Figures";
    model.emailMe = true;
    EXPECT_EQ(model.httpBody(),
        "entry.2113543303=Book+Issues&entry.689310773=Biology+%28bio-1%29&entry.1495804462=Figures"
        "&entry.1790631542=Content&entry.1829366444=yes");
}

TEST(GiveFeedbackViewModel, OnlyHttpsOrThisMachineMayReceiveReports)
{
    struct Row {
        const char* url;
        bool allowed;
    };
    for (const Row& row : { Row { "https://forms.example.org/x/formResponse", true },
             Row { "http://127.0.0.1:8080/formResponse", true },
             Row { "http://forms.example.org/formResponse", false },
             Row { "http://localhost/formResponse", false }, Row { "file:///tmp/formResponse", false },
             Row { "", false }, Row { "https:///nohost", false } })
        EXPECT_EQ(GiveFeedbackViewModel::isAllowedFormUrl(QUrl(row.url)), row.allowed) << row.url;
}

TEST(GiveFeedbackViewModel, SubmittingPostsOnceAndReportsTheOutcome)
{
    struct Row {
        HttpFixture::Reply reply;
        bool refuse;
        bool delivered;
        int status;
    };
    // Delivery covers 204 as well as 200. A 500 is a failure that still reports its status,
    // whereas a refused connection has no reply and reports status 0.
    for (const Row& row :
        { Row { { 200, {}, false }, false, true, 200 }, Row { { 204, {}, false }, false, true, 204 },
            Row { { 500, {}, false }, false, false, 500 }, Row { {}, true, false, 0 } }) {
        HttpFixture server;
        const QUrl url = server.url();
        if (row.refuse)
            server.refuse();
        else
            server.script(row.reply);
        auto model = withBooks();
        model.giveFeedbackSurveyURL = url.toString();
        model.comments = "x";
        std::optional<FeedbackResult> result;
        model.submitFeedback([&](const FeedbackResult& r) { result = r; });
        // The reply arrives through the event loop, so the test has to spin it until the callback
        // has stored a result.
        ASSERT_TRUE(HttpFixture::spinUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->delivered, row.delivered);
        EXPECT_EQ(result->statusCode, row.status);
        // The error text is empty exactly when the report was delivered.
        EXPECT_EQ(result->errorText.isEmpty(), row.delivered);
        if (!row.refuse) {
            ASSERT_EQ(server.requests().size(), 1u);
            EXPECT_EQ(
                server.requests()[0].headers.value("content-type"), "application/x-www-form-urlencoded");
            // httpBody() is called again after the reply, so this also requires that submitting
            // left the model's fields giving the same body.
            EXPECT_EQ(server.requests()[0].body, model.httpBody());
        }
    }
}

TEST(GiveFeedbackViewModel, AnAddressThatIsNotAllowedSendsNothingAndFails)
{
    auto model = withBooks();
    model.giveFeedbackSurveyURL = "http://forms.example.org/formResponse";
    std::optional<FeedbackResult> result;
    model.submitFeedback([&](const FeedbackResult& r) { result = r; });
    // Nothing spins the event loop here: the callback must already have run when submitFeedback()
    // returns. The assertion also guards the dereferences below.
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->delivered);
    EXPECT_FALSE(result->errorText.isEmpty());
}
