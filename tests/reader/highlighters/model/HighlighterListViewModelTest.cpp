/*
 * Checks how the list model picks the active highlighter and the reader's own ones, and how colour
 * names and swatch images come out. The list tests run a real highlight store over a scratch
 * SQLite file, and StubUser hands the store's stream to the model. Rows or highlighters go into
 * the store first, then the model is built, and results are read from the model's relays and
 * straight from the table. Time moves when a test advances the fixture's clock, so a check before
 * advanceBy sees what the model did at once. The colour and swatch tests use no fixture and call
 * plain functions.
 */
#include "reader/highlighters/model/HighlighterListViewModel.h"
#include "reader/highlighters/model/HighlighterSwatch.h"

#include "StubUser.h"

#include "engine/highlights/HighlightStore.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using highlighters::HighlighterListViewModel;

namespace {

// One highlighter to put in the table. The label doubles as its guid, and subscribed is stored as
// a non-empty owner.
struct Row {
    const char* label;
    bool active;
    bool subscribed;
};

struct ListCase {
    const char* name;
    std::vector<Row> rows;
    QString expectedActive; // "" for none
    QStringList expectedMine;
    // The highlighter that the model made active, "" when it sent nothing.
    QString madeActive;
};

class HighlighterListViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock goes in before the store and the models exist, so that work they put off waits
        // for advanceBy instead of running by itself. TearDown takes it out again because it dies
        // with the fixture.
        platform::MainClock::install(&clock);
        const QString path = QDir(testsupport::scratchDir()).filePath("highlighter-list.sqlite");
        // SQLite keeps a write-ahead log and a shared-memory file beside the database. They are
        // removed with it, so that nothing of an earlier run is left next to the new file.
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(path + QLatin1String(suffix));
        app = KRAppDataStore::open(path);
        store = engine::HighlightStore::create(app->database(), "user-1");
    }
    void TearDown() override { platform::MainClock::install(nullptr); }

    // Replaces the whole table, so each case starts from its own rows alone. seq counts up from 0
    // in list order, which is the order activeInStore() reads back. Labels within one case should
    // differ because they are also the guids.
    void insert(const std::vector<Row>& rows)
    {
        app->database()->exec("DELETE FROM highlighter");
        int seq = 0;
        for (const auto& r : rows)
            app->database()->exec(
                "INSERT INTO highlighter(guid, user_guid, label, color, active, shared, owner, seq) "
                "VALUES (?, 'user-1', ?, 1, ?, 0, ?, ?)",
                { QString::fromLatin1(r.label), QString::fromLatin1(r.label), std::int64_t(r.active ? 1 : 0),
                    QString::fromLatin1(r.subscribed ? "Someone" : ""), std::int64_t(seq++) });
    }
    // Reads the table itself, past the store's objects and the model, so it shows what was really
    // written.
    QStringList activeInStore()
    {
        QStringList out;
        app->database()->query("SELECT label FROM highlighter WHERE active = 1 ORDER BY seq", {},
            [&](const std::vector<engine::SqlValue>& row) { out << std::get<QString>(row[0]); });
        return out;
    }

    // Declared first and so destroyed last, after the store and the database that were used under
    // it.
    rx::TestScheduler clock;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<engine::HighlightStore> store;
};

QStringList labels(const highlighters::HighlighterList& list)
{
    QStringList out;
    for (const auto& h : list)
        out << h->getLabel();
    return out;
}

} // namespace

