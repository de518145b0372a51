/*
 * Tests how the library's view model turns engine books into shared book view models and publishes
 * them as lists, and how searches, collections, links and refreshes hang on those lists. The first
 * tests feed books, links or errors in by hand and check the result at once, with no engine behind
 * the view model. The later ones run on a signed-in session: they activate the library, wait for
 * the two listed books, then subscribe, trigger an action or notification, and pump virtual time
 * until the awaited effect shows. Those waits matter, since a check made too early would see the
 * state before the effect.
 */
#include "library/LibraryTestSupport.h"

#include "library/model/BookCollection.h"
#include "library/model/BookNotifications.h"
#include "library/model/LatestAction.h"
#include "library/model/LibraryViewModel_V2.h"

#include "EpubGenerator.h"
#include "engine/SessionTestSupport.h"
#include "engine/books/KRBook.h"
#include "engine/library/KRLibrary.h"
#include "engine/net/Reachability.h"
#include "engine/session/EngineNotifications.h"
#include "engine/session/KRUser.h"
#include "shell/adapters/UserDataStoreProtocol.h"

#include <gtest/gtest.h>

using namespace librarytest;
using library::BookViewModel;
using library::BookViewModelList;
using library::LibraryViewModel_V2;

namespace {

// With null for all four collaborators no engine supplies a list, so a test has to bring its books
// in itself through updateBookMap() or publish().
std::shared_ptr<LibraryViewModel_V2> handFedLibrary()
{
    return LibraryViewModel_V2::make(nullptr, nullptr, nullptr, nullptr);
}

// Converts the pointers to the protocol type that the library takes. The objects themselves are
// shared, not cloned, so a test can compare a view model's book with its own pointer, and a book
// named twice stays twice in the list.
std::vector<std::shared_ptr<BookProtocol>> books(std::initializer_list<std::shared_ptr<ScriptedBook>> list)
{
    return { list.begin(), list.end() };
}

} // namespace

