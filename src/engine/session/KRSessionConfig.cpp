/*
 * Answers where the engine keeps its files and finds its catalogue, and gives its version text. A
 * folder that was set explicitly wins over the derived ones, and each call works the answer out
 * anew.
 */
#include "engine/session/KRSessionConfig.h"

#include "engine/EngineSettings.h"

#include "engine/service/LocalBookService.h"
#include "platform/StandardPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
const char* const kEngineVersion = "1.0.0";
}

void KRSecureStorage::migrate(const QString&, const QString&) { }

KRSessionConfig::KRSessionConfig(std::shared_ptr<KRAppConfig> appConfig)
    : appConfig_(std::move(appConfig))
    , secureStorage_(std::make_shared<KRSecureStorage>())
{
}

QString KRSessionConfig::engineVersion() const
{
    return QString::fromLatin1(kEngineVersion);
}

QString KRSessionConfig::storageRoot() const
{
    // An empty string means "not set", so setting an empty folder brings the default back.
    if (!storageRoot_.isEmpty())
        return storageRoot_;
    return platform::StandardPaths::appData();
}

QString KRSessionConfig::catalogueFolder() const
{
    if (!catalogueFolder_.isEmpty())
        return catalogueFolder_;
    // The setting is read only for the development target and once a QCoreApplication exists.
    // Without either, or when the setting is empty, the default folder is used.
    if (appConfig_ && appConfig_->serviceTarget() == KRServiceTargetEnum::development
        && QCoreApplication::instance()) {
        const QString development = engine::engineSetting(QStringLiteral("DevelopmentCatalogueFolder"));
        if (!development.isEmpty())
            return development;
    }
    return engine::LocalBookService::defaultCatalogueFolder();
}

// Copies the version text, so the delegate does not depend on the configuration staying alive.
AppUpgradeDelegate::AppUpgradeDelegate(const KRSessionConfig& config)
    : engineVersion_(config.engineVersion())
{
}
