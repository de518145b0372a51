/*
 * Drives the reader over the engine's own page view: tests open a book in a tab, act through
 * widgets or coordinator commands, and compare the bar, popover, side panel and highlight store
 * with what the page view reports. The fixture's helpers build on one another: opening settles the
 * main loop, going to a label types into the page field and settles, and the label search repeats
 * that until a label fits. Coordinator, window and the count of closed tabs are inherited from the
 * base fixture and shared by the steps of a test. Settling does not wait for workers, so a test
 * that depends on page labels waits for those separately. Where a test closes its database itself,
 * the coordinator is released first.
 */
#include "reader/core/EngineReaderTest.h"
#include "reader/core/ReaderCoreTestSupport.h"
#include "reader/core/ReaderFactory.h"
#include "windows/WindowsTestSupport.h"

#include "engine/books/EpubBook.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/pageview/ViewerBookViewController.h"
#include "engine/storage/KRAppDataStore.h"
#include "platform/UserDefaults.h"
#include "reader/highlighters/HighlightViewController.h"
#include "reader/highlighters/model/ManageHighlightersHandle.h"
#include "reader/navigation/BookmarksCoordinator.h"
#include "reader/navigation/ReaderSidePanels.h"
#include "reader/panels/DatedInfoCellView.h"
#include "reader/panels/PanelViewController.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSlider>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace reader;
using namespace readertest;

namespace {

// The reader over the engine's own page view.
class RealPageViewTest : public EngineReaderTest {
protected:
    RealPageViewTest()
        : EngineReaderTest(QStringLiteral("real-page-user"))
    {
    }

    // The tab, with its first page laid out.
    std::shared_ptr<ReaderCoordinator> open(std::shared_ptr<BookProtocol> book)
    {
        // The book is moved on, so the parameter is empty after this call; tests that need the
        // book later pass a copy of their pointer. When no tab is made the null result is returned
        // unsettled, for the caller to assert on or branch on.
        auto opened = EngineReaderTest::open(std::move(book));
        if (opened)
            settle();
        return opened;
    }
    // Lets queued main-loop work run (layout, page loads), without waiting.
    static void settle()
    {
        // Several rounds are run because work handled in one can queue more for the next. Twenty
        // is a fixed bound, not a condition: timers not yet due and workers still busy may be
        // unfinished when this returns.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }
    // Waits until the open book's page labels reached the reader.
    bool waitForPageLabels()
    {
        // The flag is declared before the bag, so the bag, and the subscription that writes to the
        // flag by reference, is destroyed first.
        bool loaded = false;
        rx::DisposeBag bag;
        bag.add(coordinator->readerBookModel()->pageLabels().subscribe(
            [&](const std::optional<KRPageLabelCollection>& value) {
                // The flag only ever goes up: an empty value leaves it as it was, so it does not
                // matter whether the labels arrive during the subscribe call or later.
                loaded = loaded || value.has_value();
            }));
        return windowstest::waitUntil([&] { return loaded; });
    }
    // Types a label into the page field and goes there.
    void goToLabel(const QString& label)
    {
        // Setting the text does not count as submitting it, since QLineEdit sends returnPressed
        // only for the key. The text replaces whatever the field held, so calls can follow one
        // another without clearing it.
        QLineEdit* field = coordinator->bookContainerVC()->pageLabel;
        field->setText(label);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    // Goes to the first label (after the first, leaving `after` more) whose
    // screen page starts inside the page before it, so that the field names
    // the label typed and the screen page's start the one before; its index.
    std::optional<std::size_t> goToALabelInsideAScreenPage(
        const BookProtocol& book, const KRPageLabelCollection& labels, std::size_t after)
    {
        // The search starts at index 1 because the label must have one before it. The bound is a
        // sum so that a short list cannot make an unsigned subtraction wrap. With 10 labels and
        // after = 4, i runs from 1 to 5, as 5 + 4 = 9 is still below 10, and tokens up to i + 4
        // exist.
        const auto tokens = labels.tokens();
        for (std::size_t i = 1; i + after < tokens.size(); ++i) {
            goToLabel(labels.getPageLabel(tokens[i]));
            // Two answers are compared: the label the book gives for the start of the screen page,
            // and the text in the field. They differ when the label typed begins partway through
            // the screen page. A missing location passes over that label. On a match the reader is
            // left standing there, which the callers rely on.
            const auto start = coordinator->bookVC()->currentLocation();
            if (start && book.getPageLabel(*start) != coordinator->bookContainerVC()->pageLabel->text())
                return i;
        }
        // No label qualified; the reader now stands at the last one tried, so callers must assert
        // on the result before going on.
        return std::nullopt;
    }
};

} // namespace

TEST_F(RealPageViewTest, ABrokenBookIsOfferedForDownloadAgain)
{
    // The file is written successfully although its package document is malformed, so the failure
    // comes only when the book is read, not from a missing file.
    const QString path = QDir(testsupport::scratchDir()).filePath("real-broken.epub");
    ASSERT_TRUE(epubgen::writeEpub(epubgen::sampleBook(), path, epubgen::Breakage::BadOpfXml));
    auto book = std::make_shared<RecordingBook>(
        KRBookAdapter::wrap(std::make_shared<KRBook>(KRBookInfo { QStringLiteral("broken-book"),
            QStringLiteral("Broken"), {}, {}, {}, {}, {}, {}, path, false, std::nullopt })));
    // The answer is queued before the book is opened, because the question may come up at any time
    // from then on. It is the second button's answer, while the title checked at the end belongs
    // to the first button.
    platform::ScriptedAlertPresenter alerts;
    alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    // Its package is read on a worker: the tab is made meanwhile, and goes
    // with the question.
    if (open(book)) {
        // These waits apply only when a tab was made: first the question appears, then the tab
        // closes. If opening gave no tab they are skipped, and the question must already have been
        // shown for the count below to hold.
        ASSERT_TRUE(windowstest::waitUntil([&] { return !alerts.shown().empty(); }));
        ASSERT_TRUE(windowstest::waitUntil([&] { return closed == 1; }));
    }
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].alert.buttons.at(0).title, "Download again");
}

