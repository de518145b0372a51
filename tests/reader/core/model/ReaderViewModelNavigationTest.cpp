/*
 * Tests how the reader view model turns locations into labels, slider positions, jump titles and
 * panel states. The fixture opens a generated book, and each test feeds the model through subjects
 * it owns, then reads the model's relays, the scripted page view and the recorded analytics. Two
 * steps matter: open() builds the model, and bookModel->load() later gives it labels and contents.
 * Until load() is called the model works without them, which some tests use on purpose.
 */
#include "reader/core/model/ReaderModelTestSupport.h"

using namespace reader;
using namespace readertest;

namespace {

const QString userId = QStringLiteral("user-guid-2");

class ReaderNavigation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new shared logger for each test, so the recorder registered on it is the only one
        // there and events from other tests cannot mix in.
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
        analytics = std::make_shared<RecordingAnalytics>();
        shell::AnalyticsLogger::shared()->registerLogger(analytics);
    }
    void TearDown() override
    {
        // Replaces the logger that holds this test's recorder, so code that runs later no longer
        // reports to it.
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
    }

    void open(bool withLabels)
    {
        // Each variant has its own identifier as well as its own label flag, so the two books
        // never pass for one another.
        book = openBook(withLabels, withLabels ? "9780000000017" : "9780000000031");
        bookModel = std::make_shared<BookModel>(book);
        page = std::make_shared<ScriptedPageView>();
        model = makeReaderViewModel(bookModel, page, storage.root, userId);
        const auto& krBook = static_cast<KRBookAdapter&>(*book).book();
        // Read straight from the book, so the expected values are ready at once, while the model
        // still waits for bookModel->load().
        labels = pageLabelItems(krBook->pageLabels());
        contents = TableOfContentsItemViewModel::flattened(
            TableOfContentsItemViewModel::topLevelItems(krBook->tableOfContents()));
    }

    KRBookLocation labelLocation(std::size_t index) const
    {
        // at() throws for an index outside the list, but the returned optional is dereferenced
        // unchecked, so the label must have a location.
        return *labels.at(index).collection.getBookLocation(labels.at(index).token);
    }
    QString labelText(std::size_t index) const
    {
        return labels.at(index).collection.getPageLabel(labels.at(index).token);
    }
    KRBookLocation tocLocation(std::size_t index) const
    {
        return *contents.at(index)->collection.getBookLocation(contents.at(index)->token);
    }
    // A location one character into the entry, when that is still before
    // the next entry.
    static KRBookLocation inside(const KRBookLocation& location)
    {
        return KRBookLocation(location.spineIndex(), location.offset() + 1);
    }

    Storage storage;
    std::shared_ptr<RecordingAnalytics> analytics;
    std::shared_ptr<BookProtocol> book;
    // The model gets this one as a weak pointer, so the fixture's shared pointer is what keeps it
    // alive. Members are destroyed in reverse order, so the fixture lets go of the model before
    // the page, the book model and the storage.
    std::shared_ptr<BookModel> bookModel;
    std::shared_ptr<ScriptedPageView> page;
    std::shared_ptr<ReaderViewModel> model;
    PageLabelItemList labels;
    TableOfContentsItemList contents;
};

} // namespace

TEST_F(ReaderNavigation, PageLabelLookupTakesTheLastLabelNotAfterTheLocation)
{
    open(true);
    ASSERT_GE(labels.size(), 4u);
    const std::size_t last = labels.size() - 1;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(ReaderViewModel::pageLabelIndex(labelLocation(i), labels), int(i)) << "at " << i;
        // Skips labels whose next neighbour starts one character later or at the same place: there
        // one step on is no longer inside label i.
        if (i < last && inside(labelLocation(i)) < labelLocation(i + 1)) {
            EXPECT_EQ(ReaderViewModel::pageLabelIndex(inside(labelLocation(i)), labels), int(i))
                << "inside " << i;
        }
    }
    // A spine index far beyond the book's stands for a location after every label.
    EXPECT_EQ(ReaderViewModel::pageLabelIndex(KRBookLocation(9999, 0), labels), int(last));
    // Before every entry: the first.
    const PageLabelItemList tail(labels.begin() + 2, labels.end());
    // tail starts at the third label, so the first label's location lies before all of it. The
    // lookup still answers 0; only a missing location or an empty list gives no index.
    EXPECT_EQ(ReaderViewModel::pageLabelIndex(labelLocation(0), tail), 0);
    EXPECT_FALSE(ReaderViewModel::pageLabelIndex(std::nullopt, labels));
    EXPECT_FALSE(ReaderViewModel::pageLabelIndex(labelLocation(0), {}));
}

