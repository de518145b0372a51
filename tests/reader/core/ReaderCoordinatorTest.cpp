/*
 * Checks how a coordinator opens a book, restores and stores its state, and answers menu commands
 * and page events. Each test shapes the recording book, the scripted page or the user's storage
 * first and then calls make(), because much of that state is read during opening. Results are read
 * back from the same objects, and from the counters that the fixture's callbacks fill. Delayed
 * work, such as alerts after a failed opening and the update timer, runs on virtual time and moves
 * only when a test advances the clock.
 */
#include "platform/UserDefaults.h"
#include "reader/core/ReaderCoreTestSupport.h"
#include "reader/notebook/NotebookCoordinator.h"
#include "reader/notebook/NotebookCoordinatorOld.h"
#include "reader/panels/PanelViewController.h"
#include "reader/panels/PanelViewController2.h"

#include "engine/highlights/HighlightStore.h"
#include "engine/session/KRLink.h"
#include "platform/UserNotificationCenter.h"
#include "reader/navigation/BookTabContentsViewController.h"

#include <QDateTime>

using namespace reader;
using namespace readertest;

namespace {

const QString userId = QStringLiteral("reader-user");

class ReaderCoordinatorTest : public TimedScriptedReaderTest {
protected:
    void SetUp() override
    {
        TimedScriptedReaderTest::SetUp();
        userEntity = storage.root->getOrCreateChild(userId);
    }

    // Hides the base's arguments(user), hence the qualified call. It swaps in the test's own
    // storage entity and callbacks that only record, so no real closing or update check takes
    // place.
    ReaderCoordinator::Arguments arguments()
    {
        auto args = TimedScriptedReaderTest::arguments(userId);
        args.userStorageEntity = userEntity;
        args.closeBook = [this](const std::shared_ptr<windows::BookViewModel>&) { closed++; };
        // Records the showErrors flag of each check, in order. It does not store the time of the
        // check as a library would, so tests write that themselves with setLastCheck().
        args.checkForBookUpdate = [this](const std::shared_ptr<windows::BookViewModel>&, bool showErrors) {
            checks.push_back(showErrors);
        };
        args.makePageView
            = [this](const std::shared_ptr<BookProtocol>&) -> std::shared_ptr<KRBookReaderProtocol> {
            // Looked at when the page view is made, so a test can set or change the error at any
            // point before make().
            if (openError)
                throw *openError;
            return page;
        };
        return args;
    }
    std::shared_ptr<ReaderCoordinator> make() { return makeTab(arguments()); }
    // The entity where the tab keeps its state for this book, found by the identifier in the
    // book's metadata, which must be present. Tests write to it before make() to stage a returning
    // reader and read it afterwards to see what was stored.
    std::shared_ptr<StorageEntityProtocol> bookState()
    {
        return userEntity->getOrCreateChild(
            QStringLiteral("BookStateEntity_") + book->metadata()->getBookIdentifier());
    }
    // Stores a last check that is the given number of seconds old. The age counts from the system
    // clock, which virtual time does not move, so advancing the test clock alone never makes a
    // book look older.
    void setLastCheck(double secondsAgo)
    {
        const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        userEntity->getOrCreateChild(ReaderCoordinator::lastCheckKey)
            ->setFloat(now - secondsAgo, ReaderCoordinator::lastCheckKey + book->identifier());
    }

    // Taken afresh by each arguments() call, so a test may point it at other storage between two
    // tabs.
    std::shared_ptr<StorageEntityProtocol> userEntity;
    std::optional<BookOpenError> openError;
    int closed = 0;
    std::vector<bool> checks;
};

} // namespace

