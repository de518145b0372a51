/*
 * Checks flashcard storage at two levels. The FlashcardsTest cases sign in through a session
 * harness, send requests to the engine and wait for the answers in a turning event loop. The
 * FlashcardStoreTest cases work directly on a store file, and one of them forks child processes
 * and kills them mid-write. Asynchronous answers are gathered in shared Answers objects, while
 * streams are recorded and reduced to a value or an error code. Results are then read back through
 * the engine, the store or a separate SQLite connection, so a test sees what was stored and not
 * just what was answered.
 */
#include "SessionTestSupport.h"

#include "engine/service/Catalogue.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "engine/study/FlashcardStore.h"
#include "engine/study/KRFlashcards.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>

using namespace sessiontest;

namespace {

// Collects what a callback receives, in order of arrival. It is held by shared_ptr because the
// callback may outlive the scope that made the request.
template <class T> struct Answers {
    std::vector<TessalyTaskStatusWithResult<T>> calls;
    // Sticky: one call on another thread turns it false, and later calls on the main thread can't
    // turn it back.
    bool allOnMain = true;
};

// A callback the caller does not keep: the engine must hold it.
template <class T> std::shared_ptr<KRTaskCallback<T>> answerInto(const std::shared_ptr<Answers<T>>& answers)
{
    // The lambda captures the shared_ptr by value, so an answer that comes after a wait has timed
    // out still writes to live memory.
    return std::make_shared<KRTaskCallback<T>>([answers](const TessalyTaskStatusWithResult<T>& status) {
        answers->allOnMain = answers->allOnMain && QThread::currentThread() == qApp->thread();
        answers->calls.push_back(status);
    });
}

template <class T> bool waitForAnswer(const std::shared_ptr<Answers<T>>& answers)
{
    // qWaitFor keeps processing events while it waits, which lets callbacks queued for the main
    // thread run. It returns at once if an answer is already there, and false after 5000 ms
    // without one.
    return QTest::qWaitFor([&] { return !answers->calls.empty(); }, 5000);
}

using Kind = KRTaskStatusKind;

class FlashcardsTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can count on a
    // signed-in user.
    void SetUp() override { ASSERT_TRUE(h.signIn()); }

    // Fetched anew at each use, since the user hands out null once signed out. A test that needs
    // the object across a sign-out must keep its own pointer.
    std::shared_ptr<KRFlashcards> flashcards() { return h.session->currentUser()->getFlashcards(); }

    std::vector<KRFlashcardDeckRecord> listDecks(const QString& isbn)
    {
        auto answers = std::make_shared<Answers<std::vector<KRFlashcardDeckRecord>>>();
        flashcards()->getDeckListAsync({ { "isbn", isbn } }, answerInto(answers));
        EXPECT_TRUE(waitForAnswer(answers));
        // EXPECT and not ASSERT: ASSERT returns without a value and so doesn't compile in a
        // function that returns one. The next line therefore has to cope with a missing answer and
        // gives an empty list.
        EXPECT_EQ(answers->calls.size(), 1u);
        return answers->calls.empty() ? std::vector<KRFlashcardDeckRecord> {} : answers->calls[0].value;
    }

    TessalyTaskStatusWithResult<KRFlashcardDeckRecord> loadDeck(const QString& uuid)
    {
        auto answers = std::make_shared<Answers<KRFlashcardDeckRecord>>();
        flashcards()->getDeckAsync(uuid, answerInto(answers));
        EXPECT_TRUE(waitForAnswer(answers));
        // at() throws if the wait timed out, which ends the test as failed where operator[] would
        // read past the end. The whole status is returned, so callers can examine failures as well
        // as values.
        return answers->calls.at(0);
    }

    TessalyTaskStatusWithResult<KRFlashcardProficiencyRecord> mark(const QString& card, int level)
    {
        auto answers = std::make_shared<Answers<KRFlashcardProficiencyRecord>>();
        flashcards()->addProficiencyAsync(card, level, answerInto(answers));
        EXPECT_TRUE(waitForAnswer(answers));
        return answers->calls.at(0);
    }

