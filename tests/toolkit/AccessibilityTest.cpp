/*
 * Checks the accessibility and key event code without a screen reader: child lookup through Qt's
 * interfaces, announcements, switches, roles and labels, rotors and key codes. The announcement
 * log and the switches belong to the process and not to a test, so the tests that change them
 * clear or reset them. There is no fixture here; each test builds the widgets it needs.
 */
#include "ToolkitTestSupport.h"

#include "platform/ViewController.h"
#include "platform/Window.h"
#include "platform/accessibility/CustomRotor.h"
#include "platform/input/KeyEvent.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/accessibility/ToolkitAccessibility.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// A screen reader asks for children by the count it read before; a scroll
// area whose scroll bar has gone since then answers none for an index past
// its last child (Qt's own interface read past the end of its list: the
// crash seen when a book and its notebook were restored under a screen
// reader).
TEST(Accessibility, aScrollAreaAnswersNoChildPastItsLast)
{
    toolkit::installToolkitAccessibility();
    QScrollArea area;
    auto* content = new QLabel(QStringLiteral("Rows"));
    content->setFixedSize(200, 2000);
    area.setWidget(content);
    area.resize(240, 300);
    area.show();
    QApplication::processEvents();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&area);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->object(), &area);
    const int withScrollBar = iface->childCount();
    // 2000 px of content in an area 300 px high needs the vertical bar, so the viewport and the
    // bar's container are both listed.
    ASSERT_GE(withScrollBar, 2);
    for (int i = 0; i < withScrollBar; ++i)
        EXPECT_TRUE(iface->child(i)) << i;

    // Now 100 px of content fits the area and the bar hides once the events have run. The
    // interface fetched above stays in use, as a reader holds on to the one it has.
    content->setFixedSize(200, 100);
    QApplication::processEvents();
    ASSERT_FALSE(area.verticalScrollBar()->isVisible());
    const int now = iface->childCount();
    // Runs from the first index past the end to 64 beyond the old count. With one child left,
    // index 1 is the stale one a reader may still ask for, and the rest are far out of range.
    for (int i = now; i < withScrollBar + 64; ++i)
        EXPECT_EQ(iface->child(i), nullptr) << i;
    EXPECT_EQ(iface->child(-1), nullptr);
    EXPECT_TRUE(iface->child(0));
}

TEST(Accessibility, announcementWithoutMainWindowPostsNothing)
{
    platform::Accessibility::clearAnnouncementsForTesting();
    // A main window left by another test would send the announcement down the recording path, so
    // its absence is checked first.
    ASSERT_EQ(platform::Window::mainWindow(), nullptr);
    testing::internal::CaptureStdout();
    toolkit::announce("Create highlighter panel active");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no main window?\n");
    EXPECT_TRUE(platform::Accessibility::announcements().empty());
}

TEST(Accessibility, announcementIsRecordedOnTheMainWindow)
{
    platform::Accessibility::clearAnnouncementsForTesting();
    platform::Window window;
    window.show();
    testing::internal::CaptureStdout();
    toolkit::announce("Library window opened");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Announcing: Library window opened\n");
    // An assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_EQ(platform::Accessibility::announcements().size(), 1u);
    const auto& a = platform::Accessibility::announcements().front();
    EXPECT_EQ(a.text, QStringLiteral("Library window opened"));
    EXPECT_EQ(a.priority, 90);
    EXPECT_EQ(a.window, &window);
    // The text also becomes the accessible name of a live region, which is looked up by window.
    ASSERT_NE(platform::Accessibility::liveRegion(&window), nullptr);
    EXPECT_EQ(platform::Accessibility::liveRegion(&window)->accessibleName(),
        QStringLiteral("Library window opened"));
    // The record refers to a window on this test's stack, so the log is emptied before that window
    // goes.
    platform::Accessibility::clearAnnouncementsForTesting();
}

TEST(Accessibility, switchesHaveDefaultsAndTestOverrides)
{
    EXPECT_TRUE(platform::Accessibility::isFullKeyboardAccessEnabled());
    EXPECT_FALSE(platform::Accessibility::reduceMotion());
    platform::Accessibility::setReduceMotionForTesting(true);
    platform::Accessibility::setVoiceOverEnabledForTesting(true);
    EXPECT_TRUE(platform::Accessibility::reduceMotion());
    EXPECT_TRUE(platform::Accessibility::isVoiceOverEnabled());
    // An empty optional takes the override away; a value left set would carry over to later tests
    // in the same process.
    platform::Accessibility::setReduceMotionForTesting(std::nullopt);
    platform::Accessibility::setVoiceOverEnabledForTesting(std::nullopt);
}