TEST_F(ReaderCoordinatorTest, EachOpeningErrorGetsItsAlert)
{
    using C = BookOpenError::Case;
    // Only the general failure shows its detail, in parentheses: "disk" ends the message as
    // "(disk)". The other kinds have fixed texts, and two of them share one.
    const std::pair<BookOpenError, QString> cases[] = {
        { BookOpenError::failed("disk"), "Something went wrong. Please try again later. (disk)" },
        { BookOpenError(C::NotOnDevice, ""), "The book was not on the device." },
        { BookOpenError(C::FileMissing, ""), "The book was not on the device." },
        { BookOpenError(C::AppUpdateRequired, ""), "You need to update this app in order to view this." },
        { BookOpenError(C::AppUpdateRequiredForVersion, ""),
            "You need to update this app in order to view this version." },
    };
    for (const auto& [error, text] : cases) {
        // A new presenter for each case starts with an empty record, so the counts below belong to
        // this error alone.
        platform::ScriptedAlertPresenter alerts;
        openError = error;
        // The error thrown by makePageView does not escape: make() returns null and the alert
        // follows on a later turn of the main clock.
        EXPECT_FALSE(make());
        EXPECT_TRUE(alerts.shown().empty()) << "shown inside the opening";
        time.settle();
        ASSERT_EQ(alerts.shown().size(), 1u) << text.toStdString();
        EXPECT_EQ(
            alerts.shown()[0].alert.messageText, "The book 'A Sampler of Small Things' could not be opened.");
        EXPECT_EQ(alerts.shown()[0].alert.informativeText, text);
    }
    // None of these errors touches the device copy or closes the tab.
    EXPECT_TRUE(book->calls.isEmpty());
    EXPECT_EQ(closed, 0);
}

TEST_F(ReaderCoordinatorTest, BrokenDownloadsAreOfferedAgain)
{
    using C = BookOpenError::Case;
    for (const auto errorCase : { C::ContentCorrupted, C::FormatNoLongerSupported }) {
        for (const bool again : { true, false }) {
            platform::ScriptedAlertPresenter alerts;
            // Queued before make(), because this question is asked during the opening itself; it
            // is already on record before the clock moves. Only acting on the answer waits for the
            // next turn.
            alerts.queueAnswer(
                again ? platform::Alert::FirstButtonReturn : platform::Alert::SecondButtonReturn);
            book->calls.clear();
            closed = 0;
            openError = BookOpenError(errorCase, "broken");
            EXPECT_FALSE(make());
            ASSERT_EQ(alerts.shown().size(), 1u);
            const auto& question = alerts.shown()[0].alert;
            EXPECT_EQ(question.buttons.at(0).title, "Download again");
            EXPECT_EQ(question.buttons.at(1).title, "Cancel");
            EXPECT_TRUE(question.informativeText.startsWith(errorCase == C::ContentCorrupted
                    ? "This content is corrupted."
                    : "This format is no longer supported."));
            // Nothing happens inside the failed opening itself.
            EXPECT_TRUE(book->calls.isEmpty());
            time.settle();
            EXPECT_EQ(closed, again ? 1 : 0);
            // The list compares order as well as content: the broken copy is deleted before the
            // download begins. Cancel leaves both the book and the tab alone.
            EXPECT_EQ(book->calls, again ? QStringList({ "deleteFromDevice", "download" }) : QStringList());
        }
    }
}

TEST_F(ReaderCoordinatorTest, ASideLoadedBookIsNeverDeletedToDownloadItAgain)
{
    platform::ScriptedAlertPresenter alerts;
    // With nothing to download again, the alert has a single button and states the problem without
    // a question, so no answer is queued here.
    book->sideLoaded = true;
    openError = BookOpenError(BookOpenError::Case::ContentCorrupted, "broken");
    EXPECT_FALSE(make());
    time.settle();
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].alert.buttons.size(), 1u);
    EXPECT_EQ(alerts.shown()[0].alert.informativeText, "This content is corrupted.");
    EXPECT_TRUE(book->calls.isEmpty());
    EXPECT_EQ(closed, 0);
}

