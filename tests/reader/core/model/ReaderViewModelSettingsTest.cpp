/*
 * Checks how a reader view model keeps a book's display settings in a user's storage, applies them
 * to the page when it is made, and handles later changes. Tests that start from stored values or
 * page controls put them in place before make(), because opening reads them during construction.
 * Later changes arrive through subjects handed to the bind methods or through direct calls. The
 * results are then read from the scripted page's records, the model's saved getters and the
 * recorded analytics events. Models made in one test share the fixture's page, book and storage
 * unless the test passes others, so a second make() acts like opening the same book again.
 */
#include "reader/core/model/ReaderModelTestSupport.h"

#include <QFile>

using namespace reader;
using namespace readertest;

namespace {

const QString userId = QStringLiteral("user-guid-1");

class ReaderSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The logger is shared by the whole process, so each test starts with a new one. It has to
        // be replaced before the recorder is registered, or the recorder would sit on the logger
        // that is thrown away.
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
        analytics = std::make_shared<RecordingAnalytics>();
        shell::AnalyticsLogger::shared()->registerLogger(analytics);
        // The flag gives a book with page labels, which TheListThatFitsTheBookIsSet relies on when
        // it uses bookModel as its labelled case.
        book = openBook(true);
        bookModel = std::make_shared<BookModel>(book);
        page = std::make_shared<ScriptedPageView>();
    }
    void TearDown() override
    {
        // Swapping the logger again detaches this test's recorder from the shared state, so events
        // sent by later tests do not reach it.
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
    }

    // A null root means the fixture's own storage. A model without storage therefore cannot be
    // made here and has to come from makeReaderViewModel() directly.
    std::shared_ptr<ReaderViewModel> make(std::shared_ptr<StorageEntityProtocol> root = {})
    {
        return makeReaderViewModel(bookModel, page, root ? root : storage.root, userId);
    }
    // Settings lie two levels below the root, first the user and then the entity. Asking for a
    // missing entity creates it, so tests can also use this to check that nothing was written.
    std::shared_ptr<StorageEntityProtocol> entity(const QString& name)
    {
        return storage.root->getOrCreateChild(userId)->getOrCreateChild(name);
    }
    // The book identifier follows the prefix with no separator, which is how one entity holds the
    // same setting for several books.
    QString key(const QString& prefix) const { return prefix + book->identifier(); }
    // The page has no content controls until this runs. Call it before make() when opening is
    // expected to use them; the flag is what the model later shows as
    // showPublisherContentControls.
    void withControls(bool enabled)
    {
        page->controls = std::make_unique<FakeContentControls>();
        page->controls->enabled = enabled;
    }

    Storage storage;
    std::shared_ptr<RecordingAnalytics> analytics;
    std::shared_ptr<BookProtocol> book;
    std::shared_ptr<BookModel> bookModel;
    std::shared_ptr<ScriptedPageView> page;
};

} // namespace

TEST_F(ReaderSettings, StoredValuesReadThroughTheirRules)
{
    struct Case {
        const char* what;
        QString entityName;
        QString prefix;
        double stored;
        // An empty value means the stored number is refused and the getter reports nothing, rather
        // than rounding it to a permitted one.
        std::optional<double> expected;
    };
    // Each setting has a refused value below accepted ones: line height 1.25 reads as none while
    // 1.5 and 2.0 come back unchanged, and margin 2.0 reads as none while 2.5 and 5.0 come back.
    const Case cases[] = {
        { "line height 1.5", ReaderViewModel::lineHeightEntity, ReaderViewModel::bookContentLineHeightKey,
            1.5, 1.5 },
        { "line height 1.25", ReaderViewModel::lineHeightEntity, ReaderViewModel::bookContentLineHeightKey,
            1.25, std::nullopt },
        { "line height 2.0", ReaderViewModel::lineHeightEntity, ReaderViewModel::bookContentLineHeightKey,
            2.0, 2.0 },
        { "margin 2.5", ReaderViewModel::marginEntity, ReaderViewModel::bookContentMarginKey, 2.5, 2.5 },
        { "margin 2.0", ReaderViewModel::marginEntity, ReaderViewModel::bookContentMarginKey, 2.0,
            std::nullopt },
        { "margin 5.0", ReaderViewModel::marginEntity, ReaderViewModel::bookContentMarginKey, 5.0, 5.0 },
    };
    for (const auto& c : cases) {
        // A new storage for each case keeps a value written by an earlier case from being read in
        // a later one.
        Storage fresh;
        fresh.root->getOrCreateChild(userId)
            ->getOrCreateChild(c.entityName)
            ->setFloat(c.stored, key(c.prefix));
        auto model = make(fresh.root);
        const auto read
            = c.entityName == ReaderViewModel::marginEntity ? model->savedMargin() : model->savedLineHeight();
        EXPECT_EQ(read, c.expected) << c.what;
    }
}