TEST_F(RealPageViewTest, TheBookOpensInTheContainerAndGoesToALabel)
{
    auto book = openBook(true, "9780000000044");
    ASSERT_TRUE(open(book));
    auto* container = coordinator->bookContainerVC();
    // The engine's widget must have been put inside the container's contents area, not merely
    // created beside it.
    EXPECT_EQ(
        coordinator->bookVC()->viewController()->view()->parentWidget(), container->contentsView.data());
    testsupport::saveScreenshot(window.get(), "reader-book");

    // The cast is unchecked and relies on openBook handing back an adapter; it reaches the
    // engine's book, whose labels the test can read directly without waiting for the reader.
    const auto labels = static_cast<KRBookAdapter&>(*book).book()->pageLabels();
    // The fourth label lies past the start of the book, which is what lets the test expect a
    // previous page after going there.
    const auto token = labels.tokens().at(3);
    // The reader loads the labels on a worker; wait for them to arrive.
    bool loaded = false;
    rx::DisposeBag bag;
    bag.add(coordinator->readerBookModel()->pageLabels().subscribe(
        [&](const std::optional<KRPageLabelCollection>& value) { loaded = loaded || value.has_value(); }));
    EXPECT_TRUE(windowstest::waitUntil([&] { return loaded; }));
    container->pageLabel->setText(labels.getPageLabel(token));
    QTest::keyClick(container->pageLabel, Qt::Key_Return);
    settle();
    // The screen page that holds the label's start is shown.
    const auto target = *labels.getBookLocation(token);
    const auto shown = coordinator->bookVC()->currentLocation();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->compare(target), 2);
    EXPECT_TRUE(coordinator->bookVC()->hasPreviousPage());
    EXPECT_FALSE(container->pageLabel->text().isEmpty());
}