    // For streams expected to give exactly one value and complete. On failure it reports the error
    // text and returns a default T, so the calling test goes on with empty data.
    template <class T> T await(const rx::Observable<T>& stream)
    {
        auto r = record(stream);
        EXPECT_TRUE(waitForEnd(r));
        EXPECT_TRUE(r->completed) << (r->error ? r->error->what() : "");
        EXPECT_EQ(r->values.size(), 1u);
        return r->values.empty() ? T {} : r->values[0];
    }

    // The counterpart of await() for streams that must fail: a value delivered before the error
    // also counts as a failure.
    template <class T> int failureCode(const rx::Observable<T>& stream)
    {
        auto r = record(stream);
        EXPECT_TRUE(waitForEnd(r));
        EXPECT_TRUE(r->values.empty());
        return r->errorCode();
    }

    // Builds content of kind 0 without metadata, enough for tests that look only at the text.
    static KRFlashcardContentRecord text(const QString& value) { return KRFlashcardContentRecord(0, value); }

    // GoogleTest builds a new fixture for each test, so every test has its own harness.
    SessionHarness h;
};

TEST_F(FlashcardsTest, TheAccountsDecksSeedTheStoreAtTheFirstSignInOnly)
{
    auto decks = listDecks(servicetest::kBookA);
    ASSERT_EQ(decks.size(), 1u);
    EXPECT_EQ(decks[0].uuid, "deck-1");
    EXPECT_EQ(decks[0].title, "Terms");
    EXPECT_EQ(decks[0].cardCount, 1);
    EXPECT_TRUE(decks[0].cards.empty()); // lists carry counts, not cards
    EXPECT_EQ(decks[0].metadata.at("isbn"), servicetest::kBookA);
    const auto deck = loadDeck("deck-1");
    ASSERT_EQ(deck.kind, Kind::success);
    ASSERT_EQ(deck.value.cards.size(), 1u);
    EXPECT_EQ(deck.value.cards[0].front.value(), "Atom");

    // Removing the seeded deck before signing out is what makes the second sign-in telling: a
    // repeated seeding would bring deck-1 back into the list.
    await(flashcards()->removeDeck("deck-1"));
    auto out = record(h.session->currentUser()->signOut());
    ASSERT_TRUE(waitForEnd(out));
    ASSERT_TRUE(h.signIn());
    EXPECT_TRUE(listDecks(servicetest::kBookA).empty()) << "a removed account deck never comes back";
}

TEST_F(FlashcardsTest, EverythingSurvivesARestart)
{
    const auto deck = await(flashcards()->addDeck("Kept", servicetest::kBookB));
    const auto card = await(flashcards()->addCard(deck.uuid, text("Q"), text("A")));
    ASSERT_EQ(mark(card.uuid, 100).kind, Kind::success);
    // Lets the worker finish before the session is destroyed, so the restart finds no work still
    // under way.
    flashcards()->waitForWorker();

    h.session.reset();
    h.start();
    // No signIn() call comes after start(), so the signed-in state has to be restored from what
    // the earlier session left behind.
    ASSERT_TRUE(h.session->currentUser()->isSignedIn());
    const auto loaded = loadDeck(deck.uuid);
    ASSERT_EQ(loaded.kind, Kind::success);
    ASSERT_EQ(loaded.value.cards.size(), 1u);
    EXPECT_EQ(loaded.value.cards[0].back.value(), "A");
    ASSERT_EQ(loaded.value.cards[0].proficiencies.size(), 1u);
    EXPECT_EQ(loaded.value.cards[0].proficiencies[0].level(), 100);
    EXPECT_EQ(listDecks(servicetest::kBookA).size(), 1u) << "no second seeding after a restart";
}