TEST(Accessibility, rolesAndLabels)
{
    QWidget w;
    EXPECT_EQ(platform::Accessibility::role(&w), platform::AccessibilityRole::Unknown);
    platform::Accessibility::setRole(&w, platform::AccessibilityRole::Button);
    EXPECT_EQ(platform::Accessibility::role(&w), platform::AccessibilityRole::Button);
    EXPECT_EQ(platform::rawValue(platform::AccessibilityRole::Button), QStringLiteral("AXButton"));
    EXPECT_EQ(platform::rawValue(platform::AccessibilityRole::None), QString());
    EXPECT_EQ(platform::accessibilityRoleFromRawValue(""), platform::AccessibilityRole::None);
    // A label never set gives an empty optional, so callers can tell it from a label that was set,
    // whatever its text.
    EXPECT_EQ(platform::Accessibility::label(&w), std::nullopt);
    platform::Accessibility::setLabel(&w, QString(""));
    EXPECT_EQ(platform::Accessibility::label(&w), QString(""));
    platform::Accessibility::setHelp(&w, "Opens the book");
    EXPECT_EQ(platform::Accessibility::help(&w), QStringLiteral("Opens the book"));
}

TEST(CustomRotor, isAPlainModel)
{
    QWidget window, target;
    auto rotor = std::make_shared<platform::CustomRotor>(QStringLiteral("Buttons"),
        [&](const platform::RotorSearchParameters& p) -> std::optional<platform::RotorItemResult> {
            if (p.filterString == "none")
                return std::nullopt;
            return platform::RotorItemResult { &target, std::nullopt };
        });
    platform::setCustomRotors(&window, { rotor });
    ASSERT_EQ(platform::customRotors(&window).size(), 1u);
    EXPECT_EQ(platform::customRotors(&window)[0]->label(), QStringLiteral("Buttons"));
    // Default parameters do not carry the filter "none", so the handler goes on to return the
    // target.
    EXPECT_EQ(rotor->search({}).value().targetElement, &target);
    EXPECT_FALSE(rotor->search({ "none", {}, {} }).has_value());
    // Pins the number behind the enumerator, which a reordering of the enum would change.
    EXPECT_EQ(static_cast<int>(platform::CustomRotor::Type::Heading), 4);
}

// One row of the mapping: a Qt key with its modifiers, then the key code and the Shift flag
// expected for it.
struct KeyRow {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::uint16_t code;
    bool shift;
};

TEST(KeyEvent, mapsQtKeysToKeyCodes)
{
    // Return and Enter share code 36. Backtab becomes Tab's 48 with Shift set even when the event
    // carries no modifier, so code that looks for Shift+Tab needs one check only. A letter such as
    // A gives Unknown.
    for (const KeyRow& row : { KeyRow { Qt::Key_Return, {}, 36, false },
             KeyRow { Qt::Key_Enter, {}, 36, false }, KeyRow { Qt::Key_Space, {}, 49, false },
             KeyRow { Qt::Key_Tab, {}, 48, false }, KeyRow { Qt::Key_Backtab, Qt::ShiftModifier, 48, true },
             KeyRow { Qt::Key_Backtab, {}, 48, true }, KeyRow { Qt::Key_Escape, {}, 53, false },
             KeyRow { Qt::Key_Left, {}, 123, false }, KeyRow { Qt::Key_Right, {}, 124, false },
             KeyRow { Qt::Key_Down, {}, 125, false }, KeyRow { Qt::Key_Up, {}, 126, false },
             KeyRow { Qt::Key_A, {}, platform::KeyCode::Unknown, false } }) {
        const QKeyEvent qt(QEvent::KeyPress, row.key, row.modifiers);
        const auto key = platform::KeyEvent::fromQt(qt);
        EXPECT_EQ(key.keyCode, row.code) << row.key;
        EXPECT_EQ(key.hasShift(), row.shift) << row.key;
        EXPECT_EQ(key.type, platform::KeyEvent::Type::KeyDown);
    }
    EXPECT_EQ(platform::ModifierFlag::Shift, 0x20000u);
    EXPECT_EQ(platform::qtKeyForKeyCode(53), Qt::Key_Escape);
    const QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, {});
    EXPECT_EQ(platform::KeyEvent::fromQt(up).type, platform::KeyEvent::Type::KeyUp);
}

} // namespace