// A known book keeps one view model across calls, while the book made with the extra flags gets a
// new one on each mention. The first call fixes the reference order b, a, s, so first[0] belongs
// to b, first[1] to a and first[2] to the side-loaded book.
TEST(LibraryViewModelBookMap, OneSharedViewModelPerIdentifier)
{
    auto library = handFedLibrary();
    auto a = std::make_shared<ScriptedBook>("a", "A");
    auto b = std::make_shared<ScriptedBook>("b", "B");
    auto side = std::make_shared<ScriptedBook>("s", "Side", true, true);

    // New books get new view models, in the engine's order.
    const BookViewModelList first = library->updateBookMap(books({ b, a, side }));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0]->book, b);

    // The check receives the list that updateBookMap() returned for this case. It is reached after
    // the sizes were found equal, so it may index up to the length of its input.
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<BookProtocol>> list;
        std::function<void(const BookViewModelList&)> check;
    };
    // The cases run in this order on one library and build on each other: "returning" means
    // something because the "empty" case before it handed in no books, and b must still come back
    // with its first view model.
    const std::vector<Case> cases {
        { "reused", books({ a, b }),
            [&](const BookViewModelList& list) {
                EXPECT_EQ(list[0], first[1]);
                EXPECT_EQ(list[1], first[0]);
            } },
        { "a new object of a known book keeps the view model",
            { std::make_shared<ScriptedBook>("a", "A again") },
            [&](const BookViewModelList& list) { EXPECT_EQ(list[0], first[1]); } },
        { "side-loaded made anew", books({ side }),
            [&](const BookViewModelList& list) {
                // The first list is still alive here and holds the old view model, so a new one
                // cannot end up at the same address and the comparison of pointers is reliable.
                EXPECT_NE(list[0], first[2]);
                EXPECT_EQ(library->_bookMap.value("s"), list[0]);
            } },
        { "empty", {}, [&](const BookViewModelList& list) { EXPECT_TRUE(list.empty()); } },
        { "returning", books({ b }), [&](const BookViewModelList& list) { EXPECT_EQ(list[0], first[0]); } },
        { "duplicate", books({ a, a }), [&](const BookViewModelList& list) { EXPECT_EQ(list[0], list[1]); } },
        { "duplicate side-loaded", books({ side, side }),
            [&](const BookViewModelList& list) {
                EXPECT_NE(list[0], list[1]);
                // Each mention makes a view model, and the map keeps the later one: of the two
                // entries in the list, only the second can be found by identifier.
                EXPECT_EQ(library->_bookMap.value("s"), list[1]);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BookViewModelList list = library->updateBookMap(c.list);
        ASSERT_EQ(list.size(), c.list.size());
        c.check(list);
        // The map holds a, b and s throughout. An empty or shorter list removes no entry, and a
        // duplicate or a remade view model replaces its entry instead of adding one.
        EXPECT_EQ(library->_bookMap.size(), 3);
    }
}

// Publishing ties the errors and open requests of the listed view models to the library's own
// streams, and the next list unties those that are gone. Old is published first and then replaced
// by a, so both sides can be tried on one library.
TEST(LibraryViewModelBookMap, BooksOfTheListReportThroughTheLibrary)
{
    auto library = handFedLibrary();
    auto a = std::make_shared<ScriptedBook>("a", "A");
    auto old = std::make_shared<ScriptedBook>("old", "Old");
    library->publish(books({ old }));
    // Fetched while the book is still listed and held from here on, so that it can try to report
    // after it has left.
    auto oldModel = library->_bookMap.value("old");
    library->publish(books({ a }));
    auto model = library->_bookMap.value("a");

    std::vector<ErrorMessage> errors;
    std::vector<LibraryViewModel_V2::BookSelection> selected;
    rx::DisposeBag bag;
    // Both subscriptions have to stand before the view models report below, as the vectors are
    // meant to catch exactly what comes through from then on.
    library->_errors.asObservable()
        .subscribe([&](const ErrorMessage& e) { errors.push_back(e); })
        .disposed(bag);
    library->bookSelected()
        .subscribe([&](const LibraryViewModel_V2::BookSelection& s) { selected.push_back(s); })
        .disposed(bag);
    model->_error.accept(ErrorMessage { "Download Failed", "x" });
    model->openRequests.accept(rx::Unit {});
    // A book that left the list reports nothing more.
    oldModel->_error.accept(ErrorMessage { "Download Failed", "old" });
    oldModel->openRequests.accept(rx::Unit {});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().description, "x");
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front().first, model);
    // A book opened by request carries no link. The second half of the selection is filled when a
    // link led to the book, as in the test of the book links.
    EXPECT_EQ(selected.front().second, nullptr);
}

// No list yet is a state of its own, distinct from a list without books: _books holds nullopt,
// while the two readers answer with something empty so that callers need no check.
TEST(LibraryViewModel, BeforeTheFirstListThereAreNoBooks)
{
    auto library = handFedLibrary();
    EXPECT_FALSE(library->_books.value().has_value());
    EXPECT_TRUE(library->currentBooks().empty());
    EXPECT_TRUE(library->bookTitlesWithIdentifiers().isEmpty());
}

// The error's code picks the title: 1001 gives the network message, 1013 the general one, and so
// does an exception that carries no engine code. An action that was not enabled gives no message
// at all, since nothing was run that could have failed.
TEST(LibraryViewModel, RefreshErrorMessages)
{
    struct Case {
        rx::ActionError error;
        // Without a value the case expects no message.
        std::optional<QString> title;
    };
    const std::vector<Case> cases {
        { rx::ActionError::underlyingError(rx::Error(ReactiveTessalyError(1001, "Offline"))),
            "Please connect to a network and try again." },
        { rx::ActionError::underlyingError(rx::Error(ReactiveTessalyError(1013, "Bad data"))),
            "Library Update Failed" },
        // Shown even without a text or a code of the engine's.
        { rx::ActionError::underlyingError(rx::Error(std::runtime_error("other"))), "Library Update Failed" },
        { rx::ActionError::notEnabled(), std::nullopt },
    };
    for (const auto& c : cases) {
        const auto message = LibraryViewModel_V2::updateErrorMessage(c.error);
        // Fatal on purpose: once both sides agree on having a value, the title can be dereferenced
        // below when there is a message.
        ASSERT_EQ(message.has_value(), c.title.has_value());
        if (message) {
            EXPECT_EQ(message->title, *c.title);
            EXPECT_TRUE(message->description.isEmpty());
        }
    }
}

