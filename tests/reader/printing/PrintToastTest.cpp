/*
 * Tests the print toast from its start to the end of its job, and where and how it appears. Most
 * tests script a list of page addresses in PrintableBook and the answers in a local HTTP server,
 * run one job and look at the requests, the written PDF, the alerts and the call to the reader.
 * The tests of looks and position make the print data stall instead, which keeps the toast open
 * and working for as long as they need it. Tests that replace the screens or set the stall put
 * them back at their end.
 */
#include "ScriptedHttpServer.h"

#include "engine/service/ServiceErrors.h"
#include "platform/Alert.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/printing/PrintOperation.h"
#include "popups/EscapableWindow.h"
#include "popups/Popups.h"
#include "popups/Toast.h"
#include "reader/printing/PrintJobDelegate.h"
#include "reader/printing/PrintToastViewController.h"
#include "shell/adapters/BookProtocol.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPdfDocument>
#include <QTest>

#include "popups/Toast.h"

#include <gtest/gtest.h>

namespace {

using printingtest::ScriptedHttpServer;
using reader::printing::PrintToastViewController;

QByteArray png(QColor color)
{
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A book whose print data is a scripted list of addresses (or an error).
class PrintableBook : public BookProtocol {
public:
    // The addresses are handed out in this order, whatever range is asked for. The labels passed
    // to startPrintJob therefore affect the header text but not the pages of these tests.
    QStringList urls;
    bool fails = false;
    bool stalls = false; // the print service never answers

    QString identifier() const override { return QStringLiteral("book-1"); }
    bool isSideLoaded() const override { return false; }
    bool isOnDevice() const override { return true; }
    bool hasPageLabels() const override { return true; }
    bool hasFigures() const override { return false; }
    int contentKind() const override { return 1; }
    std::optional<KRBookMetadata> metadata() const override { return std::nullopt; }
    QString version() const override { return {}; }
    rx::Observable<std::pair<float, bool>> download(bool) override
    {
        return rx::empty<std::pair<float, bool>>();
    }
    void deleteFromDevice() override { }
    rx::Observable<KRBookVersionRecord> versionCheck(bool) override
    {
        return rx::empty<KRBookVersionRecord>();
    }
    QString getPageLabel(const KRBookLocation&) const override { return {}; }
    QString getChapterTitle(const KRBookLocation&) const override { return {}; }
    rx::Observable<std::vector<KRPrintPageRecord>> loadPrintData(
        const QString&, const QString&) const override
    {
        // A stall wins over a failure, and a failure over the list. An empty list is still a
        // successful answer, which is a case of its own among the failures below.
        if (stalls)
            return rx::Observable<std::vector<KRPrintPageRecord>>();
        if (fails)
            return rx::error<std::vector<KRPrintPageRecord>>(rx::Error(std::make_exception_ptr(
                ReactiveTessalyError(ReactiveTessalyError::NoNetwork, QStringLiteral("offline")))));
        std::vector<KRPrintPageRecord> records;
        for (const QString& url : urls)
            records.push_back({ url });
        return rx::just(records);
    }
};

// Runs the main loop's queued calls (no waiting).
void settle()
{
    // Several passes, because a queued call may queue another one that a single pass need not
    // reach.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Counts how often a job reported its end, so a test can tell one report from none or from
// several. It offers no presenter for the alerts.
class RecordingReader : public reader::printing::PrintJobDelegate {
public:
    int finished = 0;
    platform::ViewController* printAlertPresenter() override { return nullptr; }
    void printJobFinished(const std::any&) override { ++finished; }
};

class PrintToastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pdf = QDir(testsupport::scratchDir()).filePath(QStringLiteral("toast-job.pdf"));
        // A PDF left by an earlier test would make a failed job look printed.
        QFile::remove(pdf);
        platform::PrintOperation::setPdfOutputForTesting(pdf);
        book->urls.clear();
    }
    void TearDown() override { platform::PrintOperation::setPdfOutputForTesting(QString()); }

    // Runs a job and waits until the reader is told it ended.
    PrintToastViewController* run(std::shared_ptr<reader::printing::PrintJobDelegate> delegate = nullptr)
    {
        auto* toast = new PrintToastViewController;
        toast->view();
        // The fixture owns the toast until the end of the test, so the returned pointer stays
        // valid after the job and callers must not delete it.
        toasts.emplace_back(toast);
        toast->startPrintJob(QStringLiteral("i"), QStringLiteral("2"), 0, 0, book,
            QStringLiteral("For Demo Reader"), delegate ? delegate : reader, {});
        // An EXPECT and not an ASSERT, since an ASSERT cannot be used in a function that returns a
        // value. After a timeout the test goes on and its own checks fail too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !toast->isWorking(); }, 10000));
        settle(); // the queued alert
        return toast;
    }
    void scriptPages(int count)
    {
        for (int n = 1; n <= count; ++n) {
            const QString path = QStringLiteral("/print/t/%1.png").arg(n);
            // Every page gets its own colour, with the hue moving by 40 per page: page 2 has hue
            // 80. Qt accepts hues up to 359, so counts above 8 would need a smaller step.
            server.route(path, { 200, "image/png", png(QColor::fromHsv(n * 40, 255, 255)) });
            book->urls.append(server.url(path));
        }
    }
    int pdfPages()
    {
        QPdfDocument document;
        // A missing or unreadable file gives -1, which cannot be mistaken for a document with no
        // pages.
        if (document.load(pdf) != QPdfDocument::Error::None)
            return -1;
        return document.pageCount();
    }

    ScriptedHttpServer server;
    platform::ScriptedAlertPresenter alerts;
    std::shared_ptr<PrintableBook> book = std::make_shared<PrintableBook>();
    std::shared_ptr<RecordingReader> reader = std::make_shared<RecordingReader>();
    // Declared after the server, alerts, book and reader, so the toasts are destroyed before the
    // things their jobs use.
    std::vector<std::unique_ptr<PrintToastViewController>> toasts;
    QString pdf;
};

TEST_F(PrintToastTest, FetchesThePagesInOrderOneAtATimeThenPrintsThem)
{
    scriptPages(4);
    auto* toast = run();
    EXPECT_EQ(toast->headerText(), QStringLiteral("Print Job: Pages i - 2"));
    EXPECT_EQ(server.requests(),
        (std::vector<QString> { "/print/t/1.png", "/print/t/2.png", "/print/t/3.png", "/print/t/4.png" }));
    // The order of the requests alone would not rule out overlapping downloads; the largest number
    // open at once does.
    EXPECT_EQ(server.mostAtOnce(), 1);
    EXPECT_EQ(pdfPages(), 4);
    EXPECT_EQ(reader->finished, 1);
    EXPECT_TRUE(alerts.shown().empty());
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    // Pages count from 0 here, so this reads the third page and shows that the line with the name
    // is on a page in the middle of the job and not just on the first.
    EXPECT_TRUE(document.getAllText(2).text().contains(QStringLiteral("For Demo Reader")));
}

// One way for a job to fail: script prepares the server and the book, and alertText is the
// explanation the user must get for it.
struct Failure {
    const char* name;
    std::function<void(ScriptedHttpServer&, PrintableBook&)> script;
    const char* alertText;
};

TEST_F(PrintToastTest, EveryFailureEndsWithPrintingFailed)
{
    const QByteArray image = png(Qt::red);
    // The texts separate three stages. Trouble with the print data has messages of its own, a page
    // that does not arrive says "Image download failed", and bytes that arrive but do not form an
    // image say "Downloaded image is corrupt".
    const std::vector<Failure> failures = {
        { "empty list", [](auto&, auto&) {}, "The Print Service returned zero pages" },
        { "stream error", [](auto&, auto& b) { b.fails = true; },
            "The print failed, try your network connection or try to print fewer pages." },
        { "refused", [](auto&, auto& b) { b.urls = { QStringLiteral("http://127.0.0.1:1/print/t/1.png") }; },
            "Image download failed" },
        { "404 HTML", [](auto& s, auto& b) { b.urls = { s.url("/missing.png") }; }, "Image download failed" },
        { "200 HTML",
            [](auto& s, auto& b) {
                s.route("/html.png", { 200, "text/html", "<html>oops</html>" });
                b.urls = { s.url("/html.png") };
            },
            "Downloaded image is corrupt" },
        { "truncated PNG",
            [image](auto& s, auto& b) {
                // Half of the bytes keep the PNG signature at the front and lose the end, so a
                // check of the first bytes or of the content type would not notice the damage.
                s.route("/cut.png", { 200, "image/png", image.left(image.size() / 2) });
                b.urls = { s.url("/cut.png") };
            },
            "Downloaded image is corrupt" },
        { "unparsable", [](auto&, auto& b) { b.urls = { QStringLiteral("http://[::1") }; },
            "Image download failed" },
        { "file", [](auto&, auto& b) { b.urls = { QStringLiteral("file:///etc/hostname") }; },
            "Image download failed" },
        { "redirect to file",
            [](auto& s, auto& b) {
                // The address itself is an ordinary HTTP one, so the scheme has to hold after the
                // redirect as well as at the start.
                s.route("/moved.png", { 302, "text/html", "", "Location: file:///etc/hostname\r\n" });
                b.urls = { s.url("/moved.png") };
            },
            "Image download failed" },
        { "oversized",
            [](auto& s, auto& b) {
                // The body is no image either, yet the expected text is that of a failed download
                // and not of a corrupt image. The size of 33 MiB must end the job before any
                // decoding.
                s.route("/big.png", { 200, "image/png", QByteArray(33 * 1024 * 1024, 'x') });
                b.urls = { s.url("/big.png") };
            },
            "Image download failed" },
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        // The book, the alerts and the reader's counter carry over between cases, so each case
        // begins by clearing them. The routes stay on the server, which does no harm because every
        // case uses its own path.
        book->urls.clear();
        book->fails = false;
        alerts.clear();
        reader->finished = 0;
        QFile::remove(pdf);
        failure.script(server, *book);
        auto* toast = run();
        // Exactly one alert and one report to the reader per failure: a job that failed in two
        // places at once must not tell the user twice.
        ASSERT_EQ(alerts.shown().size(), 1u);
        EXPECT_EQ(alerts.shown().front().alert.messageText, QStringLiteral("Printing failed"));
        EXPECT_EQ(alerts.shown().front().alert.informativeText, QString::fromUtf8(failure.alertText));
        EXPECT_EQ(reader->finished, 1);
        EXPECT_FALSE(toast->isWorking());
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

TEST_F(PrintToastTest, AFailingThirdPageStopsTheJob)
{
    scriptPages(5);
    // Replaces the answer scripted above for the third page. Pages 4 and 5 keep good answers, so
    // their absence from the requests shows that the job stopped and not that they failed.
    server.route(QStringLiteral("/print/t/3.png"), { 500, "text/html", "<html>error</html>" });
    run();
    EXPECT_EQ(
        server.requests(), (std::vector<QString> { "/print/t/1.png", "/print/t/2.png", "/print/t/3.png" }));
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown().front().alert.informativeText, QStringLiteral("Image download failed"));
}

TEST_F(PrintToastTest, AClosedTabGetsNoAlertAndTheToastStillCloses)
{
    book->urls = { server.url("/missing.png") };
    auto gone = std::make_shared<RecordingReader>();
    auto* toast = new PrintToastViewController;
    toasts.emplace_back(toast);
    // The toast is given a weak pointer that has already expired when the job starts. The page
    // then fails with 404, and with no reader left there is nobody to show an alert to, but the
    // toast must still stop working.
    std::weak_ptr<reader::printing::PrintJobDelegate> weakReader = gone;
    gone.reset(); // the tab closed before the page came back
    toast->startPrintJob(QStringLiteral("1"), QStringLiteral("1"), 0, 0, book, QString(), weakReader, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toast->isWorking(); }, 10000));
    settle();
    EXPECT_TRUE(alerts.shown().empty());
}