TEST_F(ReaderCoordinatorTest, TheSavedPanelReopens)
{
    // The stored numbers are panel types: 4 reopens the notebook and 0 the search. Values that
    // match no panel, such as 9 and -1, read as none instead of being cast blindly.
    const std::pair<int, SplitViewControllerMasterVCType> cases[]
        = { { 4, SplitViewControllerMasterVCType::notebook }, { 0, SplitViewControllerMasterVCType::search },
              { 9, SplitViewControllerMasterVCType::none }, { -1, SplitViewControllerMasterVCType::none } };
    for (const auto& [stored, panel] : cases) {
        // Written before make(), since lastOpened is expected to be filled as soon as the tab
        // exists.
        bookState()->setInt(stored, ReaderCoordinator::openPanelKey);
        auto coordinator = make();
        ASSERT_TRUE(coordinator);
        EXPECT_EQ(coordinator->tabContents()->lastOpened, panel) << stored;
        coordinator->tabContents()->reopenLastPanel();
        if (panel != SplitViewControllerMasterVCType::none) {
            EXPECT_EQ(coordinator->readerViewModel()->_splitVCStatus.value(),
                SplitViewControllerStatus::open(panel));
            // Opening it saves it again.
            EXPECT_EQ(coordinator->openedPanel, panel);
        }
    }
}

TEST_F(ReaderCoordinatorTest, FitAndScaleComeBack)
{
    // Both fits are possible in every case, so the outcome depends on the stored values alone.
    page->zoomable = true;
    page->fitWidthPossible = true;
    page->fitHeightPossible = true;
    struct Case {
        const char* what;
        // Empty leaves the scale key unwritten, which marks a book never seen; such a book is
        // fitted to height. A stored -1.0 means that a fit flag decides instead of a scale.
        std::optional<double> scale;
        bool fitWidth;
        bool fitHeight;
        int widths;
        int heights;
        std::vector<double> scales;
    };
    const Case cases[] = {
        { "never seen", std::nullopt, false, false, 0, 1, {} },
        { "fitted to width", -1.0, true, false, 1, 0, {} },
        { "fitted to height", -1.0, false, true, 0, 1, {} },
        { "scale 1.5", 1.5, false, false, 0, 0, { 1.5 } },
    };
    for (const auto& c : cases) {
        // Fresh storage for each case keeps a scale written by one from reaching the next;
        // otherwise a book could not count as never seen again.
        Storage fresh;
        userEntity = fresh.root->getOrCreateChild(userId);
        auto state = bookState();
        if (c.scale)
            state->setFloat(*c.scale, ReaderCoordinator::bookScaleKey);
        // Both flags are written even for the book never seen, so it is the absent scale, not
        // absent flags, that makes it fit to height.
        state->setBool(c.fitWidth, ReaderCoordinator::bookFitWidthKey);
        state->setBool(c.fitHeight, ReaderCoordinator::bookFitHeightKey);
        // Reset before make(), so the totals cover the opening and restorePageView() together: a
        // fit applied twice would show up as 2.
        page->fitWidthCount = page->fitHeightCount = 0;
        page->scalesSet.clear();
        auto coordinator = make();
        coordinator->restorePageView();
        EXPECT_EQ(page->fitWidthCount, c.widths) << c.what;
        EXPECT_EQ(page->fitHeightCount, c.heights) << c.what;
        EXPECT_EQ(page->scalesSet, c.scales) << c.what;
    }
}