// whenActive() holds the link back until the library is active, then delivers it once and
// completes.
TEST(LibraryViewModel, ALinkWaitsForTheActivation)
{
    auto library = handFedLibrary();
    auto link = std::make_shared<KRLink>(KRLink::Kind::book, "qzk://book/a", "a");
    std::vector<std::shared_ptr<KRLink>> got;
    bool completed = false;
    library->whenActive(link).subscribe(
        [&](const std::shared_ptr<KRLink>& l) { got.push_back(l); }, nullptr, [&] { completed = true; });
    EXPECT_TRUE(got.empty());
    library->setActive(true);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(completed);
    std::vector<std::shared_ptr<KRLink>> now;
    // Subscribed when the library is already active, so the link comes during the subscription and
    // there is nothing to wait for.
    library->whenActive(link).subscribe([&](const std::shared_ptr<KRLink>& l) { now.push_back(l); });
    EXPECT_EQ(now.size(), 1u);
}

// Each execute() calls the factory, which leaves its subject in runs: "c" is driven through
// runs[0] and "ce" through runs[1]. The answer to "c" arrives after "ce" has started and must be
// dropped.
TEST(LatestAction, ASearchTypedWhileOneRunsSupersedesIt)
{
    std::vector<rx::PublishSubject<QString>> runs;
    library::LatestAction<QString, QString> action([&](const QString&) {
        runs.emplace_back();
        return runs.back().asObservable();
    });
    QStringList answers;
    std::vector<bool> executing;
    action.elements().subscribe([&](const QString& a) { answers << a; });
    action.executing().subscribe([&](bool e) { executing.push_back(e); });
    action.execute("c");
    action.execute("ce");
    runs[0].onNext("late answer for c");
    runs[1].onNext("answer for ce");
    runs[1].onCompleted();
    EXPECT_EQ(answers, QStringList { "answer for ce" });
    // The first run never completes, yet the action is idle again once the second has: a
    // superseded run no longer counts as executing.
    EXPECT_EQ(executing.back(), false);
}

// --- collections -------------------------------------------------------------

