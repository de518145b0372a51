/*
 * Hands out the storage tree and the users' search stores, all built over one shared
 * SqliteDatabase. Each call makes a new handle on the same connection, so close() ends it for all
 * of them.
 */
#include "engine/storage/KRAppDataStore.h"

#include "engine/storage/KRStorageEntity.h"
#include "engine/storage/KRUserDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "engine/storage/StorageSchema.h"
#include "platform/StandardPaths.h"

#include <QDir>

namespace {
// Row id of the tree's top entity. getRoot() neither looks it up nor creates it, so the schema has
// to provide the row, and changing the number would detach the existing tree.
constexpr std::int64_t kRootId = 1;
}

std::shared_ptr<KRAppDataStore> KRAppDataStore::open(const QString& filePath)
{
    auto database = std::make_shared<engine::SqliteDatabase>(filePath, engine::appDataStoreMigrations());
    return std::make_shared<KRAppDataStore>(std::move(database));
}

QString KRAppDataStore::defaultFilePath()
{
    return QDir(platform::StandardPaths::appData()).filePath(QStringLiteral("AppDataStore.sqlite"));
}

KRAppDataStore::KRAppDataStore(std::shared_ptr<engine::SqliteDatabase> database)
    : database_(std::move(database))
{
}

std::shared_ptr<KRStorageEntity> KRAppDataStore::getRoot() const
{
    return std::make_shared<KRStorageEntity>(database_, kRootId, QStringLiteral("root"));
}

std::shared_ptr<KRUserDataStore> KRAppDataStore::userDataStore(const QString& anonymousUserGuid) const
{
    return std::make_shared<KRUserDataStore>(database_, anonymousUserGuid);
}

const QString& KRAppDataStore::filePath() const
{
    return database_->filePath();
}

int KRAppDataStore::schemaVersion() const
{
    return database_->schemaVersion();
}

void KRAppDataStore::close()
{
    database_->close();
}