TEST_F(FlashcardsTest, ListsAreNewestFirstWithCountsAndEachMarkedCardsNewestMark)
{
    const auto older = await(flashcards()->addDeck("Older", servicetest::kBookB));
    const auto newer = await(flashcards()->addDeck("Newer", servicetest::kBookB));
    const auto a = await(flashcards()->addCard(newer.uuid, text("a"), text("1")));
    const auto b = await(flashcards()->addCard(newer.uuid, text("b"), text("2")));
    const auto c = await(flashcards()->addCard(newer.uuid, text("c"), text("3")));
    // The marks are made in the order a 0, a 100, b 0, c 100, c -1. The newest per card are then a
    // 100, b 0 and c -1; the last is a cleared mark and drops out, leaving b before a because b
    // was marked later.
    ASSERT_EQ(mark(a.uuid, 0).kind, Kind::success);
    ASSERT_EQ(mark(a.uuid, 100).kind, Kind::success);
    ASSERT_EQ(mark(b.uuid, 0).kind, Kind::success);
    ASSERT_EQ(mark(c.uuid, 100).kind, Kind::success);
    ASSERT_EQ(mark(c.uuid, -1).kind, Kind::success); // cleared: not marked any more

    const auto decks = listDecks(servicetest::kBookB);
    ASSERT_EQ(decks.size(), 3u); // and the account's deck-2
    EXPECT_EQ(decks[0].uuid, newer.uuid);
    EXPECT_EQ(decks[1].uuid, older.uuid);
    EXPECT_EQ(decks[0].cardCount, 3);
    EXPECT_EQ(decks[1].cardCount, 0);
    // Three cards were marked but two entries are expected: a's older 0 is superseded by its 100,
    // and c was cleared.
    ASSERT_EQ(decks[0].latestProficiencies.size(), 2u);
    EXPECT_EQ(decks[0].latestProficiencies[0].cardUuid(), b.uuid);
    EXPECT_EQ(decks[0].latestProficiencies[0].level(), 0);
    EXPECT_EQ(decks[0].latestProficiencies[1].cardUuid(), a.uuid);
    EXPECT_EQ(decks[0].latestProficiencies[1].level(), 100);

    const auto deck = loadDeck(newer.uuid).value;
    // Cards come newest first like decks, so c, added last, is at index 0 and a at index 2.
    ASSERT_EQ(deck.cards.size(), 3u);
    EXPECT_EQ(deck.cards[0].uuid, c.uuid);
    EXPECT_EQ(deck.cards[2].uuid, a.uuid);
    // A loaded card carries its full history, newest first, whereas latestProficiencies holds one
    // entry per marked card.
    ASSERT_EQ(deck.cards[2].proficiencies.size(), 2u);
    EXPECT_EQ(deck.cards[2].proficiencies[0].level(), 100);
    EXPECT_EQ(deck.cards[2].proficiencies[1].level(), 0);
    EXPECT_EQ(deck.cards[2].proficiencies[0].deckUuid(), newer.uuid);
    EXPECT_EQ(deck.latestProficiencies.size(), 2u);
}

TEST_F(FlashcardsTest, WritesToVanishedDecksAndCardsAndBadLevelsAreRefusedAndChangeNothing)
{
    const auto deck = await(flashcards()->addDeck("Deck", servicetest::kBookB));
    const auto card = await(flashcards()->addCard(deck.uuid, text("Q"), text("A")));
    // Copied into a local int so that it can be compared with the int codes from failureCode() and
    // the task status.
    const int notFound = engine::FlashcardError::NotFound;
    EXPECT_EQ(failureCode(flashcards()->addCard("gone", text("x"), text("y"))), notFound);
    EXPECT_EQ(failureCode(flashcards()->updateDeck("gone", "T")), notFound);
    EXPECT_EQ(failureCode(flashcards()->removeDeck("gone")), notFound);
    EXPECT_EQ(failureCode(flashcards()->updateCard("gone", text("x"), text("y"))), notFound);
    EXPECT_EQ(failureCode(flashcards()->removeCard("gone")), notFound);
    EXPECT_EQ(
        failureCode(flashcards()->addDeck("", servicetest::kBookB)), engine::FlashcardError::EmptyTitle);
    const auto vanishedMark = mark("gone", 100);
    EXPECT_EQ(vanishedMark.kind, Kind::error);
    EXPECT_EQ(vanishedMark.code, notFound);

    struct Case {
        int level;
        bool stored;
    };
    // The accepted levels are 100, 0 and -1. The refused ones include the direct neighbours 1, 101
    // and -2, so a plain range check from -1 to 100 would fail here on 1 and 50.
    for (const Case& c : std::vector<Case> { { 100, true }, { 0, true }, { -1, true }, { 1, false },
             { 50, false }, { 101, false }, { -2, false } }) {
        const auto answer = mark(card.uuid, c.level);
        EXPECT_EQ(answer.kind == Kind::success, c.stored) << c.level;
        if (!c.stored) {
            EXPECT_EQ(answer.code, engine::FlashcardError::BadLevel) << c.level;
        } else {
            EXPECT_EQ(answer.value.level(), c.level);
        }
    }
    const auto loaded = loadDeck(deck.uuid).value;
    ASSERT_EQ(loaded.cards.size(), 1u);
    EXPECT_EQ(loaded.cards[0].front.value(), "Q");
    // Three of the seven attempts were stored. Clearing with -1 counts among them: it is added to
    // the history as an entry and doesn't erase the earlier ones.
    EXPECT_EQ(loaded.cards[0].proficiencies.size(), 3u);
    // The new deck and the account's own deck for this book; the refused addDeck with an empty
    // title left no third one.
    EXPECT_EQ(listDecks(servicetest::kBookB).size(), 2u);

    // A deck removed takes its cards and marks; later writes to them fail.
    EXPECT_EQ(await(flashcards()->removeDeck(deck.uuid)), deck.uuid);
    EXPECT_EQ(failureCode(flashcards()->updateCard(card.uuid, text("x"), text("y"))), notFound);
    EXPECT_EQ(mark(card.uuid, 0).code, notFound);
}

