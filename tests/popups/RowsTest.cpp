/*
 * Exercises the rows, cards and empty screens that popups are built from, mostly by calling setup,
 * sending real or synthesized input and reading back constraints, colours, tool tips and
 * accessibility attributes. The shared fixture replaces the main clock with a test scheduler, so
 * delayed actions, fades and focus changes happen when a test advances the time. That lets a test
 * check both that nothing has happened yet and that it happens afterwards. Tables of cases cover
 * layouts and phrases, while single tests cover input, focus and repeated setup. Many tests also
 * save a screenshot before deleting their controller.
 */
#include "platform/accessibility/Accessibility.h"
#include "popups/ButtonRows.h"
#include "popups/RowSupport.h"
#include "popups/Storyboards.h"
#include "popups/TextRows.h"
#include "rx/TestScheduler.h"
#include "shell/config/AppConfiguration.h"
#include "support/Contrast.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/text/ElidingLabel.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/Layer.h"
#include "toolkit/views/TrackingArea.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace popups;
using platform::Accessibility;
using platform::AccessibilityRole;
using toolkit::AttributedString;

namespace {

// The tests pass the hover colour into setup, whereas white and the ring colour are not passed in
// and have to come from the rows themselves.
const QColor white(0xFF, 0xFF, 0xFF);
const QColor hover(0xEA, 0xF7, 0xFC);
const QColor ring(0x59, 0xA9, 0xFF);

// Puts the main clock and the accessibility switches under the test's control. Both are global, so
// whatever SetUp or a test changes has to be put back in TearDown, or it would leak into the next
// test.
class RowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // From here on, work delayed on the main clock waits until a test calls advanceBy.
        platform::MainClock::install(&scheduler);
        // Focus rings depend on this switch, so it is forced on and does not follow the settings
        // of the machine that runs the tests.
        Accessibility::setFullKeyboardAccessEnabledForTesting(true);
    }
    void TearDown() override
    {
        // An empty value lifts the override, which is different from forcing false.
        Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
        Accessibility::setVoiceOverEnabledForTesting(std::nullopt);
        // The scheduler is a member of the fixture and dies with it, so the clock must let go of
        // it first.
        platform::MainClock::install(nullptr);
    }
    // Shows a view in an active window so that it can take the focus.
    static void activate(QWidget* view)
    {
        view->show();
        view->activateWindow();
        // Tells Qt at once which window is active; waiting for the window system to grant
        // activation would make focus checks depend on timing.
        QApplication::setActiveWindow(view->window());
    }
    static void enter(QWidget* view)
    {
        // The event goes straight to the widget and is handled before sendEvent returns, so the
        // real pointer's position plays no part.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(view, &event);
    }
    static void leave(QWidget* view)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(view, &event);
    }
    rx::TestScheduler scheduler;
};

// Insets of a one-button row by style and leading item.
struct InsetCase {
    // Ends up in the test's name and in the screenshot's file name, so it has to be unique and
    // made of letters, digits and underscores.
    const char* name;
    OneButtonRowType type;
    bool leadingNumber;
    bool leadingImage;
    bool trailingImage;
    double textLeading;
    double textTrailing;
    double innerSides;
    double innerHeight;
    double trailingInset;
    bool lineShown;
};

class OneButtonInsets : public RowTest, public ::testing::WithParamInterface<InsetCase> { };

