#include "reader/core/EngineReaderTest.h"
#include "reader/core/ReaderCoreTestSupport.h"
#include "reader/core/ReaderFactory.h"
#include "windows/WindowsTestSupport.h"

#include "engine/storage/KRAppDataStore.h"

#include "platform/MainClock.h"
#include "support/HostilePdf.h"

#include <QApplication>
#include <QVBoxLayout>

using namespace reader;
using namespace readertest;

namespace {

// The reader over the engine's own page view, opening PDF files that attack
// it. The page view reads a PDF on a worker; the reader's tab shows the
// placeholder meanwhile and answers a refusal with the corrupted-content
// question, then closes.
class ReaderHostilePdfTest : public EngineReaderTest {
protected:
    ReaderHostilePdfTest()
        : EngineReaderTest(QStringLiteral("hostile-pdf-user"))
    {
    }

    static std::shared_ptr<RecordingBook> pdfBook(const QString& name, const QByteArray& bytes)
    {
        const QString path = testsupport::writeScratchFile(name + QStringLiteral(".pdf"), bytes);
        return hostileBook(name, path);
    }
};

} // namespace

TEST_F(ReaderHostilePdfTest, EachHostilePdfIsRefusedWithTheCorruptedQuestionWhileTheLoopTurns)
{
    const QByteArray sound = testsupport::pdfWithPages(5);
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        { "reader-self-listing",
            testsupport::pdfOf(
                { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] /Count 1 >>" }) },
        { "reader-count-lies", testsupport::pdfWithPages(3, 7) },
        { "reader-200000-pages", testsupport::pdfWithPages(200000) },
        { "reader-truncated", sound.left(sound.size() / 2) },
    };
    for (const auto& file : files) {
        platform::ScriptedAlertPresenter alerts;
        alerts.queueAnswer(platform::Alert::SecondButtonReturn);
        closed = 0;
        auto book = pdfBook(QString::fromUtf8(file.name), file.bytes);
        // The tab is made at once: the file is read on a worker.
        ASSERT_TRUE(open(book)) << file.name;
        int turns = 0;
        while (alerts.shown().empty()) {
            platform::mainAsync([&turns] { ++turns; });
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_GT(turns, 0) << file.name << ": the main loop turned while the book was read";
        ASSERT_EQ(alerts.shown().size(), 1u) << file.name;
        const auto& question = alerts.shown()[0].alert;
        EXPECT_EQ(question.messageText, "The book 'Hostile' could not be opened.") << file.name;
        EXPECT_TRUE(question.informativeText.startsWith("This content is corrupted.")) << file.name;
        EXPECT_EQ(question.buttons.at(0).title, "Download again") << file.name;
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(closed, 1) << file.name << ": the tab goes";
        EXPECT_TRUE(book->calls.isEmpty()) << file.name << ": Cancel keeps the file";
        coordinator.reset();
        window.reset();
    }
}

TEST_F(ReaderHostilePdfTest, DownloadAgainRemovesTheRefusedFileAndDownloadsIt)
{
    platform::ScriptedAlertPresenter alerts;
    alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    auto book = pdfBook(QStringLiteral("reader-again"),
        testsupport::pdfOf(
            { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] /Count 1 >>" }));
    ASSERT_TRUE(open(book));
    while (alerts.shown().empty())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_GE(closed, 1);
    EXPECT_EQ(book->calls, QStringList({ "deleteFromDevice", "download" }));
}

// A sound PDF opens in the tab once its worker has read it; the reader did
// not wait for it (nor for the book's index) while the tab was made.
TEST_F(ReaderHostilePdfTest, ASoundPdfOpensInTheTabOnceRead)
{
    platform::ScriptedAlertPresenter alerts;
    auto book = pdfBook(QStringLiteral("reader-sound"), testsupport::pdfWithPages(4));
    ASSERT_TRUE(open(book));
    while (!coordinator->bookVC()->currentLocation())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(coordinator->bookVC()->hasNextPage());
}
