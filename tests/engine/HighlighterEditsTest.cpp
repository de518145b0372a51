// Edits of highlighters and highlights: what each stores, which streams emit
// (once, on the turn after the commit), what is refused, what a restart keeps.

#include "engine/highlights/HighlightStore.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "log/Log.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using engine::HighlightStore;

namespace {

// Must run inside a test, as it reads the current test's name. The hle- prefix keeps these files
// apart from the hl- ones in the same scratch directory.
QString freshPath()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Names of parameterised tests contain a slash, which would otherwise be taken as a directory
    // in the path.
    QString name = QString::fromUtf8(info->name()).replace('/', '-');
    const QString path = QDir(testsupport::scratchDir()).filePath(QStringLiteral("hle-%1.sqlite").arg(name));
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
    return path;
}

KRBookTextRange range(int spine, int from, int to)
{
    return KRBookTextRange(KRBookLocation(spine, from), KRBookLocation(spine, to));
}

// Keeps the text of warnings and drops other messages, so a test can demand either none or exactly
// one.
class WarningSink : public logging::Sink {
public:
    void write(const logging::Message& m) override
    {
        if (m.flag == logging::FlagWarning)
            warnings.push_back(m.text);
    }
    std::vector<std::string> warnings;
};

// The position is the colour number, and both tables must stay aligned: colour 5 is #ff7979 in
// light and #bc2626 in dark. Ten entries make 0 to 9 the valid range, which is why 10 and -1 are
// refused below.
const QStringList light = { "#ffa0ea", "#f4ed75", "#a1ec80", "#80e1fd", "#aca6ff", "#ff7979", "#ffc766",
    "#47e6b4", "#8ac6ff", "#e5be8b" };
const QStringList dark = { "#ce3eae", "#837900", "#338D0C", "#1A83A1", "#635add", "#bc2626", "#A96802",
    "#05835A", "#2372bc", "#9a713c" };

// Four own highlighters h[0] (active) … h[3]; highlights a1 (book A, h0),
// a2 (book A, h1, noted) and b1 (book B, h1).
class HighlighterEditsTest : public ::testing::Test {
public:
    // Builds the whole starting state and can be run again within a test, after TearDown().
    void SetUp() override
    {
        platform::MainClock::install(&clock);
        sink = std::make_shared<WarningSink>();
        logging::Logger::shared().addSink(sink);
        path = freshPath();
        open();
        h = store->highlighters();
        a1 = *store->createHighlight(bookA, range(0, 0, 5), "alpha");
        // New highlights take the active highlighter, so h[1] is active just while a2 and b1 are
        // made, and h[0] gets the role back afterwards.
        store->makeActive(h[1]->getGUID());
        a2 = *store->createHighlight(bookA, range(1, 0, 5), "beta");
        b1 = *store->createHighlight(bookB, range(0, 0, 5), "gamma");
        store->makeActive(h[0]->getGUID());
        store->setNote(a2.id, "a note");
        // Lets the emissions of the setup pass before a test subscribes; otherwise they would be
        // counted as effects of the edit.
        clock.advanceBy(1);
    }
    // The sink has to leave the shared logger here, because that logger outlives the fixture and
    // would keep feeding old sinks.
    void TearDown() override
    {
        logging::Logger::shared().removeSink(sink);
        platform::MainClock::install(nullptr);
    }
    // Shared by the first start and a restart, so seeding is also attempted on a database that
    // already holds the user's edits.
    void open()
    {
        app = KRAppDataStore::open(path);
        store = HighlightStore::create(
            app->database(), QStringLiteral("user-1"), engine::HighlighterPalette::from(light, dark));
        store->ensureDefaultHighlighters({ "Green", "Yellow", "Orange", "Pink" }, { 2, 1, 6, 0 });
        clock.advanceBy(1);
    }
    void reopen()
    {
        // The old highlighter handles go first, before their store and database. The list stays
        // empty afterwards, so a test must fetch the highlighters anew.
        h.clear();
        store.reset();
        app->close();
        app.reset();
        open();
    }
    // A highlighter someone else shares with the user, with one highlight.
    QString addSubscribed()
    {
        // The highlight row names its highlighter by guid, so 'sub-1' has to match in both
        // statements and in the returned value. The highlight lies in book A, at spine item 2.
        auto db = app->database();
        db->exec("INSERT INTO highlighter(guid, user_guid, label, color, active, shared, owner, seq) "
                 "VALUES ('sub-1', 'user-1', 'Theirs', 3, 1, 1, 'Professor', 99)");
        db->exec(
            "INSERT INTO highlight(user_guid, book_id, start_spine, start_offset, end_spine, end_offset, "
            "selection_text, note, highlighter_guid, published_by, modified) VALUES ('user-1', ?, 2, 0, 2, "
            "4, "
            "'delta', 'their note', 'sub-1', 'Professor', '2026-01-01T00:00:00.000Z')",
            { bookA });
        return QStringLiteral("sub-1");
    }
    // Gives -1 when the query yields no value, which cannot be confused with a real count of 0.
    // The query must yield an integer, as std::get throws on another type.
    int count(const char* sql, std::vector<engine::SqlValue> args = {})
    {
        const auto v = app->database()->queryValue(sql, args);
        return v ? int(std::get<std::int64_t>(*v)) : -1;
    }