// A desktop layout with the application window's frame on it. In each layout the window lies on
// the last screen of the list.
struct Corner {
    const char* name;
    std::vector<platform::Rect> screens;
    platform::Rect window;
};

// The toast's top-right corner meets the application window's, wherever
// the window's screen lies on the desktop; a later job lies over the
// earlier one at the same corner, and each announces its header first.
TEST_F(PrintToastTest, ToastsSitAtTheWindowsTopRightCorner)
{
    using platform::Rect;
    // The y axis points up, so maxY is a window's top edge. In the second layout the toast's
    // corner must be at x = 1500 + 1000 = 2500 and y = 300 + 600 = 900. The third has negative
    // coordinates, which would expose a position worked out from the desktop's origin.
    const std::vector<Corner> corners = {
        { "primary", { Rect(0, 0, 1440, 900) }, Rect(100, 100, 1000, 600) },
        { "right and above", { Rect(0, 0, 1440, 900), Rect(1440, 200, 1280, 800) },
            Rect(1500, 300, 1000, 600) },
        { "left and below", { Rect(0, 0, 1440, 900), Rect(-1024, -768, 1024, 768) },
            Rect(-1000, -700, 800, 500) },
    };
    // With no print data the job neither ends nor fails, so the toasts stay on screen while their
    // frames are measured.
    book->stalls = true;
    for (const Corner& corner : corners) {
        SCOPED_TRACE(corner.name);
        std::vector<platform::Screen> screens;
        for (const Rect& frame : corner.screens)
            screens.emplace_back(frame, frame);
        // The index names the last screen, the one that holds the window.
        platform::Screen::setScreensForTesting(screens, screens.size() - 1);
        auto window = std::make_unique<platform::Window>();
        window->setFrame(corner.window);
        window->show();
        platform::Accessibility::clearAnnouncementsForTesting();
        std::vector<std::unique_ptr<PrintToastViewController>> jobs;
        // Two jobs at once, told apart by the end of their range in the header and in the
        // announcements.
        for (const char* to : { "2", "9" }) {
            jobs.push_back(std::make_unique<PrintToastViewController>());
            jobs.back()->view();
            jobs.back()->startPrintJob(
                QStringLiteral("i"), QString::fromUtf8(to), 0, 0, book, QString(), reader, {});
        }
        // Both toasts are held to the same corner, so a later one is not moved aside to make room.
        // Neither is modal, so reading can go on under them.
        for (const auto& job : jobs) {
            ASSERT_TRUE(job->currentPopup() && job->currentPopup()->window());
            const platform::Rect frame = job->currentPopup()->window()->frame();
            EXPECT_DOUBLE_EQ(frame.maxX(), corner.window.maxX());
            EXPECT_DOUBLE_EQ(frame.maxY(), corner.window.maxY());
            EXPECT_FALSE(job->currentPopup()->isModal());
            EXPECT_TRUE(job->isWorking());
        }
        const auto& said = platform::Accessibility::announcements();
        // Two announcements per job, the header and then the description. The order shows that the
        // second job's header does not come between the two of the first.
        ASSERT_EQ(said.size(), 4u);
        EXPECT_EQ(said[0].text, QStringLiteral("Print Job: Pages i - 2"));
        EXPECT_TRUE(said[1].text.startsWith(QStringLiteral("We\u2019re preparing your pages")));
        EXPECT_EQ(said[2].text, QStringLiteral("Print Job: Pages i - 9"));
        if (std::string(corner.name) == "primary")
            testsupport::saveScreenshot(jobs.back()->view(), QStringLiteral("print-toast-header"));
        // The toasts go before the window whose corner they were placed by, which is destroyed at
        // the end of this iteration.
        jobs.clear(); // the toasts close with their jobs
    }
    platform::Screen::setScreensForTesting(std::nullopt);
    book->stalls = false;
}

} // namespace