TEST_F(RealPageViewTest, TextSizeStepsThroughTheRealRange)
{
    ASSERT_TRUE(open(openBook(true, "9780000000044")));
    auto& page = *coordinator->bookVC();
    ASSERT_TRUE(page.canSetTextSize());
    // Starting one below the maximum lets a single step reach the limit. With a maximum of 20 the
    // sizes would run 19, 20, 20, 19.
    page.setTextSize(page.maxTextSize() - 1);
    coordinator->increaseTextSizeOrZoom();
    EXPECT_EQ(page.textSize(), page.maxTextSize());
    EXPECT_FALSE(coordinator->menuState().canIncreaseTextSize);
    // A command at the limit must leave the size alone, even when it is called directly and not
    // through the menu item, which is already reported as unavailable.
    coordinator->increaseTextSizeOrZoom();
    EXPECT_EQ(page.textSize(), page.maxTextSize());
    coordinator->decreaseTextSizeOrZoom();
    EXPECT_EQ(page.textSize(), page.maxTextSize() - 1);
    // The saved size has to follow the last step down, not stay at the maximum reached before it.
    EXPECT_EQ(coordinator->readerViewModel()->savedTextSize(), page.maxTextSize() - 1);
}

TEST_F(RealPageViewTest, AWordDoubleClickedOnThePageShowsTheHighlightPopover)
{
    const QString path = QDir(testsupport::scratchDir()).filePath("reader-popover.sqlite");
    // SQLite keeps its -wal and -shm files beside the database, so all three go; the empty suffix
    // is the database itself. Rows left by an earlier run would upset the count of one highlight
    // below. Removing a file that does not exist just returns false, which is ignored.
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
    auto app = KRAppDataStore::open(path);
    auto store = engine::HighlightStore::create(app->database(), QStringLiteral("popover-reader"));
    // Two highlighters are seeded before the book opens; the popover's three buttons below are
    // these two swatches and the gear.
    store->ensureDefaultHighlighters({ "Groovy Green", "Mellow Yellow" }, { 2, 1 });
    auto book = openBook(true, "9780000000044");
    // The store is attached before the tab is made, so the reader already finds it there while
    // opening.
    static_cast<KRBookAdapter&>(*book).book()->setUserData(store);
    ASSERT_TRUE(open(book));
    // Rectangles for text ranges and the page's widget are asked of the engine's controller, which
    // the coordinator exposes only through a more general type; any other page view would give
    // null here.
    auto* page = dynamic_cast<ViewerBookViewController*>(coordinator->bookVC().get());
    ASSERT_TRUE(page);
    const auto location = page->currentLocation();
    ASSERT_TRUE(location);
    // A range one character long, five characters past the start of the screen page: from a start
    // at offset 0 it covers 5 to 6. The centre of its rectangle is a point on the text to
    // double-click.
    const auto word
        = page->rectForRange(KRBookTextRange(KRBookLocation(location->spineIndex(), location->offset() + 5),
            KRBookLocation(location->spineIndex(), location->offset() + 6)));
    ASSERT_TRUE(word);
    // The click goes straight to the child widget named pageDocument, and the rectangle's centre
    // is used unconverted as a position in that widget.
    auto* canvas = page->view()->findChild<QWidget*>(QStringLiteral("pageDocument"));
    ASSERT_TRUE(canvas);
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, word->center());
    settle();
    auto* popover = coordinator->highlightViewController();
    ASSERT_TRUE(popover->highlightPopupShowing());
    EXPECT_EQ(popover->highlightButtons().size(), 3u) << "two swatches and the gear";
    // The second swatch is chosen; index 2 would be the gear. Choosing a swatch must both close
    // the popover and leave exactly one stored highlight.
    QTest::mouseClick(popover->highlightButtons()[1], Qt::LeftButton);
    settle();
    EXPECT_FALSE(popover->highlightPopupShowing());
    EXPECT_EQ(store->highlights(book->identifier(), {}).tokens().size(), 1u);
    // The reader is released while the database is still open, so nothing it does while being torn
    // down meets a closed one.
    coordinator.reset();
    app->close();
}

