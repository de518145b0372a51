/*
 * Reads single texts from the user defaults, which are not touched until a QCoreApplication
 * exists.
 */
#include "engine/EngineSettings.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>

namespace engine {

QString engineSetting(const QString& key)
{
    if (!QCoreApplication::instance())
        return QString();
    return platform::UserDefaults::standard().stringForKey(key).value_or(QString());
}

} // namespace engine
