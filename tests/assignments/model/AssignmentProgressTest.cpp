#include "assignments/model/AssignmentListViewModel.h"
#include "platform/MainClock.h"
#include "rx/TestScheduler.h"

#include <gtest/gtest.h>

using namespace assignments;

namespace {

// An assignment service whose writes answer when the test says so.
class ScriptedService : public AssignmentsProtocol {
public:
    std::vector<std::pair<QString, std::int32_t>> writes;
    std::vector<rx::PublishSubject<rx::Unit>> answers;

    rx::Observable<std::vector<KRAssignmentRecord>> getAssignmentList() override
    {
        return rx::empty<std::vector<KRAssignmentRecord>>();
    }
    rx::Observable<rx::Unit> setReadingProgress(
        const QString&, const KRReadingRecord& reading, std::int32_t progress) override
    {
        writes.emplace_back(reading.uuid, progress);
        answers.emplace_back();
        return answers.back().asObservable();
    }
    void answer(std::size_t index)
    {
        answers.at(index).onNext(rx::Unit());
        answers.at(index).onCompleted();
    }
};

std::shared_ptr<AssignmentViewModel> assignmentOf(std::vector<std::int32_t> completions)
{
    KRAssignmentRecord record;
    record.uuid = QStringLiteral("a1");
    record.title = QStringLiteral("Reading list");
    for (std::size_t i = 0; i < completions.size(); ++i) {
        KRReadingRecord reading;
        reading.uuid = QStringLiteral("r%1").arg(i);
        reading.desc = QStringLiteral("Reading %1").arg(i + 1);
        reading.completion = completions[i];
        record.readings.push_back(reading);
    }
    return std::make_shared<AssignmentViewModel>(record);
}

struct AssignmentProgressTest : ::testing::Test {
    rx::TestScheduler clock;
    void SetUp() override { platform::MainClock::install(&clock); }
    void TearDown() override { platform::MainClock::install(nullptr); }
};

} // namespace

TEST_F(AssignmentProgressTest, ReadingsComeFromTheRecordAndTheirMeanIsThePercent)
{
    auto assignment = assignmentOf({ 100, 50, 0 });
    ASSERT_EQ(assignment->readings.size(), 3u);
    EXPECT_EQ(assignment->readings[1].desc, "Reading 2");
    EXPECT_EQ(assignment->readings[1].uuid, "r1");
    EXPECT_EQ(assignment->overallCompletionPercent.value(), 50);
    EXPECT_EQ(assignment->indexOfReading(assignment->readings[2]), 2);
    EXPECT_EQ(assignmentOf({ 1, 0, 0 })->averageCompletion(), 0) << "integer mean";
    EXPECT_EQ(assignmentOf({})->averageCompletion(), 0);
}

TEST_F(AssignmentProgressTest, ProgressAppliesOnceTheServiceStoredItAndOnlyTheLatestCounts)
{
    auto service = std::make_shared<ScriptedService>();
    auto list = AssignmentListViewModel::make(service);
    auto assignment = assignmentOf({ 0, 0 });
    list->setReadingProgress(assignment, 0, 100);
    ASSERT_EQ(service->writes.size(), 1u);
    EXPECT_EQ(service->writes[0], std::make_pair(QStringLiteral("r0"), std::int32_t(100)));
    EXPECT_EQ(assignment->readings[0].completion, 0) << "nothing before the answer";

    // A second request replaces the first: the first answer is no longer applied.
    list->setReadingProgress(assignment, 1, 100);
    service->answer(0);
    clock.advanceBy(1);
    EXPECT_EQ(assignment->readings[0].completion, 0);
    service->answer(1);
    clock.advanceBy(1);
    EXPECT_EQ(assignment->readings[1].completion, 100);
    EXPECT_EQ(assignment->overallCompletionPercent.value(), 50);

    // A reading outside the assignment asks nothing.
    list->setReadingProgress(assignment, 5, 100);
    EXPECT_EQ(service->writes.size(), 2u);
}