TEST_F(ReaderNavigation, ContentsLookupTakesTheLastEntryNotAfterTheLocation)
{
    open(false);
    ASSERT_GE(contents.size(), 3u);
    const std::size_t last = contents.size() - 1;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const auto at = tocLocation(i);
        const auto found = ReaderViewModel::tocItemIndex(at, contents);
        ASSERT_TRUE(found);
        // Entries may share a location (a part and its first chapter): the
        // last of them is taken.
        EXPECT_EQ(tocLocation(std::size_t(*found)), at) << i;
        // If entries 1 and 2 share a location, looking up entry 1 finds 2. The index may be larger
        // than i but never smaller.
        EXPECT_GE(*found, int(i)) << i;
    }
    // Inside the last chapter, and after everything: the last entry.
    EXPECT_EQ(ReaderViewModel::tocItemIndex(inside(tocLocation(last)), contents), int(last));
    EXPECT_EQ(ReaderViewModel::tocItemIndex(KRBookLocation(9999, 0), contents), int(last));
}

TEST_F(ReaderNavigation, FractionsPickEntries)
{
    open(true);
    // Holds at most four labels, whatever the name says, so n is at most 4.
    const PageLabelItemList ten(labels.begin(), labels.begin() + std::min<std::size_t>(labels.size(), 4));
    struct Case {
        float fraction;
        std::optional<int> index;
    };
    const int n = int(ten.size());
    // With four labels 0 gives entry 0 and 1 gives entry 3. Values outside the range go to the
    // nearer end: -0.5 to 0 and 7 to 3. NaN has no nearer end and gives no entry.
    const Case cases[] = { { 0.0f, 0 }, { 1.0f, n - 1 }, { 0.999f, n - 1 }, { -0.5f, 0 }, { 7.0f, n - 1 },
        { std::nanf(""), std::nullopt } };
    for (const auto& c : cases) {
        const auto item = ReaderViewModel::pageLabelItem(c.fraction, ten);
        ASSERT_EQ(bool(item), bool(c.index)) << c.fraction;
        if (item) {
            EXPECT_EQ(item->token, ten[std::size_t(*c.index)].token) << c.fraction;
        }
    }
    EXPECT_FALSE(ReaderViewModel::pageLabelItem(0.5f, {}));
    EXPECT_FALSE(ReaderViewModel::tocItem(0.5f, {}));
    // An index turned into a fraction and back gives the same entry.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(ReaderViewModel::pageLabelItem(ReaderViewModel::fraction(i, ten.size()), ten)->token,
            ten[std::size_t(i)].token);
    // A missing index counts as the start. With a single entry the last index is 0, so dividing by
    // it would be 0/0; the answer has to be a plain 0.
    EXPECT_EQ(ReaderViewModel::fraction(std::nullopt, 5), 0.0f);
    EXPECT_EQ(ReaderViewModel::fraction(0, 1), 0.0f);
}

