/*
 * Drives a page label view model by hand: the book hands out a subject as its label load, so a
 * test decides when the load yields a value, completes or fails. The fixture records what the
 * loading flag and the labels emit, the labels as has-value booleans, and most checks compare
 * whole sequences, so a repeated emission fails too. A separate test covers the equality of label
 * items.
 */
#include "reader/panels/model/PageLabelsViewModel.h"
#include "reader/panels/model/PageLabelItem.h"
#include "support/StubBook.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace reader;

namespace {

// A book whose label load the test finishes by hand.
class ScriptedBook : public testsupport::StubBook {
public:
    ScriptedBook()
        : StubBook(QStringLiteral("9780000000001"))
    {
        pageLabels = true;
        bookVersion = QStringLiteral("1");
    }
    rx::Observable<std::optional<KRPageLabelCollection>> loadPageLabels(
        const std::vector<KRBookTextRange>& filter) const override
    {
        filters.push_back(filter.size());
        return load.asObservable();
    }

    rx::PublishSubject<std::optional<KRPageLabelCollection>> load;
    // Mutable because the overridden load is const yet has to record its call.
    mutable std::vector<std::size_t> filters;
};

class PageLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        book = std::make_shared<ScriptedBook>();
        model = std::make_unique<PageLabelsViewModel>(book);
        // The model has already asked for its load here, so the first value recorded is true and
        // no earlier false is seen.
        model->isLoading().subscribe([this](bool l) { loading.push_back(l); }).disposed(bag);
        model->labels()
            .subscribe(
                [this](const std::optional<KRPageLabelCollection>& l) { labels.push_back(l.has_value()); })
            .disposed(bag);
    }

    std::shared_ptr<ScriptedBook> book;
    std::unique_ptr<PageLabelsViewModel> model;
    std::vector<bool> loading;
    std::vector<bool> labels;
    // Declared last and so destroyed first: the subscriptions capture this and write to the
    // vectors above.
    rx::DisposeBag bag;
};

TEST_F(PageLabels, TheLoadStartsAtOnceForTheWholeBook)
{
    EXPECT_EQ(book->filters, (std::vector<std::size_t> { 0 })) << "one load, with an empty filter";
    EXPECT_EQ(loading, (std::vector<bool> { true }));
    EXPECT_EQ(labels, (std::vector<bool> { false })) << "no labels before the load ends";
}

TEST_F(PageLabels, TheLoadedLabelsArePublishedAndTheFlagDrops)
{
    book->load.onNext(KRPageLabelCollection());
    book->load.onCompleted();
    EXPECT_EQ(labels, (std::vector<bool> { false, true }));
    EXPECT_EQ(loading, (std::vector<bool> { true, false }));
}

TEST_F(PageLabels, AFailedLoadKeepsNoLabels)
{
    // An error arrives in place of a value and a completion, so the labels emit nothing after
    // their initial empty state, while the flag must still drop.
    book->load.onError(rx::Error(std::runtime_error("unreadable")));
    EXPECT_EQ(labels, (std::vector<bool> { false }));
    EXPECT_EQ(loading, (std::vector<bool> { true, false }));
}

TEST_F(PageLabels, ABookWithoutLabelsLeavesNone)
{
    book->load.onNext(std::nullopt);
    book->load.onCompleted();
    EXPECT_FALSE(model->_labels.value());
    EXPECT_FALSE(model->_isLoading.value());
}

TEST(PageLabelItemTest, ItemsAreEqualByTheirTokensAlone)
{
    const KRPageLabelCollection one;
    const PageLabelItem a { KRPageLabelToken { 4 }, one };
    // The token matches but the collection is a separate object, so equality that looked at the
    // collection's identity would fail here.
    const PageLabelItem b { KRPageLabelToken { 4 }, KRPageLabelCollection() };
    const PageLabelItem c { KRPageLabelToken { 5 }, one };
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(pageLabelItems(one).empty());
}

} // namespace