TEST_F(RealPageViewTest, AReopenedBookShowsWhereItIsInTheBarAtOnce)
{
    const QString path = QDir(testsupport::scratchDir()).filePath("reader-reopen.sqlite");
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
    auto app = KRAppDataStore::open(path);
    auto store = engine::HighlightStore::create(app->database(), QStringLiteral("reopen-reader"));
    auto book = openBook(true, "9780000000044");
    static_cast<KRBookAdapter&>(*book).book()->setUserData(store);
    ASSERT_TRUE(open(book));
    const auto labels = static_cast<KRBookAdapter&>(*book).book()->pageLabels();
    const auto target = *labels.getBookLocation(labels.tokens().at(3));
    coordinator->bookVC()->navigate(target);
    settle();
    // This guards the premise: were the book still on its first page, finding it there after
    // reopening would prove nothing about the position being kept.
    ASSERT_TRUE(coordinator->bookVC()->hasPreviousPage());
    // Tab and window go, but the book object and its store live on, so the second opening can find
    // the position again.
    coordinator.reset();
    window.reset();

    // Opened again, the book is where it was, and the bar says so before any
    // page is turned.
    ASSERT_TRUE(open(book));
    // The page view is checked before the bar, so a failure tells a lost position from a bar that
    // was not brought up to date. Only the settling inside open has run since the book was
    // reopened.
    ASSERT_TRUE(coordinator->bookVC()->hasPreviousPage());
    auto* container = coordinator->bookContainerVC();
    EXPECT_TRUE(container->previousPageButton->isEnabled());
    EXPECT_GT(container->bookLocationSlider->value(), 0);
}

TEST_F(RealPageViewTest, TheBrandedPopoversActionsGoThroughTheReader)
{
    // The voice is set before the book opens. Standard defaults outlive this test, so the key is
    // removed again at its end.
    platform::UserDefaults::standard().setString(QStringLiteral("SpeechVoice"), QStringLiteral("silent"));
    const QString path = QDir(testsupport::scratchDir()).filePath("reader-popover-actions.sqlite");
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
    auto app = KRAppDataStore::open(path);
    auto store = engine::HighlightStore::create(app->database(), QStringLiteral("popover-actions"));
    store->ensureDefaultHighlighters({ "Groovy Green", "Mellow Yellow" }, { 2, 1 });
    auto book = openBook(true, "9780000000045");
    static_cast<KRBookAdapter&>(*book).book()->setUserData(store);
    ASSERT_TRUE(open(book));
    auto* page = dynamic_cast<ViewerBookViewController*>(coordinator->bookVC().get());
    ASSERT_TRUE(page);
    const auto location = page->currentLocation();
    ASSERT_TRUE(location);
    // Offsets count from the location the screen page had when the test began. That location is a
    // copy, so the same text is meant throughout, even if the page moves.
    const auto spot = [&](int from, int to) {
        return KRBookTextRange(KRBookLocation(location->spineIndex(), location->offset() + from),
            KRBookLocation(location->spineIndex(), location->offset() + to));
    };
    // The rectangle is looked up anew for each click, so the point follows the text when the
    // layout changes, as it may when a bar is shown or hidden. If there is no rectangle the result
    // is the point (0, 0).
    const auto at = [&](int offset) {
        const auto rect = page->rectForRange(spot(offset, offset + 1));
        return rect ? rect->center() : QPoint();
    };
    auto* canvas = page->view()->findChild<QWidget*>(QStringLiteral("pageDocument"));
    ASSERT_TRUE(canvas);

    // A word double-clicked opens the popover in the brand's colours; a
    // swatch highlights it.
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, at(10));
    settle();
    auto* popover = coordinator->highlightViewController();
    ASSERT_TRUE(popover->highlightPopupShowing());
    EXPECT_EQ(popover->buttonHighlightColor(), appConfig->themeColorA(1));
    QTest::mouseClick(popover->highlightButtons()[0], Qt::LeftButton);
    settle();
    EXPECT_FALSE(popover->highlightPopupShowing());
    const auto highlights = store->highlights(book->identifier(), {});
    ASSERT_EQ(highlights.tokens().size(), 1u);

    // A click on the highlight: its popover with the X.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at(10));
    settle();
    ASSERT_TRUE(popover->highlightPopupShowing());
    // On an existing highlight the first button deletes, where on a fresh selection it was a
    // swatch, so a button's index has meaning only for the popover now showing.
    EXPECT_EQ(popover->highlightButtons()[0]->toolTip(), "Delete highlight");

    // Read aloud from here switches read-aloud on, shows its bar and reads
    // from the highlight's start.
    auto* container = coordinator->bookContainerVC();
    // Read-aloud must be off at this point, or the checks after the click could pass without the
    // click having done anything.
    ASSERT_FALSE(coordinator->readerViewModel()->_ttsIsOn.value());
    QTest::mouseClick(popover->readAloudButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(popover->highlightPopupShowing());
    EXPECT_TRUE(coordinator->readerViewModel()->_ttsIsOn.value());
    EXPECT_TRUE(container->ttsControlBar->isVisible());
    EXPECT_TRUE(page->speechController().isSpeaking());
    // The button is named after what a press would do next, so it offers a pause while speech is
    // running.
    EXPECT_EQ(container->playPauseButton->accessibleName(), "Pause Reading") << "the bar shows it reading";
    EXPECT_GE(page->speechController().currentBlock(), 0) << "a paragraph is being read";
    testsupport::saveScreenshot(window.get(), "read-aloud-speaking");
    QTest::mouseClick(container->closeTTSButton, Qt::LeftButton);
    settle();
    EXPECT_FALSE(page->speechController().isSpeaking());
    EXPECT_FALSE(container->ttsControlBar->isVisible());

    // The gear opens management only while signed in; the popover closes.
    bool signedIn = false;
    int managed = 0;
    // Both callbacks hold references to locals of this test, which is why an empty handle is
    // installed before the test ends.
    highlighters::ManageHighlightersHandle::install(
        { [&] { return signedIn; }, [&](QWidget*) { ++managed; } });
    // Signed out comes first: the gear must leave the count at 0, and then the signed-in round
    // raises it to 1. In both rounds the popover has to close.
    for (const bool in : { false, true }) {
        signedIn = in;
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at(10));
        settle();
        ASSERT_TRUE(popover->highlightPopupShowing());
        // The gear is taken as the last button, so this does not depend on how many buttons stand
        // before it.
        QTest::mouseClick(popover->highlightButtons().back(), Qt::LeftButton);
        settle();
        EXPECT_FALSE(popover->highlightPopupShowing());
        EXPECT_EQ(managed, in ? 1 : 0);
    }
    highlighters::ManageHighlightersHandle::install({});
    coordinator.reset();
    app->close();
    platform::UserDefaults::standard().removeObject(QStringLiteral("SpeechVoice"));
}

