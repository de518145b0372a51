/*
 * Exercises the views that draw panel rows, both inside a real panel and standing alone. The panel
 * tests hand row models to the panel, let the table build the views, and then watch the models'
 * subjects for button presses reported as a row index and a button. The standalone tests call
 * configure() with plain values and read back constraints, colours, hidden flags and key handling.
 * Hover tests run on a test scheduler installed as the main clock, so delayed work happens only
 * when a test advances it. Several tests configure one view twice, because a reused row must drop
 * what its previous use left behind.
 */
#include "PanelTestSupport.h"

#include "platform/assets/AssetCatalog.h"
#include "popups/Popups.h"
#include "reader/navigation/model/BookmarkMenuCoordinator.h"
#include "reader/panels/ChapterHeaderCellView.h"
#include "reader/panels/DatedInfoCellView.h"
#include "reader/panels/NullScreenCellView.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/views/Layer.h"
#include "toolkit/views/TrackingArea.h"

#include <QEnterEvent>

using namespace panels;
using namespace panelstest;

namespace {

// The row-view builder: one row per kind, and what each connects.
struct KindCase {
    const char* name;
    PanelViewModelItemType type;
    // Compared with the Qt meta-object's class name, which includes the namespace.
    const char* viewClass;
    bool leadingImage;
    bool trailingImage;
    // States whether a click on the button must reach the model's subject. A button can exist in
    // the view and still be left unconnected.
    bool leadingConnected;
    bool trailingConnected;
};

// PanelFixture is already a test fixture, so only the parameter interface is mixed in.
// TestWithParam would bring in a second Test base.
class RowBuilder : public PanelFixture, public ::testing::WithParamInterface<KindCase> { };

TEST_P(RowBuilder, MakesTheRowViewAndConnectsItsButtons)
{
    const KindCase& c = GetParam();
    // Three text rows go first so that the row under test sits at index 3, which cannot be
    // confused with the replayed -1 or with a default of 0.
    auto rows = textRows({ "zero", "one", "two" });
    auto row = PanelViewModel::make();
    row->itemType = c.type;
    row->mainText = text("Row");
    if (c.leadingImage)
        row->leadingImage = image();
    if (c.trailingImage)
        row->trailingImage = image();
    rows.push_back(row);
    // All three lists are subscribed before the panel gets its rows, so announcements made while
    // views are being built are caught. Each list therefore starts with one replayed entry, and
    // only entries beyond the first show that something was connected.
    std::vector<PanelRowButton> leading;
    std::vector<PanelRowButton> trailing;
    std::vector<PanelRowButton> bindable;
    row->_leadingButtonSelected.asObservable()
        .subscribe([&](const PanelRowButton& b) { leading.push_back(b); })
        .disposed(bag);
    row->_trailingButtonSelected.asObservable()
        .subscribe([&](const PanelRowButton& b) { trailing.push_back(b); })
        .disposed(bag);
    row->_trailingButtonBindable.asObservable()
        .subscribe([&](const PanelRowButton& b) { bindable.push_back(b); })
        .disposed(bag);
    panel->setPanelViewItems(rows);
    show();

    QWidget* view = table()->viewAtRow(3);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->metaObject()->className(), c.viewClass);
    EXPECT_EQ(static_cast<toolkit::PanelCellView*>(view)->borderColor(), panel->selectionColor);

    // These stay null for kinds without such a button: text and empty-state rows have neither, and
    // a chapter header offers only a trailing one. The clicks below skip null pointers.
    QAbstractButton* leadingButton = nullptr;
    QAbstractButton* trailingButton = nullptr;
    if (auto* dated = qobject_cast<DatedInfoCellView*>(view)) {
        leadingButton = dated->leadingButton;
        trailingButton = dated->trailingButton;
    } else if (auto* state = qobject_cast<toolkit::StateButtonCellView*>(view)) {
        leadingButton = state->leadingButton;
        trailingButton = state->trailingButton;
    } else if (auto* chapter = qobject_cast<ChapterHeaderCellView*>(view)) {
        trailingButton = chapter->trailingButton;
    }
    // Every view made for the row is announced (the panel reloads when it
    // appears); the last one is the view shown.
    EXPECT_EQ(bindable.size() > 1, c.trailingConnected);
    // The model must announce the very button that sits in the visible view. A pointer from an
    // earlier, replaced view would fail the second check.
    if (c.trailingConnected) {
        EXPECT_EQ(bindable.back().first, 3);
        EXPECT_EQ(bindable.back().second, trailingButton) << "made with the view";
    }
    // click() also works on a hidden button, so in the "stateButtonNoImages" case both buttons are
    // pressed and the silence proves that neither is connected.
    if (leadingButton)
        leadingButton->click();
    if (trailingButton)
        trailingButton->click();
    // Two entries are the replayed value plus one click, and one entry is the replay alone. A size
    // of 3 would mean that a single click was reported twice.
    EXPECT_EQ(leading.size(), c.leadingConnected ? 2u : 1u);
    EXPECT_EQ(trailing.size(), c.trailingConnected ? 2u : 1u);
    if (c.trailingConnected) {
        EXPECT_EQ(trailing.back().first, 3);
        EXPECT_EQ(trailing.back().second, trailingButton);
    }
    if (c.leadingConnected) {
        EXPECT_EQ(leading.back(), (PanelRowButton { 3, leadingButton }));
    }
}

