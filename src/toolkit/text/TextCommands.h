#pragma once

#include <QString>

class QKeyEvent;

namespace toolkit {

// The text commands the application's fields and text views route by name.
namespace TextCommand {
inline const QString insertTab = QStringLiteral("insertTab:");
inline const QString insertBacktab = QStringLiteral("insertBacktab:");
inline const QString cancelOperation = QStringLiteral("cancelOperation:");
inline const QString insertNewline = QStringLiteral("insertNewline:");
} // namespace TextCommand

// The command a key press stands for in a text field or text view: Tab,
// Shift-Tab, Escape, Return or Enter; "" for any other key.
QString textCommandForKey(const QKeyEvent& event);

} // namespace toolkit