TEST_F(RealPageViewTest, ScrollingTheRealPageWhileReadingAloudLeavesTheSpeechAndEndsAPausedOne)
{
    platform::UserDefaults::standard().setString(QStringLiteral("SpeechVoice"), QStringLiteral("silent"));
    // The virtual clock exists before the reader is made, so the delay that ends a scroll can be
    // run off by advancing it instead of by waiting.
    VirtualTime time;
    ASSERT_TRUE(open(openBook(true, "9780000000046")));
    auto* page = dynamic_cast<ViewerBookViewController*>(coordinator->bookVC().get());
    ASSERT_TRUE(page);
    page->setContinuousScroll(true);
    settle();
    auto* container = coordinator->bookContainerVC();
    coordinator->readerViewModel()->_ttsIsOn.accept(true);
    settle();
    QTest::mouseClick(container->playPauseButton, Qt::LeftButton);
    settle();
    auto& speech = page->speechController();
    ASSERT_TRUE(speech.isSpeaking());
    // Following the speech has to be on beforehand; otherwise finding it off after the scroll
    // would show nothing.
    ASSERT_TRUE(speech.getAutomaticallyScroll());
    QWidget* canvas = page->pageWidget();
    // One turn of the mouse wheel, and the pause that ends the drag.
    auto scroll = [&] {
        const QPoint at(100, 120);
        // An angle delta of -120 is one notch of an ordinary wheel, turned to scroll down. The
        // pixel delta is left empty and there is no scroll phase, as with a plain mouse and unlike
        // a touchpad.
        QWheelEvent event(QPointF(at), QPointF(canvas->mapToGlobal(at)), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &event);
        settle();
        // The order matters: the event is settled first so that any delay it starts is already
        // pending, then the clock moves on 1000, and the second settling runs what that set off.
        time.clock.advanceBy(1000);
        settle();
    };

    scroll();
    EXPECT_TRUE(speech.isSpeaking()) << "the speech goes on";
    EXPECT_FALSE(speech.getAutomaticallyScroll()) << "the page stays where the user put it";
    EXPECT_TRUE(container->recenterButton->isVisible());

    // The same button that started the speech now pauses it. The same scroll then has the opposite
    // outcome: the reading ends, and automatic scrolling is back on for the next one.
    QTest::mouseClick(container->playPauseButton, Qt::LeftButton);
    settle();
    ASSERT_TRUE(speech.isPaused());
    scroll();
    EXPECT_FALSE(speech.isSpeaking()) << "a paused reading is abandoned";
    EXPECT_TRUE(speech.getAutomaticallyScroll());
    QTest::mouseClick(container->closeTTSButton, Qt::LeftButton);
    settle();
}

