/*
 * Runs the assignment list against a scripted service and a virtual clock, so each test decides
 * when a load or write is answered and when its effect arrives. A call to the service only records
 * a subject; succeed, fail or answerLoad ends it, and settle() then moves the clock on so that the
 * list takes the answer in. The tests count the loads as well as the values, because a stored
 * report or an archiving request is followed by a fresh load. The clock is installed before a list
 * is made and removed after each test.
 */
#include "assignments/model/AssignmentListViewModel.h"
#include "platform/MainClock.h"
#include "rx/TestScheduler.h"

#include <gtest/gtest.h>

using namespace assignments;

namespace {

// Makes one reading for each completion, in the same order, so a reading's index is also the
// number in its id: { 0, 0 } gives r0 and r1. The titles count from 1 instead.
KRAssignmentRecord recordOf(const QString& uuid, std::vector<std::int32_t> completions, bool archived = false)
{
    KRAssignmentRecord record;
    record.uuid = uuid;
    record.title = QStringLiteral("Reading list ") + uuid;
    record.qzid = QStringLiteral("book-1");
    record.archived = archived;
    for (std::size_t i = 0; i < completions.size(); ++i) {
        KRReadingRecord reading;
        reading.uuid = QStringLiteral("r%1").arg(i);
        reading.desc = QStringLiteral("Reading %1").arg(i + 1);
        reading.completion = completions[i];
        record.readings.push_back(reading);
    }
    return record;
}

// An assignment service whose answers come when the test says so.
class ScriptedService : public AssignmentsProtocol {
public:
    // One request to the service, together with the subject through which the test later answers
    // it.
    struct Write {
        QString what;
        QString id;
        std::int32_t progress = 0;
        rx::PublishSubject<rx::Unit> answer;
    };
    std::vector<std::shared_ptr<Write>> writes;
    std::vector<rx::PublishSubject<std::vector<KRAssignmentRecord>>> loads;
    // Read when a load is answered, not when it is asked for. A test can thus change what the
    // service holds between two answers.
    std::vector<KRAssignmentRecord> records;

    rx::Observable<std::vector<KRAssignmentRecord>> getAssignmentList() override
    {
        loads.emplace_back();
        return loads.back().asObservable();
    }
    // The assignment's id is not recorded; a progress report is known by its reading's id alone.
    rx::Observable<rx::Unit> setReadingProgress(
        const QString&, const KRReadingRecord& reading, std::int32_t progress) override
    {
        return write(QStringLiteral("progress"), reading.uuid, progress);
    }
    rx::Observable<rx::Unit> archiveAssignment(const QString& id) override
    {
        return write(QStringLiteral("archive"), id, 0);
    }
    rx::Observable<rx::Unit> unarchiveAssignment(const QString& id) override
    {
        return write(QStringLiteral("unarchive"), id, 0);
    }
    // The three kinds of write share one list in the order of their calls, and that place is the
    // index given to succeed() and fail(). Two reports in a row are writes 0 and 1 and can be
    // answered separately.
    rx::Observable<rx::Unit> write(const QString& what, const QString& id, std::int32_t progress)
    {
        auto w = std::make_shared<Write>();
        w->what = what;
        w->id = id;
        w->progress = progress;
        writes.push_back(w);
        return w->answer.asObservable();
    }
    // Sends a value and then the completion, as a stored write would. An index that was never
    // asked for throws through at() and so fails the test.
    void succeed(std::size_t index)
    {
        writes.at(index)->answer.onNext(rx::Unit());
        writes.at(index)->answer.onCompleted();
    }
    // An error ends the stream, so the list sees neither a value nor a completion for this write.
    void fail(std::size_t index)
    {
        writes.at(index)->answer.onError(rx::Error(std::runtime_error("refused")));
    }
    void answerLoad(std::size_t index)
    {
        loads.at(index).onNext(records);
        loads.at(index).onCompleted();
    }
};

struct AssignmentListTest : ::testing::Test {
    rx::TestScheduler clock;
    std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
    void SetUp() override { platform::MainClock::install(&clock); }
    // The clock belongs to the fixture, so the global pointer to it is cleared before the fixture
    // is destroyed.
    void TearDown() override { platform::MainClock::install(nullptr); }
    // Answers are handed on through the clock, so checks on their effect come after this step.
    void settle() { clock.advanceBy(1); }
    // Gives a list holding a1 with two unread readings, r0 and r1. It answers load 0, the one
    // started by making the list, so the service must not have been asked for a load before.
    std::shared_ptr<AssignmentListViewModel> loaded()
    {
        service->records = { recordOf(QStringLiteral("a1"), { 0, 0 }) };
        auto list = AssignmentListViewModel::make(service);
        service->answerLoad(0);
        settle();
        return list;
    }
};

} // namespace

