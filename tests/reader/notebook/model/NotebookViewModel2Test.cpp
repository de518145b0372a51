#include "reader/notebook/model/NotebookViewModel2.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/storage/KRAppDataStore.h"
#include "platform/MainClock.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QUuid>

#include <gtest/gtest.h>

using reader::NotebookViewModel2;

namespace {

// A real highlight store in a fresh file; its writes re-emit on the next
// turn of the (virtual) main loop.
class NotebookNotes : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::MainClock::install(&clock);
        app = KRAppDataStore::open(
            QDir(testsupport::scratchDir())
                .filePath(QStringLiteral("notes-%1.sqlite").arg(QUuid::createUuid().toString(QUuid::Id128))));
        store = engine::HighlightStore::create(app->database(), QStringLiteral("user-1"));
        store->ensureDefaultHighlighters({ QStringLiteral("Yellow") }, { 0 });
        clock.advanceBy(1);
    }
    void TearDown() override
    {
        store.reset();
        app.reset();
        platform::MainClock::install(nullptr);
    }
    KRHighlightToken highlight(int from)
    {
        return *store->createHighlight(book,
            KRBookTextRange(KRBookLocation(1, from), KRBookLocation(1, from + 5)), QStringLiteral("words"));
    }

    rx::TestScheduler clock;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<engine::HighlightStore> store;
    const QString book = QStringLiteral("9780000000017");
};

} // namespace

TEST_F(NotebookNotes, ANoteWaitsForTheFirstSnapshotThatHoldsItsHighlight)
{
    // Snapshots arrive as the test says; the first ones lack the highlight.
    rx::PublishSubject<KRHighlightCollection> snapshots;
    auto notebook = NotebookViewModel2::make(snapshots.asObservable());
    const auto token = highlight(10);
    notebook->addNote(QStringLiteral("typed early"), token);
    for (int i = 0; i < 3; ++i)
        snapshots.onNext(store->highlights(QStringLiteral("another book"), {}));
    EXPECT_EQ(notebook->pendingNotes(), 1u);
    EXPECT_TRUE(store->highlights(book, {}).getNoteText(token).isEmpty());

    snapshots.onNext(store->highlights(book, {}));
    EXPECT_EQ(store->highlights(book, {}).getNoteText(token), QStringLiteral("typed early"));
    clock.advanceBy(1);
    EXPECT_EQ(notebook->pendingNotes(), 0u);
    // Later snapshots write nothing again.
    store->highlights(book, {}).setNoteText(token, QStringLiteral("edited"));
    snapshots.onNext(store->highlights(book, {}));
    EXPECT_EQ(store->highlights(book, {}).getNoteText(token), QStringLiteral("edited"));
}

TEST_F(NotebookNotes, OverTheBooksOwnStreamTheNoteLandsOnTheNewHighlight)
{
    auto notebook = NotebookViewModel2::make(store->observeHighlights(book, {}));
    const auto token = highlight(20);
    // The stream shows the new highlight only on the next turn.
    notebook->addNote(QStringLiteral("my note"), token);
    clock.advanceBy(1);
    clock.advanceBy(1);
    EXPECT_EQ(store->highlights(book, {}).getNoteText(token), QStringLiteral("my note"));
    EXPECT_EQ(notebook->pendingNotes(), 0u);
    ASSERT_TRUE(notebook->highlightItem(token));
    EXPECT_FALSE(notebook->highlightItem(KRHighlightToken { 99999 }));
}
