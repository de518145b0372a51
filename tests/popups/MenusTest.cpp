/*
 * Checks the menu controllers by building them, filling them through setup() and reading back
 * heights, colours, labels and check marks. Choices travel back through recorder objects passed as
 * delegates, so a test clicks a row and then compares the recorded list. The fixture installs a
 * simulated clock as the main clock, so a menu's deferred work runs when a test advances the
 * scheduler.
 */
#include "popups/Menus.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/ButtonRows.h"
#include "popups/StackViewControllers.h"
#include "popups/Storyboards.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/views/Layer.h"

#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace popups;
using platform::Accessibility;

namespace {

// Keeps the reported indexes in call order, so one comparison with a vector covers both which row
// was reported and how often.
class RowRecorder : public QObject, public RowSelectedProtocol {
public:
    void rowSelected(int index) override { rows.push_back(index); }
    std::vector<int> rows;
};

class PageRecorder : public QObject, public GoToPageProtocol {
public:
    void goToPage(const QString& page) override { pages.push_back(page); }
    QStringList pages;
};

// The scheduler is a member, so it exists before SetUp() installs it and is still alive when
// TearDown() takes it out again.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { platform::MainClock::install(&scheduler); }
    void TearDown() override
    {
        // The override is static, so without this reset the focus test's setting would carry over
        // into later tests.
        Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
        platform::MainClock::install(nullptr);
    }
    rx::TestScheduler scheduler;
};

// One combination of title and header. A height of 0 means that no strip is expected; strip, text
// and textColor are then not compared, which is why the "neither" row leaves them empty.
struct StripCase {
    const char* name;
    std::optional<QString> title;
    std::optional<QString> header;
    double height;
    QColor strip;
    QString text;
    QColor textColor;
};

class SimpleMenuStrips : public MenuTest, public ::testing::WithParamInterface<StripCase> { };

TEST_P(SimpleMenuStrips, ShowTheTitleElseTheHeader)
{
    const StripCase& c = GetParam();
    auto* menu = instantiateController<SimpleMenuViewController>("Reader", "SimpleMenuViewController");
    // Asks for the view before setup(). ChoosingARowTellsTheDelegateItsIndex calls setup() first,
    // so both orders are exercised.
    menu->view();
    RowRecorder recorder;
    menu->setup(QColor("#EAF7FC"), &recorder, c.title, { "Biology", "Chemistry", "Physics" }, c.header,
        "Decks", "Choose a deck");
    EXPECT_EQ(menu->titleViewHeightConstraint(), c.height);
    EXPECT_EQ(menu->titleView()->isHidden(), c.height == 0);
    if (c.height > 0) {
        EXPECT_EQ(menu->titleView()->layer()->backgroundColor(), c.strip);
        EXPECT_EQ(menu->titleLabel()->text(), c.text);
        EXPECT_EQ(menu->titleLabel()->palette().color(QPalette::WindowText), c.textColor);
    }
    EXPECT_EQ(menu->contentView()->y(), int(c.height)) << "rows start under the strip";
    EXPECT_EQ(Accessibility::label(menu->contentViewController()->scrollView()), QString("Decks"));
    EXPECT_EQ(Accessibility::help(menu->contentViewController()->scrollView()), "Choose a deck");
    EXPECT_EQ(menu->theView()->layer()->cornerRadius(), 6);
    menu->view()->show();
    testsupport::saveScreenshot(menu->view(), QString("simple-menu-") + c.name);
    // The test owns the instantiated controller. The checks above are EXPECTs, which do not return
    // early, so this line is reached even when one fails.
    delete menu;
}

