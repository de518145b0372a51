#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace platform {

// The key codes the application's views compare with (the desktop's virtual
// key codes of a US keyboard).
namespace KeyCode {
constexpr std::uint16_t Return = 36;
constexpr std::uint16_t Tab = 48;
constexpr std::uint16_t Space = 49;
constexpr std::uint16_t Escape = 53;
constexpr std::uint16_t LeftArrow = 123;
constexpr std::uint16_t RightArrow = 124;
constexpr std::uint16_t DownArrow = 125;
constexpr std::uint16_t UpArrow = 126;
// A key the table does not know.
constexpr std::uint16_t Unknown = 0xFFFF;
} // namespace KeyCode

// Modifier flag bits of a key event.
namespace ModifierFlag {
constexpr std::uint64_t Shift = 0x20000;
constexpr std::uint64_t Control = 0x40000;
constexpr std::uint64_t Option = 0x80000;
constexpr std::uint64_t Command = 0x100000;
} // namespace ModifierFlag

// The key code of a Qt key; none for keys outside the table.
std::optional<std::uint16_t> keyCodeForQtKey(int qtKey);
// The Qt key of a key code (the first one in the table); none when unknown.
std::optional<int> qtKeyForKeyCode(std::uint16_t keyCode);
// The modifier flags of Qt keyboard modifiers.
std::uint64_t modifierFlagsForQt(Qt::KeyboardModifiers modifiers);

// One key going down or up, as the views see it.
struct KeyEvent {
    enum class Type { KeyDown, KeyUp };

    Type type = Type::KeyDown;
    std::uint16_t keyCode = KeyCode::Unknown;
    std::uint64_t modifierFlags = 0;
    QString characters;
    bool isRepeat = false;

    bool hasShift() const { return (modifierFlags & ModifierFlag::Shift) != 0; }

    // Shift-Tab arrives from Qt as its own key (Backtab); it becomes Tab with
    // the Shift flag.
    static KeyEvent fromQt(const QKeyEvent& event);
};

} // namespace platform
