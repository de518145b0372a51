/*
 * Passes each call on to the clipboard of QGuiApplication and keeps no state of its own; when Qt
 * hands back no clipboard, writing does nothing and reading gives an empty string.
 */
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

Pasteboard& Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::clearContents()
{
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
}

void Pasteboard::setString(const QString& text)
{
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString Pasteboard::string() const
{
    auto* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

} // namespace platform