TEST_F(ReaderNavigation, PageIndicatorFollowsNavigationAndScrolling)
{
    open(true);
    std::vector<TitleAndLabel> shown;
    rx::DisposeBag bag;
    bag.add(model->pageIndicator().subscribe([&](const TitleAndLabel& value) { shown.push_back(value); }));
    // Subscribing alone shows nothing, since neither labels nor contents have arrived.
    EXPECT_TRUE(shown.empty());

    bookModel->load();
    ASSERT_FALSE(shown.empty());
    // With no navigation yet, loading is enough to show the first label.
    EXPECT_EQ(shown.back().second, labelText(0));

    // Set on the relay directly, without bindNavigation, so only the indicator is under test. One
    // character into label 2 is still label 2.
    model->navigationEvents.accept(inside(labelLocation(2)));
    EXPECT_EQ(shown.back().second, labelText(2));
    EXPECT_EQ(shown.back().first, labels[2].collection.getChapterTitle(labels[2].token));
    model->scrollEvents.accept(labelLocation(3));
    EXPECT_EQ(shown.back().second, labelText(3));
    // A second subscriber shares the same stream.
    std::optional<TitleAndLabel> late;
    // The late subscriber must get the latest value during subscribe(); the next line dereferences
    // it without firing anything new.
    bag.add(model->pageIndicator().subscribe([&](const TitleAndLabel& value) { late = value; }));
    EXPECT_EQ(late->second, labelText(3));
}

TEST_F(ReaderNavigation, PageIndicatorOfABookWithoutLabelsShowsContents)
{
    open(false);
    std::optional<TitleAndLabel> shown;
    rx::DisposeBag bag;
    bag.add(model->pageIndicator().subscribe([&](const TitleAndLabel& value) { shown = value; }));
    bookModel->load();
    const std::size_t last = contents.size() - 1;
    // Without labels the indicator falls back to the contents entry that holds the location, here
    // the last one.
    model->navigationEvents.accept(inside(tocLocation(last)));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->first, contents[last]->collection.getTitle(contents[last]->token));
}

TEST_F(ReaderNavigation, NavigationSetsSliderAndNumericJumpTitles)
{
    open(true);
    bookModel->load();
    rx::PublishSubject<KRBookLocation> didNavigate;
    rx::PublishSubject<rx::Unit> cleared;
    rx::PublishSubject<KRBookLocation> didScroll;
    std::vector<KRBookLocation> backList;
    // The list is read when the event fires, not when the stream is built. Each step therefore
    // sets backList first and fires didNavigate after it.
    auto lists = didNavigate.asObservable().map([&](const KRBookLocation&) { return backList; });
    model->bindNavigation(
        didNavigate.asObservable(), cleared.asObservable(), lists, didScroll.asObservable());

    const std::size_t last = labels.size() - 1;
    // Page 3 (a numeric label) with a jump origin at the page after it.
    backList = { labelLocation(last) };
    didNavigate.onNext(labelLocation(2));
    EXPECT_EQ(model->navigationEvents.value(), labelLocation(2));
    // The slider stands at index over last index: with five labels, label 2 gives 2/4 = 0.5.
    EXPECT_FLOAT_EQ(model->_scrubberValue.value(), 2.0f / float(last));
    EXPECT_EQ(model->_canGoBack.value(), std::nullopt);
    // The jump origin lies after the current location, so the way back to it is the forward
    // button, and a numeric label gets the "Pg. " prefix.
    EXPECT_EQ(model->_canGoForward.value(), QStringLiteral("Pg. ") + labelText(last));
    EXPECT_EQ(model->_previousLocation.value(), labelLocation(last));

    // The roman front-matter label stays as it is.
    backList = { labelLocation(0) };
    didNavigate.onNext(labelLocation(last));
    // Now the origin lies before the current location, so the title moves to the back button and
    // the forward one is emptied.
    EXPECT_EQ(model->_canGoBack.value(), labelText(0));
    EXPECT_EQ(model->_canGoForward.value(), std::nullopt);
    EXPECT_FLOAT_EQ(model->_scrubberValue.value(), 1.0f);

    didScroll.onNext(inside(labelLocation(1)));
    EXPECT_EQ(model->scrollEvents.value(), inside(labelLocation(1)));
    // Scrolling moves the slider as navigation does, and a place inside label 1 counts as label 1.
    EXPECT_FLOAT_EQ(model->_scrubberValue.value(), 1.0f / float(last));

    cleared.onNext(rx::Unit());
    EXPECT_EQ(model->_canGoBack.value(), std::nullopt);
    EXPECT_EQ(model->_canGoForward.value(), std::nullopt);
    // Clearing the history empties both titles but leaves the previous location at its last value.
    EXPECT_EQ(model->_previousLocation.value(), labelLocation(0));

    backList.clear();
    // Plants a title first; otherwise an empty back list that changed nothing would pass the check
    // too.
    model->_canGoBack.accept(QStringLiteral("x"));
    didNavigate.onNext(labelLocation(1));
    EXPECT_EQ(model->_canGoBack.value(), std::nullopt);
}

