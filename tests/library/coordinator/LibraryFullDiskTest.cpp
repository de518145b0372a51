// The Library tab when the disk that holds the application's data fills:
// a download and an update check go on without the store, the user is told
// what was not saved and why the download failed, and nothing stored before
// is lost.

#include "CoordinatorTestSupport.h"

#include "EpubGenerator.h"
#include "engine/session/SessionFiles.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/KRStorageEntity.h"
#include "engine/storage/SqliteDatabase.h"
#include "support/SmallFileSystem.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace librarytest;
using library::DownloadState;

namespace {

std::shared_ptr<KRAppDataStore> storeOf(const CoordinatorHarness& h)
{
    const auto* adapter = dynamic_cast<const KRSessionAdapter*>(h.session.get());
    return adapter ? adapter->session()->getAppDataStore() : nullptr;
}

void writeBooks(servicetest::CatalogueFixture& catalogue)
{
    auto spec = epubgen::sampleBook();
    spec.isbn = servicetest::kBookA;
    ASSERT_TRUE(epubgen::writeEpub(spec, catalogue.path("cloud/book-a.epub")));
    auto other = epubgen::sampleBook();
    other.isbn = servicetest::kBookB;
    other.title = "Botany";
    ASSERT_TRUE(epubgen::writeEpub(other, catalogue.path("cloud/book-b.epub")));
}

int countOf(const QStringList& list, const QString& text)
{
    return static_cast<int>(list.count(text));
}

const QString kNotSaved = QStringLiteral("Could Not Save");

QStringList alertTexts(const platform::ScriptedAlertPresenter& alerts)
{
    QStringList texts;
    for (const auto& shown : alerts.shown())
        texts << shown.alert.informativeText;
    return texts;
}

} // namespace

TEST(LibraryFullDisk, ADownloadOnAFullDiskSaysWhatFailedAndTheApplicationGoesOn)
{
    std::unique_ptr<testsupport::SmallFileSystem> disk;
    CoordinatorHarness h(writeBooks, [&](const QString& root) {
        disk = std::make_unique<testsupport::SmallFileSystem>(root, 16 * 1024 * 1024);
    });
    if (!disk->isMounted())
        GTEST_SKIP() << disk->reason().toStdString();
    h.service->setDownloadChunkDelayForTesting(0);
    h.start(false);
    VirtualTime time;
    auto& c = *h.coordinator;
    ASSERT_TRUE(time.pump([&] { return c.numberOfBooks == 2; }));
    auto b = h.model(servicetest::kBookB);
    ASSERT_TRUE(b);
    ASSERT_TRUE(storeOf(h));
    // Something stored before the disk fills.
    h.user->userStorageEntity()->setText("stored before", "FullDiskTestKey");

    ASSERT_TRUE(disk->fill());
    h.alerts.queueAnswer(platform::Alert::SecondButtonReturn); // no second try of the download
    b->download(true);
    ASSERT_TRUE(time.pump([&] { return h.alertTitles().contains(kNotSaved); }));
    ASSERT_TRUE(time.pump([&] { return b->_downloadState.value() == DownloadState::bookInCloud; }));
    EXPECT_TRUE(time.pump([&] { return h.alertTitles().contains("Botany failed to download."); }));
    EXPECT_EQ(countOf(h.alertTitles(), kNotSaved), 1);
    EXPECT_TRUE(alertTexts(h.alerts).join("\n").contains("database or disk is full"))
        << alertTexts(h.alerts).join("\n").toStdString();
    EXPECT_FALSE(b->isOnDevice());
    // Nothing of the download is left behind.
    const QString books = engine::SessionFiles(h.storageRoot).booksFolder(servicetest::kAnonymousId);
    EXPECT_TRUE(QDir(books).entryList({ "*.part" }, QDir::Files | QDir::Hidden).isEmpty());

    // An update check on the same full disk goes on too.
    c.checkForBookUpdate(b, false);
    time.pump([] { return false; }, 20);
    EXPECT_TRUE(h.coordinator);

    // With room again, the book downloads and what was stored before is there.
    disk->free();
    b->download(true);
    ASSERT_TRUE(time.pump([&] { return b->_downloadState.value() == DownloadState::bookOnDevice; }));
    EXPECT_EQ(h.user->userStorageEntity()->getText("FullDiskTestKey"), "stored before");
}

// Without a disk to fill, the store's own limit stands for it on the update
// check's road.
TEST(LibraryFullDisk, AnUpdateCheckOnAFullStoreSaysSoOnce)
{
    CoordinatorHarness h(writeBooks);
    h.start(false);
    VirtualTime time;
    auto& c = *h.coordinator;
    ASSERT_TRUE(time.pump([&] { return c.numberOfBooks == 2; }));
    auto a = h.model(servicetest::kBookA);
    auto b = h.model(servicetest::kBookB);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(storeOf(h));
    ASSERT_TRUE(storeOf(h)->database()->limitSizeForTesting());
    // Fill the last free pages first.
    auto entity = h.user->userStorageEntity();
    for (int n = 0; n < 300 && !h.alertTitles().contains(kNotSaved); ++n) {
        if (auto child = entity->getOrCreateChild(QStringLiteral("Filler %1 ").arg(n) + QString(300, 'f')))
            child->setText(QString(1000, 'v'), "value");
        time.pump([] { return false; }, 2);
    }
    ASSERT_EQ(countOf(h.alertTitles(), kNotSaved), 1);
    c.checkForBookUpdate(a, false);
    c.checkForBookUpdate(b, false);
    time.pump([] { return false; }, 20);
    // One alert for the stretch of failures, not one for each.
    EXPECT_EQ(countOf(h.alertTitles(), kNotSaved), 1);
    EXPECT_TRUE(h.coordinator);
}