TEST_F(ReaderCoordinatorTest, RequestsFollowLinkThenLocationThenSearch)
{
    auto coordinator = make();
    const KRBookLocation linked(2, 0);
    const KRBookLocation asked(3, 0);
    // The recording book resolves every link to this target, so the address below only has to
    // parse.
    book->linkTarget = linked;
    auto link = KRLink::create(QStringLiteral("qzk://book/9780000000017"), {}, {});
    ASSERT_TRUE(link);
    // A link and a location are both given, and the page moves once, to the link's target; the
    // location is not visited afterwards.
    coordinator->navigate(link, asked, std::nullopt, std::nullopt);
    EXPECT_EQ(page->navigated, std::vector<KRBookLocation>({ linked }));

    page->navigated.clear();
    coordinator->navigate(nullptr, asked, std::nullopt, std::nullopt);
    EXPECT_EQ(page->navigated, std::vector<KRBookLocation>({ asked }));

    page->navigated.clear();
    coordinator->navigate(nullptr, std::nullopt, QStringLiteral("sand"), std::nullopt);
    EXPECT_TRUE(page->navigated.empty());
    // Opening the search panel clears the marks first; the term is marked last.
    ASSERT_FALSE(page->searches.isEmpty());
    EXPECT_EQ(page->searches.front(), "");
    EXPECT_EQ(page->searches.back(), "sand");
    EXPECT_EQ(coordinator->readerViewModel()->_splitVCStatus.value(),
        SplitViewControllerStatus::open(SplitViewControllerMasterVCType::search));

    // Asking for no panel closes the search panel opened above. It also resets what is remembered,
    // so the search would not come back with the next opening.
    coordinator->navigate(nullptr, std::nullopt, std::nullopt, windows::PanelType::none);
    EXPECT_EQ(coordinator->readerViewModel()->_splitVCStatus.value(),
        SplitViewControllerStatus::closed(SplitViewControllerMasterVCType::none));
    EXPECT_EQ(coordinator->tabContents()->lastOpened, SplitViewControllerMasterVCType::none);
    EXPECT_EQ(coordinator->openedPanel, SplitViewControllerMasterVCType::none);
}

TEST_F(ReaderCoordinatorTest, UpdateChecksRunWhenDueAndTheTimerIsTheCoordinators)
{
    // Five seconds short of being due: opening runs no check but leaves the timer armed.
    setLastCheck(ReaderCoordinator::updateCheckInterval - 5);
    auto coordinator = make();
    EXPECT_TRUE(checks.empty());
    EXPECT_TRUE(coordinator->updateTimerArmed());

    // The menu command checks at once and reports being offline.
    coordinator->performMenuAction("checkForBookUpdateWithSender:", nullptr);
    EXPECT_EQ(checks, std::vector<bool>({ true }));

    // Two days later the timer checks again (the check above was recorded by
    // the library, so write it here).
    setLastCheck(ReaderCoordinator::updateCheckInterval + 1);
    // The interval is in seconds and the clock counts milliseconds, hence the factor of 1000.
    time.clock.advanceBy(rx::Tick(ReaderCoordinator::updateCheckInterval * 1000));
    // The second entry is false: a check started by the timer does not ask for errors to be shown,
    // unlike the menu's.
    EXPECT_EQ(checks, std::vector<bool>({ true, false }));

    // Leaving the tab stops the timer; the coordinator's end cancels it too.
    coordinator->readerViewWillDisappear();
    EXPECT_FALSE(coordinator->updateTimerArmed());
    // Three whole intervals pass, so a timer that was still armed would have added a check.
    time.clock.advanceBy(rx::Tick(ReaderCoordinator::updateCheckInterval * 3000));
    EXPECT_EQ(checks.size(), 2u);

    // Armed again so that the coordinator's end has a running timer to cancel; after leaving the
    // tab there was none.
    coordinator->restartUpdateTimer();
    coordinator.reset();
    time.clock.advanceBy(rx::Tick(ReaderCoordinator::updateCheckInterval * 3000));
    EXPECT_EQ(checks.size(), 2u);
}

TEST_F(ReaderCoordinatorTest, ABookCheckedLongEnoughAgoIsCheckedAtOpening)
{
    // One second past the interval is enough for a check during make(), with no need to advance
    // the clock. Like the timer's, it does not show errors.
    setLastCheck(ReaderCoordinator::updateCheckInterval + 1);
    auto coordinator = make();
    EXPECT_EQ(checks, std::vector<bool>({ false }));
}

