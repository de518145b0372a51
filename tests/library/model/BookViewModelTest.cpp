/*
 * Drives a book's view model through a scripted book whose download moves only when the test calls
 * progress, finish or fail, then checks the resulting state, notifications and errors. Most tests
 * build a Fixture, which records what the model publishes from before its activation. The others
 * make a bare model to check equality, error texts or which child view models are kept.
 * Reachability and the user defaults are shared by the whole process, so tests that change them
 * put them back before their first expectation.
 */
#include "library/LibraryTestSupport.h"

#include "library/model/BookNotifications.h"

#include "engine/net/Reachability.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace librarytest;
using library::BookViewModel;
using library::DownloadState;

namespace {

// The log is built from this list, so comparing its names with an exact list also shows that none
// of the other notifications was posted.
const QStringList kAll { library::BookDownloadWasRequestedNotification,
    library::BookDownloadFailedNotification, library::BookDownloadedNotification,
    library::BookUpdateFailedNotification, library::BookUpdatedNotification,
    library::BookRemovedFromDeviceNotification, library::BookDownloadCanceledNotification };

// Member order matters: the model is made from the book, so the book is declared first. The
// subscriptions capture this, so a fixture must stay where it was built; a copy's vectors would
// receive nothing.
struct Fixture {
    VirtualTime time;
    std::shared_ptr<ScriptedBook> book;
    std::shared_ptr<BookViewModel> model;
    BookNotificationLog log { kAll };
    std::vector<DownloadState> states;
    std::vector<ErrorMessage> errors;
    // Declared last and so destroyed first: the subscriptions end while the vectors they write to
    // still exist.
    rx::DisposeBag bag;

    // By default the book is in the cloud and the model is active. Passing false for activate
    // leaves the model as it is before a screen first shows it.
    explicit Fixture(bool onDevice = false, bool activate = true)
        : book(std::make_shared<ScriptedBook>("b-1", "Botany", onDevice))
        , model(makeModel(book))
    {
        // Subscribing delivers the current state at once, so states begins with undetermined,
        // ahead of whatever activation settles on.
        model->_downloadState.asObservable()
            .subscribe([this](DownloadState s) { states.push_back(s); })
            .disposed(bag);
        model->_error.asObservable()
            .subscribe([this](const ErrorMessage& e) { errors.push_back(e); })
            .disposed(bag);
        // Activation comes after both subscriptions; done earlier, the step out of undetermined
        // would be missed.
        if (activate)
            model->setActive(true);
    }
    DownloadState state() const { return model->_downloadState.value(); }
};

} // namespace

TEST(BookViewModel, ABookOnTheDeviceSettlesWithoutNotifications)
{
    // The whole history is compared, so an extra state in between, or a repeated one, fails the
    // test.
    Fixture f(true);
    EXPECT_EQ(
        f.states, (std::vector<DownloadState> { DownloadState::undetermined, DownloadState::bookOnDevice }));
    EXPECT_TRUE(f.log.entries.empty());
}

TEST(BookViewModel, ADownloadGoesPendingActiveAndOnTheDeviceWithItsNotifications)
{
    Fixture f;
    EXPECT_EQ(f.state(), DownloadState::bookInCloud);
    f.model->download(false);
    EXPECT_EQ(f.state(), DownloadState::downloadPending);
    // An assertion rather than an expectation, because the next line reads entry 0 of the log.
    ASSERT_EQ(f.log.names(), QStringList { library::BookDownloadWasRequestedNotification });
    // The request notification carries the book, while the one for the finished download carries
    // the view model. Observers can't treat the two objects alike.
    EXPECT_EQ(f.log.objectAt(0), f.book.get());
    f.book->progress(0.25f);
    EXPECT_EQ(f.state(), DownloadState::downloadActive);
    EXPECT_FLOAT_EQ(f.model->lastDownloadProgress, 0.25f);
    f.book->finish();
    EXPECT_EQ(f.state(), DownloadState::bookOnDevice);
    ASSERT_EQ(f.log.names(),
        (QStringList { library::BookDownloadWasRequestedNotification, library::BookDownloadedNotification }));
    EXPECT_EQ(f.log.objectAt(1), f.model.get());
    // Finishing sets the progress back from 0.25 to zero, so a later download doesn't start from
    // an old value.
    EXPECT_EQ(f.model->lastDownloadProgress, 0.0f);
    EXPECT_TRUE(f.errors.empty());
}

