/*
 * Tests two small choosers: a list of three options that reports an index, and a pair of radio
 * buttons that tells a delegate 1 or 2. Both are built from storyboards, set up with a chosen
 * entry, and then worked by mouse, keyboard or direct call. The state is read back from check
 * marks, tool tips, accessibility texts and, for the reading modes, from the pixels drawn. A test
 * scheduler is the main clock, so a wait such as the double-click interval is advanced by hand.
 */
#include "popups/Choosers.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/RowSupport.h"
#include "popups/Storyboards.h"
#include "rx/TestScheduler.h"
#include "support/Contrast.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/Layer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace popups;
using platform::Accessibility;
using platform::AccessibilityRole;
using toolkit::AttributedString;

namespace {

class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override { platform::MainClock::install(&scheduler); }
    void TearDown() override { platform::MainClock::install(nullptr); }

    // Builds the list with its first option chosen. The callback writes to the caller's vector,
    // which must outlive the controller, and the caller deletes the controller.
    OptionsViewController* makeOptions(std::vector<int>& reports)
    {
        auto* options = instantiateController<OptionsViewController>("Panels", "OptionsViewController");
        options->view();
        options->setup(
            AttributedString { "Show highlights", {} }, QColor("#007FAD"), { "All", {} }, true,
            { "Mine", {} }, false, { "Others'", {} }, false, [&reports](int i) { reports.push_back(i); },
            nullptr);
        return options;
    }
    // Checks all three rows, so a mark left on the old option fails as surely as one missing on
    // the new. With 1 chosen the phrases are "All, not selected", "Mine, selected" and "Others',
    // not selected".
    static void expectChosen(OptionsViewController* options, int chosen)
    {
        const char* texts[] = { "All", "Mine", "Others'" };
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(options->optionButton(n)->isChecked(), n == chosen) << n;
            const QString phrase = QString(texts[n]) + (n == chosen ? ", selected" : ", not selected");
            EXPECT_EQ(options->optionButton(n)->toolTip(), phrase);
            EXPECT_EQ(Accessibility::help(options->optionButton(n)), phrase);
        }
    }
    rx::TestScheduler scheduler;
};

// How an option is chosen: 0 click on the row, 1 its check button, 2 Return
// on the focused row, 3 Space on the focused row.
struct ChoiceCase {
    // Also becomes the name of the test, so it may hold only letters, digits and underscores, and
    // must differ from case to case.
    const char* name;
    int option;
    int how;
};

class OptionChoices : public ChooserTest, public ::testing::WithParamInterface<ChoiceCase> { };

TEST_P(OptionChoices, ReportTheIndexAndMoveTheCheckMark)
{
    const ChoiceCase& c = GetParam();
    std::vector<int> reports;
    auto* options = makeOptions(reports);
    expectChosen(options, 0);
    options->view()->show();
    options->view()->activateWindow();
    // Keyboard focus needs an active window; without it the key cases would depend on the window
    // system.
    QApplication::setActiveWindow(options->view());
    toolkit::BasicView* row = options->optionView(c.option);
    switch (c.how) {
    case 0:
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
        // A click on the row counts only once no second click can follow, so the clock goes one
        // millisecond past the double-click interval. The check button below needs no such wait.
        scheduler.advanceBy(QApplication::doubleClickInterval() + 1);
        break;
    case 1:
        QTest::mouseClick(options->optionButton(c.option), Qt::LeftButton);
        break;
    // Covers ways 2 and 3, which differ only in the key sent.
    default:
        row->setFocus();
        QTest::keyClick(row, c.how == 2 ? Qt::Key_Return : Qt::Key_Space);
        break;
    }
    // Exactly one report, even for press_chosen_check, where option 0 was chosen already: pressing
    // the chosen option reports it again and must not clear it.
    EXPECT_EQ(reports, std::vector<int> { c.option }) << c.name;
    expectChosen(options, c.option);
    testsupport::saveScreenshot(options->view(), QString("options-") + c.name);
    delete options;
}