TEST_F(ReaderCoordinatorTest, WithoutALibraryNoCheckRuns)
{
    auto args = arguments();
    // Without the callback the timer is never armed, and the menu command has to pass quietly
    // instead of calling an empty function.
    args.checkForBookUpdate = nullptr;
    auto coordinator = ReaderCoordinator::make(args);
    EXPECT_FALSE(coordinator->updateTimerArmed());
    coordinator->performMenuAction("checkForBookUpdateWithSender:", nullptr);
    EXPECT_FALSE(coordinator->updateTimerArmed());
}

TEST_F(ReaderCoordinatorTest, TextSizeStepsStayInRange)
{
    struct Case {
        int min;
        int max;
        int current;
        int larger;
        int smaller;
    };
    // The results fit a step of a tenth of the range, rounded down but at least one, with the size
    // held inside the range. From 50 to 200 the step is 15, so 100 gives 115 and 85; 195 would
    // reach 210 and stops at 200. From 1 to 20 a tenth is 1.9, so the step is 1.
    const Case cases[] = {
        { 50, 200, 100, 115, 85 },
        { 1, 20, 4, 5, 3 },
        // A narrow range still moves by one.
        { 1, 8, 4, 5, 3 },
        // At the ends the size stays where it is.
        { 1, 20, 20, 20, 19 },
        { 1, 20, 1, 2, 1 },
        { 50, 200, 195, 200, 180 },
    };
    auto coordinator = make();
    for (const auto& c : cases) {
        page->minSize = c.min;
        page->maxSize = c.max;
        page->size = c.current;
        coordinator->increaseTextSizeOrZoom();
        EXPECT_EQ(page->size, c.larger) << c.min << "-" << c.max << " from " << c.current;
        // Put back because the step up changed it; both steps are measured from the same size.
        page->size = c.current;
        coordinator->decreaseTextSizeOrZoom();
        EXPECT_EQ(page->size, c.smaller) << c.min << "-" << c.max << " from " << c.current;
    }
    // The saved size follows the last step taken, which is the final case's 180.
    EXPECT_EQ(coordinator->readerViewModel()->savedTextSize(), page->size);
}

TEST_F(ReaderCoordinatorTest, PagesThatCannotResizeZoomWithoutStoring)
{
    // When the text size cannot be set but the page can zoom, the same two commands change the
    // scale instead.
    page->textSizeSettable = false;
    page->zoomable = true;
    auto coordinator = make();
    coordinator->increaseTextSizeOrZoom();
    EXPECT_DOUBLE_EQ(page->currentScale, 1.25);
    // A zoom made through the text size command leaves the stored scale unwritten, so the next
    // opening does not restore it.
    EXPECT_FALSE(bookState()->hasAttribute(ReaderCoordinator::bookScaleKey));
    // Close to the upper limit, so the next step is cut short at exactly 3.0. That is also why the
    // menu then offers zooming out but not in.
    page->currentScale = 2.9;
    coordinator->increaseTextSizeOrZoom();
    EXPECT_DOUBLE_EQ(page->currentScale, 3.0);

    auto state = coordinator->menuState();
    EXPECT_FALSE(state.canIncreaseTextSize);
    EXPECT_FALSE(state.canZoomIn);
    EXPECT_TRUE(state.canZoomOut);

    // With neither resizing nor zooming possible, the menu offers nothing in either direction.
    page->zoomable = false;
    state = coordinator->menuState();
    EXPECT_FALSE(state.canZoomOut || state.canDecreaseTextSize);
}