TEST(Collections, TreesFromCategories)
{
    // Physics sits inside Science and both contain "a". This overlap lets the counts below show
    // whether a nested or repeated book is counted again.
    auto leaf = std::make_shared<KRCategory>(
        "Physics", QStringList { "a" }, std::vector<std::shared_ptr<KRCategory>> {});
    auto science = std::make_shared<KRCategory>(
        "Science", QStringList { "a", "b" }, std::vector<std::shared_ptr<KRCategory>> { leaf });
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<KRCategory>> top;
        // Chosen to differ from the counts of the categories, 4 against 1 and 7 against 2, so a
        // root that added up its children would be noticed.
        std::int64_t libraryCount;
        QStringList names;
        std::vector<std::int64_t> counts;
    };
    const std::vector<Case> cases {
        { "no categories", {}, 4, {}, {} },
        { "one level", { leaf }, 4, { "Physics" }, { 1 } },
        { "nested", { science }, 7, { "Science" }, { 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        library::BookCollection root(
            std::make_shared<library::RootKRCategory>(c.top), c.libraryCount, false, true);
        EXPECT_EQ(root.name, "My Library");
        EXPECT_TRUE(root.isRoot);
        // The root counts the library, not its categories.
        EXPECT_EQ(root.assetCount, c.libraryCount);
        QStringList names;
        std::vector<std::int64_t> counts;
        for (const auto& sub : root.subCollections) {
            names << sub.name;
            counts.push_back(sub.assetCount);
            EXPECT_FALSE(sub.isRoot);
        }
        EXPECT_EQ(names, c.names);
        // Science counts its own two books; the one in the nested Physics is not added on top, or
        // this would be 3.
        EXPECT_EQ(counts, c.counts);
    }
    // The loop looks at the top level alone, so the second level is checked here: Science has
    // Physics below it, and Physics ends the branch.
    library::BookCollection nested(
        std::make_shared<library::RootKRCategory>(std::vector { science }), 7, false, true);
    ASSERT_EQ(nested.subCollections.front().subCollections.size(), 1u);
    EXPECT_EQ(nested.subCollections.front().subCollections.front().name, "Physics");
    EXPECT_TRUE(nested.subCollections.front().subCollections.front().subCollections.empty());

    library::MoreCollectionsCategory none({});
    EXPECT_EQ(none.getBookCount(), 0);
    EXPECT_EQ(none.getName(), "More Collections");
    library::MoreCollectionsCategory more({ leaf, science });
    // A plain sum over the categories given, 1 for Physics and 2 for Science. The shared book "a"
    // is counted in both, although there are just two different books.
    EXPECT_EQ(more.getBookCount(), 3);
}

// --- with the engine's library ----------------------------------------------

namespace {

// Gives each test a signed-in session and a library on its engine, not yet active, so that a test
// decides when the first refresh happens. Errors are collected from the start; a test that expects
// none can check at its end that the list stayed empty.
class EngineLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto spec = epubgen::sampleBook();
        spec.isbn = servicetest::kBookA;
        // The book file has to be in place before a test downloads it. A fatal failure here or at
        // the sign-in makes GoogleTest skip the test body, which would otherwise work with null
        // pointers, but TearDown still runs.
        ASSERT_TRUE(epubgen::writeEpub(spec, h.fixture.path("cloud/book-a.epub")));
        ASSERT_TRUE(h.signIn());
        time.emplace();
        engine = h.session->currentUser()->getLibrary();
        library = LibraryViewModel_V2::make(engine, nullptr, nullptr, nullptr);
        library->_errors.asObservable()
            .subscribe([this](const ErrorMessage& e) { errors.push_back(e); })
            .disposed(bag);
    }
    // The override sits in a shared object that outlives the test. Clearing it here also covers a
    // test that stops at a failed ASSERT while offline, which would otherwise leave the next one
    // without a network.
    void TearDown() override { Reachability::shared().setOverride(std::nullopt); }

    // Pumps until the published list has exactly this many books and returns whether that
    // happened. While no list has been published the condition is false, so even a count of 0
    // would wait for a real, empty list.
    bool listed(std::size_t count)
    {
        return time->pump([&] {
            const auto list = library->_books.value();
            return list && list->size() == count;
        });
    }

    sessiontest::SessionHarness h;
    // Optional because it is created after the sign-in. Declared after the session, it is also
    // destroyed before it.
    std::optional<VirtualTime> time;
    std::shared_ptr<KRLibrary> engine;
    std::shared_ptr<LibraryViewModel_V2> library;
    std::vector<ErrorMessage> errors;
    // Declared last and so destroyed first: the subscription that writes to errors ends while
    // errors still exists.
    rx::DisposeBag bag;
};

} // namespace

TEST_F(EngineLibraryTest, TheActivationRefreshesAndReadsTheList)
{
    EXPECT_FALSE(library->_books.value().has_value());
    library->setActive(true);
    ASSERT_TRUE(listed(2));
    EXPECT_TRUE(engine->isValid());
    EXPECT_EQ(library->currentBooks().size(), 2u);
    EXPECT_EQ(library->bookTitlesWithIdentifiers().front(), "Atoms (" + servicetest::kBookA + ")");
    EXPECT_TRUE(errors.empty());
}

// The first list has to arrive before the network is taken away, or there would be nothing to
// keep. A refresh that was asked for through the action reports its failure.
TEST_F(EngineLibraryTest, AnOfflineRefreshSaysSoAndKeepsTheList)
{
    library->setActive(true);
    ASSERT_TRUE(listed(2));
    const auto before = library->_books.value();
    Reachability::shared().setOverride(Reachability::Connection::none);
    library->updateAction().execute();
    ASSERT_TRUE(time->pump([&] { return !errors.empty(); }));
    EXPECT_EQ(errors.front().title, "Please connect to a network and try again.");
    // Compares the view models in their order, so a list rebuilt from new view models would fail
    // too.
    EXPECT_EQ(library->_books.value(), before);
}