INSTANTIATE_TEST_SUITE_P(Choosers, OptionChoices,
    ::testing::Values(ChoiceCase { "click_second_row", 1, 0 }, ChoiceCase { "press_chosen_check", 0, 1 },
        ChoiceCase { "press_third_check", 2, 1 }, ChoiceCase { "return_on_third", 2, 2 },
        ChoiceCase { "space_on_second", 1, 3 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChooserTest, OptionsAreARadioGroupUnderTheHeader)
{
    std::vector<int> reports;
    auto* options = makeOptions(reports);
    EXPECT_EQ(Accessibility::label(options->outerBox()), QString("Show highlights"));
    EXPECT_EQ(Accessibility::role(options->outerBox()), AccessibilityRole::RadioGroup);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(Accessibility::role(options->optionButton(n)), AccessibilityRole::RadioButton);
        // The button carries the label of the row, so the text field beside it has no role of its
        // own.
        EXPECT_EQ(Accessibility::role(options->optionTextField(n)), AccessibilityRole::None);
        // Each row holds its index as a plain int; any_cast would throw for another type.
        EXPECT_EQ(std::any_cast<int>(options->optionView(n)->context), n);
    }
    EXPECT_EQ(Accessibility::label(options->optionButton(1)), QString("Mine"));
    // The context here is a string and not an index, so the key is turned down, and the report
    // list below shows that nothing was chosen by it.
    EXPECT_FALSE(options->onSpace(nullptr, QString("x")));
    // There is no option 5. The index is still passed on as it is, and since no row matches it,
    // every check mark goes off.
    options->selectOption(5);
    EXPECT_EQ(reports, std::vector<int> { 5 });
    for (int n = 0; n < 3; ++n)
        EXPECT_FALSE(options->optionButton(n)->isChecked());
    options->view()->show();
    // The focus is set through the main clock, so the clock has to move before anything happens.
    options->focusFirstOptionLater();
    scheduler.advanceBy(1000);
    // The accessible frame of the button is as large as its whole row, not just the check mark.
    EXPECT_EQ(accessibilityFrame(options->optionButton(0)).size(), options->optionView(0)->size());
    delete options;
}

// Records the presses of the two-button chooser. It is a QObject that one test deletes while the
// chooser still has it as delegate.
class ChooserDelegate : public QObject, public toolkit::MouseClickProtocol {
public:
    // Single clicks are the only event it takes.
    bool respondsTo(Selector s) const override { return s == Selector::SingleClick; }
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override
    {
        senders.push_back(sender);
        contexts.push_back(std::any_cast<int>(context));
    }
    std::vector<QWidget*> senders;
    std::vector<int> contexts;
};

// The number given to setup and which of the two buttons must then be on.
struct RadioCase {
    int selected;
    bool first;
    bool second;
};

class ChooserStates : public ChooserTest, public ::testing::WithParamInterface<RadioCase> { };

TEST_P(ChooserStates, ShowTheChosenButton)
{
    const RadioCase& c = GetParam();
    auto* chooser
        = instantiateController<SimpleChooserViewController>("Reader", "SimpleChooserViewController");
    chooser->view();
    ChooserDelegate delegate;
    const QColor highlight("#007FAD");
    // The selected number counts from 1 and not from 0, unlike the indexes of the options list.
    chooser->setup(&delegate, "All cards", std::nullopt, "Weak cards", std::nullopt, c.selected, highlight);
    EXPECT_EQ(chooser->headerLabel()->text(), "VIEW BY CONFIDENCE");
    EXPECT_TRUE(chooser->theView()->colorArrow());
    // Pairs each button with its expected state so that one loop can check text, role, value and
    // colour together.
    const std::pair<toolkit::BasicButton*, bool> buttons[]
        = { { chooser->button1(), c.first }, { chooser->button2(), c.second } };
    const char* titles[] = { "All cards", "Weak cards" };
    for (int i = 0; i < 2; ++i) {
        auto [button, on] = buttons[i];
        EXPECT_EQ(button->isChecked(), on);
        EXPECT_EQ(accessibilityValue(button).toInt(), on ? 1 : 0);
        EXPECT_EQ(Accessibility::role(button), AccessibilityRole::RadioButton);
        // The label spells the state out, for example "All cards, selected", while the visible
        // text below stays the bare title.
        EXPECT_EQ(Accessibility::label(button), QString(titles[i]) + (on ? ", selected" : ", not selected"));
        // Only the chosen title takes the highlight; the other keeps the normal text colour.
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), on ? highlight : QColor("#2f2f39"));
        EXPECT_EQ(button->text(), titles[i]);
    }
    chooser->view()->show();
    testsupport::saveScreenshot(chooser->view(), QString("chooser-%1").arg(c.selected));
    // Pressed in reverse order, so the contexts 2 and 1 must come from the buttons themselves and
    // not from the order of the presses.
    QTest::mouseClick(chooser->button2(), Qt::LeftButton);
    QTest::mouseClick(chooser->button1(), Qt::LeftButton);
    EXPECT_EQ(delegate.contexts, (std::vector<int> { 2, 1 }));
    EXPECT_EQ(delegate.senders[0], chooser->button2());
    delete chooser;
}

// 1 and 2 each choose their button. 0 and 3 lie on either side of that range and must leave both
// off.
INSTANTIATE_TEST_SUITE_P(Choosers, ChooserStates,
    ::testing::Values(RadioCase { 1, true, false }, RadioCase { 2, false, true },
        RadioCase { 0, false, false }, RadioCase { 3, false, false }));

TEST_F(ChooserTest, PressesWithTheDelegateGoneDoNothing)
{
    SimpleChooserViewController chooser;
    auto* delegate = new ChooserDelegate;
    chooser.setup(delegate, "All", std::nullopt, "Weak", std::nullopt, 1, Qt::blue);
    // The chooser outlives its delegate here, so the press below has nobody to report to and must
    // still be harmless.
    delete delegate;
    chooser.view()->show();
    QTest::mouseClick(chooser.button1(), Qt::LeftButton);
    EXPECT_TRUE(chooser.button1()->isChecked()) << "the chosen one stays chosen until set up again";
}