TEST_P(OneButtonInsets, FollowTheStyleAndTheLeadingItems)
{
    const InsetCase& c = GetParam();
    auto* row = instantiateController<OneButtonViewController>("Panels", "OneButtonViewController");
    // The view is asked for before setup here, while the tests that keep a row on the stack call
    // setup first; both orders have to work.
    row->view();
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::black);
    // Each optional item is present or absent by the case's flags. The leading phrase is passed
    // every time, even when there is neither a number nor an image to carry it.
    row->setup(c.leadingNumber ? std::optional<AttributedString>({ "12", {} }) : std::nullopt,
        c.leadingImage ? std::optional<QImage>(image) : std::nullopt, QString("Leading"),
        AttributedString { "Chapter 1", {} }, QString("Open chapter 1"),
        c.trailingImage ? std::optional<QImage>(image) : std::nullopt, QString("More"), hover, c.type,
        nullptr, nullptr, 7);
    EXPECT_EQ(row->mainTextLeadingConstraint(), c.textLeading);
    EXPECT_EQ(row->mainTextTrailingConstraint(), c.textTrailing);
    EXPECT_EQ(row->innerViewLeadingConstraint(), c.innerSides);
    EXPECT_EQ(row->innerViewTrailingConstraint(), c.innerSides);
    EXPECT_EQ(row->innerViewHeightConstraint(), c.innerHeight);
    // Checks the laid-out widget as well as the constraint, so a constraint that is stored but not
    // applied would be noticed.
    EXPECT_EQ(row->innerView()->height(), int(c.innerHeight));
    EXPECT_EQ(row->trailingButtonTrailingConstraint(), c.trailingInset);
    EXPECT_EQ(row->mainTextTopConstraint(), 0);
    // isHidden reads the widget's own flag. isVisible would be false for everything here, because
    // the row is not shown until the end of the test.
    EXPECT_EQ(row->leadingNumber()->isHidden(), !c.leadingNumber);
    EXPECT_EQ(row->leadingButton()->isHidden(), !c.leadingImage);
    EXPECT_EQ(row->trailingButton()->isHidden(), !c.trailingImage);
    EXPECT_EQ(row->bottomLine()->isHidden(), !c.lineShown);
    EXPECT_EQ(row->bottomLine()->height(), 1);
    if (c.leadingNumber) {
        EXPECT_EQ(row->leadingNumber()->toolTip(), "Leading");
    }
    if (c.leadingImage) {
        EXPECT_EQ(row->leadingButton()->toolTip(), "Leading");
    }
    // To assistive technology the row is one button: the text carries the role and the help, and
    // the parts around it have no role of their own.
    EXPECT_EQ(Accessibility::role(row->mainTextField()), AccessibilityRole::Button);
    EXPECT_EQ(Accessibility::help(row->mainTextField()), "Open chapter 1");
    EXPECT_EQ(Accessibility::role(row->leadingButton()), AccessibilityRole::None);
    EXPECT_EQ(Accessibility::role(row->trailingButton()), AccessibilityRole::None);
    EXPECT_EQ(Accessibility::role(row->leadingNumber()), AccessibilityRole::None);
    // The cast throws if the context holds another type, so this checks that the int came through
    // setup as an int.
    EXPECT_EQ(std::any_cast<int>(row->context()), 7);
    row->view()->show();
    testsupport::saveScreenshot(row->view(), QString("one-button-") + c.name);
    delete row;
}

// Without a leading image the text starts at 8, 14 or 16 for flat, inset and menu item. With a
// leading image it starts at 60 in both the inset and the flat case, so the image outweighs the
// style. On the trailing side an image moves the inset from 16 to 65. The separating line is
// missing just for the menu item.
INSTANTIATE_TEST_SUITE_P(Rows, OneButtonInsets,
    ::testing::Values(
        InsetCase { "flat_plain", OneButtonRowType::flat, false, false, false, 8, 16, 0, 31, 8, true },
        InsetCase { "inset_plain", OneButtonRowType::inset, false, false, false, 14, 16, 8, 48, 8, true },
        InsetCase {
            "menu_item_plain", OneButtonRowType::menuItem, false, false, false, 16, 16, 0, 31, 4, false },
        InsetCase { "number_and_image", OneButtonRowType::inset, true, true, true, 60, 65, 8, 48, 8, true },
        InsetCase { "image_only_flat", OneButtonRowType::flat, false, true, false, 60, 16, 0, 31, 8, true }),
    [](const auto& info) { return std::string(info.param.name); });

// A contents entry longer than its row ends in "…" inside the row; a short
// one shows whole.
TEST_F(RowTest, AOneButtonRowsTitleTooLongForItsRowEndsInAnEllipsis)
{
    struct Case {
        const char* title;
        bool elided;
    };
    for (const Case& c : { Case { "Chapter 1", false },
             Case { "Chapter 12: The Structure and Function of Large Biological Molecules", true } }) {
        auto* row = instantiateController<OneButtonViewController>("Panels", "OneButtonViewController");
        // The width is fixed before setup, since it decides whether the longer title fits.
        row->view()->resize(260, 56);
        row->setup(std::nullopt, std::nullopt, std::nullopt, AttributedString { c.title, {} },
            QString(c.title), std::nullopt, std::nullopt, hover, OneButtonRowType::inset, nullptr, nullptr,
            0);
        row->view()->show();
        auto* label = qobject_cast<toolkit::ElidingLabel*>(row->mainTextField());
        // The cast gives null for any other kind of label, and the assertion leaves the test
        // before the lines below would use it.
        ASSERT_TRUE(label) << c.title;
        // text() keeps the whole title even when it is cut; displayedText() is what the row really
        // paints.
        EXPECT_EQ(label->text(), c.title);
        EXPECT_EQ(label->isElided(), c.elided) << c.title;
        EXPECT_EQ(label->displayedText().endsWith(QChar(0x2026)), c.elided) << c.title;
        // Measures the painted text itself, because an ellipsis at the end would not prove that
        // the result fits.
        EXPECT_LE(
            label->fontMetrics().horizontalAdvance(label->displayedText()), label->contentsRect().width())
            << c.title;
        EXPECT_LE(label->geometry().right(), row->innerView()->width()) << c.title;
        testsupport::saveScreenshot(row->view(), QString("one-button-elided-%1").arg(int(c.elided)));
        delete row;
    }
}