// Each case starts from a new fixture with the book in the cloud. The updating flag decides which
// ending is announced: finishing posts the updated notification in place of the downloaded one,
// and failing posts the update's own failure.
TEST(BookViewModel, TransitionsWithTheirNotifications)
{
    struct Case {
        const char* name;
        bool updating;
        std::function<void(Fixture&)> act;
        DownloadState state;
        QStringList notifications;
        // Empty means that no error may be published; otherwise exactly one is expected, with this
        // description.
        QString errorDescription;
    };
    const std::vector<Case> cases {
        { "cancel", false,
            [](Fixture& f) {
                f.model->download(false);
                f.book->progress(0.5f);
                // Cancelling comes after some progress, so it is tested on an active download and
                // not just a pending one.
                f.model->cancelDownload();
            },
            DownloadState::bookInCloud,
            { library::BookDownloadWasRequestedNotification, library::BookDownloadCanceledNotification },
            {} },
        { "failure", false,
            [](Fixture& f) {
                f.model->download(false);
                f.book->fail(1011, "The disk is full.");
            },
            DownloadState::downloadError,
            { library::BookDownloadWasRequestedNotification, library::BookDownloadFailedNotification },
            "The disk is full." },
        { "ends without a copy", false,
            [](Fixture& f) {
                f.model->download(false);
                // The download completes but leaves no copy on the device. No error comes with it,
                // so the model reports a failure with its own text.
                f.book->finish(false);
            },
            DownloadState::downloadError,
            { library::BookDownloadWasRequestedNotification, library::BookDownloadFailedNotification },
            "The book could not be saved on this device." },
        { "update", true,
            [](Fixture& f) {
                f.model->download(false);
                f.book->finish();
            },
            DownloadState::bookOnDevice,
            { library::BookDownloadWasRequestedNotification, library::BookUpdatedNotification }, {} },
        { "failed update", true,
            [](Fixture& f) {
                f.model->download(false);
                f.book->fail(1002, "Offline.");
            },
            DownloadState::downloadError,
            { library::BookDownloadWasRequestedNotification, library::BookUpdateFailedNotification },
            "Offline." },
        { "removal during a download", false,
            [](Fixture& f) {
                f.model->download(false);
                // Removal ends the download too, but only the removal is announced, without a
                // cancellation.
                f.model->removeFromDevice();
            },
            DownloadState::bookInCloud,
            { library::BookDownloadWasRequestedNotification, library::BookRemovedFromDeviceNotification },
            {} },
    };
    for (const auto& c : cases) {
        Fixture f;
        // Set before the case acts, since the notification at the end of the download depends on
        // it.
        f.model->isUpdating = c.updating;
        c.act(f);
        EXPECT_EQ(f.state(), c.state) << c.name;
        EXPECT_EQ(f.log.names(), c.notifications) << c.name;
        if (c.errorDescription.isEmpty()) {
            EXPECT_TRUE(f.errors.empty()) << c.name;
        } else {
            // Stops before front() is called on an empty vector. It leaves the whole test, so the
            // cases after a failing one don't run.
            ASSERT_EQ(f.errors.size(), 1u) << c.name;
            EXPECT_EQ(f.errors.front().title, "Download Failed") << c.name;
            EXPECT_EQ(f.errors.front().description, c.errorDescription) << c.name;
        }
        // A failed update keeps the flag; a completed one clears it.
        EXPECT_EQ(f.model->isUpdating, c.updating && c.state != DownloadState::bookOnDevice) << c.name;
    }
}

TEST(BookViewModel, RemovingABookEndsItsRunningDownload)
{
    Fixture f;
    f.model->download(false);
    f.model->removeFromDevice();
    // The running download is disposed of exactly once, and the book is asked just once to delete
    // its copy.
    EXPECT_EQ(f.book->disposals, 1);
    EXPECT_EQ(f.book->deletions, 1);
    // The work is gone: a late element changes nothing.
    f.book->progress(0.9f);
    EXPECT_EQ(f.state(), DownloadState::bookInCloud);
}

// The download still starts and its request is announced, but without an activation the failure
// yields neither an error nor a failure notification.
TEST(BookViewModel, FailuresBeforeTheFirstActivationAreNotPublished)
{
    Fixture f(false, false);
    f.model->download(false);
    f.book->fail(1011, "The disk is full.");
    EXPECT_TRUE(f.errors.empty());
    EXPECT_EQ(f.log.names(), QStringList { library::BookDownloadWasRequestedNotification });
}

TEST(BookViewModel, ASecondDownloadWhileOneRunsIsRefusedSilently)
{
    Fixture f;
    f.model->download(false);
    f.model->download(false);
    // The second call never reaches the book, and the user sees no error for it.
    EXPECT_EQ(f.book->downloads, 1);
    EXPECT_TRUE(f.errors.empty());
}