// The "both" row fixes the precedence: it expects the same text, strip and text colour as the
// "title" row, so the header is ignored once a title is given.
INSTANTIATE_TEST_SUITE_P(Menus, SimpleMenuStrips,
    ::testing::Values(StripCase { "neither", std::nullopt, std::nullopt, 0, {}, {}, {} },
        StripCase { "title", QString("Choose a Deck"), std::nullopt, 25, QColor("#FFFFFF"), "Choose a Deck",
            QColor("#757575") },
        StripCase {
            "header", std::nullopt, QString("DECKS"), 25, QColor("#F6F6F6"), "DECKS", QColor("#2f2f39") },
        StripCase { "both", QString("Choose a Deck"), QString("DECKS"), 25, QColor("#FFFFFF"),
            "Choose a Deck", QColor("#757575") }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, ChoosingARowTellsTheDelegateItsIndex)
{
    SimpleMenuViewController menu;
    // On the heap so that it can be deleted while the menu still exists.
    auto* recorder = new RowRecorder;
    menu.setup(
        QColor("#EAF7FC"), recorder, QString("Choose a Deck"), { "A", "B", "C" }, std::nullopt, "", "");
    const auto& rows = menu.contentViewController()->itemVCs();
    ASSERT_EQ(rows.size(), 3);
    auto* third = qobject_cast<SingleButtonViewController*>(rows[2].data());
    ASSERT_TRUE(third);
    EXPECT_EQ(third->theButton()->size(), QSize(161, 30));
    EXPECT_EQ(third->theButton()->x(), 16);
    EXPECT_TRUE(third->bottomLine()->isHidden());
    menu.view()->show();
    QTest::mouseClick(third->theButton(), Qt::LeftButton);
    // Time moves on before the list is compared, so a report deferred to the main clock is
    // included.
    scheduler.advanceBy(1);
    EXPECT_EQ(recorder->rows, std::vector<int> { 2 });
    delete recorder;
    // The delegate is gone by now. There is no expectation here: the click passes if it does not
    // reach the deleted recorder.
    QTest::mouseClick(third->theButton(), Qt::LeftButton);
    scheduler.advanceBy(1);
}

TEST_F(MenuTest, FocusFirstItemLaterFocusesTheFirstRowWithFullKeyboardAccess)
{
    Accessibility::setFullKeyboardAccessEnabledForTesting(true);
    SimpleMenuViewController menu;
    menu.setup(QColor("#EAF7FC"), {}, std::nullopt, { "A", "B" }, std::nullopt, "", "");
    menu.view()->show();
    menu.view()->activateWindow();
    // A widget has focus only within the active window, so the last expectation could not hold
    // without this.
    QApplication::setActiveWindow(menu.view());
    menu.focusFirstItemLater();
    scheduler.advanceBy(1001);
    auto* first
        = qobject_cast<SingleButtonViewController*>(menu.contentViewController()->itemVCs()[0].data());
    EXPECT_TRUE(first->theButton()->hasFocus());
}

struct HeightCase {
    int strings;
    double height;
};

class PopupMenuHeights : public MenuTest, public ::testing::WithParamInterface<HeightCase> { };

TEST_P(PopupMenuHeights, GrowToFourteenRows)
{
    auto* menu = instantiateController<PopupMenuViewController>("Reader", "PopupMenuViewController");
    menu->view();
    QStringList pages;
    for (int i = 1; i <= GetParam().strings; ++i)
        pages << QString::number(i);
    menu->setup(pages, 0, {});
    EXPECT_EQ(menu->scrollViewHeightConstraint(), GetParam().height);
    EXPECT_EQ(menu->pageTableScrollView()->height(), int(GetParam().height));
    delete menu;
}

// Each row adds 32 up to fourteen rows: 3 * 32 = 96 and 14 * 32 = 448. Fifteen rows would need 480
// but get 449, the same as forty, so 449 is the cap.
INSTANTIATE_TEST_SUITE_P(Menus, PopupMenuHeights,
    ::testing::Values(
        HeightCase { 3, 96 }, HeightCase { 14, 448 }, HeightCase { 15, 449 }, HeightCase { 40, 449 }));

TEST_F(MenuTest, PopupMenuChecksTheCurrentPageAndReportsTheChosenString)
{
    PopupMenuViewController menu;
    PageRecorder recorder;
    // The 2 is a row index, so "vi" is the checked row. The delegate gets the string instead:
    // clicking row 0 reports "iv".
    menu.setup({ "iv", "v", "vi" }, 2, &recorder);
    menu.view()->show();
    testsupport::saveScreenshot(menu.view(), "popup-menu");
    auto* table = menu.pageTable();
    ASSERT_EQ(table->numberOfRows(), 3);
    for (int r = 0; r < 3; ++r) {
        auto* cell = qobject_cast<toolkit::CheckboxCellView*>(table->viewAtRow(r));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->checkBoxButton->isChecked(), r == 2);
        EXPECT_EQ(Accessibility::role(cell), platform::AccessibilityRole::CheckBox);
    }
    auto* first = qobject_cast<toolkit::CheckboxCellView*>(table->viewAtRow(0));
    first->checkBoxButton->click();
    EXPECT_EQ(recorder.pages, QStringList { "iv" });
    // Out-of-range and non-integer contexts are ignored.
    menu.onSingleClick(nullptr, 7);
    menu.onSingleClick(nullptr, QString("x"));
    // Valid rows are 0 to 2, so 7 is past the end. The one entry is still that of the click above.
    EXPECT_EQ(recorder.pages.size(), 1);
    // No row stays selected.
    table->selectRow(1);
    EXPECT_EQ(table->selectedRow(), -1);
}

} // namespace