TEST_F(ReaderCoordinatorTest, FitTogglesAndScalesAreStored)
{
    page->zoomable = true;
    page->fitWidthPossible = true;
    auto coordinator = make();
    // 0 is a fit that is possible but off and 1 is one that is on. Height answers 2 because this
    // test never makes it possible.
    EXPECT_EQ(coordinator->fitWidthState(), 0);
    EXPECT_EQ(coordinator->fitHeightState(), 2);
    EXPECT_FALSE(coordinator->menuState().fitHeightState);

    coordinator->toggleFitWidth();
    EXPECT_EQ(coordinator->fitWidthState(), 1);
    EXPECT_TRUE(bookState()->getBool(ReaderCoordinator::bookFitWidthKey));
    // -1.0 takes the place of a real scale while a fit is on, the same pair of values that
    // restorePageView() reads back.
    EXPECT_EQ(bookState()->getFloat(ReaderCoordinator::bookScaleKey), -1.0);

    // Switching the fit off stores the scale the page has at that moment, so 1.7 replaces the -1.0
    // and both fit flags end up false.
    page->currentScale = 1.7;
    coordinator->toggleFitWidth();
    EXPECT_FALSE(bookState()->getBool(ReaderCoordinator::bookFitWidthKey));
    EXPECT_FALSE(bookState()->getBool(ReaderCoordinator::bookFitHeightKey));
    EXPECT_DOUBLE_EQ(bookState()->getFloat(ReaderCoordinator::bookScaleKey), 1.7);

    page->zoomable = false;
    // On a page that cannot zoom this changes neither the page nor the stored scale; both keep
    // 1.7.
    coordinator->setScale(2.5);
    EXPECT_DOUBLE_EQ(page->currentScale, 1.7);
    EXPECT_DOUBLE_EQ(bookState()->getFloat(ReaderCoordinator::bookScaleKey), 1.7);
}

TEST_F(ReaderCoordinatorTest, FacingPagesAndSwitchesFromTheMenu)
{
    auto coordinator = make();
    EXPECT_EQ(coordinator->menuState().facingPagesState, false);
    coordinator->performMenuAction("toggleFacingPages:", nullptr);
    EXPECT_EQ(coordinator->menuState().facingPagesState, true);

    coordinator->performMenuAction("toggleContinuousScrolling:", nullptr);
    EXPECT_EQ(page->continuous, true);
    EXPECT_TRUE(coordinator->menuState().savedContinuousScrolling);

    coordinator->performMenuAction("toggleFastHighlights:", nullptr);
    EXPECT_EQ(coordinator->menuState().savedFastHighlighting, true);

    // The state was true just before, so it must follow what the page can do now and not only the
    // saved choice.
    page->facingPossible = false;
    EXPECT_FALSE(coordinator->menuState().facingPagesState);
}

TEST_F(ReaderCoordinatorTest, FastHighlightingCannotBeToggledInASideLoadedBook)
{
    // Side-loading alone makes the toggle do nothing; the saved value stays false.
    book->sideLoaded = true;
    auto coordinator = make();
    coordinator->toggleFastHighlighting();
    EXPECT_FALSE(coordinator->readerViewModel()->savedFastHighlighting());
}

TEST_F(ReaderCoordinatorTest, OnlyWebAndMailLinksLeaveTheBook)
{
    auto coordinator = make();
    QList<QUrl> opened;
    // Replaces the real opening with a record, so no browser starts during the test.
    coordinator->openInBrowser = [&](const QUrl& url) { opened << url; };
    // The upper-case scheme passes because QUrl turns schemes into lower case when parsing. The
    // book's own qzk links and the file, javascript and ftp schemes must open nothing.
    const std::pair<const char*, bool> cases[] = { { "https://example.com/a", true },
        { "http://example.com", true }, { "mailto:someone@example.com", true },
        { "HTTPS://example.com/upper", true }, { "file:///etc/passwd", false },
        { "javascript:alert(1)", false }, { "qzk://book/1", false }, { "ftp://example.com", false } };
    for (const auto& [url, opens] : cases) {
        opened.clear();
        page->urlEvents.onNext(QUrl(QString::fromLatin1(url)));
        EXPECT_EQ(opened.size(), opens ? 1 : 0) << url;
    }
}