// An answer pairs the query with its matches, which lets a caller tell which search it belongs to.
// The matches are the very view models in the map, and a search without hits still answers, with
// an empty list.
TEST_F(EngineLibraryTest, TitleSearchAnswersWithTheSharedViewModels)
{
    library->setActive(true);
    ASSERT_TRUE(listed(2));
    std::vector<LibraryViewModel_V2::TitleMatches> answers;
    library->searchActionWithQuery()
        .elements()
        .subscribe([&](const LibraryViewModel_V2::TitleMatches& m) { answers.push_back(m); })
        .disposed(bag);
    library->searchActionWithQuery().execute("bot");
    ASSERT_TRUE(time->pump([&] { return !answers.empty(); }));
    EXPECT_EQ(answers.front().first, "bot");
    ASSERT_EQ(answers.front().second.size(), 1u);
    EXPECT_EQ(answers.front().second.front(), library->_bookMap.value(servicetest::kBookB));
    library->searchActionWithQuery().execute("zzz");
    ASSERT_TRUE(time->pump([&] { return answers.size() == 2; }));
    EXPECT_TRUE(answers.back().second.empty());
}

// Two books are listed but one is downloaded, and the text search covers that one. The test must
// wait for the download and then for the indexing, since a search before that could miss the book.
TEST_F(EngineLibraryTest, ContentSearchGivesOneResultPerDownloadedBookWithHits)
{
    library->setActive(true);
    ASSERT_TRUE(listed(2));
    auto model = library->_bookMap.value(servicetest::kBookA);
    model->setActive(true);
    model->downloadAction().execute(false);
    ASSERT_TRUE(
        time->pump([&] { return model->_downloadState.value() == library::DownloadState::bookOnDevice; }));
    // The downloaded book is indexed in the background.
    ASSERT_TRUE(time->pump([&] { return !library->library->isIndexing(); }));
    std::vector<library::ContentSearchResultList> answers;
    library->contentSearchAction()
        .elements()
        .subscribe([&](const library::ContentSearchResultList& r) { answers.push_back(r); })
        .disposed(bag);
    library->contentSearchAction().execute("sand");
    ASSERT_TRUE(time->pump([&] { return !answers.empty(); }));
    ASSERT_EQ(answers.front().size(), 1u);
    EXPECT_EQ(answers.front().front()->bookViewModel, model);
    EXPECT_FALSE(answers.front().front()->hits().empty());

    std::vector<library::ContentSearchResultList> inBook;
    library->bookContentSearchAction()
        .elements()
        .subscribe([&](const library::ContentSearchResultList& r) { inBook.push_back(r); })
        .disposed(bag);
    // The search inside a book takes the view model along with the term and answers in the same
    // form, here with one result for that book.
    library->bookContentSearchAction().execute({ "grains", model });
    ASSERT_TRUE(time->pump([&] { return !inBook.empty(); }));
    ASSERT_EQ(inBook.front().size(), 1u);
}

// Subscribing to collections() brings the tree, and a refresh replaces it with null. The
// subscription may deliver null before the tree has been fetched, which is why the wait asks for a
// last entry that is set.
TEST_F(EngineLibraryTest, CollectionsAreFetchedOnReadAndDroppedByARefresh)
{
    library->setActive(true);
    ASSERT_TRUE(listed(2));
    std::vector<std::shared_ptr<const library::BookCollection>> trees;
    library->collections()
        .subscribe([&](const std::shared_ptr<const library::BookCollection>& t) { trees.push_back(t); })
        .disposed(bag);
    ASSERT_TRUE(time->pump([&] { return !trees.empty() && trees.back(); }));
    EXPECT_EQ(trees.back()->name, "My Library");
    EXPECT_EQ(trees.back()->assetCount, engine->getBookCount());
    ASSERT_EQ(trees.back()->subCollections.size(), 1u);
    EXPECT_EQ(trees.back()->subCollections.front().name, "Science");
    library->updateAction().execute();
    ASSERT_TRUE(time->pump([&] { return !trees.back(); }));

    std::vector<BookViewModelList> science;
    // The last entry is the null from the refresh, so the tree is the one before it: with null,
    // tree, null that is index 1. Its category can still be asked for its books after the tree was
    // dropped.
    library->books(trees[trees.size() - 2]->subCollections.front().category)
        .subscribe([&](const BookViewModelList& l) { science.push_back(l); })
        .disposed(bag);
    ASSERT_FALSE(science.empty());
    ASSERT_EQ(science.front().size(), 1u);
    EXPECT_EQ(science.front().front(), library->_bookMap.value(servicetest::kBookA));
}

