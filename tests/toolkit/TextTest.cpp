/*
 * Puts text fields, text views and search fields through clicks, keys and focus changes and
 * compares what reaches their delegates. One Recorder stands in for several delegate protocols and
 * logs into a single list, so the order of calls across protocols is checked as well. Clicks are
 * settled by the test clock, which has to be advanced before a held-back single click appears.
 * Other tests need no events: they check the geometry of centred text and underlines, and the
 * recent searches that fields share through the user defaults.
 */
#include "ToolkitTestSupport.h"

#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/text/TextViews.h"

#include <QMenu>
#include <QVBoxLayout>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

class Recorder : public QObject,
                 public MouseClickProtocol,
                 public KeyboardPressedProtocol,
                 public FocusProtocol,
                 public FocusMeProtocol,
                 public TextFieldDelegate,
                 public TextViewWithPlaceholderProtocol,
                 public LibraryCoordinatorProtocol {
public:
    std::vector<std::string> calls;
    // The answer to each command: true tells the field that the delegate has dealt with it, so its
    // own reaction, such as moving the focus, is left out.
    bool handlesCommands = false;
    // When false, respondsTo denies Escape and the view has to go without the call. Other
    // selectors are always answered with true.
    bool implementsEscape = true;
    QWidget* escapeSender = nullptr;

    void onSingleClick(QWidget*, const Context&) override { calls.push_back("single"); }
    void onDoubleClick(QWidget*, const Context&) override { calls.push_back("double"); }
    bool respondsTo(KeyboardPressedProtocol::Selector s) const override
    {
        return s != KeyboardPressedProtocol::Selector::Escape || implementsEscape;
    }
    bool onEscape(QWidget* sender, const Context&) override
    {
        escapeSender = sender;
        calls.push_back("escape");
        // Answers false on purpose: the Escape test shows that the view accepts the key even so.
        return false;
    }
    void onFocus(QWidget*, const Context&) override { calls.push_back("onFocus"); }
    void focusMe(QWidget*, const Context&, bool f) override
    {
        calls.push_back(f ? "focusMe true" : "focusMe false");
    }
    bool doCommandBySelector(TextField*, const QString& selector) override
    {
        calls.push_back(selector.toStdString());
        return handlesCommands;
    }
    void textViewFocusChanged(bool focused, TextViewWithPlaceholder*) override
    {
        calls.push_back(focused ? "textView true" : "textView false");
    }
    void closeInfoPanel() override { calls.push_back("closeInfoPanel"); }
};

class TextTest : public ToolkitTest {
protected:
    void click(QWidget* w, QWidget* target = nullptr)
    {
        // A text view takes its mouse events on its viewport, so a test can name that as the
        // target in place of the widget.
        QWidget* t = target ? target : w;
        QTest::mousePress(t, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(5, 5));
        clock.advance(0.05);
    }
    Recorder recorder;
};

struct ClickCase {
    const char* name;
    // Chooses the class under test: MouseClickTextField when true, TrackingTextField when false.
    bool mouseClickField;
    int clicks;
    std::vector<std::string> expected;
};

class FieldClicks : public TextTest, public ::testing::WithParamInterface<ClickCase> { };

TEST_P(FieldClicks, singleAndDoubleClicks)
{
    const ClickCase& c = GetParam();
    std::unique_ptr<ClickTextField> field;
    if (c.mouseClickField)
        field = std::make_unique<MouseClickTextField>();
    else
        field = std::make_unique<TrackingTextField>();
    field->setText(QStringLiteral("Tap me"));
    field->mouseClickDelegate.set(&recorder);
    toolkittest::clickSequence(field.get(), c.clicks);
    // Longer than the half second a single click is held back, so the log is final when it is
    // compared.
    clock.advance(0.6);
    EXPECT_EQ(recorder.calls, c.expected);
    EXPECT_FALSE(field->hasSelectedText());
}

