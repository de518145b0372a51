/*
 * Turns a key press into the name of the text command it stands for, or "" when the key is left to
 * the widget.
 */
#include "toolkit/text/TextCommands.h"

#include "platform/input/KeyEvent.h"

#include <QKeyEvent>

namespace toolkit {

QString textCommandForKey(const QKeyEvent& event)
{
    // Chords such as Ctrl+Tab are no text commands. Shift is left out of the mask because it picks
    // insertBacktab below.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    if (event.key() == Qt::Key_Enter)
        return TextCommand::insertNewline;
    const auto key = platform::KeyEvent::fromQt(event);
    switch (key.keyCode) {
    case platform::KeyCode::Tab:
        return key.hasShift() ? TextCommand::insertBacktab : TextCommand::insertTab;
    case platform::KeyCode::Escape:
        return TextCommand::cancelOperation;
    case platform::KeyCode::Return:
        return TextCommand::insertNewline;
    default:
        return {};
    }
}

} // namespace toolkit
