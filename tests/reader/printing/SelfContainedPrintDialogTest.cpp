/*
 * Drives the print dialog from its online check to the finished PDF, with a generated book, a
 * local HTTP server and a recording popup around it. The fixture puts the main queue on a virtual
 * clock, while downloads and the engine's workers run in real time, so until() advances both.
 * Tests fill a ScriptedBook, pass it to startWith(), wait with rangeShown() or until(), and then
 * read the dialog's widgets, the alerts, the server's log or the PDF. Clock, reachability and PDF
 * output are process-wide settings, which TearDown() resets after each test.
 */
#include "ScriptedHttpServer.h"
#include "reader/core/model/NullReaderCoordinator.h"

#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/net/Reachability.h"
#include "engine/service/ServiceErrors.h"
#include "platform/Alert.h"
#include "platform/MainClock.h"
#include "platform/printing/PrintOperation.h"
#include "popups/PopupsProtocols.h"
#include "reader/core/model/ReaderCoordinatorProtocol.h"
#include "reader/printing/PrintViewController.h"
#include "rx/TestScheduler.h"
#include "shell/adapters/BookProtocol.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using printingtest::ScriptedHttpServer;
using reader::printing::PrintViewController;

// Writes one EPUB per variant, with or without page labels, and reuses it if it is already in the
// scratch directory. It waits for the index before handing the book out.
std::shared_ptr<KRBook> generatedBook(bool withLabels)
{
    auto spec = epubgen::sampleBook();
    spec.pageList = withLabels;
    const QString path
        = QDir(testsupport::scratchDir())
              .filePath(QStringLiteral("self-contained-%1.epub").arg(withLabels ? "labels" : "plain"));
    if (!QFile::exists(path)) {
        EXPECT_TRUE(epubgen::writeEpub(spec, path));
    }
    auto book = KRBook::fromFile(path, QStringLiteral("9780000000099"));
    book->index().wait();
    return book;
}

// The engine's book, with the kind, the label stream and the print data the
// test chooses.
class ScriptedBook : public KRBookAdapter {
public:
    explicit ScriptedBook(std::shared_ptr<KRBook> book)
        : KRBookAdapter(std::move(book))
    {
    }
    // Tests use 1 where the dialog must keep to the current chapter's labels, and 2 where the
    // range may run to the book's last label.
    int kind = 2;
    // If set, loadPageLabels() emits this error in place of the labels.
    std::optional<rx::Error> labelError;
    QStringList urls;

    int contentKind() const override { return kind; }
    rx::Observable<std::optional<KRPageLabelCollection>> loadPageLabels(
        const std::vector<KRBookTextRange>& ranges) const override
    {
        if (labelError)
            return rx::error<std::optional<KRPageLabelCollection>>(*labelError);
        return KRBookAdapter::loadPageLabels(ranges);
    }
    // Ignores the chosen range: the records come from urls alone, so five URLs print five pages
    // whatever labels are selected.
    rx::Observable<std::vector<KRPrintPageRecord>> loadPrintData(
        const QString&, const QString&) const override
    {
        std::vector<KRPrintPageRecord> records;
        for (const QString& url : urls)
            records.push_back({ url });
        return rx::just(records);
    }
};

using NullReader = readertest::NullReaderCoordinator;

class RecordingPopup : public QObject, public popups::PopupsProtocol {
public:
    int closed = 0;
    void close() override { ++closed; }
};