TEST_F(ReaderSettings, TextSizeZeroReadsAsNoneAndLeavesThePageAlone)
{
    // A stored 0 is treated like a missing size: the getter answers -1 and opening sends no size
    // to the page.
    entity(ReaderViewModel::textSizeEntity)->setInt(0, key(ReaderViewModel::bookContentTextSize));
    auto model = make();
    EXPECT_EQ(model->savedTextSize(), -1);
    EXPECT_TRUE(page->textSizesSet.empty());

    // The same key is overwritten and the same page is reused. The list holding just 6 thus also
    // shows that the first model never set a size.
    entity(ReaderViewModel::textSizeEntity)->setInt(6, key(ReaderViewModel::bookContentTextSize));
    auto second = make();
    EXPECT_EQ(second->savedTextSize(), 6);
    EXPECT_EQ(page->textSizesSet, std::vector<int>({ 6 }));
}

TEST_F(ReaderSettings, OpeningAppliesStoredSwitchesToThePage)
{
    entity(ReaderViewModel::fastHighlightingEntity)
        ->setBool(true, key(ReaderViewModel::bookFastHighlightingKey));
    entity(ReaderViewModel::facingPagesEntity)->setBool(true, key(ReaderViewModel::bookFacingPagesKey));
    entity(ReaderViewModel::verticalSwipeEntity)->setBool(true, key(ReaderViewModel::bookVerticalSwipeKey));
    entity(ReaderViewModel::continuousScrollingEntity)
        ->setBool(true, key(ReaderViewModel::bookContinuousScrollingKey));

    auto model = make();
    EXPECT_EQ(page->fastHighlight, true);
    EXPECT_EQ(page->preferFacing, true);
    EXPECT_EQ(page->vertical, true);
    EXPECT_TRUE(model->_isContinuousScrollingOn.value());
    // Opening does not switch the page's scrolling itself.
    EXPECT_FALSE(page->continuous);
}

TEST_F(ReaderSettings, SwitchesThePageCannotHonourStayOff)
{
    entity(ReaderViewModel::facingPagesEntity)->setBool(true, key(ReaderViewModel::bookFacingPagesKey));
    entity(ReaderViewModel::continuousScrollingEntity)
        ->setBool(true, key(ReaderViewModel::bookContinuousScrollingKey));
    // The page's limits must be set before make(), since opening asks for them. Both switches are
    // stored as true, so the off state comes from the page and not from storage.
    page->facingPossible = false;
    page->continuousPossible = false;
    auto model = make();
    EXPECT_FALSE(page->preferFacing);
    EXPECT_FALSE(model->_isContinuousScrollingOn.value());
    EXPECT_EQ(page->vertical, false);
    // The page's record is an optional, and an empty one does not equal false. The check therefore
    // needs opening to pass on an explicit off even though nothing is stored.
    EXPECT_EQ(page->fastHighlight, false);
}

TEST_F(ReaderSettings, ApplyingStoredContentSettingsFillsGapsWithDefaults)
{
    withControls(false);
    // 1.25 is a refused line height, so it counts as a gap. The setAll values are font, line
    // height, margin and mode: font 0, line height 1 and margin 1 are filled in, and just the mode
    // 2 comes from storage.
    entity(ReaderViewModel::lineHeightEntity)->setFloat(1.25, key(ReaderViewModel::bookContentLineHeightKey));
    entity(ReaderViewModel::modeEntity)->setInt(2, key(ReaderViewModel::bookContentModeKey));
    // The model is dropped at once because the call under test happens while it is being made.
    make();
    EXPECT_EQ(page->controls->calls, QStringList({ "setAll 0 1 1 2" }));
}