TEST_F(RowTest, OneButtonRowRunsItsActionFromClicksKeysAndButtons)
{
    OneButtonViewController row;
    int actions = 0, focuses = 0;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::black);
    // The same image is given for the leading and the trailing side, so both side buttons exist
    // and can be clicked further down.
    row.setup(
        std::nullopt, image, std::nullopt, AttributedString { "Row", {} }, std::nullopt, image, std::nullopt,
        hover, OneButtonRowType::inset, [&] { ++actions; }, [&] { ++focuses; }, {});
    activate(row.view());

    // A click is confirmed after the double-click interval.
    QTest::mouseClick(row.theView(), Qt::LeftButton, {}, QPoint(100, 10));
    // A single click has to wait, because a second one could still turn it into a double click.
    EXPECT_EQ(actions, 0);
    scheduler.advanceBy(QApplication::doubleClickInterval() + 1);
    EXPECT_EQ(actions, 1);

    row.theView()->setFocus();
    // One focus callback in total, although the row gets focus from the click and is asked to take
    // it again here.
    EXPECT_EQ(focuses, 1);
    EXPECT_EQ(row.innerView()->layer()->borderColor(), ring);
    // The ring fades in over 0.3 s of the main clock (the click had focused
    // the row already, and the fade has run its course meanwhile).
    ASSERT_FALSE(row.innerView()->layer()->addedAnimations().empty());
    // The list of added animations still holds the finished fade, while the lookup by key no
    // longer finds it.
    EXPECT_DOUBLE_EQ(row.innerView()->layer()->addedAnimations().back().duration, 0.3);
    EXPECT_FALSE(row.innerView()->layer()->animationForKey("color and width"));

    // Return and Space act at key-up, once each.
    QTest::keyPress(row.theView(), Qt::Key_Return);
    // Still the count from the click: pressing the key alone must not act.
    EXPECT_EQ(actions, 1);
    QTest::keyRelease(row.theView(), Qt::Key_Return);
    EXPECT_EQ(actions, 2);
    QTest::keyClick(row.theView(), Qt::Key_Space);
    EXPECT_EQ(actions, 3);

    // The buttons act on a later turn.
    QTest::mouseClick(row.trailingButton(), Qt::LeftButton);
    QTest::mouseClick(row.leadingButton(), Qt::LeftButton);
    EXPECT_EQ(actions, 3);
    scheduler.advanceBy(1);
    // Two button clicks on top of the three earlier actions. They need just one tick, not the
    // double-click interval that a click on the row waits for.
    EXPECT_EQ(actions, 5);

    // Hovering recolours the ring; leaving paints it white while focused.
    enter(row.theView());
    EXPECT_EQ(row.innerView()->layer()->borderColor(), hover);
    EXPECT_EQ(row.theView()->layer()->backgroundColor(), hover);
    // The border turns white though the row keeps its focus, so the border colour alone does not
    // tell whether a row is focused.
    leave(row.theView());
    EXPECT_EQ(row.innerView()->layer()->borderColor(), white);
    EXPECT_TRUE(row.theView()->hasFocus());
}

TEST_F(RowTest, ReturnIsConsumedWithoutAnActionAndEscapeIsNot)
{
    OneButtonViewController row;
    row.setup(std::nullopt, std::nullopt, std::nullopt, AttributedString { "Row", {} }, std::nullopt,
        std::nullopt, std::nullopt, hover, OneButtonRowType::flat, nullptr, nullptr, {});
    // There is no action to run, yet the key is reported as handled.
    EXPECT_TRUE(row.onSpace(row.theView(), {}));
    // Escape and Tab are not claimed by the row, which leaves them free for other handling such as
    // moving the focus.
    EXPECT_FALSE(row.respondsTo(toolkit::KeyboardPressedProtocol::Selector::Escape));
    EXPECT_FALSE(row.respondsTo(toolkit::KeyboardPressedProtocol::Selector::Tab));
}