QByteArray png(int n)
{
    QImage image(40, 60, QImage::Format_RGB32);
    // Pages 1 to 5 get the hues 50, 100, 150, 200 and 250, so their images differ.
    image.fill(QColor::fromHsv(n * 50 % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Members are destroyed in reverse order, so the clock, alerts, reader, book and popup declared
// before the dialog outlive it.
class SelfContainedPrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::MainClock::install(&clock);
        Reachability::shared().setOverride(Reachability::Connection::wifi);
        pdf = QDir(testsupport::scratchDir()).filePath(QStringLiteral("self-contained.pdf"));
        // Removes the PDF of an earlier test, so that a file found later was printed by the
        // current one.
        QFile::remove(pdf);
        platform::PrintOperation::setPdfOutputForTesting(pdf);
        dialog.view();
        dialog.setDelegate(&popup);
    }
    void TearDown() override
    {
        platform::PrintOperation::setPdfOutputForTesting(QString());
        Reachability::shared().setOverride(std::nullopt);
        platform::MainClock::install(nullptr);
    }

    // Sets everything the dialog needs before calling start(). The book is also kept in the
    // fixture because allLabels() reads it from there.
    void startWith(std::shared_ptr<ScriptedBook> scripted, std::optional<KRBookLocation> location)
    {
        book = std::move(scripted);
        dialog.book = book;
        dialog.disclaimer = QStringLiteral("Printed for Demo Reader (demo@example.org)");
        // Only a weak reference is passed, so the fixture's reader member is what keeps the
        // coordinator alive.
        dialog.readerDelegate = toolkit::WeakRef<reader::ReaderCoordinatorProtocol>(reader);
        dialog.view()->show();
        dialog.start(location);
    }
    // Runs the main queue (virtual time) and the engine's workers until the
    // condition holds.
    bool until(const std::function<bool()>& condition)
    {
        // Waits up to 10 seconds of real time. Each round moves the virtual clock by one step and
        // then tests the condition, while Qt's event loop serves sockets and workers between
        // rounds.
        return QTest::qWaitFor(
            [&] {
                clock.advanceBy(1);
                return condition();
            },
            10000);
    }
    // Also ends when the popup closes, so a failing dialog doesn't use up the whole wait. True
    // therefore doesn't prove that the range is visible.
    bool rangeShown()
    {
        return until([&] { return dialog.fromTextField()->isVisible() || popup.closed > 0; });
    }
    // Sends key events instead of calling setText(), so that the field emits the signals of a real
    // edit, including the one for Return.
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void clickContinue() { QTest::mouseClick(dialog.continueButton(), Qt::LeftButton); }
    // Reads the labels from the engine's book, past ScriptedBook::loadPageLabels(), so a scripted
    // error doesn't affect them. It needs book to be set and a location for each token.
    std::vector<std::pair<QString, KRBookLocation>> allLabels() const
    {
        std::vector<std::pair<QString, KRBookLocation>> out;
        const auto labels = book->book()->pageLabels();
        for (const auto& token : labels.tokens())
            out.emplace_back(labels.getPageLabel(token), *labels.getBookLocation(token));
        return out;
    }

    rx::TestScheduler clock;
    platform::ScriptedAlertPresenter alerts;
    std::shared_ptr<NullReader> reader = std::make_shared<NullReader>();
    std::shared_ptr<ScriptedBook> book;
    RecordingPopup popup;
    PrintViewController dialog;
    ScriptedHttpServer server;
    QString pdf;
};

TEST_F(SelfContainedPrintDialogTest, OfflineItOffersRetryAndChecksAgainASecondLater)
{
    Reachability::shared().setOverride(Reachability::Connection::none);
    startWith(std::make_shared<ScriptedBook>(generatedBook(true)), std::nullopt);
    EXPECT_EQ(dialog.loadingLabel()->text(),
        QStringLiteral(
            "You need to be online to use the Print service. Please connect to a network and try again"));
    EXPECT_EQ(dialog.continueButton()->text(), QStringLiteral("Retry"));
    EXPECT_TRUE(dialog.continueButton()->isEnabled());
    testsupport::saveScreenshot(dialog.view(), QStringLiteral("print-self-contained-offline"));

    // Being online again is not enough by itself: the dialog checks anew when Retry is clicked.
    Reachability::shared().setOverride(Reachability::Connection::wifi);
    clickContinue();
    EXPECT_FALSE(dialog.continueButton()->isEnabled());
    EXPECT_TRUE(dialog.workingSpinner()->isVisible());
    // 990 ms after the click the check must still be pending, and at 1010 ms it must be done,
    // which pins the delay to about one second.
    clock.advanceBy(990);
    EXPECT_FALSE(dialog.checkedIfOnline());
    clock.advanceBy(20);
    EXPECT_TRUE(dialog.checkedIfOnline());
    EXPECT_EQ(dialog.continueButton()->text(), QStringLiteral("Continue"));
    ASSERT_TRUE(rangeShown());
    // Without a location the range begins at the book's first label, "i".
    EXPECT_EQ(dialog.fromTextField()->text(), QStringLiteral("i"));
    EXPECT_EQ(dialog.pageLabels().size(), allLabels().size());
}

TEST_F(SelfContainedPrintDialogTest, TheRangeStartsAtTheLocationAndStaysOrdered)
{
    startWith(std::make_shared<ScriptedBook>(generatedBook(true)), std::nullopt);
    ASSERT_TRUE(rangeShown());
    const auto labels = allLabels();
    // Indices up to 4 are used below, and a sixth label keeps the last one distinct from index 4.
    ASSERT_GE(labels.size(), 6u);
    // The default range: the location's label to the last label.
    dialog.start(labels[3].second);
    ASSERT_TRUE(until([&] { return dialog.fromTextField()->isVisible(); }));
    EXPECT_EQ(dialog.fromTextField()->text(), labels[3].first);
    EXPECT_EQ(dialog.toTextField()->text(), labels.back().first);
    EXPECT_FALSE(dialog.limitLabel()->isHidden());
    testsupport::saveScreenshot(dialog.view(), QStringLiteral("print-self-contained-range"));

    // The range goes from 3–last to 1–1 here, and to 4–4 after the next edit: the field just typed
    // in wins and the other one is pulled along.
    type(dialog.toTextField(), labels[1].first); // below the start: the start follows
    EXPECT_EQ(dialog.fromTextField()->text(), labels[1].first);
    type(dialog.fromTextField(), labels[4].first); // above the end: the end follows
    EXPECT_EQ(dialog.toTextField()->text(), labels[4].first);
}

TEST_F(SelfContainedPrintDialogTest, AnEpubBookPrintsTheLabelsOfTheCurrentChapter)
{
    auto scripted = std::make_shared<ScriptedBook>(generatedBook(true));
    scripted->kind = 1;
    // Set ahead of startWith() because allLabels() is needed to choose the location.
    book = scripted;
    const auto labels = allLabels();
    // A location in the middle of a chapter of several pages.
    std::size_t chosen = 0;
    // Looks for a label whose neighbours on both sides share its spine index. Starting at 1 and
    // stopping before the last keeps n − 1 and n + 1 in range, and leaves 0 free to mean that none
    // was found.
    for (std::size_t n = 1; n + 1 < labels.size(); ++n)
        if (labels[n].second.spineIndex() == labels[n - 1].second.spineIndex()
            && labels[n].second.spineIndex() == labels[n + 1].second.spineIndex()) {
            chosen = n;
            break;
        }
    ASSERT_GT(chosen, 0u);
    // One past the label's own offset, so the location lies inside that page and not on its
    // boundary.
    KRBookLocation inside(labels[chosen].second.spineIndex(), labels[chosen].second.offset() + 1);
    QStringList chapter;
    QStringList others;
    for (const auto& [label, location] : labels)
        (location.spineIndex() == inside.spineIndex() ? chapter : others).append(label);
    startWith(scripted, inside);
    ASSERT_TRUE(rangeShown());
    // The chapter's own labels (its heading's label first when the heading
    // lies outside them).
    QStringList printable = dialog.pageLabels();
    // One extra label is accepted at the front only; any other difference fails the comparison
    // below.
    if (printable.size() == chapter.size() + 1)
        printable.removeFirst();
    EXPECT_EQ(printable, chapter);
    // It starts on the page holding the location, not the next one.
    EXPECT_EQ(dialog.fromTextField()->text(), labels[chosen].first);

    ASSERT_FALSE(others.isEmpty());
    QString other;
    for (const QString& label : others)
        if (!dialog.pageLabels().contains(label))
            other = label;
    ASSERT_FALSE(other.isEmpty());
    type(dialog.fromTextField(), other);
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("Page %1 is not in this chapter").arg(other));
    // A label that exists nowhere in the book must give a different message from one that exists
    // outside the chapter.
    type(dialog.fromTextField(), QStringLiteral("zzz"));
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("There is no page zzz in this book"));
    EXPECT_FALSE(dialog.continueButton()->isEnabled());
    testsupport::saveScreenshot(dialog.view(), QStringLiteral("print-self-contained-error"));
}