TEST_F(RealPageViewTest, OnTheLastPageALargerTextSizeAddsPagesAndTheNextPageButtonFollows)
{
    // A book whose last chapter fills most of one page.
    auto spec = epubgen::sampleBook();
    // The book is written without a page list, and its last chapter is stripped of everything but
    // the paragraphs added below, so their length alone decides how many pages it fills.
    spec.pageList = false;
    auto& last = spec.chapters.back();
    last.sections.clear();
    last.figures.clear();
    last.paragraphs.clear();
    // Three numbered paragraphs are a tuned amount: they must fit on one page at the opening size
    // and overflow within the eight steps tried below. Changing the wording or the count can break
    // either premise.
    for (int p = 0; p < 3; ++p)
        last.paragraphs << QStringLiteral(
            "The closing paragraph number %1 runs on for a while so that, at the "
            "text size a book opens with, the closing chapter fills most of a "
            "single page, and a larger text size pushes its end onto further "
            "pages of their own; it says so more than once, so that the page "
            "is well filled and the point is made: it runs on for a while.")
                               .arg(p + 1);
    const QString path = QDir(testsupport::scratchDir()).filePath("reader-last-page.epub");
    QString error;
    ASSERT_TRUE(epubgen::writeEpub(spec, path, epubgen::Breakage::None, &error)) << error.toStdString();
    auto engineBook = KRBook::fromFile(path, QStringLiteral("9780000000094"));
    // Indexing is let finish before the tab opens, so it is not still running while the test asks
    // about pages.
    engineBook->index().wait();
    ASSERT_TRUE(open(KRBookAdapter::wrap(engineBook)));
    auto* container = coordinator->bookContainerVC();
    auto& page = *coordinator->bookVC();
    // To the book's last page, by turning onto it.
    const int lastSpine = engineBook->openContent()->spineCount() - 1;
    // The test starts one chapter early and turns onto the last. With five chapters lastSpine is
    // 4, so it goes to spine 3 and then on to 4.
    page.navigate(KRBookLocation(lastSpine - 1, 0));
    settle();
    page.nextChapter();
    settle();
    ASSERT_EQ(page.currentLocation()->spineIndex(), lastSpine);
    ASSERT_FALSE(page.hasNextPage()) << "one page";
    EXPECT_FALSE(container->nextPageButton->isEnabled());

    int navigations = 0;
    rx::DisposeBag bag;
    // Subscribing only now leaves the two moves above out of the count, so any navigation counted
    // during the resizing would be an unwanted one.
    bag.add(page.didNavigate().subscribe([&](const KRBookLocation&) { ++navigations; }));
    // The reader's own command, as the menu and Cmd-+ give it.
    for (int step = 0; step < 8 && !page.hasNextPage(); ++step) {
        // The loop stops at the first size that yields a next page, or after eight steps. The
        // button is compared with the page view at each size, so it may become enabled neither
        // early nor late.
        coordinator->increaseTextSizeOrZoom();
        settle();
        EXPECT_EQ(container->nextPageButton->isEnabled(), page.hasNextPage()) << "step " << step;
    }
    ASSERT_TRUE(page.hasNextPage()) << "a larger text size made more pages";
    EXPECT_TRUE(container->nextPageButton->isEnabled());
    EXPECT_EQ(navigations, 0) << "no page was turned";
    QTest::mouseClick(container->nextPageButton, Qt::LeftButton);
    settle();
    // One click makes exactly one navigation, and an offset above 0 shows that it went further
    // into the chapter and not back to its start.
    EXPECT_EQ(navigations, 1);
    EXPECT_GT(page.currentLocation()->offset(), 0);

    // Back to the opening size, the pages go again and so does the button.
    while (page.textSize() > KRBookReaderProtocol::kDefaultTextSize) {
        // Each step is settled so that the page is laid out at the new size before the next one;
        // the loop ends once the size is no longer above the default.
        coordinator->decreaseTextSizeOrZoom();
        settle();
    }
    EXPECT_EQ(container->nextPageButton->isEnabled(), page.hasNextPage());
}