TEST_F(FlashcardsTest, AFailedLoadCarriesTheLastValueDeliveredForTheSameRequest)
{
    const auto deck = await(flashcards()->addDeck("Deck", servicetest::kBookB));
    await(flashcards()->addCard(deck.uuid, text("Q"), text("A")));
    const auto first = loadDeck(deck.uuid);
    ASSERT_EQ(first.kind, Kind::success);
    await(flashcards()->removeDeck(deck.uuid));
    const auto second = loadDeck(deck.uuid);
    EXPECT_EQ(second.kind, Kind::error);
    // The deck no longer exists in the store, so this value can only be the one remembered from
    // the first load. A caller can go on showing it next to the error.
    EXPECT_EQ(second.value, first.value);
    const auto never = loadDeck("never-loaded");
    EXPECT_EQ(never.kind, Kind::error);
    // With no earlier delivery to fall back on, the error carries a default record, recognisable
    // by its empty uuid.
    EXPECT_TRUE(never.value.uuid.isEmpty());
}

TEST_F(FlashcardsTest, SignedOutCallsFailAndPendingCallbacksAreCancelledOnceAtSignOut)
{
    auto pending = std::make_shared<Answers<KRFlashcardDeckRecord>>();
    auto pendingList = std::make_shared<Answers<std::vector<KRFlashcardDeckRecord>>>();
    // Kept because the user gives out null after sign-out, while the test still has to call the
    // old object then.
    auto flashcardsBefore = flashcards();
    flashcardsBefore->getDeckAsync("deck-1", answerInto(pending));
    flashcardsBefore->getDeckListAsync({}, answerInto(pendingList));
    // Sign-out follows the two requests without the test turning the event loop in between, so
    // their callbacks are still unanswered when it starts.
    auto out = record(h.session->currentUser()->signOut());
    ASSERT_TRUE(waitForEnd(out));
    ASSERT_TRUE(waitForAnswer(pending));
    ASSERT_TRUE(waitForAnswer(pendingList));
    // Draining the worker and then the event queue gives a late result the chance to arrive.
    // Without both steps a second call after the cancel could go unnoticed by the size checks
    // below.
    flashcardsBefore->waitForWorker();
    QCoreApplication::processEvents();
    ASSERT_EQ(pending->calls.size(), 1u);
    EXPECT_EQ(pending->calls[0].kind, Kind::cancel);
    EXPECT_EQ(pendingList->calls.size(), 1u);
    EXPECT_EQ(pendingList->calls[0].kind, Kind::cancel);
    EXPECT_TRUE(pending->allOnMain);

    EXPECT_FALSE(h.session->currentUser()->getFlashcards());
    auto late = std::make_shared<Answers<std::vector<KRFlashcardDeckRecord>>>();
    // A request on the retained object after sign-out is still answered, with an error and not a
    // cancel, so a caller isn't left waiting.
    flashcardsBefore->getDeckListAsync({}, answerInto(late));
    ASSERT_TRUE(waitForAnswer(late));
    EXPECT_EQ(late->calls[0].kind, Kind::error);
    EXPECT_EQ(late->calls[0].code, engine::FlashcardError::NotSignedIn);
    EXPECT_TRUE(late->calls[0].value.empty());
    auto r = record(flashcardsBefore->addDeck("T", "x"));
    ASSERT_TRUE(waitForEnd(r));
    EXPECT_EQ(r->errorCode(), engine::FlashcardError::NotSignedIn);
}