TEST_F(ReaderCoordinatorTest, PlaceholdersFollowKindAndMode)
{
    page->controls = std::make_unique<FakeContentControls>();
    page->controls->enabled = true;
    auto coordinator = make();
    const std::pair<int, const char*> colors[]
        = { { 0, "#ffffff" }, { 1, "#2f2f38" }, { 2, "#e7dcd1" }, { 3, "#d8e8f0" } };
    rx::PublishSubject<int> modes;
    // The mode now comes from this subject, so each onNext() below switches it at once, with no
    // turn of the clock in between.
    coordinator->readerViewModel()->bindMode(modes.asObservable());
    for (const auto& [mode, color] : colors) {
        modes.onNext(mode);
        EXPECT_EQ(coordinator->currentContentMode(), mode);
        EXPECT_EQ(coordinator->placeholderBackgroundColor(), QColor(QString::fromLatin1(color))) << mode;
    }
    // The mode is still 3, whose color is not white, so here the kind of book overrides the mode.
    book->kind = 0;
    EXPECT_EQ(coordinator->placeholderBackgroundColor(), QColor(Qt::white));
    book->kind = 2;
    EXPECT_FALSE(coordinator->placeholderImage());
}

TEST_F(ReaderCoordinatorTest, ErrorMessagesBecomeNotifications)
{
    auto coordinator = make();
    auto& center = platform::UserNotificationCenter::defaultCenter();
    center.removeAllDeliveredNotifications();
    coordinator->readerViewModel()->_errorMessages.accept(QStringLiteral("Page 99 doesn't exist"));
    // An empty value is no message; the count of one below shows that it delivers nothing.
    coordinator->readerViewModel()->_errorMessages.accept(std::nullopt);
    ASSERT_EQ(center.deliveredNotifications().size(), 1u);
    EXPECT_EQ(center.deliveredNotifications()[0].title, "Error");
    EXPECT_EQ(center.deliveredNotifications()[0].informativeText, "Page 99 doesn't exist");
}

TEST_F(ReaderCoordinatorTest, LeavingTheTabSwitchesReadAloudOff)
{
    auto coordinator = make();
    coordinator->performMenuAction("toggleReadAloud:", nullptr);
    EXPECT_TRUE(coordinator->menuState().readAloudOn);
    coordinator->readerViewWillDisappear();
    EXPECT_FALSE(coordinator->readerViewModel()->_ttsIsOn.value());
    EXPECT_FALSE(coordinator->menuState().readAloudOn);
}

TEST_F(ReaderCoordinatorTest, ThePageViewGoesIntoTheContainer)
{
    auto coordinator = make();
    coordinator->start();
    EXPECT_EQ(
        page->viewController()->view()->parentWidget(), coordinator->bookContainerVC()->contentsView.data());
    EXPECT_EQ(coordinator->bookTabContentsViewController(), coordinator->tabContents());
    // A QPointer becomes null when its widget is deleted, so it can tell after the reset whether
    // the page view is still there.
    QPointer<QWidget> pageView = page->viewController()->view();
    coordinator.reset();
    // The page view outlives the tab's views it was shown in.
    EXPECT_TRUE(pageView);
    // Having no parent is what keeps it alive: a widget still inside the container would be
    // deleted along with it.
    EXPECT_EQ(pageView->parentWidget(), nullptr);
}

TEST_F(ReaderCoordinatorTest, ANoteTypedBeforeItsHighlightIsWritten)
{
    auto highlights = engine::HighlightStore::create(storage.store->database(), QStringLiteral("note-user"));
    highlights->ensureDefaultHighlighters({ QStringLiteral("Yellow") }, { 0 });
    time.settle();
    const QString id = book->identifier();
    // Set before make(), so that the coordinator observes this store's highlights and not the
    // recording book's empty default.
    book->highlights = highlights->observeHighlights(id, {});
    auto coordinator = make();

    const auto range = KRBookTextRange(KRBookLocation(1, 0), KRBookLocation(1, 8));
    const auto noted = *highlights->createHighlight(id, range, QStringLiteral("words"));
    const auto plain = *highlights->createHighlight(
        id, KRBookTextRange(KRBookLocation(2, 0), KRBookLocation(2, 4)), QStringLiteral("more"));
    // The part after "NoteToAdd:" becomes the note of the new highlight. The second event lacks
    // that prefix, so its text must not end up as a note.
    page->highlightCreatedEvents.onNext({ noted, QStringLiteral("NoteToAdd:remember this"), nullptr });
    page->highlightCreatedEvents.onNext({ plain, QStringLiteral("something else"), nullptr });
    time.settle();
    // A second turn, so that work posted during the first has also run before the store is read.
    time.settle();
    EXPECT_EQ(highlights->highlights(id, {}).getNoteText(noted), QStringLiteral("remember this"));
    EXPECT_TRUE(highlights->highlights(id, {}).getNoteText(plain).isEmpty());
    // A note waits in the view model until its highlight is there to take it; zero shows that
    // nothing is left waiting.
    EXPECT_EQ(coordinator->notebookViewModel()->pendingNotes(), 0u);
}