TEST_F(RowTest, WithoutFullKeyboardAccessFocusRunsTheCallbackButDrawsNoRing)
{
    Accessibility::setFullKeyboardAccessEnabledForTesting(false);
    OneButtonViewController row;
    int focuses = 0;
    row.setup(std::nullopt, std::nullopt, std::nullopt, AttributedString { "Row", {} }, std::nullopt,
        std::nullopt, std::nullopt, hover, OneButtonRowType::flat, nullptr, [&] { ++focuses; }, {});
    // Calls the focus handler directly, so no window has to be shown or active. The callback must
    // run even though the ring is left out.
    row.focusMe(row.theView(), {}, true);
    EXPECT_EQ(focuses, 1);
    EXPECT_EQ(row.innerView()->layer()->borderColor(), white);
}

TEST_F(RowTest, TabMovesTheFocusToTheNextRow)
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    OneButtonViewController first, second;
    for (auto* row : { &first, &second }) {
        row->setup(std::nullopt, std::nullopt, std::nullopt, AttributedString { "Row", {} }, std::nullopt,
            std::nullopt, std::nullopt, hover, OneButtonRowType::flat, nullptr, nullptr, {});
        // The layout is already installed on the panel, so adding a view also makes the panel its
        // parent.
        layout->addWidget(row->view());
    }
    activate(&panel);
    first.theView()->setFocus();
    QTest::keyClick(first.theView(), Qt::Key_Tab);
    EXPECT_TRUE(second.theView()->hasFocus());
    // Undoes that parenting before the locals are destroyed, so the panel no longer counts the
    // rows' views among its children.
    layout->removeWidget(first.view());
    layout->removeWidget(second.view());
    first.view()->setParent(nullptr);
    second.view()->setParent(nullptr);
}

TEST_F(RowTest, ASecondSetupLeavesOneBindingAndOneTrackingArea)
{
    OneButtonViewController row;
    int firstCalls = 0, secondCalls = 0;
    QImage image(16, 16, QImage::Format_ARGB32);
    // Each round captures its own counter. If the second setup merely added a binding, one click
    // would raise both counters; if it were ignored, the first would rise.
    for (int* counter : { &firstCalls, &secondCalls })
        row.setup(std::nullopt, image, std::nullopt, AttributedString { "Row", {} }, std::nullopt,
            std::nullopt, std::nullopt, hover, OneButtonRowType::flat, [counter] { ++*counter; }, nullptr,
            {});
    row.view()->show();
    QTest::mouseClick(row.leadingButton(), Qt::LeftButton);
    scheduler.advanceBy(1);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
    // A leftover tracking area could report the same pointer movement twice.
    EXPECT_EQ(toolkit::TrackingAreas::of(row.theView()).size(), 1);
}

// The state phrase of a state-button row.
struct PhraseCase {
    // The phrase is this text followed by the state; when it is empty the state stands alone after
    // its comma.
    std::optional<QString> baseToolTip;
    bool state;
    QString before;
    QString after;
};

class StatePhrases : public RowTest, public ::testing::WithParamInterface<PhraseCase> { };

TEST_P(StatePhrases, FollowTheToggle)
{
    const PhraseCase& c = GetParam();
    auto* row = instantiateController<StateButtonViewController>("Panels", "StateButtonViewController");
    row->view();
    QImage on(16, 16, QImage::Format_ARGB32), off(16, 16, QImage::Format_ARGB32);
    on.fill(Qt::blue);
    off.fill(Qt::gray);
    int buttonActions = 0;
    bool stateSeen = false;
    row->setup(
        on, AttributedString { "My highlights", {} }, QString("Mine"), c.state, on, c.baseToolTip, off,
        std::nullopt, 3, nullptr,
        [&](const toolkit::Context& context, QAbstractButton* button) {
            ++buttonActions;
            stateSeen = button->isChecked();
            EXPECT_EQ(std::any_cast<int>(context), 3);
        },
        nullptr);
    // The starting phrase is checked just for cases with a base text; the one without is checked
    // after the click.
    if (c.baseToolTip) {
        EXPECT_EQ(row->trailingButton()->toolTip(), c.before);
        EXPECT_EQ(Accessibility::help(row->trailingButton()), c.before);
        EXPECT_EQ(row->leadingImage()->toolTip(), c.before);
    }
    // With a leading image the text starts at 47; the row without one, further down, starts it at
    // 8.
    EXPECT_EQ(row->mainTextFieldLeadingConstraint(), 47);
    EXPECT_EQ(Accessibility::role(row->mainTextField()), AccessibilityRole::None);
    row->view()->show();
    QTest::mouseClick(row->trailingButton(), Qt::LeftButton);
    scheduler.advanceBy(1);
    EXPECT_EQ(buttonActions, 1);
    // A case that starts selected must be seen as not selected by the action, and the other way
    // round.
    EXPECT_EQ(stateSeen, !c.state);
    EXPECT_EQ(row->trailingButton()->toolTip(), c.after);
    EXPECT_EQ(Accessibility::help(row->trailingButton()), c.after);
    testsupport::saveScreenshot(row->view(), "state-button-row");
    delete row;
}