TEST_F(FlashcardsTest, CallbacksAreCalledOnceOnTheMainThreadInRequestOrder)
{
    auto answers = std::make_shared<Answers<KRFlashcardProficiencyRecord>>();
    const auto deck = await(flashcards()->addDeck("Deck", servicetest::kBookB));
    const auto card = await(flashcards()->addCard(deck.uuid, text("Q"), text("A")));
    for (int level : { 0, 100, 0 })
        flashcards()->addProficiencyAsync(card.uuid, level, answerInto(answers));
    // waitForAnswer() would return at the first answer, so this waits for all three. The drain
    // that follows is there to expose a fourth, surplus call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers->calls.size() == 3; }, 5000));
    flashcards()->waitForWorker();
    QCoreApplication::processEvents();
    EXPECT_EQ(answers->calls.size(), 3u);
    EXPECT_TRUE(answers->allOnMain);
    // The middle request is the one with level 100, so finding it at index 1 shows that the
    // answers kept the request order.
    EXPECT_EQ(answers->calls[1].value.level(), 100);
    // The newest stored mark is the last one requested, so the writes kept the order too.
    EXPECT_EQ(loadDeck(deck.uuid).value.cards[0].proficiencies[0].level(), 0);
}

TEST_F(FlashcardsTest, ADisposedWriteBeforeItRanIsNotMade)
{
    const auto deck = await(flashcards()->addDeck("Deck", servicetest::kBookB));
    // Queue work behind which the disposal is certain to come first.
    for (int i = 0; i < 50; ++i)
        flashcards()->addCard(deck.uuid, text("q"), text("a")).subscribe([](const KRFlashcardCardRecord&) {});
    auto r = record(flashcards()->addCard(deck.uuid, text("dropped"), text("a")));
    // Disposed straight after the request, while the 50 earlier writes are queued ahead of it. Had
    // the write been made all the same, the deck would hold 51 cards.
    r->subscription.dispose();
    flashcards()->waitForWorker();
    const auto loaded = loadDeck(deck.uuid).value;
    EXPECT_EQ(loaded.cards.size(), 50u);
    EXPECT_TRUE(r->values.empty());
}

// --- The store under abrupt ends ---------------------------------------------

QString freshStoreFile()
{
    const QString path
        = QDir(testsupport::scratchDir())
              .filePath("flashcards-" + QUuid::createUuid().toString(QUuid::Id128) + ".sqlite");
    // Opened and closed once so that the file exists before a store, a forked child or the
    // read-only check opens it. The random part of the name keeps tests from sharing data.
    KRAppDataStore::open(path)->close();
    return path;
}

// The defaults match no passing result: if the file can't be opened, quickCheck stays empty and
// the counts stay -1, so the callers' comparisons fail.
struct Integrity {
    QString quickCheck;
    int orphanCards = -1;
    int orphanMarks = -1;
};

// Uses its own read-only connection instead of the engine's classes, so it sees committed data and
// changes nothing.
Integrity checkFile(const QString& path)
{
    Integrity out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return out;
    // Runs one query and returns the first column of its first row as text. The statement is
    // finalized on every path, since sqlite3_close refuses to close a connection with statements
    // outstanding.
    auto text = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        QString value;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return value;
    };
    out.quickCheck = text("PRAGMA quick_check");
    out.orphanCards
        = text("SELECT COUNT(*) FROM flashcard_card WHERE deck_id NOT IN (SELECT id FROM flashcard_deck)")
              .toInt();
    out.orphanMarks
        = text("SELECT COUNT(*) FROM flashcard_mark WHERE card_id NOT IN (SELECT id FROM flashcard_card)")
              .toInt();
    sqlite3_close(db);
    return out;
}

