/*
 * Turns Qt key events into the application's own key codes and modifier bits. Keys go through one
 * small table that is searched in both directions, and fromQt() combines the key lookup, the
 * modifier translation and the event's text into a KeyEvent.
 */
#include "platform/input/KeyEvent.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace platform {
namespace {

// Qt key -> key code. Keys that share a code (the keypad's Enter) follow the
// main key.
constexpr std::array<std::pair<int, std::uint16_t>, 10> keyTable { {
    { Qt::Key_Return, KeyCode::Return },
    { Qt::Key_Enter, KeyCode::Return },
    { Qt::Key_Tab, KeyCode::Tab },
    { Qt::Key_Backtab, KeyCode::Tab },
    { Qt::Key_Space, KeyCode::Space },
    { Qt::Key_Escape, KeyCode::Escape },
    { Qt::Key_Left, KeyCode::LeftArrow },
    { Qt::Key_Right, KeyCode::RightArrow },
    { Qt::Key_Down, KeyCode::DownArrow },
    { Qt::Key_Up, KeyCode::UpArrow },
} };

} // namespace

std::optional<std::uint16_t> keyCodeForQtKey(int qtKey)
{
    for (const auto& [key, code] : keyTable) {
        if (key == qtKey)
            return code;
    }
    return std::nullopt;
}

// The first row with the code wins, so row order matters: 36 gives Key_Return, not Key_Enter, and
// 48 gives Key_Tab, not Key_Backtab.
std::optional<int> qtKeyForKeyCode(std::uint16_t keyCode)
{
    for (const auto& [key, code] : keyTable) {
        if (code == keyCode)
            return key;
    }
    return std::nullopt;
}

// Each modifier adds its own bit: Shift with Control gives 0x20000 | 0x40000 = 0x60000.
std::uint64_t modifierFlagsForQt(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModifierFlag::Shift;
    if (modifiers & Qt::ControlModifier)
        flags |= ModifierFlag::Control;
    if (modifiers & Qt::AltModifier)
        flags |= ModifierFlag::Option;
    if (modifiers & Qt::MetaModifier)
        flags |= ModifierFlag::Command;
    return flags;
}

KeyEvent KeyEvent::fromQt(const QKeyEvent& event)
{
    KeyEvent key;
    // Any type other than KeyRelease counts as key down.
    key.type = event.type() == QEvent::KeyRelease ? Type::KeyUp : Type::KeyDown;
    // A key outside the table still carries its text in characters.
    key.keyCode = keyCodeForQtKey(event.key()).value_or(KeyCode::Unknown);
    key.modifierFlags = modifierFlagsForQt(event.modifiers());
    if (event.key() == Qt::Key_Backtab)
        key.modifierFlags |= ModifierFlag::Shift;
    key.characters = event.text();
    key.isRepeat = event.isAutoRepeat();
    return key;
}

} // namespace platform