TEST_F(ReaderNavigation, BooksWithoutLabelsTitleBothJumpsBackAndFlipOnScroll)
{
    open(false);
    bookModel->load();
    rx::PublishSubject<KRBookLocation> didNavigate;
    rx::PublishSubject<KRBookLocation> didScroll;
    std::vector<KRBookLocation> backList;
    auto lists = didNavigate.asObservable().map([&](const KRBookLocation&) { return backList; });
    // rx::never stands in for a stream this test does not need: it sends no value and does not
    // complete.
    model->bindNavigation(didNavigate.asObservable(), rx::never<rx::Unit>(), lists, didScroll.asObservable());

    const std::size_t last = contents.size() - 1;
    backList = { tocLocation(last) };
    didNavigate.onNext(tocLocation(0));
    // With no labels to name the origin, the title is "Back" in either direction; the button it
    // sits on tells the direction.
    EXPECT_EQ(model->_canGoForward.value(), QStringLiteral("Back"));
    EXPECT_EQ(model->_canGoBack.value(), std::nullopt);
    // The origin is the last entry. Scrolling past it puts it behind the reader, so the title
    // changes sides without a new navigation.
    didScroll.onNext(KRBookLocation(9999, 0));
    EXPECT_EQ(model->_canGoBack.value(), QStringLiteral("Back"));
    EXPECT_EQ(model->_canGoForward.value(), std::nullopt);
    EXPECT_FLOAT_EQ(model->_scrubberValue.value(), 1.0f);
}

TEST_F(ReaderNavigation, NavigationStopsReadAloudOnlyWhileItIsOn)
{
    open(true);
    rx::PublishSubject<KRBookLocation> didNavigate;
    rx::PublishSubject<KRBookLocation> didScroll;
    model->bindNavigation(didNavigate.asObservable(), rx::never<rx::Unit>(),
        rx::never<std::vector<KRBookLocation>>(), didScroll.asObservable());
    // Speech is running but the model's read-aloud switch is still off, so neither moving nor
    // scrolling may touch it.
    page->speech->speaking = true;
    didNavigate.onNext(KRBookLocation(1, 0));
    didScroll.onNext(KRBookLocation(1, 5));
    EXPECT_EQ(page->speech->calls, QStringList());

    model->_ttsIsOn.accept(true);
    didNavigate.onNext(KRBookLocation(2, 0));
    // Unpaused speech with automatic scrolling stops (the read-aloud model
    // applies its voice settings when it is made).
    page->speech->calls.removeAll("rate");
    page->speech->calls.removeAll("altText");
    EXPECT_EQ(page->speech->calls, QStringList({ "stop" }));
}