TEST_F(ReaderSettings, PublisherValuesGoBackToThePublisherControls)
{
    withControls(true);
    // Nothing is stored here, so the values set on the controls are the source. Opening reads them
    // and hands the same four back in one setAll call.
    page->controls->font = 3;
    page->controls->lineHeight = 1.5f;
    page->controls->margin = 2.5f;
    page->controls->mode = 1;
    auto model = make();
    EXPECT_TRUE(model->showPublisherContentControls);
    EXPECT_EQ(page->controls->calls, QStringList({ "setAll 3 1.5 2.5 1" }));
}

TEST_F(ReaderSettings, NothingStoredAndNoPublisherSettingsLeavesTheControlsAlone)
{
    withControls(false);
    auto model = make();
    // With no stored value and the publisher controls disabled there is no setAll call at all, not
    // even one with defaults. savedFont() still answers 0, so hasContentSettings() is the way to
    // tell that nothing is stored.
    EXPECT_TRUE(page->controls->calls.isEmpty());
    EXPECT_FALSE(model->hasContentSettings());
    EXPECT_EQ(model->savedFont(), 0);
    EXPECT_FALSE(model->savedMode());
}

TEST_F(ReaderSettings, TextSizeChangesAreLoggedStoredAndRepeatsDropped)
{
    auto model = make();
    rx::PublishSubject<int> sizes;
    model->bindTextSize(sizes.asObservable());
    // The first 5 logs an increase, the second is dropped before it reaches the page, and 2 logs a
    // decrease because it is below 5. Two sizes and two events remain from three values.
    sizes.onNext(5);
    sizes.onNext(5);
    sizes.onNext(2);
    EXPECT_EQ(page->textSizesSet, std::vector<int>({ 5, 2 }));
    EXPECT_EQ(analytics->names(), QStringList({ "font_increase", "font_decrease" }));
    EXPECT_EQ(analytics->events[0].second.value("qzid").toString(), book->metadata()->getBookIdentifier());
    EXPECT_EQ(model->savedTextSize(), 2);

    // The same size again from a command: no event, still set and stored.
    model->setTextSize(2);
    EXPECT_EQ(analytics->events.size(), 2u);
    EXPECT_EQ(page->textSizesSet.back(), 2);
}

TEST_F(ReaderSettings, ContentBindingsApplyStoreAndAnnounce)
{
    withControls(false);
    auto model = make();
    int changes = 0;
    rx::DisposeBag bag;
    // skip(1) passes over the value delivered on subscribing, so the counter sees later
    // announcements alone. Four values are sent below but the repeated margin is dropped, which
    // leaves 3.
    bag.add(model->_contentControlsChanged.asObservable().skip(1).subscribe([&](rx::Unit) { ++changes; }));

    rx::PublishSubject<float> margins;
    rx::PublishSubject<int> modes;
    rx::PublishSubject<float> lineHeights;
    model->bindMargin(margins.asObservable());
    model->bindMode(modes.asObservable());
    model->bindLineHeight(lineHeights.asObservable());
    margins.onNext(2.5f);
    margins.onNext(2.5f);
    modes.onNext(3);
    lineHeights.onNext(2.0f);

    EXPECT_EQ(page->controls->calls, QStringList({ "setPageMargin 2.5", "setMode 3", "setLineHeight 2" }));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(model->savedMargin(), 2.5);
    EXPECT_EQ(model->savedMode(), 3);
    EXPECT_EQ(model->savedLineHeight(), 2.0);
}

TEST_F(ReaderSettings, ContentBindingsDoNothingWithoutControls)
{
    // Without withControls() the page has no controls, so a mode or font has nowhere to be applied
    // and must not be stored either.
    auto model = make();
    rx::PublishSubject<int> modes;
    model->bindMode(modes.asObservable());
    modes.onNext(1);
    model->selectFont(2);
    // The raw attributes are checked because savedFont() gives 0 both for a stored 0 and for no
    // font.
    EXPECT_FALSE(entity(ReaderViewModel::modeEntity)->hasAttribute(key(ReaderViewModel::bookContentModeKey)));
    EXPECT_FALSE(entity(ReaderViewModel::fontEntity)->hasAttribute(key(ReaderViewModel::bookContentFontKey)));
}

TEST_F(ReaderSettings, BindingAgainDropsTheEarlierBinding)
{
    auto model = make();
    rx::PublishSubject<int> first;
    rx::PublishSubject<int> second;
    model->bindTextSize(first.asObservable());
    model->bindTextSize(second.asObservable());
    // If the first binding were still alive, 7 would appear in the page's list ahead of 6.
    first.onNext(7);
    second.onNext(6);
    EXPECT_EQ(page->textSizesSet, std::vector<int>({ 6 }));
}