namespace {

class ReaderWithWindow : public reader::printing::PrintJobDelegate {
public:
    // Null means that the reader names no window, which leaves the choice to the toast. The
    // pointer does not own the window; the test keeps it alive for as long as the job runs.
    platform::Window* window = nullptr;
    platform::ViewController* printAlertPresenter() override { return nullptr; }
    platform::Window* printToastWindow() override { return window; }
    void printJobFinished(const std::any&) override { }
};

} // namespace

// The toast sits in the application window's corner even while the print
// dialog (a popup window elsewhere) has the focus, and its description is
// never cut.
// While the pages come the toast shows the printer and a spinner that turns:
// two frames a moment apart differ where it is drawn.
TEST_F(PrintToastTest, TheToastShowsThePrinterAndASpinnerThatTurns)
{
    book->stalls = true;
    auto window = std::make_unique<platform::Window>();
    window->setFrame(platform::Rect(100, 100, 900, 600));
    window->show();
    PrintToastViewController toast;
    toast.view();
    toast.startPrintJob(QStringLiteral("i"), QStringLiteral("2"), 0, 0, book, QString(), reader, {});
    ASSERT_TRUE(toast.isWorking());
    auto* icon = toast.view()->findChild<QLabel*>(QStringLiteral("image"));
    ASSERT_NE(icon, nullptr);
    ASSERT_FALSE(icon->pixmap().isNull()) << "no printer icon";
    const QImage printer = icon->pixmap().toImage();
    // Counts the pixels that are more than half opaque and dark. Transparent pixels are left out
    // because their colour says nothing about what is seen, so an empty or a pale icon stays at or
    // near zero and fails.
    int dark = 0;
    for (int y = 0; y < printer.height(); ++y)
        for (int x = 0; x < printer.width(); ++x)
            if (qAlpha(printer.pixel(x, y)) > 128 && qGray(printer.pixel(x, y)) < 80)
                ++dark;
    EXPECT_GT(dark, 20) << "the printer is drawn in the text colour";

    auto* spinner = toast.view()->findChild<popups::ToastSpinner*>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    // The spinner is grabbed twice with the event loop running in between. The wait has to be long
    // enough for at least one step of the animation, or the two pictures would be equal.
    const QImage first = spinner->grab().toImage();
    QTest::qWait(150);
    const QImage second = spinner->grab().toImage();
    EXPECT_NE(first, second) << "the spinner stands still";
    book->stalls = false;
}