// The two classes differ from the second click on. MouseClickTextField replaces the waiting single
// with one "double", and a third click adds nothing. TrackingTextField reports a lone click only
// and stays silent for two or three.
INSTANTIATE_TEST_SUITE_P(Sequences, FieldClicks,
    ::testing::Values(ClickCase { "MouseSingle", true, 1, { "single" } },
        ClickCase { "MouseDouble", true, 2, { "double" } },
        ClickCase { "MouseTriple", true, 3, { "double" } },
        ClickCase { "TrackingSingle", false, 1, { "single" } }, ClickCase { "TrackingDouble", false, 2, {} },
        ClickCase { "TrackingTriple", false, 3, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, clickTextViewSeparatesClicks)
{
    ClickMeTextView view;
    view.resize(100, 50);
    view.mouseClickDelegate.set(&recorder);
    click(&view, view.viewport());
    // click() has already advanced 0.05 s, so this check falls at 0.35 s and the next at 0.65 s,
    // on either side of the half second.
    clock.advance(0.3);
    EXPECT_TRUE(recorder.calls.empty());
    clock.advance(0.3);
    EXPECT_EQ(recorder.calls, std::vector<std::string> { "single" });
    recorder.calls.clear();
    toolkittest::clickSequence(view.viewport(), 2);
    clock.advance(1);
    // The exact list shows that the second click cancelled the waiting single; otherwise "single"
    // would stand here too.
    EXPECT_EQ(recorder.calls, std::vector<std::string> { "double" });
}

struct CommandCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool delegateHandles;
    std::string command;
    // Focus afterwards: -1 before, 0 field, 1 after.
    int focus;
};

class FieldCommands : public TextTest, public ::testing::WithParamInterface<CommandCase> { };

TEST_P(FieldCommands, commandsGoToTheDelegateFirst)
{
    const CommandCase& c = GetParam();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Qt's tab order follows the order of creation, so Tab from the middle field leads to after
    // and Backtab to before.
    auto* before = new BasicTextField(&window);
    auto* field = new BasicTextField(&window);
    auto* after = new BasicTextField(&window);
    layout->addWidget(before);
    layout->addWidget(field);
    layout->addWidget(after);
    field->delegate.set(&recorder);
    recorder.handlesCommands = c.delegateHandles;
    int actions = 0;
    // Counts the field's own action, which Return sets off when the delegate declines the command.
    QObject::connect(field, &TextField::action, [&actions] { ++actions; });
    showActive(&window);
    field->setFocus();
    QTest::keyClick(field, c.key, c.modifiers);
    EXPECT_EQ(recorder.calls, std::vector<std::string> { c.command });
    // The focus column picks the widget: -1 is before, 0 the field itself, 1 after.
    QWidget* expected = c.focus < 0 ? static_cast<QWidget*>(before) : c.focus == 0 ? field : after;
    EXPECT_EQ(QApplication::focusWidget(), expected);
    // Only an unhandled Return counts one action. Escape, the tab keys and a Return the delegate
    // has handled leave the counter at 0.
    EXPECT_EQ(actions, c.command == "insertNewline:" && !c.delegateHandles ? 1 : 0);
    testsupport::saveScreenshot(&window, QStringLiteral("toolkit-text-commands-%1").arg(c.name));
}

// TabHandled and ReturnHandled repeat a key with a delegate that answers true: the command still
// arrives, but the focus stays and no action follows. Escape does neither even when unhandled.
INSTANTIATE_TEST_SUITE_P(Keys, FieldCommands,
    ::testing::Values(CommandCase { "Tab", Qt::Key_Tab, {}, false, "insertTab:", 1 },
        CommandCase { "TabHandled", Qt::Key_Tab, {}, true, "insertTab:", 0 },
        CommandCase { "Backtab", Qt::Key_Backtab, Qt::ShiftModifier, false, "insertBacktab:", -1 },
        CommandCase { "Escape", Qt::Key_Escape, {}, false, "cancelOperation:", 0 },
        CommandCase { "Return", Qt::Key_Return, {}, false, "insertNewline:", 0 },
        CommandCase { "ReturnHandled", Qt::Key_Return, {}, true, "insertNewline:", 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, basicFieldReportsFocus)
{
    BasicTextField field;
    field.focusDelegate.set(&recorder);
    field.focusMeDelegate.set(&recorder);
    showActive(&field);
    field.setFocus();
    EXPECT_EQ(recorder.calls, std::vector<std::string> { "onFocus" });
    // Asking is what sends the call: the log held only "onFocus" a line earlier and ends with
    // "focusMe true" after this query.
    EXPECT_TRUE(field.isAccessibilityFocused());
    EXPECT_EQ(recorder.calls.back(), "focusMe true");
    field.setText(QStringLiteral("Title"));
    EXPECT_EQ(field.rotorTitle(), QStringLiteral("Title"));
    EXPECT_EQ(field.rotorCell(), &field);
}

TEST_F(TextTest, hiddenFieldLeavesTheAccessibilityTree)
{
    QWidget window;
    auto* editable = new TextField(&window);
    auto* label = new TextField(&window);
    // A field that cannot be edited has another role, TextArea, and must get that one back after
    // being hidden, not the TextField role of the editable one.
    label->setEditable(false);
    window.show();
    editable->setHidden(true);
    EXPECT_EQ(platform::Accessibility::role(editable), platform::AccessibilityRole::None);
    editable->setHidden(false);
    EXPECT_EQ(platform::Accessibility::role(editable), platform::AccessibilityRole::TextField);
    label->setHidden(true);
    label->setHidden(false);
    EXPECT_EQ(platform::Accessibility::role(label), platform::AccessibilityRole::TextArea);
}

TEST_F(TextTest, centredCellsPlaceTheirText)
{
    VerticallyCenteredTextFieldCell cell;
    cell.attributedStringValue
        = { QStringLiteral("Name"), { systemFont13(), std::nullopt, std::nullopt, false } };
    const QRectF bounds(0, 10, 200, 40);
    // Measured and not written as a number, because the height depends on the fonts of the
    // machine.
    const double h = cell.attributedStringValue.size().height();
    const QRectF r = cell.titleRectForBounds(bounds);
    EXPECT_DOUBLE_EQ(r.x(), 2);
    // The spare height is split in half above the text, and the bottom edge stays put. For a text
    // 16 high, (40 - 16) / 2 = 12, so the rectangle starts at 22, is 28 high and still ends at 50.
    EXPECT_DOUBLE_EQ(r.y(), 10 + (40 - h) / 2);
    EXPECT_DOUBLE_EQ(r.height(), 40 - (40 - h) / 2);
    // Taller text than the title rectangle starts above the bounds.
    const QRectF tall = cell.titleRectForBounds(QRectF(0, 10, 200, 4));
    // The same formula goes negative here: for a text 16 high, (4 - 16) / 2 = -6, so the rectangle
    // starts at 4 and is 10 high.
    EXPECT_LT(tall.y(), 10);
    EXPECT_GT(tall.height(), 4);

    NoBorderVerticallyCenteredTextFieldCell two;
    two.attributedStringValue
        = { QStringLiteral("one two three four five six seven eight nine ten eleven"), TextAttributes {} };
    // A copy with the same text, so only the row limit differs. More rows make a taller block, and
    // a taller block centred in the same bounds starts higher.
    NoBorderVerticallyCenteredTextFieldCell five = two;
    five.maxRows = 5;
    const QRectF b(0, 0, 60, 200);
    EXPECT_GT(two.titleRectForBounds(b).y(), five.titleRectForBounds(b).y()) << "a two-line block sits lower";
}

TEST_F(TextTest, underlineBars)
{
    // Empty text has no line to underline, so there is no bar at all, not one of zero width.
    EXPECT_TRUE(underlineBars(QString(), 200).empty());
    const auto one = underlineBars(QStringLiteral("Short"), 300);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_DOUBLE_EQ(one[0].x(), 2);
    EXPECT_DOUBLE_EQ(one[0].height(), 3);
    const QFontMetricsF metrics(systemFont14());
    // The bar lies one unit below the line's height; the tolerance of 1 allows for rounding in the
    // font metrics.
    EXPECT_NEAR(one[0].y(), metrics.height() + 1, 1.0);
    const auto three
        = underlineBars(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota"), 80);
    // The text needs more than two lines at a width of 80, but the bars stop after the second.
    ASSERT_EQ(three.size(), 2u) << "at most two bars";
    EXPECT_GT(three[1].y(), three[0].y());
}

TEST_F(TextTest, placeholderFieldShowsOnlyWhileEmpty)
{
    TextFieldWithPlaceholder field;
    EXPECT_FALSE(field.showsPlaceholder());
    // A placeholder that is set but empty counts the same as one that was never set.
    field.customColorPlaceholderString = QString();
    EXPECT_FALSE(field.showsPlaceholder());
    field.customColorPlaceholderString = QStringLiteral("Search");
    EXPECT_TRUE(field.showsPlaceholder());
    field.setText(QStringLiteral("a"));
    EXPECT_FALSE(field.showsPlaceholder());
    field.setText(QString());
    EXPECT_TRUE(field.showsPlaceholder());
}

TEST_F(TextTest, textViewReportsFocusAndRing)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new FocusEventTextView(&window);
    auto* other = new TextField(&window);
    layout->addWidget(view);
    layout->addWidget(other);
    view->placeholderString = QStringLiteral("Add a note");
    view->responderDelegate.set(&recorder);
    view->focusDelegate.set(&recorder);
    showActive(&window);
    view->setFocus();
    // The order matters here: the view's own focus delegate hears of the change before the general
    // one.
    EXPECT_EQ(recorder.calls, (std::vector<std::string> { "textView true", "onFocus" }));
    EXPECT_EQ(view->layer()->borderWidth(), 3);
    testsupport::saveScreenshot(&window, QStringLiteral("toolkit-text-view-placeholder"));
    other->setFocus();
    EXPECT_EQ(recorder.calls.back(), "textView false");
    EXPECT_EQ(view->layer()->borderWidth(), 0);
    // The view is still empty, so the placeholder shows; it depends on the text and not on the
    // focus being there.
    EXPECT_TRUE(view->showsPlaceholder());
    view->setString(QStringLiteral("x"));
    EXPECT_FALSE(view->showsPlaceholder());
}

TEST_F(TextTest, escapeEndsInTheFocusEventTextView)
{
    QWidget parent;
    auto* view = new FocusEventTextView(&parent);
    view->keyboardPressedDelegate.set(&recorder);
    showActive(&parent);
    view->setFocus();
    recorder.calls.clear();
    // Built by hand because the accepted flag has to be read after delivery. Qt would pass an
    // ignored key on to the parent.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_EQ(recorder.calls, std::vector<std::string> { "escape" });
    EXPECT_EQ(recorder.escapeSender, view);
    // From here on respondsTo denies Escape, so the view must not call onEscape, yet it still has
    // to keep the key to itself.
    recorder.implementsEscape = false;
    recorder.calls.clear();
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view, &again);
    EXPECT_TRUE(again.isAccepted()) << "never travels further";
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(TextTest, clickTextViewFramesWhileFocused)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new ClickMeTextView(&window);
    auto* other = new TextField(&window);
    layout->addWidget(view);
    layout->addWidget(other);
    showActive(&window);
    view->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(view->borderType(), TextView::BorderType::Bezel);
    other->setFocus();
    EXPECT_EQ(view->borderType(), TextView::BorderType::None);
    // With this switched off, asking for the focus must not bring the frame back.
    view->acceptsFirstResponder = false;
    view->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(view->borderType(), TextView::BorderType::None);
}

TEST_F(TextTest, searchFieldRecentsLiveUnderTheAutosaveName)
{
    // User defaults outlive a field, so a list left by an earlier run has to go first.
    platform::UserDefaults::standard().removeObject(QStringLiteral("TestSearchRecents"));
    SearchField field;
    field.setRecentsAutosaveName(QStringLiteral("TestSearchRecents"));
    SearchField twin;
    // Shares nothing with the first field but the name. Whatever it lists later must have come
    // through the stored defaults.
    twin.setRecentsAutosaveName(QStringLiteral("TestSearchRecents"));
    for (int i = 0; i < 12; ++i) {
        field.setText(QStringLiteral("term %1").arg(i));
        field.doCommand(QStringLiteral("insertNewline:"));
    }
    // Searching for an old term again moves it to the front instead of adding it twice, which
    // leaves "term 11" second. The empty search after it must add nothing.
    field.setText(QStringLiteral("term 5"));
    field.doCommand(QStringLiteral("insertNewline:"));
    field.setText(QString());
    field.doCommand(QStringLiteral("insertNewline:"));
    const QStringList recents = twin.recentSearches();
    // More terms were entered than the limit keeps, so the oldest ones have dropped out.
    ASSERT_EQ(recents.size(), SearchField::defaultMaximumRecents);
    EXPECT_EQ(recents.front(), QStringLiteral("term 5"));
    EXPECT_EQ(recents.count(QStringLiteral("term 5")), 1);
    EXPECT_EQ(recents.at(1), QStringLiteral("term 11"));
    EXPECT_EQ(
        platform::UserDefaults::standard().stringArrayForKey(QStringLiteral("TestSearchRecents")), recents);
    twin.clearRecentSearches();
    // Cleared through the twin and read through the first field, so a field may not hold on to a
    // list of its own.
    EXPECT_TRUE(field.recentSearches().isEmpty());
}

struct MenuCase {
    const char* name;
    QStringList recents;
    QStringList shown;
};

class SearchMenus : public TextTest, public ::testing::WithParamInterface<MenuCase> { };

// The menu template's tagged items are filled from the recents; untagged
// items and separators stay as they are.
TEST_P(SearchMenus, fillTheTemplate)
{
    platform::UserDefaults::standard().removeObject(QStringLiteral("TestMenuRecents"));
    SearchField field;
    field.setRecentsAutosaveName(QStringLiteral("TestMenuRecents"));
    field.setRecentSearches(GetParam().recents);
    // The entry with recentsTag has no title because it only marks the place where the recent
    // terms go. The title and clear entries show only when there are recents, the "No Recent
    // Searches" entry only when there are none.
    field.setSearchMenuTemplate({ { QStringLiteral("Recent Searches"), SearchField::recentsTitleTag, false },
        { QString(), SearchField::recentsTag, false },
        { QStringLiteral("No Recent Searches"), SearchField::noRecentsTag, false },
        { QString(), std::nullopt, true },
        { QStringLiteral("Clear Recent Searches"), SearchField::clearRecentsTag, false } });
    QMenu* menu = field.searchMenu();
    ASSERT_TRUE(menu);
    QStringList shown;
    for (QAction* a : menu->actions()) {
        // Entries that do not apply may stay in the menu as hidden actions, so only the visible
        // ones are compared.
        if (a->isVisible())
            shown.append(a->isSeparator() ? QStringLiteral("---") : a->text());
    }
    EXPECT_EQ(shown, GetParam().shown);
}

// Without recents the title and clear entries vanish but the untagged separator remains, so the
// menu ends in "---". With two recents, both terms take the place of the marker in their stored
// order.
INSTANTIATE_TEST_SUITE_P(Recents, SearchMenus,
    ::testing::Values(MenuCase { "None", {}, { "No Recent Searches", "---" } },
        MenuCase { "Two", { "cell", "leaf" },
            { "Recent Searches", "cell", "leaf", "---", "Clear Recent Searches" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, searchFieldIsBeingEditedFromTypingUntilReturn)
{
    QWidget window;
    auto* field = new SearchField(&window);
    field->setSendsSearchStringImmediately(true);
    int actions = 0;
    QObject::connect(field, &SearchField::searchAction, [&] { ++actions; });
    showActive(&window);
    field->setFocus();
    EXPECT_FALSE(field->isBeingEdited());
    QTest::keyClicks(field, "ab");
    EXPECT_TRUE(field->isBeingEdited());
    EXPECT_EQ(actions, 2) << "one action per change while sending immediately";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->isBeingEdited());
    // Two changes and then Return make three: Return sends the search once more even though the
    // text is the same as after the last key.
    EXPECT_EQ(actions, 3);
    // Typing after Return starts a new round of editing, so that losing the focus has something to
    // end.
    QTest::keyClicks(field, "c");
    EXPECT_TRUE(field->isBeingEdited());
    field->clearFocus();
    EXPECT_FALSE(field->isBeingEdited()) << "losing the focus ends the editing";
}

TEST_F(TextTest, searchFieldsReportClicksAndClosePanel)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* focusField = new FocusEventSearchField(&window);
    auto* libraryField = new ClosePanelSearchField(&window);
    layout->addWidget(focusField);
    layout->addWidget(libraryField);
    focusField->focusDelegate.set(&recorder);
    showActive(&window);
    libraryField->setFocus();
    // The focus change must pass quietly while libraryCoordDelegate is unset.
    EXPECT_TRUE(recorder.calls.empty()) << "no coordinator yet";
    focusField->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(recorder.calls.empty()) << "tabbing in is not reported";
    // The field already has the focus from the tab step, so these reports follow the clicks and
    // not a change of focus: two clicks, two calls.
    QTest::mouseClick(focusField, Qt::LeftButton);
    QTest::mouseClick(focusField, Qt::LeftButton);
    EXPECT_EQ(recorder.calls, (std::vector<std::string> { "onFocus", "onFocus" }));
    recorder.calls.clear();
    libraryField->libraryCoordDelegate.set(&recorder);
    // The other field holds the focus at this point, so this is a real change. Unlike the field
    // above, this one does react to being tabbed into.
    libraryField->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(recorder.calls, std::vector<std::string> { "closeInfoPanel" });
    libraryField->setText(QStringLiteral("biology"));
    EXPECT_EQ(libraryField->rotorTitle(), QStringLiteral("biology"));
}

} // namespace
