#include "platform/StandardPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {
namespace {

QString& testRoot()
{
    static QString root;
    return root;
}

QString ensure(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

QString underRoot(const QString& name)
{
    return ensure(QDir(testRoot()).filePath(name));
}

} // namespace

QString StandardPaths::applicationSupport()
{
    if (isTesting())
        return underRoot("ApplicationSupport");
    return ensure(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString StandardPaths::appData()
{
    if (isTesting())
        return underRoot("AppData");
    return ensure(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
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
        return underRoot("Preferences");
    return ensure(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString StandardPaths::caches()
{
    if (isTesting())
        return underRoot("Caches");
    return ensure(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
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
