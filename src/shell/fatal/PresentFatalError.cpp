#include "shell/fatal/PresentFatalError.h"

#include "log/Log.h"
#include "platform/Alert.h"
#include "platform/Localization.h"

#include <cstdio>
#include <cstdlib>

namespace shell {

void presentFatalError(const QString& title, const QString& message)
{
    LOG_ERROR("{}: {}", title, message);

    platform::Alert alert;
    alert.icon = platform::AlertIcon::named("warning");
    alert.style = platform::AlertStyle::Critical;
    alert.messageText = title;
    alert.informativeText = message;
    platform::AlertButton& ok = alert.addButton(platform::localized("OK"));
    ok.accessibilityLabel = platform::localized("OK");
    ok.accessibilityHelp = platform::localized("Close error message");
    ok.toolTip = ok.accessibilityHelp;
    alert.runModal();

    const QByteArray reason = ("Fatal error: " + message).toUtf8();
    std::fprintf(stderr, "%s\n", reason.constData());
    std::fflush(stderr);
    // A configuration error, not a crash: end with a failure status, so that
    // the next start files no crash report for it. Nothing more of this
    // program runs (no exit handlers, no destructors of a half-made state).
    std::_Exit(EXIT_FAILURE);
}

} // namespace shell
