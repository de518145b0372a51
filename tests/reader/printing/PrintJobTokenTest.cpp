/*
 * Runs whole print jobs over real loopback HTTP and checks how long their page addresses stay
 * valid. The fixture joins a generated book, a print page server with a scripted renderer and PDF
 * output to a file. A job asks the book for its page addresses, which PrintedBook notes, and then
 * fetches them; the renderer's hook lets the test probe an address or destroy the toast in
 * mid-job. After each kind of ending, every noted address is fetched again and must answer 404.
 */
#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/service/LoopbackHttpServer.h"
#include "engine/service/PrintPageServer.h"
#include "platform/Alert.h"
#include "platform/printing/PrintOperation.h"
#include "reader/printing/PrintJobDelegate.h"
#include "reader/printing/PrintToastViewController.h"
#include "shell/adapters/BookProtocol.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using reader::printing::PrintToastViewController;

// A small valid image, so that a page counts as printed without any real rendering of the book.
QByteArray png()
{
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The status of a GET of the address on the loopback server, sent as bytes
// with the server's own Host.
int statusOf(const QString& address)
{
    // Returns -1 when the connection fails or is still open after five seconds, so the server is
    // expected to close it after the answer. Otherwise the result is the second word of the first
    // line: "HTTP/1.1 404 Not Found" gives 404. An answer without a second word gives 0.
    const QUrl url(address);
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(url.port()));
    if (!socket.waitForConnected(5000))
        return -1;
    socket.write("GET " + url.path().toUtf8()
        + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(url.port()) + "\r\n\r\n");
    QByteArray answer;
    // QTest::qWaitFor keeps processing events while it waits, so the rest of the test's objects
    // stay active during the request.
    const bool closed = QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    if (!closed)
        return -1;
    // Picks up bytes that came between the last read in the loop and the moment the socket was
    // seen as closed.
    answer += socket.readAll();
    return answer.left(answer.indexOf("\r\n")).split(' ').value(1).toInt();
}

// The engine's book over the real print pages, noting the page addresses its
// print data answered.
class PrintedBook : public KRBookAdapter {
public:
    using KRBookAdapter::KRBookAdapter;
    // Mutable because loadPrintData is const and still has to note what it answered. The addresses
    // are appended when the records are delivered, not when the method is called, and again for
    // each further subscription.
    mutable QStringList urls;
    rx::Observable<std::vector<KRPrintPageRecord>> loadPrintData(
        const QString& from, const QString& to) const override
    {
        // A plain pointer that does not keep the book alive. The fixture holds the book for the
        // whole test, which covers any job still listening.
        const PrintedBook* self = this;
        return KRBookAdapter::loadPrintData(from, to).map(
            [self](const std::vector<KRPrintPageRecord>& records) {
                for (const auto& record : records)
                    self->urls.append(record.url);
                return records;
            });
    }
};

class Reader : public reader::printing::PrintJobDelegate {
public:
    int finished = 0;
    platform::ViewController* printAlertPresenter() override { return nullptr; }
    void printJobFinished(const std::any&) override { ++finished; }
};

