#pragma once

#include "engine/session/KRAppConfig.h"

#include <QString>

#include <memory>

// Earlier releases kept accounts in a secure store of their own; this engine
// has none, so migration has nothing to move.
class KRSecureStorage {
public:
    // Called once at start when a current user exists. Never fails.
    void migrate(const QString& emailAddress, const QString& anonymousUserGuid);
};

// What the engine is started with: the application's configuration and the
// engine's own facts.
class KRSessionConfig {
public:
    explicit KRSessionConfig(std::shared_ptr<KRAppConfig> appConfig);

    const std::shared_ptr<KRAppConfig>& appConfig() const { return appConfig_; }

    // The engine library's version text (never empty).
    QString engineVersion() const;
    // Always present; its migrate() is a no-op.
    std::shared_ptr<KRSecureStorage> secureStorage() const { return secureStorage_; }

    // Ours: where the engine keeps its files (the application data folder
    // unless set) and the catalogue folder of the embedded book service
    // (LocalBookService::defaultCatalogueFolder() unless set).
    QString storageRoot() const;
    void setStorageRoot(QString folder) { storageRoot_ = std::move(folder); }
    QString catalogueFolder() const;
    void setCatalogueFolder(QString folder) { catalogueFolder_ = std::move(folder); }

private:
    std::shared_ptr<KRAppConfig> appConfig_;
    std::shared_ptr<KRSecureStorage> secureStorage_;
    QString storageRoot_;
    QString catalogueFolder_;
};

// Data-schema upgrade hooks of the engine; nothing to upgrade yet.
class AppUpgradeDelegate {
public:
    explicit AppUpgradeDelegate(const KRSessionConfig& config);
    const QString& engineVersion() const { return engineVersion_; }

private:
    QString engineVersion_;
};