// Each way of failing to get labels must close the popup, stop the spinner and show exactly one
// alert, for both kinds of content.
TEST_F(SelfContainedPrintDialogTest, ItNeverStaysOnItsSpinner)
{
    struct Case {
        const char* name;
        bool labels;
        int kind;
        bool fails;
        const char* alert;
    };
    const Case cases[] = {
        { "no labels", false, 2, false, "Cannot print book, it does not have page labels" },
        { "no labels, EPUB", false, 1, false, "Cannot print book, it does not have page labels" },
        { "load error", true, 2, true, "offline" },
        { "load error, EPUB", true, 1, true, "offline" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one dialog, so alerts and the close count are reset to keep one case
        // from satisfying the next.
        alerts.clear();
        popup.closed = 0;
        auto scripted = std::make_shared<ScriptedBook>(generatedBook(c.labels));
        scripted->kind = c.kind;
        if (c.fails)
            scripted->labelError = rx::Error(std::make_exception_ptr(
                ReactiveTessalyError(ReactiveTessalyError::NoNetwork, QStringLiteral("offline"))));
        startWith(scripted, KRBookLocation(1, 0));
        ASSERT_TRUE(until([&] { return popup.closed > 0; }));
        // Gives an alert that follows the closing by a moment the time to appear before the alerts
        // are counted.
        clock.advanceBy(500);
        EXPECT_FALSE(dialog.workingSpinner()->isVisible());
        ASSERT_EQ(alerts.shown().size(), 1u);
        EXPECT_EQ(alerts.shown().front().alert.messageText, QStringLiteral("Printing failed"));
        EXPECT_TRUE(alerts.shown().front().alert.informativeText.contains(QString::fromUtf8(c.alert)))
            << alerts.shown().front().alert.informativeText.toStdString();
    }
}

TEST_F(SelfContainedPrintDialogTest, FivePagesRunTheProgressBarThenCloseAndPrint)
{
    auto scripted = std::make_shared<ScriptedBook>(generatedBook(true));
    for (int n = 1; n <= 5; ++n) {
        const QString path = QStringLiteral("/print/t/%1.png").arg(n);
        server.route(path, { 200, "image/png", png(n) });
        scripted->urls.append(server.url(path));
    }
    startWith(scripted, std::nullopt);
    ASSERT_TRUE(rangeShown());
    clickContinue();
    // Checked straight after the click, before until() lets the downloads proceed, so the progress
    // view must appear at once.
    EXPECT_EQ(dialog.loadingLabel()->text(), QStringLiteral("Downloading page images..."));
    EXPECT_TRUE(dialog.progressBar()->isVisible());
    testsupport::saveScreenshot(dialog.view(), QStringLiteral("print-self-contained-progress"));
    ASSERT_TRUE(until([&] { return popup.closed > 0; }));
    // Starts at 0 and moves by one for each of the five images, without skipping or repeating a
    // step.
    EXPECT_EQ(dialog.progressSteps(), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    // Images are fetched one after another. This relies on the server counting a connection as
    // closed before it writes the answer.
    EXPECT_EQ(server.mostAtOnce(), 1);
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    EXPECT_EQ(document.pageCount(), 5);
    // Index 4 is the fifth and last page, so the disclaimer is shown to reach the end of the
    // document.
    EXPECT_TRUE(document.getAllText(4).text().contains(QStringLiteral("Demo Reader")));
    EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(SelfContainedPrintDialogTest, AFailedPageEndsInPrintingFailed)
{
    auto scripted = std::make_shared<ScriptedBook>(generatedBook(true));
    // The first path has no route and gets the server's 404; the second is a local file URL, not
    // an HTTP one.
    scripted->urls = { server.url(QStringLiteral("/missing.png")), QStringLiteral("file:///etc/hostname") };
    startWith(scripted, std::nullopt);
    ASSERT_TRUE(rangeShown());
    clickContinue();
    ASSERT_TRUE(until([&] { return popup.closed > 0; }));
    clock.advanceBy(500);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown().front().alert.informativeText, QStringLiteral("Image download failed"));
    // Exactly one request means the failed image was not fetched again. A file URL would not show
    // up in this log.
    EXPECT_EQ(server.requests().size(), 1u);
    // SetUp() removed any older PDF, so its absence shows that nothing was printed, not even a
    // partial document.
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