TEST(BookViewModel, CellularDownloadsSwitchedOffAreRefusedOffWifi)
{
    Fixture f;
    platform::UserDefaults::standard().setBool("KRAllowCellularDownload", false);
    Reachability::shared().setOverride(Reachability::Connection::cellular);
    f.model->download(false);
    // The override and the preference are undone before the checks, because a failed assertion
    // returns at once and would leave both in force for later tests.
    Reachability::shared().setOverride(std::nullopt);
    platform::UserDefaults::standard().removeObject("KRAllowCellularDownload");
    EXPECT_EQ(f.book->downloads, 0);
    ASSERT_EQ(f.errors.size(), 1u);
    // The text is compared exactly, including the two spaces after the first sentence.
    EXPECT_EQ(f.errors.front().description,
        "You have disabled book downloads via cellular data.  Feel free to re-enable using the Settings "
        "App.");
}

// With the preference not set, a cellular connection doesn't refuse the download but holds it
// back: the model sends itself to whoever will ask the user, and nothing is downloaded yet.
TEST(BookViewModel, ACellularConnectionAsksFirst)
{
    Fixture f;
    std::vector<std::shared_ptr<BookViewModel>> asked;
    f.model->shouldAskUserToDownloadWithCellularData()
        .subscribe([&](const std::shared_ptr<BookViewModel>& m) { asked.push_back(m); })
        .disposed(f.bag);
    Reachability::shared().setOverride(Reachability::Connection::cellular);
    f.model->download(false);
    Reachability::shared().setOverride(std::nullopt);
    EXPECT_EQ(f.book->downloads, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front(), f.model);
}

TEST(BookViewModel, ProgressIsAnnouncedAtMostOncePerFiveSecondsTheLatestWins)
{
    Fixture f;
    std::vector<float> announced;
    f.model->_downloadProgressAnnouncement.asObservable()
        .subscribe([&](float v) { announced.push_back(v); })
        .disposed(f.bag);
    // Drops the value delivered on subscribing, so that index 0 is the first one announced during
    // the download.
    announced.clear();
    f.model->download(false);
    // Value n/20 is sent at second n - 1. The window ending at second 5 has seen 1/20 to 5/20 and
    // announces 5/20; the one ending at second 10 announces 10/20.
    for (int second = 1; second <= 11; ++second) {
        f.book->progress(second / 20.0f);
        f.time.advance(1.0);
    }
    // 11/20 was sent at second 10 and is still held at second 11. Five more seconds pass the
    // window's end at second 15 and release it.
    f.time.advance(5.0);
    // After the first value (at once, before the download), the latest of
    // each 5 s window at its end; the last value always arrives.
    ASSERT_EQ(announced.size(), 3u);
    EXPECT_FLOAT_EQ(announced[0], 5 / 20.0f);
    EXPECT_FLOAT_EQ(announced[1], 10 / 20.0f);
    EXPECT_FLOAT_EQ(announced[2], 11 / 20.0f);
}

// The titles play no part: "same" with title A equals "same" with title B, while "other" with
// title A does not. Null is accepted and equals nothing.
TEST(BookViewModel, EqualExactlyWhenTheIdentifiersAre)
{
    auto a = makeModel(std::make_shared<ScriptedBook>("same", "A"));
    auto b = makeModel(std::make_shared<ScriptedBook>("same", "B"));
    auto c = makeModel(std::make_shared<ScriptedBook>("other", "A"));
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_FALSE(a->isEqual(c.get()));
    EXPECT_FALSE(a->isEqual(nullptr));
}

// Only a ReactiveTessalyError passes its own text on to the user. Another exception's text, here
// "other", is replaced by the general message, as is a missing error.
TEST(BookViewModel, DownloadErrorMessages)
{
    auto model = makeModel(std::make_shared<ScriptedBook>("b", "B"));
    struct Case {
        std::optional<rx::Error> error;
        QString description;
    };
    const std::vector<Case> cases {
        { std::nullopt, "Unknown error" },
        { rx::Error(ReactiveTessalyError(1011, "Broken")), "Broken" },
        { rx::Error(std::runtime_error("other")), "Unknown error" },
    };
    for (const auto& c : cases) {
        const ErrorMessage message = model->downloadErrorMessage(c.error);
        EXPECT_EQ(message.title, "Download Failed");
        EXPECT_EQ(message.description, c.description);
    }
}

TEST(BookViewModel, CoverBytesArriveAsPNGOnceBound)
{
    Fixture f;
    // No cover image: empty bytes, on which the screens show the brand's
    // default cover (not a blank card).
    f.model->coverImageAction().execute();
    ASSERT_TRUE(f.time.pump([&] { return f.model->_coverImageData.value().has_value(); }));
    EXPECT_TRUE(f.model->_coverImageData.value()->isEmpty());

    QImage cover(30, 40, QImage::Format_RGB32);
    cover.fill(Qt::red);
    f.book->cover = cover;
    f.model->coverImageAction().execute();
    // Waiting for a value alone would end at once, since the empty bytes from the first run are
    // still there; the wait must be for bytes that aren't empty.
    ASSERT_TRUE(f.time.pump([&] {
        const auto& bytes = f.model->_coverImageData.value();
        return bytes.has_value() && !bytes->isEmpty();
    }));
    QImage decoded;
    // Naming the format makes bytes of another image type fail. The size check then shows that the
    // cover was not scaled.
    ASSERT_TRUE(decoded.loadFromData(*f.model->_coverImageData.value(), "PNG"));
    EXPECT_EQ(decoded.size(), cover.size());
}