// The cases without images show that, for state buttons and chapter headers, a button is connected
// only when the model carries an image for it.
INSTANTIATE_TEST_SUITE_P(Kinds, RowBuilder,
    ::testing::Values(KindCase { "datedInfo", PanelViewModelItemType::datedInfo, "panels::DatedInfoCellView",
                          true, true, true, true },
        KindCase { "stateButton", PanelViewModelItemType::stateButton, "toolkit::StateButtonCellView", true,
            true, true, true },
        KindCase { "stateButtonNoImages", PanelViewModelItemType::stateButton, "toolkit::StateButtonCellView",
            false, false, false, false },
        KindCase { "chapterHeader", PanelViewModelItemType::chapterHeader, "panels::ChapterHeaderCellView",
            false, true, false, true },
        KindCase { "chapterHeaderNoButton", PanelViewModelItemType::chapterHeader,
            "panels::ChapterHeaderCellView", false, false, false, false },
        KindCase { "textOnly", PanelViewModelItemType::textOnly, "toolkit::TextOnlyCellView", false, false,
            false, false },
        KindCase { "nullScreen", PanelViewModelItemType::nullScreen, "panels::NullScreenCellView", false,
            false, false, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelFixture, AKindWithoutARegisteredViewGetsNoView)
{
    // Removes the view for one kind only. Row 0 must still get its text view, so a missing
    // registration costs that row alone and not the whole table.
    panel->tableView->unregisterRowView(DatedInfoCellView::identifier);
    PanelViewModel::DatedInfo dated;
    dated.mainText = text("Bookmark");
    auto rows = textRows({ "zero" });
    rows.push_back(PanelViewModel::make()->datedInfo(dated));
    panel->setPanelViewItems(rows);
    flush();
    EXPECT_NE(table()->viewAtRow(0), nullptr);
    EXPECT_EQ(table()->viewAtRow(1), nullptr);
}

// Dated-info rows.

class DatedRow : public ::testing::Test {
protected:
    // The hover delay runs on this clock, so it has to be installed before a row is hovered.
    void SetUp() override { platform::MainClock::install(&scheduler); }
    // Uninstalled before the scheduler member is destroyed, so the global clock is not left
    // pointing at a dead object.
    void TearDown() override { platform::MainClock::install(nullptr); }

    // A full hover row, used as the starting point by most tests below. It leaves hoverDelay,
    // context, delegate and appConfig at their defaults, and tests that need them set them on the
    // copy.
    DatedInfoCellView::Values bookmarkValues()
    {
        DatedInfoCellView::Values v;
        v.leadingText = text("12");
        v.mainText = text("Chapter 2: Cells");
        v.date = text("Dec 19");
        v.time = text("9:41 AM");
        v.trailingImage = image(QColor("#CC313D"));
        v.trailingImageToolTip = QStringLiteral("Delete Bookmark");
        v.showOnHover = true;
        v.bottomLineIndent = 8;
        return v;
    }

    // The event is delivered directly and synchronously, so the tests do not depend on where the
    // real pointer is.
    void enter(DatedInfoCellView& row)
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&row, &event);
    }
    void leave(DatedInfoCellView& row)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&row, &event);
    }

    rx::TestScheduler scheduler;
};

// Each case fills at most one item of the right column, so the margin can be traced to that item.
struct TrailingMarginCase {
    const char* name;
    bool date;
    bool time;
    bool trailingImage;
    double margin;
};

class DatedRowMargins : public DatedRow, public ::testing::WithParamInterface<TrailingMarginCase> { };