// A print job of the reader's toast against the embedded service's loopback
// server: the page addresses of a job answer while it fetches them and 404
// from the moment it ends, however it ends.
class PrintJobTokenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        pages = engine::PrintPageServer::create(&server);
        // The renderer is set for the class and not for one server, so TearDown has to remove it:
        // the function captures this fixture.
        engine::PrintPageServer::setPageRenderer([this](const KRBook&, const KRBookTextRange&) {
            // The test's own request leaves before the counter and the hook. Otherwise a probe
            // would count as a page of the job, shift the failing page and start another probe.
            if (probing)
                return png();
            ++rendered;
            if (onRender)
                onRender(rendered);
            // Empty bytes stand for a page that could not be rendered. The counter is at least 1
            // here, so a failingPage of 0 matches no page.
            return rendered == failingPage ? QByteArray() : png();
        });
        auto spec = epubgen::sampleBook();
        spec.pageList = true;
        const QString path
            = QDir(testsupport::scratchDir()).filePath(QStringLiteral("print-token-book.epub"));
        // The generated book is kept in the scratch directory and reused by a later run that finds
        // it there. A change to the sample must therefore change the file name or remove the old
        // file.
        if (!QFile::exists(path)) {
            ASSERT_TRUE(epubgen::writeEpub(spec, path));
        }
        auto real = KRBook::fromFile(path, QStringLiteral("9780000000105"));
        // Indexing has to finish before the page labels are read below.
        real->index().wait();
        real->setPrintPages(pages);
        const auto labels = real->pageLabels();
        ASSERT_GE(labels.tokens().size(), 3u);
        from = labels.getPageLabel(labels.tokens()[0]);
        // Tokens 0 to 2 make a range of three pages, which is why the test expects three addresses
        // per job.
        to = labels.getPageLabel(labels.tokens()[2]);
        book = std::make_shared<PrintedBook>(real);
        pdf = QDir(testsupport::scratchDir()).filePath(QStringLiteral("print-token.pdf"));
        QFile::remove(pdf);
        platform::PrintOperation::setPdfOutputForTesting(pdf);
    }
    void TearDown() override
    {
        platform::PrintOperation::setPdfOutputForTesting(QString());
        engine::PrintPageServer::setPageRenderer(nullptr);
    }

    engine::LoopbackHttpServer server;
    std::shared_ptr<engine::PrintPageServer> pages;
    std::shared_ptr<PrintedBook> book;
    std::shared_ptr<Reader> reader = std::make_shared<Reader>();
    platform::ScriptedAlertPresenter alerts;
    QString from;
    QString to;
    QString pdf;
    int rendered = 0;
    int failingPage = 0;
    bool probing = false; // the test itself fetches a page
    std::function<void(int)> onRender;
};

} // namespace

TEST_F(PrintJobTokenTest, AJobsPagesAnswerNotFoundOnceItEndsHoweverItEnds)
{
    const struct {
        const char* name;
        int failingPage; // 0: none
        bool toastGoesAfterFirstPage; // the tab closed while the job ran
        bool printed;
    } endings[] = {
        { "printed", 0, false, true },
        { "a page failed", 2, false, false },
        { "the toast went mid-job", 0, true, false },
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        // The book, the counters and the PDF path are shared by all endings. Each is reset so that
        // the address count and the file check speak of the current job alone.
        book->urls.clear();
        rendered = 0;
        failingPage = ending.failingPage;
        QFile::remove(pdf);
        auto toast = std::make_unique<PrintToastViewController>();
        toast->view();
        // While the job fetches its pages, its addresses answer.
        int liveStatus = 0;
        onRender = [&](int page) {
            if (page != 1)
                return;
            // Queued so that the probe starts after the renderer has returned from page 1. Asking
            // the server from inside its own rendering, or destroying the toast there, would
            // happen in the middle of the request being served.
            QTimer::singleShot(0, [&] {
                probing = true;
                liveStatus = statusOf(book->urls.value(0));
                probing = false;
                if (ending.toastGoesAfterFirstPage)
                    toast.reset();
            });
        };
        toast->startPrintJob(from, to, 0, 0, book, QStringLiteral("For Demo Reader"), reader, {});
        // The toast may be gone by the time this is checked, so the pointer is tested before it is
        // used. A destroyed toast counts as an ended job.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !toast || !toast->isWorking(); }, 20000));
        // The hook refers to locals of this iteration and must not outlive it.
        onRender = nullptr;
        // All three addresses are known even when the job stops after the first page, because the
        // print data arrives as one list before the fetching starts.
        ASSERT_EQ(book->urls.size(), 3);
        // Starts at 0, so a probe that did not run fails here as well. Without this check,
        // addresses that never worked would pass the 404 test below.
        EXPECT_EQ(liveStatus, 200);
        for (const QString& url : book->urls)
            EXPECT_EQ(statusOf(url), 404) << url.toStdString();
        EXPECT_EQ(QFile::exists(pdf), ending.printed);
        toast.reset();
    }
}