// The child's work: bursts of cards with marks, and removals of whole decks;
// one line per acknowledged write ("card <uuid>", "gone <deck uuid>").
[[noreturn]] void writeBursts(const QString& path, int fd)
{
    engine::FlashcardStore store(path);
    // No exit condition: the child writes until the parent kills it or a write to the pipe fails.
    for (int round = 0;; ++round) {
        const auto deck = store.addDeck("u", QStringLiteral("Deck %1").arg(round), "isbn");
        for (int i = 0; i < 40; ++i) {
            const auto card = store.addCard("u", deck.uuid, KRFlashcardContentRecord(0, "front"),
                KRFlashcardContentRecord(0, QString(200, QChar('x'))));
            // The mark is stored before the line is sent, so an acknowledgement vouches for both
            // the card and its mark.
            store.addMark("u", card.uuid, i % 2 ? 100 : 0);
            const QByteArray line = "card " + deck.uuid.toUtf8() + " " + card.uuid.toUtf8() + "\n";
            if (write(fd, line.constData(), static_cast<size_t>(line.size())) < 0)
                _exit(2);
        }
        // Odd rounds remove their deck and even rounds keep theirs, so the file holds surviving
        // decks and a kill can also land in or near a removal.
        if (round % 2 == 1) {
            store.removeDeck("u", deck.uuid);
            const QByteArray line = "gone " + deck.uuid.toUtf8() + "\n";
            if (write(fd, line.constData(), static_cast<size_t>(line.size())) < 0)
                _exit(2);
        }
    }
}

TEST(FlashcardStoreTest, AChildKilledAtManyMomentsLeavesEveryAcknowledgedWriteAndNothingHalfWritten)
{
    const QString path = freshStoreFile();
    std::set<QString> acknowledgedCards;
    std::set<QString> removedDecks;
    std::map<QString, QString> deckOfCard;
    // Each child starts again at round 0 with 40 cards per deck, so the counts pick the moment: 1
    // and 33 fall in the first deck, 41 is the first card of the second, 80 is its last card just
    // before the removal, and 97 is past that removal. The children share one file, so later kills
    // also test what earlier ones left.
    for (int acknowledgements : { 1, 7, 33, 41, 80, 97, 160 }) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeBursts(path, fds[1]);
        }
        // The parent must drop its copy of the write end, or fgets would never see end of file if
        // the child stopped early.
        close(fds[1]);
        FILE* in = fdopen(fds[0], "r");
        char buffer[256];
        // Only card lines advance the count; removals are noted on the way. The loop also ends at
        // end of file, so a child that dies early doesn't hang the test.
        for (int seen = 0; seen < acknowledgements && fgets(buffer, sizeof buffer, in);) {
            const QString line = QString::fromUtf8(buffer).trimmed();
            if (line.startsWith("card ")) {
                const QStringList parts = line.split(' ');
                acknowledgedCards.insert(parts.at(2));
                deckOfCard[parts.at(2)] = parts.at(1);
                ++seen;
            } else if (line.startsWith("gone ")) {
                // Skips the five characters of "gone ", leaving the deck uuid.
                removedDecks.insert(line.mid(5));
            }
        }
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child first makes sure it is gone, along with its file locks, before the
        // file is examined. Lines still in the pipe are dropped, so the child may have done more
        // than the sets record.
        waitpid(child, &status, 0);
        fclose(in);

        const auto integrity = checkFile(path);
        ASSERT_EQ(integrity.quickCheck, "ok") << acknowledgements;
        EXPECT_EQ(integrity.orphanCards, 0);
        EXPECT_EQ(integrity.orphanMarks, 0);
    }
    // Opened after the last child has ended, so it shows what a fresh start would find after all
    // the kills.
    engine::FlashcardStore store(path);
    std::set<QString> present;
    std::set<QString> decksPresent;
    for (const auto& deck : store.decks("u", {})) {
        decksPresent.insert(deck.uuid);
        // Decks are loaded one by one because the list entries come without their cards.
        for (const auto& card : store.deck("u", deck.uuid).cards) {
            present.insert(card.uuid);
            // The mark is its own write: an acknowledged card has it, the
            // card being written at the kill may not.
            EXPECT_EQ(card.proficiencies.size(),
                acknowledgedCards.count(card.uuid) ? 1u : card.proficiencies.size());
            EXPECT_LE(card.proficiencies.size(), 1u);
        }
    }
    for (const auto& uuid : removedDecks)
        EXPECT_FALSE(decksPresent.count(uuid));
    // A deck only ever goes by its removal (acknowledged or made after the
    // last line read): an acknowledged card is there unless its deck is gone.
    for (const auto& uuid : acknowledgedCards)
        EXPECT_TRUE(present.count(uuid) || !decksPresent.count(deckOfCard[uuid]))
            << "acknowledged card " << uuid.toStdString() << " is lost";
    // Guards against an empty store passing the checks above. Cards must remain, because each
    // child was seen to write at least one card in round 0, whose deck is kept.
    EXPECT_FALSE(present.empty());
}

