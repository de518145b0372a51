#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

// The desktop around the application: opening URLs in other programs and
// the default program for a kind of file.
class Workspace {
public:
    struct CommandResult {
        int exitCode = -1;
        QString output;
    };
    using CommandRunner = std::function<CommandResult(const QString& program, const QStringList& arguments)>;
    using UrlOpener = std::function<bool(const QUrl& url)>;

    static Workspace& shared();

    // Opens a web page or mail address in the user's programs. Other schemes
    // are refused: the URLs often come from book content or service answers.
    bool openURL(const QUrl& url);
    // Opens a local file with its default program.
    bool openFile(const QString& path);

    // The identifier of the default viewer of a content type (the name of its
    // desktop entry without ".desktop"), or none.
    std::optional<QString> defaultRoleHandlerForContentType(const QString& contentType) const;
    // Makes the application with the identifier the default viewer.
    bool setDefaultRoleHandlerForContentType(const QString& contentType, const QString& identifier);

    // The MIME type that stands for a content type of the desktop convention
    // ("org.idpf.epub-container" is "application/epub+zip").
    static QString mimeTypeForContentType(const QString& contentType);

    // Test seams: how commands are run and URLs opened; both record nothing.
    void setCommandRunner(CommandRunner runner);
    void setUrlOpener(UrlOpener opener);
    void resetForTesting();

private:
    Workspace();
    CommandResult run(const QString& program, const QStringList& arguments) const;

    CommandRunner runner_;
    UrlOpener opener_;
};

} // namespace platform