TEST_F(ReaderCoordinatorTest, TheNotebookPanelOpensInThePanelSideAndClosesWithIt)
{
    auto highlights
        = engine::HighlightStore::create(storage.store->database(), QStringLiteral("notebook-user"));
    highlights->ensureDefaultHighlighters({ QStringLiteral("Yellow") }, { 0 });
    time.settle();
    book->highlights = highlights->observeHighlights(book->identifier(), {});
    auto coordinator = make();
    coordinator->start();
    coordinator->performMenuAction("showNotebookPanel:", nullptr);
    time.settle();
    ASSERT_TRUE(coordinator->notebookCoordinator());
    QWidget* panel = coordinator->notebookCoordinator()->panelViewController()->view();
    EXPECT_EQ(panel->parentWidget(), coordinator->tabContents()->panelSide());
    // The tab is never shown in a window here, so isVisible() would be false in any case.
    // isVisibleTo() asks whether the side would show if the tab did.
    EXPECT_TRUE(coordinator->tabContents()->panelSide()->isVisibleTo(coordinator->tabContents()->view()));
    // Panel and tab share one view model, so both see the same highlights and pending notes.
    EXPECT_EQ(coordinator->notebookCoordinator()->notebookViewModel(), coordinator->notebookViewModel());
    coordinator->performMenuAction("closePanels:", nullptr);
    time.settle();
    QWidget* tab = coordinator->tabContents()->view();
    // Closing may either take the panel out of the tab or hide it inside; both count as closed.
    EXPECT_FALSE(tab->isAncestorOf(panel) && panel->isVisibleTo(tab));
    QPointer<QWidget> gone = panel;
    coordinator.reset();
    // Unlike the page view, the notebook panel goes away with its coordinator.
    EXPECT_FALSE(gone);
}

TEST_F(ReaderCoordinatorTest, AnOlderReportedSystemGetsTheTableBasedNotebookPanel)
{
    auto highlights
        = engine::HighlightStore::create(storage.store->database(), QStringLiteral("notebook-user"));
    highlights->ensureDefaultHighlighters({ QStringLiteral("Yellow") }, { 0 });
    time.settle();
    book->highlights = highlights->observeHighlights(book->identifier(), {});
    // The defaults belong to the whole process. The value is set before make(), so it holds during
    // both the opening and the command that builds the panel.
    platform::UserDefaults::standard().setString(
        QStringLiteral("PlatformReportedVersion"), QStringLiteral("10.12"));
    auto coordinator = make();
    coordinator->start();
    coordinator->performMenuAction("showNotebookPanel:", nullptr);
    time.settle();
    // Removed before the assertion below, because a failing ASSERT leaves the test at once and the
    // old version would then reach later tests.
    platform::UserDefaults::standard().removeObject(QStringLiteral("PlatformReportedVersion"));
    ASSERT_TRUE(coordinator->notebookCoordinatorOld());
    QWidget* panel = coordinator->notebookCoordinatorOld()->panelViewController()->view();
    EXPECT_EQ(panel->parentWidget(), coordinator->tabContents()->panelSide());
    EXPECT_EQ(coordinator->notebookCoordinatorOld()->notebookViewModel(), coordinator->notebookViewModel());
    coordinator->performMenuAction("closePanels:", nullptr);
    time.settle();
}
