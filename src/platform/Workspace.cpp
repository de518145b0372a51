/*
 * Reaches the desktop through two replaceable functions, one that runs a command and one that
 * opens a URL. The constructor installs the real ones, a blocking QProcess run and
 * QDesktopServices. The default-handler methods build xdg-mime commands and judge them by exit
 * code and output.
 */
#include "platform/Workspace.h"

#include "log/Log.h"

#include <QDesktopServices>
#include <QProcess>

namespace platform {
namespace {

Workspace::CommandResult runProcess(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to five seconds, blocking the caller. A program that cannot start ends here too,
    // giving exit code -1 and no output.
    if (!process.waitForFinished(5000)) {
        process.kill();
        return {};
    }
    // A crashed process has no meaningful exit code, so it reports -1 and counts as failed.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(process.readAllStandardOutput()) };
}

} // namespace

Workspace::Workspace()
{
    resetForTesting();
}

Workspace& Workspace::shared()
{
    static Workspace workspace;
    return workspace;
}

void Workspace::resetForTesting()
{
    runner_ = runProcess;
    opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void Workspace::setCommandRunner(CommandRunner runner)
{
    runner_ = std::move(runner);
}

void Workspace::setUrlOpener(UrlOpener opener)
{
    opener_ = std::move(opener);
}

bool Workspace::openURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https" && scheme != "mailto")) {
        LOG_ERROR("refused to open {}", url.toString());
        return false;
    }
    return opener_(url);
}

bool Workspace::openFile(const QString& path)
{
    // Goes straight to the opener, since openURL refuses the file scheme.
    return opener_(QUrl::fromLocalFile(path));
}

QString Workspace::mimeTypeForContentType(const QString& contentType)
{
    if (contentType == "org.idpf.epub-container")
        return "application/epub+zip";
    return contentType;
}

Workspace::CommandResult Workspace::run(const QString& program, const QStringList& arguments) const
{
    return runner_(program, arguments);
}

std::optional<QString> Workspace::defaultRoleHandlerForContentType(const QString& contentType) const
{
    const CommandResult result = run("xdg-mime", { "query", "default", mimeTypeForContentType(contentType) });
    QString handler = result.output.trimmed();
    // Success with blank output also means that no default is set.
    if (result.exitCode != 0 || handler.isEmpty())
        return std::nullopt;
    // The suffix is 8 characters: "viewer.desktop" becomes "viewer", the form that
    // setDefaultRoleHandlerForContentType takes and completes again.
    if (handler.endsWith(".desktop"))
        handler.chop(8);
    return handler;
}

bool Workspace::setDefaultRoleHandlerForContentType(const QString& contentType, const QString& identifier)
{
    const CommandResult result
        = run("xdg-mime", { "default", identifier + ".desktop", mimeTypeForContentType(contentType) });
    return result.exitCode == 0;
}

} // namespace platform