TEST_F(RealPageViewTest, TheJumpBackTitleNamesThePageTheFieldShowed)
{
    auto book = openBook(true, "9780000000044");
    ASSERT_TRUE(open(book));
    auto* container = coordinator->bookContainerVC();
    const auto labels = static_cast<KRBookAdapter&>(*book).book()->pageLabels();
    ASSERT_TRUE(waitForPageLabels());

    // A label whose screen page starts inside the page before it: the field
    // names the label typed, the screen page's start the one before.
    const auto found = goToALabelInsideAScreenPage(*book, labels, 4);
    ASSERT_TRUE(found) << "no label starts inside a screen page";
    // The text is taken before the jump, because the field will name the new page afterwards.
    const QString shown = container->pageLabel->text();

    // The search was asked to leave four labels after the one found, so index found + 3 exists.
    goToLabel(labels.getPageLabel(labels.tokens()[*found + 3]));
    bool number = false;
    // Only a label that reads as a whole number gets the prefix: "12" becomes "Pg. 12", while
    // "xii" stays as it is.
    shown.toLongLong(&number);
    const QString title = number ? QStringLiteral("Pg. ") + shown : shown;
    EXPECT_FALSE(container->jumpBackButton->isHidden());
    EXPECT_EQ(container->jumpBackButton->text(), title);
    EXPECT_EQ(container->jumpBackButton->toolTip(), QStringLiteral("Go back to ") + title);
    EXPECT_EQ(container->jumpBackButton->accessibleName(), title);
    // A missing menu title turns into an empty string, which fails the comparison instead of
    // throwing.
    EXPECT_EQ(container->jumpBackMenuTitle().value_or(QString()), QStringLiteral("Jump to: ") + title);
}

TEST_F(RealPageViewTest, ABookmarkRowNamesThePageTheFieldShowed)
{
    const QString path = QDir(testsupport::scratchDir()).filePath("reader-bookmark-row.sqlite");
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
    auto app = KRAppDataStore::open(path);
    auto store = engine::HighlightStore::create(app->database(), QStringLiteral("bookmark-reader"));
    auto book = openBook(true, "9780000000044");
    static_cast<KRBookAdapter&>(*book).book()->setUserData(store);
    ASSERT_TRUE(open(book));
    auto* container = coordinator->bookContainerVC();
    const auto labels = static_cast<KRBookAdapter&>(*book).book()->pageLabels();
    ASSERT_TRUE(waitForPageLabels());
    // A label whose screen page starts inside the page before it.
    ASSERT_TRUE(goToALabelInsideAScreenPage(*book, labels, 1)) << "no label starts inside a screen page";
    // The search left at least one label after this one, so going to the last label further down
    // really does leave this place.
    const QString shown = container->pageLabel->text();

    coordinator->performMenuAction("createBookmark:", nullptr);
    settle();
    // The panel is opened by setting the view model's state, the bookmarks list being chosen as
    // its content.
    coordinator->readerViewModel()->_splitVCStatus.accept(
        SplitViewControllerStatus::open(SplitViewControllerMasterVCType::bookmarks));
    QWidget* panel = coordinator->sidePanels()->bookmarks().panelViewController()->view();
    // Visibility alone is not enough, as the panel can show before its rows are filled in; the
    // wait therefore asks for both.
    ASSERT_TRUE(windowstest::waitUntil(
        [&] { return panel->isVisible() && !panel->findChildren<panels::DatedInfoCellView*>().isEmpty(); }));
    const auto rows = panel->findChildren<panels::DatedInfoCellView*>();
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(rows.front()->leadingNumber);
    EXPECT_EQ(rows.front()->leadingNumber->text(), shown);
    EXPECT_EQ(rows.front()->leadingNumber->toolTip(), QStringLiteral("Page ") + shown);

    // The row takes the reader back there: the field shows the same page.
    goToLabel(labels.getPageLabel(labels.tokens().back()));
    QTest::mouseClick(rows.front(), Qt::LeftButton, Qt::NoModifier, rows.front()->rect().center());
    settle();
    // Comparing with the field's earlier text catches a return that names the start of the screen
    // page, which here carries the label before.
    EXPECT_EQ(container->pageLabel->text(), shown);
}
