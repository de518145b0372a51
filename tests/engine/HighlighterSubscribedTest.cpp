// Subscribed highlighters: what the catalogue gives an account, how the
// store keeps them (read-only, replaced at each sign-in), and the demo's one.

#include "engine/books/EpubBook.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/service/LocalBookService.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// One highlighter with a fixed identifier and one highlight over offsets 10 to 20, the length of
// "ten chars.". Only the note varies, so two calls stand for two states of the same highlighter.
engine::SharedHighlighter professor(const QString& note)
{
    return { QStringLiteral("shared-1"), QStringLiteral("Professor's"), 3, QStringLiteral("Professor Lee"),
        { { QStringLiteral("book"), KRBookTextRange(KRBookLocation(0, 10), KRBookLocation(0, 20)),
            QStringLiteral("ten chars."), note } } };
}

} // namespace

TEST(HighlighterSubscribedTest, TheServicesOnesAreStoredReadOnlyAndReplacedAtTheNextSignIn)
{
    // Stands in as the main clock before the store is made, so that the highlight emissions come
    // when the test advances the time.
    rx::TestScheduler clock;
    platform::MainClock::install(&clock);
    const QString path = QDir(testsupport::scratchDir()).filePath(QStringLiteral("subscribed.sqlite"));
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
    auto app = KRAppDataStore::open(path);
    auto store = engine::HighlightStore::create(app->database(), QStringLiteral("reader"));
    store->ensureDefaultHighlighters({ "Mine" }, { 2 });
    // Starts at -1 because the first emission is the state at the subscription. From then on it
    // counts changes: 1 after the first sign-in, 3 after the third.
    int emitted = -1;
    auto sub
        = store->observeHighlights(QStringLiteral("book"), {}).subscribe([&](const auto&) { ++emitted; });

    store->setSubscribedHighlighters({ professor(QStringLiteral("read this")) });
    clock.advanceBy(1);
    EXPECT_EQ(emitted, 1);
    const auto list = store->highlighters();
    ASSERT_EQ(list.size(), 2u);
    const auto theirs = list[1];
    EXPECT_TRUE(theirs->isSubscribed());
    EXPECT_TRUE(theirs->isShared());
    // Being subscribed does not make it the one new highlights go to; the account's own
    // highlighter keeps that place.
    EXPECT_FALSE(theirs->isActive());
    EXPECT_EQ(theirs->getLabel(), "Professor's");
    EXPECT_EQ(store->activeHighlighter(), list[0]) << "the own one stays active";
    const auto highlights = store->highlights(QStringLiteral("book"), {});
    ASSERT_EQ(highlights.tokens().size(), 1u);
    const auto token = highlights.tokens()[0];
    EXPECT_TRUE(highlights.isSubscribed(token));
    EXPECT_EQ(highlights.getNoteText(token), "read this");
    EXPECT_EQ(highlights.getHighlighter(token), theirs);
    // The refusal shows in the return value alone, so a caller has to look at it.
    EXPECT_FALSE(store->setNote(token.id, "mine now")) << "read-only";
    EXPECT_FALSE(store->setHighlighterLabel(theirs->getGUID(), "Mine"));

    // The next sign-in replaces them; an account without any keeps none.
    store->setSubscribedHighlighters({ professor(QStringLiteral("updated")) });
    clock.advanceBy(1);
    const auto again = store->highlights(QStringLiteral("book"), {});
    // One highlight and not two: the new set takes the place of the old one and is not added to
    // it.
    ASSERT_EQ(again.tokens().size(), 1u);
    EXPECT_EQ(again.getNoteText(again.tokens()[0]), "updated");
    EXPECT_EQ(store->highlighters().size(), 2u);
    // An empty set takes away the subscribed highlighter together with its highlights. The
    // account's own highlighter is not touched, so one is left.
    store->setSubscribedHighlighters({});
    clock.advanceBy(1);
    EXPECT_EQ(store->highlighters().size(), 1u);
    EXPECT_TRUE(store->highlights(QStringLiteral("book"), {}).tokens().empty());
    EXPECT_EQ(emitted, 3);
    sub.dispose();
    // The clock is a local object, so the global pointer to it has to be cleared before the test
    // returns.
    platform::MainClock::install(nullptr);
}

TEST(HighlighterSubscribedTest, TheDemoAccountSubscribesToOneWhoseHighlightsMatchTheBook)
{
    engine::LocalBookService service(engine::LocalBookService::defaultCatalogueFolder());
    if (!service.catalogue().exists())
        GTEST_SKIP() << "the demo catalogue has not been assembled in this build";
    QFile passwordFile(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../resources/demo/demo-password"));
    ASSERT_TRUE(passwordFile.open(QIODevice::ReadOnly));
    // The password is trimmed because a line end in the file would otherwise become part of it.
    const auto session
        = service.signIn(QStringLiteral("demo"), QString::fromUtf8(passwordFile.readAll()).trimmed());
    const auto subscribed = service.subscribedHighlighters(session.token);
    ASSERT_EQ(subscribed.size(), 1u);
    EXPECT_EQ(subscribed[0].publisher, "Professor Lee");
    ASSERT_FALSE(subscribed[0].highlights.empty());
    for (const auto& h : subscribed[0].highlights) {
        // Each highlight is checked against the EPUB it names, so the catalogue and the book files
        // have to be changed together.
        const auto book = engine::EpubBook::open(
            QDir(service.catalogue().folder()).filePath(QStringLiteral("cloud/%1.epub").arg(h.bookId)));
        ASSERT_TRUE(book);
        // Offsets count within one spine document, so the cut below makes sense only when both
        // ends lie in the same one.
        ASSERT_EQ(h.startSpine, h.endSpine);
        // The end offset is exclusive: a range from 10 to 20 is cut as mid(10, 10).
        EXPECT_EQ(book->documentText(h.startSpine).mid(h.startOffset, h.endOffset - h.startOffset), h.text);
    }
}