TEST_F(ReaderNavigation, SliderDragShowsToastsAndReleaseNavigates)
{
    open(true);
    bookModel->load();
    // Behaviour subjects send their current value on binding, so the model starts with slider 0,
    // not scrubbing and not released. None of that may show a toast.
    rx::BehaviorSubject<float> value(0.0f);
    rx::BehaviorSubject<bool> scrubbing(false);
    rx::BehaviorSubject<bool> released(false);
    model->bindScrubber(value.asObservable(), scrubbing.asObservable(), released.asObservable(),
        rx::never<rx::Unit>(), rx::never<rx::Unit>());
    EXPECT_EQ(model->_scrubbingToastText.value(), std::nullopt);

    // Releasing before any drag goes nowhere.
    released.onNext(true);
    EXPECT_TRUE(page->navigated.empty());

    // A drag starts with scrubbing on and released off; only values that arrive while scrubbing is
    // on count as scrub values.
    scrubbing.onNext(true);
    released.onNext(false);
    value.onNext(1.0f);
    const std::size_t last = labels.size() - 1;
    ASSERT_TRUE(model->_scrubbingToastText.value());
    EXPECT_EQ(model->_scrubbingToastText.value()->second, labelText(last));
    value.onNext(0.0f);
    EXPECT_EQ(model->_scrubbingToastText.value()->second, labelText(0));
    value.onNext(ReaderViewModel::fraction(2, labels.size()));
    // Scrubbing ends before the release arrives, so the model has to remember the last scrub value
    // to know where to go.
    scrubbing.onNext(false);
    released.onNext(true);

    EXPECT_EQ(model->_scrubbingToastText.value(), std::nullopt);
    // The drag passed the last and the first label, but only the place of release is navigated to,
    // and only once.
    EXPECT_EQ(page->navigated, std::vector<KRBookLocation>({ labelLocation(2) }));
    EXPECT_EQ(analytics->names(), QStringList({ "scrubber_change" }));

    // Values while not scrubbing are no scrub values.
    value.onNext(1.0f);
    EXPECT_EQ(model->_scrubbingToastText.value(), std::nullopt);
}

TEST_F(ReaderNavigation, SliderInABookWithoutLabelsNavigatesWithoutAnEvent)
{
    open(false);
    bookModel->load();
    rx::BehaviorSubject<float> value(0.0f);
    rx::BehaviorSubject<bool> scrubbing(false);
    rx::BehaviorSubject<bool> released(false);
    model->bindScrubber(value.asObservable(), scrubbing.asObservable(), released.asObservable(),
        rx::never<rx::Unit>(), rx::never<rx::Unit>());
    scrubbing.onNext(true);
    released.onNext(false);
    value.onNext(1.0f);
    scrubbing.onNext(false);
    released.onNext(true);
    ASSERT_EQ(page->navigated.size(), 1u);
    // Without labels, slider value 1 stands for the last contents entry.
    EXPECT_EQ(page->navigated[0], tocLocation(contents.size() - 1));
    EXPECT_TRUE(analytics->events.empty());
}

TEST_F(ReaderNavigation, GoToPageMatchesLabelsExactly)
{
    open(true);
    // Starts with an empty string, which the model receives on binding. An empty request is
    // ignored, with no navigation.
    rx::BehaviorSubject<QString> requests { QString() };
    model->bindGoToPage(requests.asObservable());
    // Before the labels arrive requests are dropped.
    requests.onNext(labelText(2));
    EXPECT_TRUE(page->navigated.empty());
    bookModel->load();

    const QString numeric = labelText(2);
    const QString roman = labelText(0);
    struct Case {
        QString typed;
        std::optional<KRBookLocation> destination;
    };
    // The text has to match a label character for character: a leading zero, a trailing space or
    // upper-case roman numerals make it a different page.
    const Case cases[] = {
        { numeric, labelLocation(2) },
        { QStringLiteral("0") + numeric, std::nullopt },
        { numeric + QStringLiteral(" "), std::nullopt },
        { roman, labelLocation(0) },
        { roman.toUpper(), std::nullopt },
    };
    for (const auto& c : cases) {
        // Both results are reset before each request, so an outcome of the previous case cannot
        // satisfy this one.
        page->navigated.clear();
        model->_errorMessages.accept(std::nullopt);
        requests.onNext(c.typed);
        if (c.destination) {
            EXPECT_EQ(page->navigated, std::vector<KRBookLocation>({ *c.destination }))
                << c.typed.toStdString();
            EXPECT_EQ(model->_errorMessages.value(), std::nullopt);
        } else {
            EXPECT_TRUE(page->navigated.empty()) << c.typed.toStdString();
            EXPECT_EQ(model->_errorMessages.value(),
                QStringLiteral("Page %1 doesn't exist in this title, please try another page.").arg(c.typed));
        }
    }
    page->navigated.clear();
    requests.onNext(QString());
    EXPECT_TRUE(page->navigated.empty());
}