TEST_P(DatedRowMargins, TheMainTextMakesRoomForTheRightColumn)
{
    DatedInfoCellView row;
    DatedInfoCellView::Values v;
    v.mainText = text("Main");
    if (GetParam().date)
        v.date = text("Dec 19");
    if (GetParam().time)
        v.time = text("9:41");
    if (GetParam().trailingImage)
        v.trailingImage = image();
    row.configure(v);
    EXPECT_EQ(row.mainTextFieldTrailingConstraint, GetParam().margin);
    // No leading text is set here. The values from bookmarkValues(), which do set one, give 60 in
    // the next test.
    EXPECT_EQ(row.textOnlyLeadingConstraint, 14);
    EXPECT_EQ(row.backgroundColor(), QColor("#FFFFFF")) << "no highlight colour gives a white row";
}

// Any single item widens the margin from 16 to 65; the date, the time and the button each reserve
// the same room.
INSTANTIATE_TEST_SUITE_P(Columns, DatedRowMargins,
    ::testing::Values(TrailingMarginCase { "none", false, false, false, 16 },
        TrailingMarginCase { "date", true, false, false, 65 },
        TrailingMarginCase { "time", false, true, false, 65 },
        TrailingMarginCase { "button", false, false, true, 65 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatedRow, HoverSwapsDateAndTimeForTheButton)
{
    DatedInfoCellView row;
    auto v = bookmarkValues();
    // Dropping the time checks that the end of a hover restores only the fields that had content,
    // instead of showing both.
    v.time.reset();
    row.configure(v);
    row.show();
    EXPECT_EQ(row.textOnlyLeadingConstraint, 60);
    EXPECT_TRUE(row.trailingButton->isHidden());
    EXPECT_EQ(row.trailingButton->focusPolicy(), Qt::NoFocus) << "the keyboard skips a hover button";
    EXPECT_FALSE(row.dateField->isHidden());
    EXPECT_TRUE(row.timeField->isHidden());
    // One area is what delivers enter and leave to the row. None would disable hovering.
    ASSERT_EQ(toolkit::TrackingAreas::of(&row).size(), 1);
    EXPECT_EQ(toolkit::TrackingAreas::of(&row).front().options, 641u);

    enter(row);
    EXPECT_TRUE(row.trailingButton->isHidden()) << "shown on the next turn of the loop";
    // Even with the default delay the button is shown by a scheduled task, not inside the enter
    // handler, so the clock has to move before anything changes.
    scheduler.advanceBy(1);
    EXPECT_FALSE(row.trailingButton->isHidden());
    EXPECT_FALSE(row.dividerLine->isHidden());
    EXPECT_TRUE(row.dateField->isHidden());
    EXPECT_EQ(row.layer()->backgroundColor(), QColor("#ECECEC"));
    testsupport::saveScreenshot(&row, "dated-row-hover");

    // Leaving takes effect at once: the checks below pass without advancing the clock.
    leave(row);
    EXPECT_TRUE(row.trailingButton->isHidden());
    EXPECT_FALSE(row.dateField->isHidden());
    EXPECT_TRUE(row.timeField->isHidden()) << "a row without a time keeps it hidden";
    EXPECT_EQ(row.layer()->backgroundColor(), QColor("#FFFFFF"));
}

TEST_F(DatedRow, LeavingBeforeTheDelayShowsNothing)
{
    DatedInfoCellView row;
    auto v = bookmarkValues();
    v.hoverDelay = 0.5;
    row.configure(v);
    enter(row);
    // Leaving at 200 comes before the 0.5 delay has run out. The further 1000 goes well past it,
    // so a task that was not cancelled would show the button and fail the test.
    scheduler.advanceBy(200);
    leave(row);
    scheduler.advanceBy(1000);
    EXPECT_TRUE(row.trailingButton->isHidden());
}

TEST_F(DatedRow, AReusedRowDropsAPendingHover)
{
    DatedInfoCellView row;
    auto v = bookmarkValues();
    v.hoverDelay = 0.5;
    row.configure(v);
    enter(row);
    // Reconfigured while the hover is still pending and with no leave event in between, as happens
    // when a view is handed to another item. configure() itself has to cancel the task, or the
    // button would appear over the new item's date.
    row.configure(bookmarkValues());
    scheduler.advanceBy(1000);
    EXPECT_TRUE(row.trailingButton->isHidden());
    EXPECT_FALSE(row.dateField->isHidden());
}

TEST_F(DatedRow, WithoutHoverTheButtonStaysAndTakesFocus)
{
    DatedInfoCellView row;
    auto v = bookmarkValues();
    v.showOnHover = false;
    row.configure(v);
    EXPECT_FALSE(row.trailingButton->isHidden());
    // A permanent button is reachable by keyboard, unlike one that appears only on hover, and it
    // needs no tracking area.
    EXPECT_EQ(row.trailingButton->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(toolkit::TrackingAreas::of(&row).isEmpty());
    // A reconfigured row drops the hover area of its previous use.
    v.showOnHover = true;
    row.configure(v);
    // Configured twice on purpose: areas must be replaced and not added, or the count would be 2.
    row.configure(v);
    EXPECT_EQ(toolkit::TrackingAreas::of(&row).size(), 1);
}

// Stands in for the bookmarks screen and records the token of each bookmark it is asked to open,
// so the test can tell which one arrived.
class FakeBookmarks : public QObject, public navigation::BookmarksViewControllerProtocol {
public:
    void goToBookmark(const std::shared_ptr<navigation::BookmarkViewModel>& bookmark) override
    {
        visited.push_back(bookmark->token);
    }
    std::vector<int> visited;
};

// Records deletions by token, which keeps them apart from visits recorded by the other fake.
class FakeCollection : public navigation::BookmarkCollectionProtocol {
public:
    void deleteBookmark(int token) override { deleted.push_back(token); }
    std::vector<int> deleted;
};

TEST_F(DatedRow, ReturnOnABookmarkRowOpensItsMenu)
{
    FakeBookmarks bookmarks;
    auto collection = std::make_shared<FakeCollection>();
    // Token 7 is what both fakes must report back: the view action goes through the delegate, the
    // delete action through this collection.
    auto bookmark = std::make_shared<navigation::BookmarkViewModel>(collection, 7, std::nullopt);
    auto v = bookmarkValues();
    v.context = bookmark;
    v.delegate = toolkit::WeakRef<navigation::BookmarksViewControllerProtocol>(&bookmarks);
    DatedInfoCellView row;
    row.configure(v);
    // The context and delegate are already right here, so the missing configuration alone makes
    // the row decline the key. Declining must not create a coordinator either.
    EXPECT_FALSE(row.handleKeyAction(nullptr)) << "no configuration: the panel chooses the row";
    EXPECT_EQ(row.bookmarkMenuCoordinator(), nullptr);

    v.appConfig = std::make_shared<shell::AppConfiguration>();
    row.configure(v);
    QWidget window;
    // The menu is opened against a window, so the row is placed in one. The parent link has to be
    // undone before the test ends.
    row.setParent(&window);
    window.show();
    ASSERT_TRUE(row.handleKeyAction(row.window()));
    auto* menu = row.bookmarkMenuCoordinator();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->popup(), nullptr);
    EXPECT_EQ(menu->popup()->title(), "Bookmarks Menu");
    EXPECT_EQ(navigation::BookmarkMenuCoordinator::menuItems(),
        (QStringList { "View in Book", "Delete Bookmark" }));
    // The index follows the order of menuItems(): 0 views the bookmark and 1 deletes it.
    menu->rowSelected(0);
    EXPECT_EQ(bookmarks.visited, (std::vector<int> { 7 }));
    EXPECT_EQ(menu->popup(), nullptr) << "choosing closes the menu";
    // The popup closed after the first choice, so the key must open it again, but through the
    // coordinator the row already owns.
    ASSERT_TRUE(row.handleKeyAction(row.window()));
    EXPECT_EQ(row.bookmarkMenuCoordinator(), menu) << "one menu per row";
    menu->rowSelected(1);
    EXPECT_EQ(collection->deleted, (std::vector<int> { 7 }));
    // The window is declared after the row and so is destroyed first. Were the row still its
    // child, Qt would delete an object that lives on the stack.
    row.setParent(nullptr);
}

// Both halves have to match before the row takes the key. First the context has the wrong type
// beside a valid delegate, then the context is a bookmark and the delegate is wrong.
TEST_F(DatedRow, AContextThatIsNoBookmarkLeavesTheKeyToThePanel)
{
    FakeBookmarks bookmarks;
    auto v = bookmarkValues();
    v.context = QStringLiteral("not a bookmark");
    v.delegate = toolkit::WeakRef<navigation::BookmarksViewControllerProtocol>(&bookmarks);
    v.appConfig = std::make_shared<shell::AppConfiguration>();
    DatedInfoCellView row;
    row.configure(v);
    EXPECT_FALSE(row.handleKeyAction(nullptr));
    // The bookmark can do without a collection because the row turns the key down before any menu
    // action could use it.
    v.context = std::make_shared<navigation::BookmarkViewModel>(nullptr, 1, std::nullopt);
    v.delegate = QStringLiteral("not a bookmarks screen");
    row.configure(v);
    EXPECT_FALSE(row.handleKeyAction(nullptr));
}

// Chapter-header rows.

struct ChapterCase {
    const char* name;
    bool trailingImage;
    bool alwaysIndent;
    double constraint;
};

class ChapterRow : public ::testing::TestWithParam<ChapterCase> { };

TEST_P(ChapterRow, TheTrailingTextKeepsItsIndent)
{
    ChapterHeaderCellView row;
    ChapterHeaderCellView::Values v;
    v.mainText = text("Chapter 3");
    v.trailingText = text("4 matches");
    if (GetParam().trailingImage)
        v.trailingImage = image();
    v.trailingImageToolTip = QStringLiteral("Chapter 3, 4 matches");
    v.alwaysIndentTrailingText = GetParam().alwaysIndent;
    v.mainTextIndent = 12;
    row.configure(v);
    EXPECT_EQ(row.trailingTextConstraint, GetParam().constraint);
    EXPECT_EQ(row.mainTextLeadingConstraint, 12);
    // The main text is taken out of the accessibility tree, and the tooltip text speaks for the
    // whole row. It labels the button when there is one and the row itself otherwise, so the same
    // words are not lost with the button.
    EXPECT_EQ(platform::Accessibility::role(row.mainTextField), platform::AccessibilityRole::None);
    if (GetParam().trailingImage) {
        EXPECT_EQ(platform::Accessibility::label(row.trailingButton), QStringLiteral("Chapter 3, 4 matches"));
        EXPECT_EQ(row.trailingButtonText, QStringLiteral("Chapter 3, 4 matches"));
    } else {
        EXPECT_EQ(platform::Accessibility::label(&row), QStringLiteral("Chapter 3, 4 matches"));
        EXPECT_TRUE(row.trailingButtonText.isEmpty());
    }
}

// An image or the always-indent flag gives 35, and neither gives 8. With the flag, text in a row
// without a button lines up with text in rows that have one.
INSTANTIATE_TEST_SUITE_P(Indents, ChapterRow,
    ::testing::Values(ChapterCase { "button", true, false, 35 },
        ChapterCase { "noButtonIndented", false, true, 35 }, ChapterCase { "noButton", false, false, 8 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChapterRowKeys, ReturnAndPressesClickOnlyAVisibleButton)
{
    ChapterHeaderCellView row;
    int clicks = 0;
    QObject::connect(row.trailingButton, &QAbstractButton::clicked, [&] { ++clicks; });
    ChapterHeaderCellView::Values v;
    v.mainText = text("Chapter 1");
    row.configure(v);
    EXPECT_FALSE(row.handleKeyAction(nullptr));
    // Both the key and the accessibility press must report false here, which tells the caller that
    // the row did nothing with them.
    EXPECT_FALSE(row.accessibilityPerformPress()) << "a hidden button is not pressed";
    EXPECT_EQ(clicks, 0);
    // The row itself is never shown, so isVisible() on its button would be false even with an
    // image. The press has to depend on the button's own state instead.
    v.trailingImage = image();
    row.configure(v);
    EXPECT_TRUE(row.handleKeyAction(nullptr));
    EXPECT_TRUE(row.accessibilityPerformPress());
    // One click from the key and one from the accessibility press.
    EXPECT_EQ(clicks, 2);
}

TEST_F(PanelFixture, ReturnOnAChapterRowWithAButtonClicksIt)
{
    auto chapter = PanelViewModel::make();
    chapter->itemType = PanelViewModelItemType::chapterHeader;
    chapter->mainText = text("Chapter 1");
    chapter->trailingImage = image();
    auto plain = PanelViewModel::make();
    plain->itemType = PanelViewModelItemType::chapterHeader;
    plain->mainText = text("Chapter 2");
    // Same kind, but only the first row has a trailing image, so the image alone decides who gets
    // the key.
    const PanelViewModels rows { chapter, plain };
    std::vector<int> trailing;
    chapter->_trailingButtonSelected.asObservable()
        .subscribe([&](const PanelRowButton& b) { trailing.push_back(b.first); })
        .disposed(bag);
    panel->setPanelViewItems(rows);
    show();
    followItems(rows);
    // The row view is offered Return before the panel acts on it. Row 0 accepts by clicking its
    // button, so its subject reports index 0 after the replayed -1 and the panel chooses nothing.
    table()->selectRow(0);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(trailing, (std::vector<int> { -1, 0 }));
    EXPECT_TRUE(chosen.empty()) << "the button took the key";
    // Row 1 has no button to click and declines, so the key falls through to the panel, which
    // chooses the row.
    table()->selectRow(1);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(chosen, (std::vector<std::pair<int, int>> { { 1, 1 } }));
}

// Empty-state rows.

struct NullCase {
    const char* name;
    bool title;
    bool button;
    double instructionTop;
    double instructionBottom;
};

class NullRow : public ::testing::TestWithParam<NullCase> { };

TEST_P(NullRow, InstructionsMoveWithTitleAndButton)
{
    NullScreenCellView row;
    // Left as nullopt when the case has no title, which is how configure() is told to hide the
    // field. The button text below works the same way.
    std::optional<toolkit::AttributedString> title;
    if (GetParam().title)
        title = text("No Bookmarks yet!");
    std::optional<QString> button;
    if (GetParam().button)
        button = QStringLiteral("Manage Highlighters");
    row.configure(image(), QStringLiteral("Bookmarks"), title, text("Add one from the tool bar."),
        std::nullopt, button, nullptr);
    EXPECT_EQ(row.instructionConstraint, GetParam().instructionTop);
    EXPECT_EQ(row.instructionBottomConstraint, GetParam().instructionBottom);
    EXPECT_EQ(row.titleTextField->isHidden(), !GetParam().title);
    EXPECT_EQ(row.nullActionButton->isHidden(), !GetParam().button);
    EXPECT_EQ(row.buttonNormalColor, QColor("#007fad")) << "no configuration keeps the colours";
    EXPECT_EQ(row.buttonHightlightColor, QColor("#005a75"));
    EXPECT_EQ(row.nullImageView->toolTip(), QStringLiteral("Bookmarks"));
    EXPECT_EQ(row.backgroundColor(), QColor("#FFFFFF"));
}

// A title moves the top from 35 to 65, and a button moves the bottom from 2 to 70. Neither value
// changes with the other flag.
INSTANTIATE_TEST_SUITE_P(Layouts, NullRow,
    ::testing::Values(NullCase { "titleAndButton", true, true, 65, 70 },
        NullCase { "titleOnly", true, false, 65, 2 }, NullCase { "buttonOnly", false, true, 35, 70 },
        NullCase { "neither", false, false, 35, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NullRowColours, AConfigurationGivesTheButtonTheBrandColours)
{
    NullScreenCellView row;
    auto config = std::make_shared<shell::AppConfiguration>();
    // Entry 5 supplies the normal colour and entry 7 the highlighted one. Distinct values make a
    // swap of the two show up.
    config->themeColorsA[5] = QColor("#112233");
    config->themeColorsA[7] = QColor("#445566");
    row.configure(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QColor("#FAFAFA"),
        QStringLiteral("Go"), config);
    EXPECT_EQ(row.buttonNormalColor, QColor("#112233"));
    EXPECT_EQ(row.buttonHightlightColor, QColor("#445566"));
    // A null configuration leaves the button colours as they were, so a reused row keeps its brand
    // colours. The image is different: passing none clears it.
    row.configure(
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(row.buttonNormalColor, QColor("#112233")) << "kept from the last configuration that had one";
    EXPECT_TRUE(row.nullImageView->image().isNull());
}

TEST_F(PanelFixture, NullScreenScreenshot)
{
    PanelViewController::Configuration configuration;
    configuration.title = text("Bookmarks");
    // Turned off so that the panel shows only its title and the table with the empty state.
    configuration.showSearch = false;
    panel->configure(configuration);
    PanelViewModel::NullScreen values;
    values.leadingImage = platform::AssetCatalog::image("bookmark");
    values.leadingToolTip = QStringLiteral("Bookmarks");
    values.leadingText = text("No Bookmarks yet!");
    values.mainText = text("Bookmarks you add to this book show here.");
    // The height check below expects this value to fill the table's viewport exactly, with no gap
    // under the row and nothing to scroll.
    values.rowHeight = nullScreenHeight;
    panel->setPanelViewItems(PanelViewModels { PanelViewModel::make()->nullScreen(values) });
    show();
    auto* row = qobject_cast<NullScreenCellView*>(rowView(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->height(), table()->viewport()->height());
    EXPECT_FALSE(row->titleTextField->isHidden());
    testsupport::saveScreenshot(panel->view(), "null-screen");
}

} // namespace
