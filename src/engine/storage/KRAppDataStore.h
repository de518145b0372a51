#pragma once

// The application data store: one SQLite database file holding the storage
// tree of the application and its users, and the users' recent searches.

#include <QString>

#include <memory>

class KRStorageEntity;
class KRUserDataStore;

namespace engine {
class SqliteDatabase;
}

class KRAppDataStore {
public:
    // Opens (creating when absent) the store in filePath. Throws
    // engine::StorageError naming the file when it cannot be opened, is not a
    // database, is damaged or comes from a newer build; the file is left as it is.
    static std::shared_ptr<KRAppDataStore> open(const QString& filePath);
    // The store's file in the application's data folder.
    static QString defaultFilePath();

    // The root of the storage tree; always present while the store is open.
    std::shared_ptr<KRStorageEntity> getRoot() const;

    // The recent-search lists of one user (ours: the session hands it out as
    // the user's getUserDataStore).
    std::shared_ptr<KRUserDataStore> userDataStore(const QString& anonymousUserGuid) const;

    const QString& filePath() const;
    int schemaVersion() const;

    // Closes the database; handles made before then answer defaults and
    // refuse writes afterwards. Every write was already durable.
    void close();

    // The connection, for the engine's other stores that live in this file.
    const std::shared_ptr<engine::SqliteDatabase>& database() const { return database_; }

    explicit KRAppDataStore(std::shared_ptr<engine::SqliteDatabase> database);

private:
    std::shared_ptr<engine::SqliteDatabase> database_;
};