TEST_F(ReaderSettings, FastHighlightingIsHandledEveryTime)
{
    auto model = make();
    rx::PublishSubject<bool> values;
    model->bindFastHighlighting(values.asObservable());
    values.onNext(true);
    // Emptying the record makes the second true visible: it can come back only if the model
    // applies an equal value again. Text size differs here, as its binding drops repeats.
    page->fastHighlight.reset();
    values.onNext(true);
    EXPECT_EQ(page->fastHighlight, true);
    EXPECT_TRUE(model->savedFastHighlighting());
}

TEST_F(ReaderSettings, ContinuousScrollingIgnoresTheValueCurrentAtBinding)
{
    auto model = make();
    // A BehaviorSubject replays its current value to a new subscriber. The binding has to pass
    // over that false, or merely binding would switch the page and log an event.
    rx::BehaviorSubject<bool> toggle(false);
    model->bindContinuousScrolling(toggle.asObservable());
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_FALSE(page->continuous);

    toggle.onNext(true);
    EXPECT_EQ(page->continuous, true);
    EXPECT_TRUE(model->_isContinuousScrollingOn.value());
    EXPECT_TRUE(model->savedContinuousScrolling());
    ASSERT_EQ(analytics->names(), QStringList({ "cscroll_on" }));
    EXPECT_EQ(analytics->events[0].second.value("content").toString(), "pdf");

    toggle.onNext(false);
    EXPECT_EQ(analytics->names().last(), "cscroll_off");
    EXPECT_FALSE(model->savedContinuousScrolling());
}

TEST_F(ReaderSettings, SelectFontTakesTheFontAtTheRowsPosition)
{
    withControls(false);
    auto model = make();
    for (int row = 0; row < model->fontItems.size(); ++row) {
        model->selectFont(row);
        // Row and font number coincide, so each row is expected back unchanged from both the
        // controls and the storage.
        EXPECT_EQ(page->controls->font, row) << row;
        EXPECT_EQ(model->savedFont(), row) << row;
    }
    // A row the chooser does not have changes nothing.
    page->controls->calls.clear();
    // This holds only while fontItems has at most seven entries; with more, 7 would be a real row.
    model->selectFont(7);
    EXPECT_TRUE(page->controls->calls.isEmpty());
}

TEST_F(ReaderSettings, ResetRemovesOnlyThisBooksContentKeys)
{
    withControls(true);
    auto model = make();
    model->selectFont(4);
    rx::PublishSubject<int> modes;
    model->bindMode(modes.asObservable());
    modes.onNext(2);
    model->setTextSize(7);
    model->setFacingPages(true);
    rx::PublishSubject<bool> fast;
    model->bindFastHighlighting(fast.asObservable());
    fast.onNext(true);
    // Another book's font in the same entity. It would be lost if reset cleared the whole entity
    // or matched keys by prefix alone.
    entity(ReaderViewModel::fontEntity)->setInt(5, QStringLiteral("BookContentFontother-book"));
    // The controls were enabled when the model was made. Turning them off now shows that reset
    // reads the flag afresh instead of keeping the old answer.
    page->controls->enabled = false;

    rx::PublishSubject<rx::Unit> resets;
    model->bindResetToDefault(resets.asObservable());
    resets.onNext(rx::Unit());

    EXPECT_EQ(page->controls->calls.last(), "reset");
    EXPECT_FALSE(model->showPublisherContentControls);
    // The page gets the default size while the saved size reads -1, so reset applies the default
    // without storing it.
    EXPECT_EQ(page->size, ReaderViewModel::defaultTextSize);
    EXPECT_EQ(model->savedTextSize(), -1);
    EXPECT_FALSE(model->savedMode());
    EXPECT_FALSE(entity(ReaderViewModel::fontEntity)->hasAttribute(key(ReaderViewModel::bookContentFontKey)));
    EXPECT_EQ(entity(ReaderViewModel::fontEntity)->getInt("BookContentFontother-book"), 5);
    // Fast highlighting and facing pages are not content settings, so they survive the reset.
    EXPECT_TRUE(model->savedFastHighlighting());
    EXPECT_TRUE(
        entity(ReaderViewModel::facingPagesEntity)->getBool(key(ReaderViewModel::bookFacingPagesKey)));
    EXPECT_EQ(analytics->names().last(), "CC_Reset");
}

