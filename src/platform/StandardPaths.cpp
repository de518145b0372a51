/*
 * Resolves the folders the application uses, either from Qt's standard locations or, once a test
 * root is set, as named folders under that root. The application's own folders pass through
 * ensurePrivate(), which creates them and strips the rights of others at each request. The shared
 * ones are at most created. makePrivate() extends the same tightening to everything already inside
 * the private folders.
 */
#include "platform/StandardPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace platform {
namespace {

QString& testRoot()
{
    static QString root;
    return root;
}

QString ensure(const QString& path)
{
    // mkpath() also makes missing parents and accepts a folder that exists, so it can run at every
    // request.
    QDir().mkpath(path);
    return path;
}

QString underRoot(const QString& name)
{
    return ensure(QDir(testRoot()).filePath(name));
}

// Takes the group's and others' rights from path (not through a link).
void tighten(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status { };
    // lstat() looks at a link itself, where chmod() would follow it to its target. The mask 07700
    // keeps the owner's and the special bits: 0644 becomes 0600 and 0755 becomes 0700.
    if (::lstat(name.constData(), &status) != 0 || S_ISLNK(status.st_mode) || (status.st_mode & 077) == 0)
        return;
    ::chmod(name.constData(), status.st_mode & 07700);
}

// One of the application's own folders: made the user's only.
QString ensurePrivate(const QString& path)
{
    ensure(path);
    tighten(path);
    return path;
}

void tightenTree(const QString& folder)
{
    tighten(folder);
    // The iterator does not list the folder itself, hence the separate call above. It does not
    // descend through symbolic links, so the walk stays inside the folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        tighten(it.next());
}

} // namespace

QString StandardPaths::applicationSupport()
{
    if (isTesting())
        return underRoot("ApplicationSupport");
    // Other programs keep data here too, so its rights are left as they are.
    return ensure(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString StandardPaths::appData()
{
    if (isTesting())
        return ensurePrivate(underRoot("AppData"));
    return ensurePrivate(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString StandardPaths::home()
{
    if (isTesting())
        return underRoot("Home");
    return QDir::homePath();
}

QString StandardPaths::documents()
{
    if (isTesting())
        return underRoot("Documents");
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString StandardPaths::preferences()
{
    if (isTesting())
        return ensurePrivate(underRoot("Preferences"));
    return ensurePrivate(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString StandardPaths::caches()
{
    if (isTesting())
        return ensurePrivate(underRoot("Caches"));
    return ensurePrivate(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

void StandardPaths::makePrivate()
{
    ::umask(077);
    // The getters create missing folders, which is why the mask is set first: new ones are then
    // private from the start.
    for (const QString& folder : { appData(), preferences(), caches() })
        tightenTree(folder);
}

void StandardPaths::setRootForTesting(const QString& root)
{
    testRoot() = root;
}

bool StandardPaths::isTesting()
{
    return !testRoot().isEmpty();
}

} // namespace platform