// In the first case the button starts on as "Mine, selected", and one click turns it into "Mine,
// not selected". The last case starts off with no base text, so the click yields ", selected".
INSTANTIATE_TEST_SUITE_P(Rows, StatePhrases,
    ::testing::Values(PhraseCase { QString("Mine"), true, "Mine, selected", "Mine, not selected" },
        PhraseCase { QString("Mine"), false, "Mine, not selected", "Mine, selected" },
        PhraseCase { std::nullopt, false, "", ", selected" }));

TEST_F(RowTest, StateRowClicksRunTheViewActionWithoutFlippingTheToggle)
{
    StateButtonViewController row;
    int viewActions = 0;
    row.setup(
        std::nullopt, AttributedString { "Others", {} }, QString("Others"), true, std::nullopt, std::nullopt,
        std::nullopt, false, {}, [&](const toolkit::Context&, QAbstractButton*) { ++viewActions; }, nullptr,
        nullptr);
    EXPECT_TRUE(row.trailingButton()->isHidden()) << "no on-state image";
    EXPECT_EQ(Accessibility::help(row.trailingButton()), "Others");
    EXPECT_FALSE(row.trailingButton()->isEnabled());
    EXPECT_EQ(row.mainTextFieldLeadingConstraint(), 8);
    // Calling the handler directly skips the wait for a double click, so the view action has run
    // on return.
    row.onSingleClick(row.theView(), {});
    EXPECT_TRUE(row.onSpace(row.theView(), {}));
    // One action from the click and one from the key.
    EXPECT_EQ(viewActions, 2);
    EXPECT_TRUE(row.trailingButton()->isChecked());

    // No state given: the toggle keeps what the last setup left.
    row.setup(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, {}, nullptr, nullptr, nullptr);
    EXPECT_TRUE(row.trailingButton()->isChecked());
    // Unlike the state, the enabled flag is not remembered: leaving it out enables the button that
    // the first setup had disabled.
    EXPECT_TRUE(row.trailingButton()->isEnabled());
    // Leaving out the text hides its label.
    EXPECT_TRUE(row.mainTextField()->isHidden());
}

struct EntrySizeCase {
    std::optional<QSizeF> size;
    QSize button;
};

class SingleButtonSizes : public RowTest, public ::testing::WithParamInterface<EntrySizeCase> { };

TEST_P(SingleButtonSizes, FollowTheGivenSize)
{
    auto* entry = instantiateController<SingleButtonViewController>("Panels", "SingleButtonViewController");
    entry->view();
    // The title is longer than the button on purpose, so that the expected size cannot come from
    // the text. The 16 is the side inset.
    entry->setup("A rather long menu entry title that does not fit", Qt::black, hover,
        toolkit::systemFont14(), 1, 16, true, GetParam().size, nullptr, nullptr);
    EXPECT_EQ(entry->theButton()->size(), GetParam().button);
    EXPECT_EQ(entry->theButton()->x(), 16);
    EXPECT_FALSE(entry->bottomLine()->isHidden());
    EXPECT_FALSE(entry->theView()->acceptsFirst());
    delete entry;
}

// With no size the button is 161 by 30. With 300 by 40 it gets the width less the inset on both
// sides, 300 - 2 * 16 = 268, and the full height of 40.
INSTANTIATE_TEST_SUITE_P(Rows, SingleButtonSizes,
    ::testing::Values(
        EntrySizeCase { std::nullopt, QSize(161, 30) }, EntrySizeCase { QSizeF(300, 40), QSize(268, 40) }));