TEST_F(ReaderSettings, ResetWithoutControlsOnlyLogs)
{
    auto model = make();
    model->setTextSize(6);
    rx::PublishSubject<rx::Unit> resets;
    model->bindResetToDefault(resets.asObservable());
    resets.onNext(rx::Unit());
    // Without controls the reset leaves even the text size alone, though the page could take one;
    // the event is still logged.
    EXPECT_EQ(page->size, 6);
    EXPECT_EQ(analytics->names().last(), "CC_Reset");
}

TEST_F(ReaderSettings, FitCommandsFitAndLog)
{
    auto model = make();
    model->fitWidth();
    model->fitHeight();
    EXPECT_EQ(page->fitWidthCount, 1);
    EXPECT_EQ(page->fitHeightCount, 1);
    // Both commands log the same event name, so the page's two counters are what tells them apart.
    EXPECT_EQ(analytics->names(), QStringList({ "fit_to_screen", "fit_to_screen" }));
}

TEST_F(ReaderSettings, WithoutUserStorageChangesApplyButNothingIsStored)
{
    // make() would replace the null root with the fixture's storage, so the model is made
    // directly.
    auto model = makeReaderViewModel(bookModel, page, nullptr, userId);
    EXPECT_FALSE(model->userLevelStorage);
    model->setTextSize(6);
    model->setFacingPages(true);
    EXPECT_EQ(page->size, 6);
    EXPECT_EQ(page->preferFacing, true);
    EXPECT_EQ(model->savedTextSize(), -1);
    EXPECT_FALSE(model->savedFastHighlighting());
}

TEST_F(ReaderSettings, SettingsAreKeptPerBook)
{
    auto model = make();
    model->setTextSize(6);
    auto otherBook = std::make_shared<BookModel>(openBook(true, "9780000000099"));
    // Root and user are the same as for the first model, which leaves the book identifier as the
    // only thing that separates the stored sizes.
    auto other = makeReaderViewModel(otherBook, std::make_shared<ScriptedPageView>(), storage.root, userId);
    EXPECT_EQ(other->savedTextSize(), -1);
    // A new model for the first book reads 6 again, so the size lives in storage and not in the
    // model that set it.
    EXPECT_EQ(make()->savedTextSize(), 6);
}

TEST_F(ReaderSettings, OnlyLaterDestinationsAreNavigatedTo)
{
    auto model = make();
    model->_navigationDestination.accept(KRBookLocation(1, 0));
    model->_navigationDestination.accept(std::nullopt);
    model->_navigationDestination.accept(KRBookLocation(1, 0));
    // The empty destination leads to no navigation, and the equal location after it is not treated
    // as a repeat. Two entries also mean that the value present at opening was not navigated to.
    EXPECT_EQ(page->navigated, std::vector<KRBookLocation>({ KRBookLocation(1, 0), KRBookLocation(1, 0) }));
}

TEST_F(ReaderSettings, TheListThatFitsTheBookIsSet)
{
    auto plainBook = std::make_shared<BookModel>(openBook(false, "9780000000020"));
    const struct {
        const char* what;
        std::shared_ptr<BookModel> book;
        bool labelled;
    } cases[] = { { "labelled", bookModel, true }, { "plain", plainBook, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = makeReaderViewModel(c.book, std::make_shared<ScriptedPageView>(), storage.root, userId);
        ASSERT_TRUE(model->pageLabels);
        ASSERT_TRUE(model->flattenedTOCItems);
        // These stay empty until a list arrives, which separates a list that was never given from
        // one given empty.
        std::optional<std::size_t> labels;
        std::optional<std::size_t> items;
        rx::DisposeBag bag;
        bag.add(model->pageLabels->subscribe([&](const PageLabelItemList& list) { labels = list.size(); }));
        bag.add(model->flattenedTOCItems->subscribe(
            [&](const TableOfContentsItemList& list) { items = list.size(); }));
        // Loading starts after both subscriptions are in place, so a list delivered during the
        // load is caught.
        c.book->load();
        // Only the list that fits the book is given, and it is not empty.
        EXPECT_EQ(bool(labels), c.labelled);
        EXPECT_EQ(bool(items), !c.labelled);
        // value_or(0) turns a missing list into a failed comparison instead of an exception.
        EXPECT_GT(c.labelled ? labels.value_or(0) : items.value_or(0), 0u);
    }
}