TEST_F(AssignmentListTest, PercentIsTheIntegerMeanOfTheReadings)
{
    struct Case {
        std::vector<std::int32_t> completions;
        std::int32_t percent;
    };
    // The sum is divided without rounding up: 250 / 3 gives 83, 199 / 2 gives 99 and 1 / 3 gives
    // 0. So 100 appears only when each reading is complete. With no readings the result is 0 and
    // not a division by zero.
    const Case cases[] = { { {}, 0 }, { { 100, 100, 50 }, 83 }, { { 100, 99 }, 99 }, { { 100, 100 }, 100 },
        { { 1, 0, 0 }, 0 } };
    for (const Case& c : cases) {
        AssignmentViewModel assignment(recordOf(QStringLiteral("a"), c.completions));
        EXPECT_EQ(assignment.overallCompletionPercent.value(), c.percent) << c.completions.size();
        EXPECT_EQ(assignment.readings.size(), c.completions.size());
    }
}

TEST_F(AssignmentListTest, HasAssignmentsFollowsTheLoadedList)
{
    service->records = { recordOf(QStringLiteral("a1"), { 0 }) };
    auto list = AssignmentListViewModel::make(service);
    EXPECT_FALSE(list->_hasAssignments.value()) << "empty until the service answers";
    ASSERT_EQ(service->loads.size(), 1u) << "the first load starts at once";
    service->answerLoad(0);
    settle();
    EXPECT_TRUE(list->_hasAssignments.value());
    ASSERT_EQ(list->_assignments.value().size(), 1u);
    EXPECT_EQ(list->_assignments.value()[0]->identifier, "a1");
}

TEST_F(AssignmentListTest, ProgressAppliesOnCompletionOnlyAndReloadsTheList)
{
    auto list = loaded();
    auto assignment = list->_assignments.value().at(0);
    list->setReadingProgress(assignment, 0, 100);
    ASSERT_EQ(service->writes.size(), 1u);
    EXPECT_EQ(service->writes[0]->id, "r0");
    EXPECT_EQ(service->writes[0]->progress, 100);
    // The clock moves on with the write still unanswered, which shows that waiting alone applies
    // nothing.
    settle();
    EXPECT_EQ(assignment->readings[0].completion, 0) << "nothing before the service has it";
    EXPECT_EQ(service->loads.size(), 1u);

    service->succeed(0);
    settle();
    EXPECT_EQ(assignment->readings[0].completion, 100);
    // One of the two readings is done, so the mean is (100 + 0) / 2 = 50.
    EXPECT_EQ(assignment->overallCompletionPercent.value(), 50);
    EXPECT_EQ(service->loads.size(), 2u) << "a stored report reloads the list";
}

TEST_F(AssignmentListTest, TwoQuickReportsAreBothStoredAndApplied)
{
    auto list = loaded();
    auto assignment = list->_assignments.value().at(0);
    list->setReadingProgress(assignment, 0, 100);
    list->setReadingProgress(assignment, 1, 100);
    ASSERT_EQ(service->writes.size(), 2u);
    // Both reports are under way at once: the second neither waits for the first nor cancels it.
    EXPECT_EQ(list->pendingProgressReports(), 2u);
    service->succeed(0);
    service->succeed(1);
    settle();
    EXPECT_EQ(assignment->readings[0].completion, 100);
    EXPECT_EQ(assignment->readings[1].completion, 100);
    EXPECT_EQ(assignment->overallCompletionPercent.value(), 100);
    EXPECT_EQ(list->pendingProgressReports(), 0u);
}