TEST_F(HighlighterListViewModelTest, EdgeCasesOfTheActiveAndOwnHighlighters)
{
    const std::vector<ListCase> cases = {
        { "empty list", {}, "", {}, "" },
        { "subscribed only, none active", { { "S1", false, true }, { "S2", false, true } }, "", {}, "" },
        { "own ones, none active", { { "S1", false, true }, { "A", false, false }, { "B", false, false } },
            "A", { "A", "B" }, "A" },
        { "two report active: the later wins", { { "A", true, false }, { "B", true, false } }, "B",
            { "A", "B" }, "" },
        { "a subscribed one reports active", { { "A", false, false }, { "S1", true, true } }, "S1", { "A" },
            "" },
        { "one active own", { { "A", false, false }, { "B", true, false } }, "B", { "A", "B" }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        insert(c.rows);
        // Taken before the model exists, because building the model can already change the active
        // row.
        const QStringList activeBefore = activeInStore();
        // A new model for each case, made after the insert so that its first list holds this
        // case's rows. The store is shared by the cases.
        auto model = std::make_shared<HighlighterListViewModel>(std::make_shared<StubUser>(store));
        std::vector<std::shared_ptr<KRHighlighter>> activeSeen;
        auto sub = model->_activeHighlighter.asObservable().subscribe(
            [&](const std::shared_ptr<KRHighlighter>& h) { activeSeen.push_back(h); });
        // The first update publishes the active one at once, before the
        // store's next list.
        const auto active = model->_activeHighlighter.value();
        // With no active highlighter the null QString compares equal to the expected "", so one
        // check serves both outcomes.
        EXPECT_EQ(active ? active->getLabel() : QString(), c.expectedActive);
        EXPECT_EQ(labels(model->_myHighlighters.value()), c.expectedMine);
        EXPECT_EQ(int(model->_allHighlighters.value().size()), int(c.rows.size()));
        for (const auto& mine : model->_myHighlighters.value())
            EXPECT_FALSE(mine->isSubscribed());
        // Only the case with own highlighters and none active expects a write: S1 is skipped as
        // subscribed, A is the first own one, and the table goes from no active row to A. In the
        // other cases the table must stay as it was, even with two active rows.
        if (c.madeActive.isEmpty()) {
            EXPECT_EQ(activeInStore(), activeBefore) << "no makeActive sent";
        } else {
            EXPECT_EQ(activeInStore(), QStringList { c.madeActive });
        }
        // Lets the store's next list reach the model. The table must still name the same single
        // highlighter, and the last one published must agree with it.
        clock.advanceBy(1);
        if (!c.madeActive.isEmpty()) {
            EXPECT_EQ(activeInStore(), QStringList { c.madeActive }) << "sent once, stays";
            ASSERT_FALSE(activeSeen.empty());
            EXPECT_EQ(activeSeen.back()->getLabel(), c.madeActive);
        }
        sub.dispose();
    }
}

TEST_F(HighlighterListViewModelTest, DeletingTheActiveHighlighterMakesTheFirstOwnOneActive)
{
    store->ensureDefaultHighlighters({ "Green", "Yellow", "Orange" }, { 2, 1, 6 });
    auto model = std::make_shared<HighlighterListViewModel>(std::make_shared<StubUser>(store));
    // This copy of the list keeps the highlighter objects alive, so list[1] can still be compared
    // and used after the store has removed it.
    const auto list = store->highlighters();
    list[1]->makeActive();
    clock.advanceBy(1);
    // Compares pointers, not labels: the model has to publish the store's own object.
    EXPECT_EQ(model->_activeHighlighter.value(), list[1]);
    list[1]->remove();
    clock.advanceBy(1);
    EXPECT_EQ(model->_activeHighlighter.value(), list[0]);
    EXPECT_EQ(labels(model->_myHighlighters.value()), (QStringList { "Green", "Orange" }));
    // The model already publishes Green. After one more step the highlighter itself and its row in
    // the table must say so too.
    clock.advanceBy(1);
    EXPECT_TRUE(list[0]->isActive());
    EXPECT_EQ(activeInStore(), QStringList { "Green" });
}

TEST_F(HighlighterListViewModelTest, AListArrivingAfterTheModelIsGoneIsDropped)
{
    store->ensureDefaultHighlighters({ "Green" }, { 2 });
    auto model = std::make_shared<HighlighterListViewModel>(std::make_shared<StubUser>(store));
    // Drops the test's reference while the store lives on. The highlighter created next makes the
    // store send a new list, and the test passes if delivering it does not touch the dead model.
    model.reset();
    store->createHighlighter("Exam", 5, false);
    clock.advanceBy(1);
    SUCCEED();
}

TEST(PlainColorNameTest, NumbersAndLightColours)
{
    // Numbers outside the known ones, such as 12 and -1, fall back to Pink, while unknown hex
    // texts below fall back to Yellow. The hex match is exact: upper case or a missing # already
    // counts as unknown.
    const std::vector<std::pair<int, QString>> numbers = { { 0, "Pink" }, { 12, "Pink" }, { -1, "Pink" },
        { 1, "Yellow" }, { 8, "Dark Blue" }, { 9, "Brown" } };
    for (const auto& [n, name] : numbers)
        EXPECT_EQ(highlighters::plainColorName(n), name) << n;
    const std::vector<std::pair<QString, QString>> hexes = { { "#ffa0ea", "Pink" }, { "#FFA0EA", "Yellow" },
        { "ffa0ea", "Yellow" }, { "#47e6b4", "Teal" }, { "", "Yellow" } };
    for (const auto& [hex, name] : hexes)
        EXPECT_EQ(highlighters::plainColorName(hex), name) << hex.toStdString();
}

TEST(HighlighterSwatchTest, RingDiscsXAndShareMarkLandWhereTheyBelong)
{
    const QColor ring(0, 0, 255), outer(200, 0, 0), inner(0, 200, 0);
    const QImage plain = highlighters::highlighterSwatch(std::nullopt, outer, inner, false, false);
    // The side is odd, so pixel 17 is the exact middle, with 17 pixels on either side.
    ASSERT_EQ(plain.size(), QSize(35, 35));
    EXPECT_EQ(plain.pixelColor(17, 17), inner) << "centre: inner disc";
    EXPECT_EQ(plain.pixelColor(17, 3).rgb(), outer.rgb()) << "top rim: outer disc";
    EXPECT_EQ(plain.pixelColor(0, 0).alpha(), 0) << "corner clear";
    EXPECT_EQ(plain.pixelColor(17, 1).alpha(), 0) << "no ring asked for";

    const QImage ringed = highlighters::highlighterSwatch(ring, outer, inner, false, false);
    // The same pixel was clear without a ring. A lower bound instead of the exact blue leaves room
    // for blending at the ring's edge.
    EXPECT_GT(ringed.pixelColor(17, 1).blue(), 100) << "the ring at the top";
    EXPECT_GT(ringed.pixelColor(33, 17).blue(), 100) << "the ring at the right";
    EXPECT_EQ(ringed.pixelColor(17, 17), inner);

    const QImage crossed = highlighters::highlighterSwatch(std::nullopt, outer, inner, true, false);
    const QColor x = crossed.pixelColor(17, 17);
    // 0xDA is 218, so 215 to 221 passes.
    EXPECT_NEAR(x.red(), 0xDA, 3) << "light grey X over the centre";
    EXPECT_NEAR(x.green(), 0xDA, 3);

    const QImage sharedCrossed = highlighters::highlighterSwatch(std::nullopt, outer, inner, true, true);
    EXPECT_EQ(sharedCrossed.pixelColor(17, 17).rgb(), QColor(Qt::white).rgb())
        << "white X over the share mark";

    const QImage shared = highlighters::highlighterSwatch(std::nullopt, outer, inner, false, true);
    // Counts pixels in a box of 22 by 19, 418 in all, around the centre. The plain inner disc has
    // green 200, so a value under 150 means something darker was drawn over it.
    int darkened = 0;
    for (int y = 8; y < 27; ++y)
        for (int x2 = 7; x2 < 29; ++x2)
            if (shared.pixelColor(x2, y).green() < 150)
                ++darkened;
    EXPECT_GT(darkened, 40) << "the share mark darkens the inner disc";
    EXPECT_EQ(shared.pixelColor(17, 3).rgb(), outer.rgb());
}