    // The members are public because the edit and check lambdas reach them through a
    // HighlighterEditsTest reference. From a TEST_F class, which derives from the fixture,
    // protected members would not be accessible that way.
    rx::TestScheduler clock;
    std::shared_ptr<WarningSink> sink;
    QString path;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<HighlightStore> store;
    std::vector<std::shared_ptr<KRHighlighter>> h;
    KRHighlightToken a1, a2, b1;
    const QString bookA = QStringLiteral("book-a");
    const QString bookB = QStringLiteral("book-b");
};

// One row of the table: an edit, the emissions it should cause on each of three streams, and a
// look at the result. The counts leave out the snapshot sent on subscribing, and check may be
// null.
struct EditCase {
    const char* name;
    std::function<void(HighlighterEditsTest&)> edit;
    int highlighterEmissions;
    int bookAEmissions;
    int bookBEmissions;
    std::function<void(HighlighterEditsTest&)> check;
};

} // namespace

TEST_F(HighlighterEditsTest, EachEditStoresOnceAndEmitsOnceWhereItChangedSomething)
{
    using T = HighlighterEditsTest;
    // The highlighter stream reacts to changes of highlighters, a book's stream to changes in how
    // its highlights look or what they hold. A rename therefore leaves both books quiet, while a
    // new colour reaches each book where that highlighter is used.
    const std::vector<EditCase> cases = {
        { "rename", [](T& t) { t.h[0]->setLabel("Exam"); }, 1, 0, 0,
            [](T& t) { EXPECT_EQ(t.h[0]->getLabel(), "Exam"); } },
        { "rename to the same name", [](T& t) { t.h[0]->setLabel("Green"); }, 0, 0, 0, nullptr },
        { "recolour a highlighter used in both books", [](T& t) { t.h[1]->setColor(5); }, 1, 1, 1,
            [](T& t) {
                EXPECT_EQ(t.h[1]->getHexColor(), "#ff7979");
                // The colour is looked up through the highlighter, so b1 changes without being
                // edited itself. That is why book B has to emit.
                EXPECT_EQ(t.store->highlights(t.bookB, {}).getDarkHexColor(t.b1), "#bc2626");
            } },
        { "recolour an unused highlighter", [](T& t) { t.h[2]->setColor(0); }, 1, 0, 0,
            [](T& t) { EXPECT_EQ(t.h[2]->getHexColor(), "#ffa0ea"); } },
        { "share", [](T& t) { t.h[2]->setShared(true); }, 1, 0, 0,
            [](T& t) { EXPECT_TRUE(t.h[2]->isShared()); } },
        { "make active", [](T& t) { t.h[3]->makeActive(); }, 1, 0, 0,
            [](T& t) {
                EXPECT_TRUE(t.h[3]->isActive());
                EXPECT_FALSE(t.h[0]->isActive());
            } },
        { "create", [](T& t) { EXPECT_NE(t.store->createHighlighter("Exam", 5, false), nullptr); }, 1, 0, 0,
            [](T& t) {
                ASSERT_EQ(t.store->highlighters().size(), 5u);
                EXPECT_EQ(t.store->highlighters().back()->getLabel(), "Exam");
                // A new highlighter joins at the end of the list and does not take over the active
                // role.
                EXPECT_FALSE(t.store->highlighters().back()->isActive());
            } },
        { "merge h1 into h0", [](T& t) { t.h[1]->mergeInto(t.h[0]); }, 1, 1, 1,
            [](T& t) {
                EXPECT_FALSE(t.h[1]->exists());
                // h[1] marks a2 in book A and b1 in book B, so merging it moves highlights in
                // both. Their notes must survive the move.
                const auto a = t.store->highlights(t.bookA, {});
                EXPECT_EQ(a.getHighlighter(t.a2), t.h[0]);
                EXPECT_EQ(a.getNoteText(t.a2), "a note");
                EXPECT_EQ(t.store->highlights(t.bookB, {}).getHighlighter(t.b1), t.h[0]);
            } },
        { "merge h0 into h2 (book A only)", [](T& t) { t.h[0]->mergeInto(t.h[2]); }, 1, 1, 0,
            [](T& t) { EXPECT_EQ(t.store->highlights(t.bookA, {}).getHighlighter(t.a1), t.h[2]); } },
        { "delete h1 and its highlights", [](T& t) { t.h[1]->remove(); }, 1, 1, 1,
            [](T& t) {
                // Only a1 is left in book A because it belongs to h[0]; removing h[1] takes a2 and
                // b1 along.
                EXPECT_EQ(t.store->highlights(t.bookA, {}).tokens(), std::vector<KRHighlightToken> { t.a1 });
                EXPECT_TRUE(t.store->highlights(t.bookB, {}).tokens().empty());
            } },
        { "recolour one highlight",
            [](T& t) { t.store->highlights(t.bookA, {}).setHighlighter(t.a1, t.h[3]); }, 0, 1, 0,
            [](T& t) { EXPECT_EQ(t.store->highlights(t.bookA, {}).getHighlighter(t.a1), t.h[3]); } },
        { "note one highlight", [](T& t) { t.store->highlights(t.bookB, {}).setNoteText(t.b1, "b"); }, 0, 0,
            1, [](T& t) { EXPECT_EQ(t.store->highlights(t.bookB, {}).getNoteText(t.b1), "b"); } },
        { "several edits in one turn",
            [](T& t) {
                // Three edits in one turn still give one emission per stream. The books emit
                // because of the new colour, as h[1] is used in both and h[2] has no highlights to
                // move.
                t.h[1]->setColor(7);
                t.h[1]->setLabel("Exam");
                t.h[2]->mergeInto(t.h[1]);
            },
            1, 1, 1, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework sets the fixture up once per test, so the loop renews it by hand and each
        // case starts from the same state. TearDown() comes first to take the previous sink out of
        // the logger.
        TearDown();
        SetUp();
        // Subscribing emits at once and lifts each counter from -1 to 0, so afterwards it holds
        // just the emissions caused by the edit.
        int highlighters = -1, inA = -1, inB = -1;
        auto s1 = store->observeHighlighters().subscribe([&](const auto&) { ++highlighters; });
        auto s2 = store->observeHighlights(bookA, {}).subscribe([&](const auto&) { ++inA; });
        auto s3 = store->observeHighlights(bookB, {}).subscribe([&](const auto&) { ++inB; });
        c.edit(*this);
        EXPECT_EQ(highlighters + inA + inB, 0) << "nothing emits before the next turn";
        clock.advanceBy(1);
        // A second turn brings out a surplus emission that was put off once more.
        clock.advanceBy(1);
        EXPECT_EQ(highlighters, c.highlighterEmissions);
        EXPECT_EQ(inA, c.bookAEmissions);
        EXPECT_EQ(inB, c.bookBEmissions);
        if (c.check)
            c.check(*this);
        // The message after the macro is evaluated only on failure, so front() is never called on
        // an empty list.
        EXPECT_TRUE(sink->warnings.empty()) << sink->warnings.front();
        // The callbacks hold references to the counters of this pass, so the subscriptions must
        // end before those go out of scope.
        s1.dispose();
        s2.dispose();
        s3.dispose();
    }
}

TEST_F(HighlighterEditsTest, RefusedEditsChangeNothingEmitNothingAndAreLogged)
{
    const QString sub = addSubscribed();
    auto theirs = store->highlighter(sub);
    ASSERT_TRUE(theirs && theirs->isSubscribed());
    // Taken while a1 still exists and used further down to write to it after its deletion.
    const auto oldSnapshot = store->highlights(bookA, {});
    h[3]->remove();
    store->deleteHighlight(a1.id);
    clock.advanceBy(1);
    // The handle outlives the stored highlighter and still answers getGUID(), which the cases on a
    // deleted one need.
    const auto gone = h[3];

    using T = HighlighterEditsTest;
    // Each function returns whether the store accepted the edit, so false is the expected answer.
    // The cases share one fixture state, which works as long as a refused edit leaves nothing
    // behind for the next.
    const std::vector<std::pair<const char*, std::function<bool(T&)>>> cases = {
        { "merge into itself",
            [](T& t) { return t.store->mergeHighlighter(t.h[0]->getGUID(), t.h[0]->getGUID()); } },
        { "merge into a deleted one",
            [&](T& t) { return t.store->mergeHighlighter(t.h[0]->getGUID(), gone->getGUID()); } },
        { "merge into a subscribed one",
            [&](T& t) { return t.store->mergeHighlighter(t.h[0]->getGUID(), sub); } },
        { "merge into another user's",
            [](T& t) { return t.store->mergeHighlighter(t.h[0]->getGUID(), "of-user-2"); } },
        { "merge a subscribed one", [&](T& t) { return t.store->mergeHighlighter(sub, t.h[0]->getGUID()); } },
        { "rename a subscribed one", [&](T& t) { return t.store->setHighlighterLabel(sub, "Mine"); } },
        { "recolour a subscribed one", [&](T& t) { return t.store->setHighlighterColor(sub, 1); } },
        { "share a subscribed one", [&](T& t) { return t.store->setHighlighterShared(sub, false); } },
        { "activate a subscribed one", [&](T& t) { return t.store->makeActive(sub); } },
        { "delete a subscribed one", [&](T& t) { return t.store->deleteHighlighter(sub); } },
        { "colour 10", [](T& t) { return t.store->setHighlighterColor(t.h[0]->getGUID(), 10); } },
        { "colour -1", [](T& t) { return t.store->setHighlighterColor(t.h[0]->getGUID(), -1); } },
        { "create with colour 10",
            [](T& t) { return t.store->createHighlighter("X", 10, false) != nullptr; } },
        { "rename a deleted one", [&](T& t) { return t.store->setHighlighterLabel(gone->getGUID(), "X"); } },
        { "recolour a highlight into a subscribed one",
            [&](T& t) { return t.store->setHighlightHighlighter(t.a2.id, sub); } },
        { "note through an old snapshot after the highlight went",
            [&](T&) {
                oldSnapshot.setNoteText(a1, "late");
                // The setter's outcome is not read here, so the fixed false merely satisfies the
                // common check; the warning and the missing emission carry this case.
                return false;
            } },
        { "recolour a vanished highlight",
            [](T& t) { return t.store->setHighlightHighlighter(t.a1.id, t.h[1]->getGUID()); } },
        { "delete a vanished highlight", [](T& t) { return t.store->deleteHighlight(t.a1.id); } },
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        // Warnings of the preparation or of the previous case must not count towards the single
        // one expected here.
        sink->warnings.clear();
        const int highlighters = count("SELECT COUNT(*) FROM highlighter");
        const int highlights = count("SELECT COUNT(*) FROM highlight");
        // Two streams share this counter and each emits on subscribing, so it climbs from -2 to 0
        // before the edit runs.
        int emitted = -2;
        auto s1 = store->observeHighlighters().subscribe([&](const auto&) { ++emitted; });
        auto s2 = store->observeHighlights(bookA, {}).subscribe([&](const auto&) { ++emitted; });
        EXPECT_FALSE(edit(*this));
        clock.advanceBy(1);
        EXPECT_EQ(emitted, 0);
        EXPECT_EQ(sink->warnings.size(), 1u);
        EXPECT_EQ(count("SELECT COUNT(*) FROM highlighter"), highlighters);
        EXPECT_EQ(count("SELECT COUNT(*) FROM highlight"), highlights);
        s1.dispose();
        s2.dispose();
    }
    // These are the values inserted by addSubscribed(), so none of the refused edits got through.
    EXPECT_EQ(theirs->getLabel(), "Theirs");
    EXPECT_EQ(theirs->getColor(), 3);
    EXPECT_EQ(oldSnapshot.getNoteText(a1), "") << "an old snapshot stays as it was";
}

TEST_F(HighlighterEditsTest, WhenTheActiveHighlighterGoesTheFirstOwnOneBecomesActive)
{
    h[0]->remove();
    EXPECT_EQ(store->activeHighlighter(), h[1]);
    // The role does not follow the merge to its target h[3]; it goes to the first one left, h[2].
    h[1]->mergeInto(h[3]);
    EXPECT_EQ(store->activeHighlighter(), h[2]) << "merged away: the first own one";
    h[3]->makeActive();
    h[2]->remove();
    EXPECT_EQ(store->activeHighlighter(), h[3]) << "another going leaves the active one";
    h[3]->remove();
    EXPECT_EQ(store->activeHighlighter(), nullptr) << "none left";
    EXPECT_TRUE(store->highlighters().empty());
}

TEST_F(HighlighterEditsTest, EditsSurviveARestart)
{
    h[1]->setLabel("Exam");
    h[1]->setColor(5);
    h[1]->setShared(true);
    h[1]->makeActive();
    h[2]->mergeInto(h[1]);
    h[3]->remove();
    reopen();
    const auto list = store->highlighters();
    // Of four, h[2] was merged and h[3] removed, leaving h[0] and h[1]. The size also shows that
    // seeding on reopening does not bring the missing defaults back.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->getLabel(), "Exam");
    EXPECT_EQ(list[1]->getHexColor(), "#ff7979");
    EXPECT_EQ(list[1]->getDarkHexColor(), "#bc2626");
    EXPECT_TRUE(list[1]->isShared());
    EXPECT_TRUE(list[1]->isActive());
    // h[0] was active when the setup ended, so the loss of the role must be stored as well as the
    // gain.
    EXPECT_FALSE(list[0]->isActive());
    EXPECT_EQ(store->highlights(bookA, {}).getNoteText(a2), "a note");
}

TEST(HighlighterPaletteTest, TheApplicationsTablesAreAnsweredAsTheyStandShortOnesGiveTheEnginesOwn)
{
    const auto palette = engine::HighlighterPalette::from(light, dark);
    EXPECT_EQ(palette.light.at(0), "#ffa0ea");
    // The mixed case of the entry is kept; the palette does not normalise what the application
    // passes.
    EXPECT_EQ(palette.dark.at(2), "#338D0C");
    // Nine entries are one short of the ten colour numbers, so the standard light table replaces
    // the given one as a whole instead of being used to fill the gap.
    const auto fallback = engine::HighlighterPalette::from(light.mid(0, 9), dark);
    EXPECT_EQ(fallback.light, engine::HighlighterPalette::standard().light);
}