TEST_F(AssignmentListTest, AFailedReportIsNamedAndLeavesTheReadingUnfinished)
{
    auto list = loaded();
    auto assignment = list->_assignments.value().at(0);
    std::vector<QString> failures;
    // Subscribed before the report is sent, so the failure cannot pass unheard.
    auto subscription = list->_progressFailures.asObservable().subscribe(
        [&](const QString& text) { failures.push_back(text); });
    list->setReadingProgress(assignment, 1, 100);
    service->fail(0);
    settle();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "Reading progress could not be saved");
    EXPECT_EQ(assignment->readings[1].completion, 0);
    EXPECT_EQ(assignment->overallCompletionPercent.value(), 0);
    // Still the first load only: a refused report stores nothing, so there is nothing new to
    // fetch.
    EXPECT_EQ(service->loads.size(), 1u);

    // The next report at the reading's end is sent again and applies.
    list->setReadingProgress(assignment, 1, 100);
    ASSERT_EQ(service->writes.size(), 2u);
    service->succeed(1);
    settle();
    EXPECT_EQ(assignment->readings[1].completion, 100);
    subscription.dispose();
}

TEST_F(AssignmentListTest, ArchivingReloadsOnceWhetherItWorksOrNot)
{
    for (bool works : { true, false }) {
        // A new service for each round, since loaded() answers load 0 and the checks count writes
        // and loads from the start.
        service = std::make_shared<ScriptedService>();
        auto list = loaded();
        list->setArchived(true, QStringLiteral("a1"));
        ASSERT_EQ(service->writes.size(), 1u);
        EXPECT_EQ(service->writes[0]->what, "archive");
        if (works)
            service->succeed(0);
        else
            service->fail(0);
        settle();
        EXPECT_EQ(service->loads.size(), 2u) << works;
        // The reload is still unanswered at this point, and the opposite request is sent all the
        // same.
        list->setArchived(false, QStringLiteral("a1"));
        EXPECT_EQ(service->writes.back()->what, "unarchive");
    }
}

TEST_F(AssignmentListTest, AReloadAskedForDuringALoadRunsAfterIt)
{
    service->records = { recordOf(QStringLiteral("a1"), { 0 }) };
    auto list = AssignmentListViewModel::make(service);
    ASSERT_TRUE(list->isLoading());
    list->reload();
    // Asks a second time by the other way in. Both requests are remembered as one, so a single
    // further load follows.
    list->loadAssignmentsAction.execute();
    EXPECT_EQ(service->loads.size(), 1u) << "nothing starts beside the running load";

    // The service archived meanwhile; the first answer is older.
    service->answerLoad(0);
    // Changed after load 0 was answered, so the first answer carries the unarchived record and the
    // second the archived one. Without the extra load the list would stay on the older state.
    service->records = { recordOf(QStringLiteral("a1"), { 0 }, true) };
    settle();
    ASSERT_EQ(service->loads.size(), 2u) << "one more load, after the first";
    service->answerLoad(1);
    settle();
    EXPECT_EQ(service->loads.size(), 2u);
    ASSERT_EQ(list->_assignments.value().size(), 1u);
    EXPECT_TRUE(list->_assignments.value()[0]->isArchived()) << "the list shows what the service holds";
}

TEST_F(AssignmentListTest, WithoutAServiceTheListIsEmptyAndWritesDoNothing)
{
    auto list = AssignmentListViewModel::make(nullptr);
    settle();
    EXPECT_TRUE(list->_assignments.value().empty());
    EXPECT_FALSE(list->_hasAssignments.value());
    // Built by hand, as the list has none to offer. Its completion must stay 0, since there is no
    // service to confirm the report.
    auto assignment = std::make_shared<AssignmentViewModel>(recordOf(QStringLiteral("a1"), { 0 }));
    list->setReadingProgress(assignment, 0, 100);
    list->setArchived(true, QStringLiteral("a1"));
    settle();
    EXPECT_EQ(assignment->readings[0].completion, 0);
}

TEST_F(AssignmentListTest, AReportOutsideTheReadingsAsksNothing)
{
    auto list = loaded();
    // The assignment has the readings 0 and 1, so index 5 is out of range. This report and the one
    // without an assignment are dropped before the service hears of them.
    list->setReadingProgress(list->_assignments.value().at(0), 5, 100);
    list->setReadingProgress(nullptr, 0, 100);
    EXPECT_TRUE(service->writes.empty());
}

TEST_F(AssignmentListTest, TheListGoesWithItsLastHolder)
{
    std::weak_ptr<AssignmentListViewModel> weak;
    {
        auto list = loaded();
        list->setReadingProgress(list->_assignments.value().at(0), 0, 100);
        // A weak pointer does not keep the list alive, so it shows whether the unanswered report
        // does.
        weak = list;
    }
    EXPECT_TRUE(weak.expired()) << "a report in flight holds no strong reference";
    // The answer comes after the list has gone. The report must cope with that and not reach for
    // the list.
    service->succeed(0);
    settle();
}