TEST_F(RowTest, SingleButtonEntryActsOnALaterTurnAndFollowsThePointer)
{
    SingleButtonViewController entry;
    std::vector<int> contexts;
    int focuses = 0;
    entry.setup(
        "Deck", Qt::black, hover, toolkit::systemFont14(), 4, 16, false, std::nullopt,
        [&](const toolkit::Context& context) { contexts.push_back(std::any_cast<int>(context)); },
        [&] { ++focuses; });
    EXPECT_TRUE(entry.bottomLine()->isHidden());
    activate(entry.view());
    QTest::mouseClick(entry.theButton(), Qt::LeftButton);
    // The press has only queued the action, which needs one tick of the clock.
    EXPECT_TRUE(contexts.empty());
    scheduler.advanceBy(1);
    // The number given to setup comes back as the context, which lets one callback serve several
    // entries.
    EXPECT_EQ(contexts, std::vector<int> { 4 });
    // Return and Space on the focused button press it.
    entry.theButton()->setFocus();
    EXPECT_EQ(focuses, 1);
    QTest::keyClick(entry.theButton(), Qt::Key_Space);
    scheduler.advanceBy(1);
    EXPECT_EQ(contexts.size(), 2u);

    // The pointer enters the surrounding view, and both that view and the button inside it must
    // change colour.
    enter(entry.theView());
    EXPECT_EQ(entry.theView()->layer()->backgroundColor(), hover);
    EXPECT_EQ(entry.theButton()->layer()->backgroundColor(), hover);
    leave(entry.theView());
    EXPECT_EQ(entry.theView()->layer()->backgroundColor(), white);
    EXPECT_EQ(entry.theButton()->layer()->backgroundColor(), white);
    // Leaving again without having entered must change nothing.
    leave(entry.theView());
    EXPECT_EQ(entry.theView()->layer()->backgroundColor(), white);
}

TEST_F(RowTest, SingleButtonFocusLaterNeedsFullKeyboardAccessWhenAsked)
{
    SingleButtonViewController entry;
    entry.setup(
        "Deck", Qt::black, hover, toolkit::systemFont14(), 0, 16, false, std::nullopt, nullptr, nullptr);
    activate(entry.view());
    // Showing the window may already have focused the button, which would hide whether the delayed
    // call did it.
    entry.theButton()->clearFocus();
    Accessibility::setFullKeyboardAccessEnabledForTesting(false);
    entry.focusButtonLater();
    // Access is switched back on before the time passes. The focus still must not move, so the
    // decision falls when focusButtonLater is called and not when the delay ends.
    Accessibility::setFullKeyboardAccessEnabledForTesting(true);
    scheduler.advanceBy(1000);
    EXPECT_FALSE(entry.theButton()->hasFocus());
    entry.focusButtonLater();
    // Stops one millisecond short, so that the next step pins the delay to exactly 1000.
    scheduler.advanceBy(999);
    EXPECT_FALSE(entry.theButton()->hasFocus());
    scheduler.advanceBy(1);
    EXPECT_TRUE(entry.theButton()->hasFocus());
}

// A click delegate that keeps what it hears. Made with false, it denies every selector, which lets
// a test check that the caller asks before it calls.
class ClickRecorder : public QObject, public toolkit::MouseClickProtocol {
public:
    explicit ClickRecorder(bool single = true)
        : single_(single)
    {
    }
    bool respondsTo(Selector s) const override { return single_ && s == Selector::SingleClick; }
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override
    {
        // Both lists grow together, so the same index in each belongs to one click.
        senders.push_back(sender);
        contexts.push_back(context);
    }
    std::vector<QWidget*> senders;
    std::vector<toolkit::Context> contexts;

private:
    bool single_;
};

