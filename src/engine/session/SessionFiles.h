#pragma once

#include "engine/service/BookService.h"
#include "engine/session/KRRecords.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace engine {

// The engine's own small files under the storage root ("Engine" folder):
// the signed-in session (session.json) and per user (users/<guid>/user.json)
// the cached account record, the accepted terms version and the library's
// activity. Each write replaces the file atomically. The session token is a
// credential: the file is readable by the user only and never logged.
class SessionFiles {
public:
    explicit SessionFiles(QString storageRoot);

    std::optional<ServiceSession> loadSession() const;
    bool saveSession(const ServiceSession& session) const;
    void removeSession() const;

    // The per-user file (a JSON object, {} when absent).
    QJsonObject loadUser(const QString& anonymousId) const;
    bool saveUser(const QString& anonymousId, const QJsonObject& object) const;

    // The folder of a user's files and device copies of books; "" when the
    // id cannot name a folder.
    QString userFolder(const QString& anonymousId) const;
    QString booksFolder(const QString& anonymousId) const;

    const QString& root() const { return root_; }

    static QJsonObject toJson(const ServiceAccount& account);
    static ServiceAccount accountFromJson(const QJsonObject& object);
    static QJsonObject toJson(const KRUserRecord& record);
    static KRUserRecord userRecordFromJson(const QJsonObject& object, bool accepted);

private:
    QString root_;
};

} // namespace engine