TEST(BookViewModel, PageLabelsAreReadOnce)
{
    auto book = std::make_shared<ScriptedBook>("b", "B");
    book->pageLabels = true;
    auto model = makeModel(book);
    EXPECT_TRUE(model->hasPageLabels());
    // Changing the book's answer after the first read shows that the model replies from what it
    // kept.
    book->pageLabels = false;
    EXPECT_TRUE(model->hasPageLabels());
}

// Every screen of a book shares its contents, page labels, search and
// notebook: each is made on its first read, whichever screen reads first,
// and the search and the notebook follow the one contents model.
TEST(BookViewModel, EachChildViewModelIsMadeOnceWhateverAsksFirst)
{
    using Read = std::function<const void*(BookViewModel&)>;
    // The readers return bare addresses so that four different types fit one signature. Each
    // address is only compared, never followed.
    const Read contents = [](BookViewModel& m) -> const void* { return m.tableOfContentsViewModel().get(); };
    const Read labels = [](BookViewModel& m) -> const void* { return m.pageLabelsViewModel().get(); };
    const Read search = [](BookViewModel& m) -> const void* { return m.bookSearchViewModel().get(); };
    const Read notebook = [](BookViewModel& m) -> const void* { return m.notebookViewModel().get(); };
    struct Case {
        const char* name;
        std::vector<Read> order;
    };
    const std::vector<Case> cases {
        { "contents first", { contents, labels, search, notebook } },
        { "search first", { search, notebook, contents, labels } },
        { "notebook first", { notebook, search, labels, contents } },
        { "labels first", { labels, contents, notebook, search } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime time;
        auto book = std::make_shared<ScriptedBook>("b", "B", true);
        auto model = makeModel(book);
        std::vector<const void*> first;
        for (const auto& read : c.order) {
            first.push_back(read(*model));
            // Without this, a child that is always null would pass the second round, as null
            // equals null.
            EXPECT_NE(first.back(), nullptr);
        }
        // Counted after every child has been read once, so a contents model made by the second
        // round would show as a rise.
        const int contentLoads = book->contentsLoads;
        for (std::size_t n = 0; n < c.order.size(); ++n)
            EXPECT_EQ(c.order[n](*model), first[n]) << "read " << n << " again";
        EXPECT_EQ(book->contentsLoads, contentLoads) << "no second contents model";
        // Loading is not required here, only that the search and the notebook don't cause a second
        // load.
        EXPECT_LE(book->contentsLoads, 1);
    }
}

TEST(BookViewModel, AMadeNotebookIsNewEachTimeAndNotKept)
{
    VirtualTime time;
    auto model = makeModel(std::make_shared<ScriptedBook>("b", "B", true));
    const auto kept = model->notebookViewModel();
    const auto a = model->makeNotebookViewModel();
    const auto b = model->makeNotebookViewModel();
    // Both notebooks are still held here, so different addresses really mean different objects.
    EXPECT_NE(a, b);
    EXPECT_NE(a, kept);
    EXPECT_EQ(model->notebookViewModel(), kept);
}

// Contents first read while the book was in the cloud have nothing to load;
// read again once the copy is on the device, they load, once.
TEST(BookViewModel, ContentsFirstReadInTheCloudLoadOnceTheBookIsOnTheDevice)
{
    VirtualTime time;
    auto book = std::make_shared<ScriptedBook>("b", "B", false);
    auto model = makeModel(book);
    const auto contents = model->tableOfContentsViewModel();
    // Taken as a baseline, so the checks below count only the loads that follow the change.
    const int inTheCloud = book->contentsLoads;
    EXPECT_EQ(model->tableOfContentsViewModel(), contents);
    EXPECT_EQ(book->contentsLoads, inTheCloud);
    // Only the book's flag changes, with no download and no notification, so the model has to look
    // at it again when the contents are read.
    book->onDevice = true;
    // The same contents object is returned and loaded in place, so a screen already holding it
    // needs no replacement.
    EXPECT_EQ(model->tableOfContentsViewModel(), contents);
    EXPECT_EQ(book->contentsLoads, inTheCloud + 1);
    EXPECT_EQ(model->tableOfContentsViewModel(), contents);
    EXPECT_EQ(book->contentsLoads, inTheCloud + 1);
}