TEST_F(PrintToastTest, TheToastSitsInTheReadersWindowNotOverTheDialog)
{
    using platform::Rect;
    // A single screen, so that the positions do not depend on the machine the test runs on.
    platform::Screen::setScreensForTesting(
        std::vector<platform::Screen> { platform::Screen(Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 900)) }, 0);
    book->stalls = true;
    auto appWindow = std::make_unique<platform::Window>();
    // The expected corner is x = 1100 and y = 700. The dialog below ends at 700 and 500, so a
    // toast placed by the focused window would miss by a wide margin.
    appWindow->setFrame(Rect(100, 100, 1000, 600));
    appWindow->show();
    // The window owns its content.
    auto dialog = std::make_unique<popups::EscapableWindow>(new platform::ViewController);
    dialog->setFrame(Rect(400, 300, 300, 200));
    dialog->show();
    // Gives the dialog the focus, as it has when the user clicks its print button.
    dialog->activateWindow();
    struct Case {
        const char* name;
        bool readerNamesItsWindow;
    };
    // The application window must be chosen both when the reader names it and when the toast has
    // to find it with the dialog in front.
    for (const Case& c :
        { Case { "the reader names its window", true }, Case { "the frontmost window", false } }) {
        SCOPED_TRACE(c.name);
        auto withWindow = std::make_shared<ReaderWithWindow>();
        withWindow->window = c.readerNamesItsWindow ? appWindow.get() : nullptr;
        PrintToastViewController toast;
        toast.view();
        toast.startPrintJob(QStringLiteral("i"), QStringLiteral("2"), 0, 0, book, QString(), withWindow, {});
        ASSERT_TRUE(toast.currentPopup() && toast.currentPopup()->window());
        const Rect frame = toast.currentPopup()->window()->frame();
        EXPECT_DOUBLE_EQ(frame.maxX(), appWindow->frame().maxX());
        EXPECT_DOUBLE_EQ(frame.maxY(), appWindow->frame().maxY());
        // The whole description shows.
        QLabel* description = nullptr;
        // The label is found by its text, so a description that was shortened in the label itself
        // would not be found at all.
        for (auto* label : toast.view()->findChildren<QLabel*>())
            if (label->text() == toast.descriptionText())
                description = label;
        ASSERT_TRUE(description);
        EXPECT_TRUE(toast.descriptionText().endsWith(QStringLiteral("60 seconds\u2026")));
        // For wrapped text, heightForWidth gives the height needed at the label's present width. A
        // smaller label would cut off the last lines even though its text is complete.
        EXPECT_GE(description->height(), description->heightForWidth(description->width()));
        EXPECT_TRUE(toast.view()->rect().contains(description->geometry()));
        if (c.readerNamesItsWindow)
            testsupport::saveScreenshot(toast.view(), QStringLiteral("print-toast-whole"));
    }
    dialog.reset();
    // The screens are set for the whole process, so the real ones must come back before other
    // tests run.
    platform::Screen::setScreensForTesting(std::nullopt);
    book->stalls = false;
}