// Sends one link after another through the same library, so each step starts from what the one
// before left behind: the book is in the cloud for the first two links and on the device for the
// third.
TEST_F(EngineLibraryTest, BookLinksOpenAskDownloadOrReportAMissingBook)
{
    library->setActive(true);
    ASSERT_TRUE(listed(2));
    std::vector<LibraryViewModel_V2::BookSelection> selected;
    library->bookSelected()
        .subscribe([&](const LibraryViewModel_V2::BookSelection& s) { selected.push_back(s); })
        .disposed(bag);
    QStringList terms;
    library->_libraryTerms.asObservable().subscribe([&](const QString& t) { terms << t; }).disposed(bag);
    std::deque<bool> answers;
    int asked = 0;
    // Stands in for the question to the user. It counts the calls and takes the next prepared
    // answer; with none prepared it says No, so an unexpected question starts no download but
    // shows in the count.
    library->processLinks([&] {
        ++asked;
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return rx::just(yes);
    });

    // In the cloud, answer No: nothing.
    answers.push_back(false);
    library->links.onNext(std::make_shared<KRLink>(KRLink::Kind::book, "qzk://book/a", servicetest::kBookA));
    // A link that has been dealt with leaves links empty. Waiting for that as well as for the
    // question makes sure the refusal is through before the next link is sent.
    ASSERT_TRUE(time->pump([&] { return asked == 1 && !library->links.value(); }));
    EXPECT_TRUE(selected.empty());

    // Yes: the download runs, then the book is handed on with the link.
    answers.push_back(true);
    auto link = std::make_shared<KRLink>(KRLink::Kind::book, "qzk://book/a", servicetest::kBookA);
    library->links.onNext(link);
    ASSERT_TRUE(time->pump([&] { return !selected.empty(); }));
    EXPECT_EQ(selected.front().first, library->_bookMap.value(servicetest::kBookA));
    EXPECT_EQ(selected.front().second, link);
    EXPECT_TRUE(selected.front().first->isOnDevice());

    // On the device now: no question.
    library->links.onNext(std::make_shared<KRLink>(KRLink::Kind::book, "qzk://book/a", servicetest::kBookA));
    ASSERT_TRUE(time->pump([&] { return selected.size() == 2; }));
    // Still 2, one question for each of the links that came while the book was in the cloud.
    EXPECT_EQ(asked, 2);

    // Missing: one refresh a second later, then the error.
    library->links.onNext(std::make_shared<KRLink>(KRLink::Kind::book, "qzk://book/x", "9789999999990"));
    time->advance(1.0);
    ASSERT_TRUE(time->pump([&] { return !errors.empty(); }));
    EXPECT_EQ(errors.back().title, "Book Not Found");

    // A search link fills the search; empty terms are dropped.
    library->links.onNext(
        std::make_shared<KRLink>(KRLink::Kind::library, "qzk://library?search=", "", "", ""));
    library->links.onNext(
        std::make_shared<KRLink>(KRLink::Kind::library, "qzk://library?search=cell", "", "", "cell"));
    ASSERT_TRUE(time->pump([&] { return !terms.isEmpty(); }));
    EXPECT_EQ(terms, QStringList { "cell" });
}