// The chooser lent the reading mode of the place it opens from: its header
// strip, its ground and both titles, the chosen one in its highlight, read
// in the pixels drawn.
struct ChooserModeCase {
    const char* name;
    toolkit::Theme theme;
    bool darkGround;
};

// Runs once for each reading mode.
class ChooserModes : public ChooserTest, public ::testing::WithParamInterface<ChooserModeCase> { };

TEST_P(ChooserModes, TheChooserIsDrawnInTheModeOfThePlaceItOpensFromAndItsTextsRead)
{
    const ChooserModeCase& c = GetParam();
    QWidget place;
    // The scope is a child of the widget, so it is destroyed together with it.
    auto* scope = new toolkit::ThemeScope(&place);
    scope->setTheme(c.theme);
    place.show();
    auto* chooser
        = instantiateController<SimpleChooserViewController>("Reader", "SimpleChooserViewController");
    ChooserDelegate delegate;
    chooser->setup(&delegate, "All", std::nullopt, "Weak cards", std::nullopt, 1, QColor("#007FAD"));
    // The chooser's view is no child of place, so it takes the theme over only through this call.
    // It comes after setup and before the view is first drawn.
    toolkit::ThemeScope::lend(chooser->view(), &place);
    chooser->view()->show();
    QApplication::processEvents();
    const QImage shot = chooser->view()->grab().toImage();
    testsupport::saveScreenshot(chooser->view(), QString("chooser-%1").arg(c.name));
    const std::pair<QWidget*, const char*> parts[] = { { chooser->headerLabel(), "header" },
        { chooser->button1(), "chosen title" }, { chooser->button2(), "other title" } };
    for (const auto& [widget, what] : parts) {
        // The picture is of the whole view, so each widget's corner is turned into view
        // coordinates before its part is cut out.
        const QRect at(widget->mapTo(chooser->view(), QPoint(0, 0)), widget->size());
        const QImage part = shot.copy(at);
        // The ground is found first, because the ink is then looked for in relation to it.
        const QColor ground = testsupport::groundOf(part);
        const QColor ink = testsupport::inkOf(part, ground);
        // Both sides are booleans, so a light ground in a dark mode fails just as a dark one in a
        // light mode does.
        EXPECT_EQ(testsupport::luminance(ground) < 0.2, c.darkGround)
            << what << ": ground " << ground.name().toStdString();
        EXPECT_GE(testsupport::contrast(ink, ground), 4.5)
            << what << ": " << ink.name().toStdString() << " on " << ground.name().toStdString();
    }
    // Exact colours are fixed for the day mode only; the other modes are held to a readable
    // contrast and the right ground.
    if (c.theme == toolkit::Theme::Day) {
        EXPECT_EQ(chooser->button1()->palette().color(QPalette::ButtonText), QColor("#007FAD"));
        EXPECT_EQ(chooser->button2()->palette().color(QPalette::ButtonText), QColor("#2f2f39"));
        EXPECT_EQ(chooser->headerLabel()->palette().color(QPalette::WindowText), QColor("#2f2f39"));
    }
    delete chooser;
}

// Sepia counts as a light ground, like day. The names go into both the test names and the
// screenshot files.
INSTANTIATE_TEST_SUITE_P(Choosers, ChooserModes,
    ::testing::Values(ChooserModeCase { "day", toolkit::Theme::Day, false },
        ChooserModeCase { "night", toolkit::Theme::Night, true },
        ChooserModeCase { "sepia", toolkit::Theme::Sepia, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChooserTest, UpAndDownMoveBetweenTheTwoChoicesFromTheChosenOne)
{
    auto* chooser
        = instantiateController<SimpleChooserViewController>("Reader", "SimpleChooserViewController");
    ChooserDelegate delegate;
    // Set up with 2, so that focus has to start on the second button and not simply on the first.
    chooser->setup(&delegate, "All", std::nullopt, "Weak cards", std::nullopt, 2, QColor("#007FAD"));
    chooser->view()->show();
    chooser->view()->activateWindow();
    // hasFocus is true only in an active window, so the test cannot go on without one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(chooser->view()));
    chooser->focusChosenButton();
    EXPECT_TRUE(chooser->button2()->hasFocus()) << "the chosen choice takes the keys";
    // Down from the second button goes round to the first, and Up from the first goes round to the
    // second: neither end stops the movement.
    QTest::keyClick(chooser->button2(), Qt::Key_Down);
    EXPECT_TRUE(chooser->button1()->hasFocus());
    QTest::keyClick(chooser->button1(), Qt::Key_Up);
    EXPECT_TRUE(chooser->button2()->hasFocus());
    QTest::keyClick(chooser->button2(), Qt::Key_Space);
    // A single entry also shows that moving the focus chose nothing; only Space did.
    EXPECT_EQ(delegate.contexts, (std::vector<int> { 2 })) << "Space chooses the focused one";
    delete chooser;
}

} // namespace