TEST_F(RowTest, SimpleButtonCardReportsToItsDelegateWithoutContext)
{
    auto* card = instantiateController<SimpleButtonViewController>("Reader", "SimpleButtonViewController");
    card->view();
    // Made on the heap because the test deletes it while the card is still in use.
    auto* recorder = new ClickRecorder;
    card->setup(hover, recorder, "Create a deck", QString("Flashcards"));
    EXPECT_EQ(card->titleViewHeightConstraint(), 25);
    EXPECT_FALSE(card->titleView()->isHidden());
    EXPECT_EQ(card->titleLabel()->text(), "Flashcards");
    // The card puts a line break before and after the given title, so text() is not equal to what
    // setup received.
    EXPECT_EQ(card->actionButton()->text(), "\nCreate a deck\n");
    EXPECT_EQ(card->theView()->layer()->cornerRadius(), 6);
    card->view()->show();
    testsupport::saveScreenshot(card->view(), "simple-button-card");
    QTest::mouseClick(card->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(recorder->senders.empty());
    scheduler.advanceBy(1);
    ASSERT_EQ(recorder->senders.size(), 1u);
    EXPECT_EQ(recorder->senders[0], card->actionButton());
    // The context arrives empty, so a delegate has to tell cards apart by the sender, which is the
    // button and not the card.
    EXPECT_FALSE(recorder->contexts[0].has_value());

    // Setting up again without a title has to fold the title area from 25 to 0, not leave the old
    // title in place.
    card->setup(hover, recorder, "Create a deck", std::nullopt);
    EXPECT_EQ(card->titleViewHeightConstraint(), 0);
    EXPECT_TRUE(card->titleView()->isHidden());

    // The delegate is held weakly.
    delete recorder;
    // No expectation follows: the check is that a click gets through without reaching the deleted
    // delegate.
    QTest::mouseClick(card->actionButton(), Qt::LeftButton);
    scheduler.advanceBy(1);
    delete card;
}

TEST_F(RowTest, SimpleButtonDelegateWithoutSingleClickHearsNothing)
{
    SimpleButtonViewController card;
    ClickRecorder recorder(false);
    // The delegate is set but says it does not handle single clicks, so the click must not reach
    // it.
    card.setup(hover, &recorder, "Go", std::nullopt);
    card.view()->show();
    QTest::mouseClick(card.actionButton(), Qt::LeftButton);
    scheduler.advanceBy(1);
    EXPECT_TRUE(recorder.senders.empty());
}

// ---------------------------------------------------------------------------

struct TextRowCase {
    const char* name;
    double maxLines;
    bool showLine;
    int expectedLines;
    bool truncates;
};

class TextOnlyRows : public RowTest, public ::testing::WithParamInterface<TextRowCase> { };

// A text row given no colour (the count over a list of results) lies on the
// reading mode's ground: at night dark, its text readable.
TEST(TextOnlyRow, GivenNoColourItLiesOnTheGroundOfItsReadingMode)
{
    for (const auto theme : { toolkit::Theme::Night, toolkit::Theme::Day }) {
        QWidget place;
        // Owned by the widget it is attached to, so it goes away with it at the end of the round.
        auto* scope = new toolkit::ThemeScope(&place);
        scope->setTheme(theme);
        place.show();
        auto* row = instantiateController<TextOnlyViewController>("Panels", "TextOnlyViewController");
        row->view();
        row->setup(AttributedString { QStringLiteral("1 Result"), {} }, std::nullopt, toolkit::systemFont13(),
            true, 1);
        // The row is not a child of the themed widget and cannot inherit its reading mode, so the
        // scope is lent to it. This comes after setup, so the row has to follow a mode it learns
        // of late.
        toolkit::ThemeScope::lend(row->view(), &place);
        row->view()->resize(300, row->view()->height());
        row->view()->show();
        // Lets pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        const QImage shot = row->view()->grab().toImage();
        const QColor ground = testsupport::groundOf(shot);
        const QColor ink = testsupport::inkOf(shot, ground);
        const bool night = theme == toolkit::Theme::Night;
        // Works in both directions: night must be darker than the limit, and day must not be.
        EXPECT_EQ(testsupport::luminance(ground) < 0.2, night) << "ground " << ground.name().toStdString();
        // Holds for both modes, so a dark ground whose text stayed dark would fail here even
        // though the ground passes.
        EXPECT_GE(testsupport::contrast(ink, ground), 4.5)
            << ink.name().toStdString() << " on " << ground.name().toStdString();
        if (!night) {
            EXPECT_EQ(row->backgroundColor(), white);
        }
        delete row;
    }
}

TEST_P(TextOnlyRows, MeasureTheirText)
{
    const TextRowCase& c = GetParam();
    auto* row = instantiateController<TextOnlyViewController>("Panels", "TextOnlyViewController");
    row->view();
    const QFont font = toolkit::systemFont14();
    const QString text
        = "Chapter 12: A heading long enough to need several lines in a narrow side panel of the reader";
    // No colour is given here, and no theme scope is lent; the white background expected below is
    // therefore the row's default.
    row->setup(AttributedString { text, {} }, std::nullopt, font, c.showLine, c.maxLines);
    // The sample has a capital and a descender, so its box covers the full height of a line. Using
    // the font given to setup keeps the expectation independent of the machine's fonts.
    const double line = QFontMetricsF(font).boundingRect(QStringLiteral("Xg")).height();
    // For three lines the text field must be three times the sample's height, give or take half a
    // pixel for rounding.
    EXPECT_NEAR(row->mainTextFieldHeightConstraint(), c.expectedLines * line, 0.5) << c.name;
    EXPECT_EQ(row->truncatesTail(), c.truncates);
    EXPECT_EQ(row->bottomLine()->isHidden(), !c.showLine);
    if (c.showLine) {
        EXPECT_EQ(row->bottomLine()->height(), 1);
    }
    EXPECT_EQ(row->backgroundColor(), white);
    if (c.truncates) {
        // Here the ellipsis is in text() itself, unlike the one-button row, whose label keeps the
        // full title there.
        EXPECT_TRUE(row->mainTextField()->text().endsWith(QChar(0x2026)));
    }
    row->view()->show();
    testsupport::saveScreenshot(row->view(), QString("text-only-") + c.name);
    delete row;
}

// Both cases use the same long text. Limited to one line it is cut and must report so; allowed
// three lines it takes the height of all three and reports no cut.
INSTANTIATE_TEST_SUITE_P(Rows, TextOnlyRows,
    ::testing::Values(
        TextRowCase { "one_line", 1, true, 1, true }, TextRowCase { "three_lines", 3, false, 3, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowTest, NullScreenClosesUpAroundAMissingTitle)
{
    auto* screen = instantiateController<NullScreenViewController>("Panels", "NullScreenViewController");
    screen->view();
    int actions = 0;
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    screen->setup(image, QString("No bookmarks"), AttributedString { "No Bookmarks", {} },
        AttributedString { "Add bookmarks while you read.", {} }, std::nullopt, QString("Start reading"),
        nullptr, [&] { ++actions; });
    // With a title the instructions start at 65; without one, in the second setup below, they move
    // up by 30 to 35.
    EXPECT_EQ(screen->instructionTopConstraint(), 65);
    EXPECT_FALSE(screen->titleTextField()->isHidden());
    EXPECT_EQ(screen->titleTextField()->toolTip(), "No Bookmarks");
    EXPECT_EQ(screen->nullImageView()->toolTip(), "No bookmarks");
    // No configuration has been given so far, so these are the built-in button colours.
    EXPECT_EQ(screen->buttonNormalColor(), QColor("#007fad"));
    EXPECT_EQ(screen->buttonHightlightColor(), QColor("#005a75"));
    EXPECT_EQ(screen->nullActionButton()->layer()->backgroundColor(), QColor("#007fad"));
    // The button's caption also serves as its accessibility label and its tool tip.
    EXPECT_EQ(Accessibility::label(screen->nullActionButton()), QString("Start reading"));
    EXPECT_EQ(screen->nullActionButton()->toolTip(), "Start reading");
    EXPECT_EQ(screen->backgroundColor(), white);
    screen->view()->show();
    testsupport::saveScreenshot(screen->view(), "null-screen");
    QTest::mouseClick(screen->nullActionButton(), Qt::LeftButton);
    EXPECT_EQ(actions, 0);
    scheduler.advanceBy(1);
    EXPECT_EQ(actions, 1);

    shell::AppConfiguration brand;
    // Entry 5 becomes the button's normal colour and entry 7 its highlight, as the checks below
    // show. The two differ so that a mix-up would be noticed.
    brand.themeColorsA[5] = QColor("#112233");
    brand.themeColorsA[7] = QColor("#445566");
    screen->setup(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QColor("#F6F6F6"), QString("Go"),
        &brand, nullptr);
    EXPECT_EQ(screen->instructionTopConstraint(), 35);
    // Setup replaces the earlier content: texts left out now are hidden, even though the first
    // call had given them.
    EXPECT_TRUE(screen->titleTextField()->isHidden());
    EXPECT_TRUE(screen->instructionsTextField()->isHidden());
    EXPECT_EQ(screen->buttonNormalColor(), QColor("#112233"));
    EXPECT_EQ(screen->backgroundColor(), QColor("#F6F6F6"));

    // Without a configuration the colours of the last one stay; without a
    // background colour the background stays.
    screen->setup(
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr);
    // The highlight is still entry 7 of the brand, so a null configuration keeps the current
    // colours and does not go back to the built-in ones.
    EXPECT_EQ(screen->buttonHightlightColor(), QColor("#445566"));
    EXPECT_EQ(screen->backgroundColor(), QColor("#F6F6F6"));
    // Without a caption there is nothing to press, so the whole button is hidden.
    EXPECT_TRUE(screen->nullActionButton()->isHidden());
    delete screen;
}

} // namespace