TEST(FlashcardStoreTest, RemovingA500CardDeckTakesItsCardsAndMarksAndNothingElse)
{
    const QString path = freshStoreFile();
    engine::FlashcardStore store(path);
    const auto big = store.addDeck("u", "Big", "b");
    const auto other = store.addDeck("u", "Other", "b");
    const auto kept
        = store.addCard("u", other.uuid, KRFlashcardContentRecord(0, "k"), KRFlashcardContentRecord(0, "v"));
    store.addMark("u", kept.uuid, 100);
    // One transaction around the 1000 inserts spares a commit for every card and mark.
    store.database().transaction([&] {
        for (int i = 0; i < 500; ++i) {
            const auto card = store.addCard("u", big.uuid, KRFlashcardContentRecord(0, QString::number(i)),
                KRFlashcardContentRecord(0, "b"));
            store.addMark("u", card.uuid, 0);
        }
        return true;
    });
    EXPECT_EQ(store.deck("u", big.uuid).cards.size(), 500u);
    EXPECT_EQ(store.removeDeck("u", big.uuid), big.uuid);
    // A removed deck is reported by an exception and not by an empty record.
    EXPECT_THROW(store.deck("u", big.uuid), engine::FlashcardError);
    const auto integrity = checkFile(path);
    EXPECT_EQ(integrity.quickCheck, "ok");
    EXPECT_EQ(integrity.orphanCards, 0);
    EXPECT_EQ(integrity.orphanMarks, 0);
    const auto remaining = store.deck("u", other.uuid);
    ASSERT_EQ(remaining.cards.size(), 1u);
    EXPECT_EQ(remaining.cards[0].proficiencies.size(), 1u);
    // Counts rows across the whole table: 501 marks existed before the removal, and the one left
    // belongs to the other deck.
    EXPECT_EQ(*store.database().queryValue("SELECT COUNT(*) FROM flashcard_mark"),
        engine::SqlValue(std::int64_t(1)));
}

TEST(FlashcardStoreTest, SeedingKeepsUuidsCardsAndMarksAndHappensOnce)
{
    const QString path = freshStoreFile();
    engine::FlashcardStore store(path);
    engine::CatalogueDeck deck;
    deck.uuid = "d";
    deck.title = "Seeded";
    deck.createdAt = "2024-02-01T09:00:00Z";
    deck.metadata = { { "isbn", "b" } };
    engine::CatalogueCard first { "c1", { 0, "one", {} }, { 0, "1", {} },
        { { 100, "2024-02-03T10:00:00Z" } } };
    // A card with content of another kind and metadata under two integer keys, to show that
    // seeding carries these over and not just plain text.
    engine::CatalogueCard second { "c2", { 1, "OEBPS/images/f.png", { { 0, "alt" }, { 1, "Title" } } },
        { 0, "2", {} }, {} };
    deck.cards = { first, second };
    EXPECT_TRUE(store.seed("u", { deck }));
    // The same deck is offered again for the same user; false says nothing was seeded, and the
    // card count below shows no duplicates.
    EXPECT_FALSE(store.seed("u", { deck }));
    const auto loaded = store.deck("u", "d");
    ASSERT_EQ(loaded.cards.size(), 2u);
    // Unlike cards added one at a time, which list newest first, seeded cards keep the order in
    // which they were given.
    EXPECT_EQ(loaded.cards[0].uuid, "c1") << "the catalogue's order is kept";
    EXPECT_EQ(loaded.cards[0].proficiencies.at(0).level(), 100);
    EXPECT_EQ(loaded.cards[1].front.kind(), 1);
    EXPECT_EQ(loaded.cards[1].front.metadata().at(1), "Title");
    EXPECT_EQ(loaded.createdAt, QDateTime::fromString("2024-02-01T09:00:00Z", Qt::ISODate));
    // Just c1 came with a mark, so the list shows one entry for two cards.
    EXPECT_EQ(store.decks("u", {}).at(0).latestProficiencies.size(), 1u);
}

} // namespace