// A book removed from the device makes the library read its list again. The new list holds the
// same view model for the known book, so whoever keeps it stays connected.
TEST_F(EngineLibraryTest, ListChangesOfTheEngineAreReadAgain)
{
    library->setActive(true);
    ASSERT_TRUE(listed(2));
    auto model = library->_bookMap.value(servicetest::kBookA);
    std::vector<std::optional<BookViewModelList>> lists;
    library->_books.asObservable()
        .subscribe([&](const std::optional<BookViewModelList>& l) { lists.push_back(l); })
        .disposed(bag);
    // Subscribing delivers the current list at once. It is cleared away so that the wait below
    // ends with a list caused by the notification.
    lists.clear();
    platform::NotificationCenter::defaultCenter().post(library::BookRemovedFromDeviceNotification);
    ASSERT_TRUE(time->pump([&] { return !lists.empty(); }));
    EXPECT_EQ(lists.back()->front()->book->identifier(), model->book->identifier());
    EXPECT_TRUE(std::find(lists.back()->begin(), lists.back()->end(), model) != lists.back()->end());
}

// A book opened while a list is handed out (the import of a side-loaded book
// opens it as the list that holds it arrives) is read again into a list that
// every follower gets after the one being handed out: the last list each
// follower has is the newest, with the book opened last at the front.
TEST_F(EngineLibraryTest, ABookOpenedWhileAListIsHandedOutLeadsTheLastListOfEveryFollower)
{
    library->setActive(true);
    ASSERT_TRUE(listed(2));
    // The second book, so that opening it really changes the front of the list.
    const QString opened = (*library->_books.value())[1]->book->identifier();
    bool openedOnce = false;
    library->_books.asObservable()
        .skip(1)
        .subscribe([&](const std::optional<BookViewModelList>& l) {
            // Opening a book leads to another list, which comes through here as well. The flag
            // keeps the book from being opened again, and the comparison of the front makes sure
            // there is a change to see.
            if (!openedOnce && l && !l->empty() && l->front()->book->identifier() != opened) {
                openedOnce = true;
                engine->getBook(opened)->bookOpened();
            }
        })
        .disposed(bag);
    // Subscribed after the follower that opens the book. Were the newer list delivered from inside
    // that callback, this follower would get it first and the older one last, and the last front
    // would be wrong.
    std::vector<QString> fronts;
    library->_books.asObservable()
        .skip(1)
        .subscribe([&](const std::optional<BookViewModelList>& l) {
            if (l && !l->empty())
                fronts.push_back(l->front()->book->identifier());
        })
        .disposed(bag);
    platform::NotificationCenter::defaultCenter().post(library::BookRemovedFromDeviceNotification);
    ASSERT_TRUE(time->pump([&] { return openedOnce && fronts.size() >= 2; }));
    // The condition is never met, so the pump runs to its limit and the result is ignored. This
    // gives a stray later list the chance to arrive before the last one is checked.
    time->pump([] { return false; }, 200);
    EXPECT_EQ(fronts.back().toStdString(), opened.toStdString()) << fronts.size() << " lists";
    EXPECT_EQ(library->_books.value()->front()->book->identifier().toStdString(), opened.toStdString());
}