TEST_F(ReaderNavigation, TheTestTextCrashesOnlyWithDeveloperOptions)
{
    open(true);
    bookModel->load();
    int crashes = 0;
    // Replaces the crash with a counter, so the test process survives and the calls can be
    // counted.
    model->testCrash = [&] { ++crashes; };
    rx::PublishSubject<QString> requests;
    model->bindGoToPage(requests.asObservable());

    requests.onNext(ReaderViewModel::testCrashText);
    EXPECT_EQ(crashes, 0);
    // With developer options off the text is looked up like any page, and the miss gives the usual
    // error message.
    EXPECT_TRUE(model->_errorMessages.value());

    model->developerOptionsEnabled = true;
    requests.onNext(ReaderViewModel::testCrashText);
    EXPECT_EQ(crashes, 1);
}

TEST_F(ReaderNavigation, PageRequestsStopReadAloudWhateverItsSwitch)
{
    open(true);
    bookModel->load();
    page->speech->speaking = true;
    // Called directly, with the read-aloud switch never turned on: unlike plain navigation, an
    // explicit page request stops speech either way.
    model->goToPage(labelText(1), labels);
    EXPECT_EQ(page->speech->calls.count("stop"), 1);
}

TEST_F(ReaderNavigation, PanelTabsOpenSwitchAndClose)
{
    open(true);
    using T = SplitViewControllerMasterVCType;
    using S = SplitViewControllerStatus;
    struct Case {
        // Tapping the tab that is open closes the panel but keeps the tab in the status. A tap on
        // another tab switches without closing, and with the panel closed any of the tapped tabs
        // opens it.
        S current;
        T tapped;
        S expected;
    };
    const Case cases[] = {
        { S::open(T::toc), T::toc, S::closed(T::toc) },
        { S::open(T::toc), T::notebook, S::open(T::notebook) },
        { S::closed(T::toc), T::toc, S::open(T::toc) },
        { S::closed(T::none), T::search, S::open(T::search) },
    };
    rx::PublishSubject<T> taps;
    model->bindTabSelection(taps.asObservable());
    for (const auto& c : cases) {
        model->_splitVCStatus.accept(c.current);
        int writes = 0;
        rx::DisposeBag bag;
        // The relay sends its current value on subscribing, and skip(1) drops it, so writes counts
        // just the changes made by the tap. The bag ends the subscription with each round, before
        // the next round sets its own status.
        bag.add(model->_splitVCStatus.asObservable().skip(1).subscribe([&](const S&) { ++writes; }));
        taps.onNext(c.tapped);
        EXPECT_EQ(model->_splitVCStatus.value(), c.expected);
        // Exactly one write: switching tabs must not pass through a closed state that the panel
        // would show.
        EXPECT_EQ(writes, 1);
    }
}

TEST_F(ReaderNavigation, ReadAloudModelIsMadeOnceAndCanSwitchReadAloudOff)
{
    open(true);
    model->_ttsIsOn.accept(true);
    auto tts = model->ttsViewModel();
    // The second request has to return the same object, so its state and its link to the switch
    // are kept.
    EXPECT_EQ(tts, model->ttsViewModel());
    EXPECT_TRUE(model->_ttsIsOn.value());

    // The read-aloud model applies its voice settings when it is made.
    page->speech->calls.clear();
    page->speech->speaking = true;
    // Sending true while the switch is already on must cause no speech command.
    model->_ttsIsOn.accept(true);
    EXPECT_TRUE(page->speech->calls.isEmpty());

    tts->_shouldTurnOffTTS.accept(rx::Unit());
    EXPECT_FALSE(model->_ttsIsOn.value());
    // Switched off: the speech stops and scrolls with the page again.
    EXPECT_EQ(page->speech->calls, QStringList({ "stop", "enableAutoScroll" }));
}