// What counts is the number of lists that arrive. An equal list is held back, but it is published
// when a book was installed or removed, because the followers then have something new to show.
TEST_F(EngineLibraryTest, AnEqualListIsNotPublishedAgainUnlessABookCameOrLeft)
{
    bool refreshing = false;
    library->updateAction()
        .executing()
        .subscribe([&](bool executing) { refreshing = executing; })
        .disposed(bag);
    library->setActive(true);
    ASSERT_TRUE(listed(2));
    // The refresh started by the activation must be over before the counting begins, or its own
    // end would mix with the steps below.
    ASSERT_TRUE(time->pump([&] { return !refreshing; }));
    std::vector<BookViewModelList> lists;
    library->_books.asObservable()
        .subscribe([&](const std::optional<BookViewModelList>& l) {
            if (l)
                lists.push_back(*l);
        })
        .disposed(bag);
    // The subscription has just delivered the current list, so there is a last entry to take. It
    // serves as the reference for the equal list further down.
    const BookViewModelList shown = lists.back();
    lists.clear();
    auto& center = platform::NotificationCenter::defaultCenter();

    // The same books in the same order: a refresh of an unchanged catalogue
    // (its notification and its end) and the list-updated notification
    // publish nothing.
    library->updateAction().execute();
    // The action reports that it is running during execute(). Without this check the wait for its
    // end could succeed before the refresh had begun.
    ASSERT_TRUE(refreshing);
    ASSERT_TRUE(time->pump([&] { return !refreshing; }));
    center.post(UserBookListUpdatedNotification);
    library->setActive(false);
    library->setActive(true);
    // A book installed leaves the list as it was but not what it shows: it
    // is published, and it is the first list since.
    center.post(AssetWasInstalledNotification, servicetest::kBookB);
    ASSERT_TRUE(time->pump([&] { return !lists.empty(); }));
    // This covers the silent steps above, for which there is nothing to wait: had the refresh, the
    // notification or the new activation published a list, there would be more than one by now.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], shown);
    center.post(library::BookRemovedFromDeviceNotification);
    ASSERT_TRUE(time->pump([&] { return lists.size() == 2; }));

    // A changed list is published: a book opened moves to the front.
    const auto opened = shown.back();
    // Takes the last book of the list, so the activity has to move it to the front and the new
    // list cannot equal the old one.
    engine->recordBookActivity(opened->identifier());
    ASSERT_TRUE(time->pump([&] { return lists.size() == 3; }));
    EXPECT_EQ(lists[2].front(), opened);
    // And so is a list of other books after a refresh.
    servicetest::writeJson(h.fixture.path("accounts.json"),
        QJsonObject { { "accounts",
            QJsonArray { servicetest::account(servicetest::kUserId, servicetest::kUserName,
                servicetest::kEmail, servicetest::kAnonymousId, servicetest::kPassword,
                QJsonArray { servicetest::kBookA }) } } });
    // The account file now names one book instead of two, and the refresh picks that up: the
    // fourth list has a single entry.
    library->updateAction().execute();
    ASSERT_TRUE(time->pump([&] { return lists.size() == 4; }));
    ASSERT_EQ(lists[3].size(), 1u);
    EXPECT_EQ(lists[3].front()->identifier(), servicetest::kBookA);
}

// A refresh the library starts by itself stays silent when it fails, unlike one executed through
// the action. The test restarts the session offline with the list of the earlier run and then lets
// the network return.
TEST_F(EngineLibraryTest, OfflineTheLastListShowsUntoldAndTheNetworkComingBackRefreshesIt)
{
    library->setActive(true);
    ASSERT_TRUE(listed(2));
    // Replacing the bag ends the subscription to the old library, so nothing of its shutdown gets
    // into the errors of the second start.
    bag = rx::DisposeBag();
    errors.clear();

    // The next start has no network: the books of the last list show, and
    // the refresh the library makes by itself says nothing.
    Reachability::shared().setOverride(Reachability::Connection::none);
    // The network is off before the restart, so the new session never sees it. The old library and
    // engine are let go before start(), and both are fetched anew from the new session afterwards.
    h.session->applicationShutdown();
    library.reset();
    engine.reset();
    h.start();
    engine = h.session->currentUser()->getLibrary();
    library = LibraryViewModel_V2::make(engine, nullptr, nullptr, nullptr);
    library->_errors.asObservable()
        .subscribe([this](const ErrorMessage& e) { errors.push_back(e); })
        .disposed(bag);
    std::vector<bool> runs;
    library->updateAction()
        .executing()
        .subscribe([&](bool executing) { runs.push_back(executing); })
        .disposed(bag);
    library->setActive(true);
    ASSERT_TRUE(listed(2));
    // The list alone is not enough to wait for, since it can show while the refresh is still
    // running. The errors can be judged once that run has ended.
    ASSERT_TRUE(time->pump([&] { return engine->isValid() && !runs.back(); }));
    EXPECT_TRUE(errors.empty());

    // The network comes back: the library refreshes by itself.
    const std::size_t before = runs.size();
    Reachability::shared().setOverride(std::nullopt);
    // A complete run adds two entries, true at its start and false at its end. Asking for two more
    // than before rules out the idle state that was already there.
    ASSERT_TRUE(time->pump([&] { return runs.size() >= before + 2 && !runs.back(); }));
    EXPECT_TRUE(errors.empty());
    ASSERT_TRUE(listed(2));
}
