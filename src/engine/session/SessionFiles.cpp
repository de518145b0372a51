/*
 * Keeps the session and each user's data as JSON files under the "Engine" folder of the storage
 * root. One session.json holds the token and account, while each user has a folder below "users"
 * whose name comes from the anonymous id. Reading never reports an error: whatever cannot be read
 * becomes an empty object, and the loaders judge by the fields they find. Writing goes through one
 * helper that replaces a file whole or leaves the old one.
 */
#include "engine/session/SessionFiles.h"

#include "engine/service/Catalogue.h"
#include "log/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace engine {

namespace {

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // A missing file, broken JSON and a top-level array all end as the same empty object, so
    // callers cannot tell them apart.
    return doc.isObject() ? doc.object() : QJsonObject {};
}

bool writeJson(const QString& path, const QJsonObject& object, bool privateFile)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and puts it in place on commit, so an interrupted write
    // leaves the previous file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Narrowed before the content is written, so the token does not first lie in a file with wider
    // permissions.
    if (privateFile)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // Commit also fails when an earlier write failed, which is why the write above needs no check
    // of its own.
    if (!file.commit()) {
        LOG_ERROR("cannot write {}", QFileInfo(path).fileName());
        return false;
    }
    return true;
}

QJsonObject documentJson(const KRDocumentRecord& d)
{
    return QJsonObject { { QStringLiteral("title"), d.title }, { QStringLiteral("body"), d.body } };
}

KRDocumentRecord documentFromJson(const QJsonObject& o)
{
    return KRDocumentRecord { o.value(QStringLiteral("title")).toString(),
        o.value(QStringLiteral("body")).toString() };
}

} // namespace

SessionFiles::SessionFiles(QString storageRoot)
    : root_(QDir(storageRoot).filePath(QStringLiteral("Engine")))
{
}

QString SessionFiles::userFolder(const QString& anonymousId) const
{
    // An empty id means nobody is signed in; the empty path is the signal the other methods test
    // before touching the disk.
    if (anonymousId.isEmpty())
        return {};
    // An id that is not a plain name is hashed into one.
    const QString name = Catalogue::isSafeName(anonymousId)
        ? anonymousId
        : QString::fromLatin1(
            QCryptographicHash::hash(anonymousId.toUtf8(), QCryptographicHash::Sha256).toHex());
    // The same id gives the same folder in every run; a hashed name is 64 hexadecimal digits.
    return QDir(QDir(root_).filePath(QStringLiteral("users"))).filePath(name);
}

QString SessionFiles::booksFolder(const QString& anonymousId) const
{
    const QString folder = userFolder(anonymousId);
    // Passes the empty path on; joined with "books" it would turn into a relative folder.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("books"));
}

std::optional<ServiceSession> SessionFiles::loadSession() const
{
    const QJsonObject o = readJson(QDir(root_).filePath(QStringLiteral("session.json")));
    ServiceSession s;
    s.token = o.value(QStringLiteral("token")).toString();
    s.account = accountFromJson(o.value(QStringLiteral("account")).toObject());
    // All three are needed to act for a user. With no session.json, for example, the token reads
    // as "" and the result is nullopt, the same as signed out.
    if (s.token.isEmpty() || s.account.userId.isEmpty() || s.account.anonymousId.isEmpty())
        return std::nullopt;
    return s;
}

bool SessionFiles::saveSession(const ServiceSession& session) const
{
    // The only file written with owner-only permissions, because it holds the token.
    return writeJson(QDir(root_).filePath(QStringLiteral("session.json")),
        QJsonObject { { QStringLiteral("token"), session.token },
            { QStringLiteral("account"), toJson(session.account) } },
        true);
}

void SessionFiles::removeSession() const
{
    QFile::remove(QDir(root_).filePath(QStringLiteral("session.json")));
}

QJsonObject SessionFiles::loadUser(const QString& anonymousId) const
{
    const QString folder = userFolder(anonymousId);
    return folder.isEmpty() ? QJsonObject {} : readJson(QDir(folder).filePath(QStringLiteral("user.json")));
}

bool SessionFiles::saveUser(const QString& anonymousId, const QJsonObject& object) const
{
    const QString folder = userFolder(anonymousId);
    // An empty id returns false without creating any folder.
    return !folder.isEmpty() && writeJson(QDir(folder).filePath(QStringLiteral("user.json")), object, false);
}

QJsonObject SessionFiles::toJson(const ServiceAccount& a)
{
    // The keys must match those in accountFromJson: one renamed on a single side would silently
    // read back as "" or false.
    return QJsonObject {
        { QStringLiteral("userId"), a.userId },
        { QStringLiteral("userName"), a.userName },
        { QStringLiteral("email"), a.email },
        { QStringLiteral("displayName"), a.displayName },
        { QStringLiteral("firstName"), a.firstName },
        { QStringLiteral("lastName"), a.lastName },
        { QStringLiteral("anonymousId"), a.anonymousId },
        { QStringLiteral("referenceUser"), a.referenceUser },
        { QStringLiteral("hasGroups"), a.hasGroups },
        { QStringLiteral("hasAssets"), a.hasAssets },
    };
}

ServiceAccount SessionFiles::accountFromJson(const QJsonObject& o)
{
    ServiceAccount a;
    // Missing or wrongly typed values become "" or false, so a file lacking some of the fields
    // still loads; loadSession decides which ones it cannot do without.
    a.userId = o.value(QStringLiteral("userId")).toString();
    a.userName = o.value(QStringLiteral("userName")).toString();
    a.email = o.value(QStringLiteral("email")).toString();
    a.displayName = o.value(QStringLiteral("displayName")).toString();
    a.firstName = o.value(QStringLiteral("firstName")).toString();
    a.lastName = o.value(QStringLiteral("lastName")).toString();
    a.anonymousId = o.value(QStringLiteral("anonymousId")).toString();
    a.referenceUser = o.value(QStringLiteral("referenceUser")).toBool();
    a.hasGroups = o.value(QStringLiteral("hasGroups")).toBool();
    a.hasAssets = o.value(QStringLiteral("hasAssets")).toBool();
    return a;
}

QJsonObject SessionFiles::toJson(const KRUserRecord& r)
{
    // Whether the terms were accepted is not written here, so whoever stores this object must keep
    // that apart.
    return QJsonObject {
        { QStringLiteral("termsVersion"), r.termsVersion() },
        { QStringLiteral("termsOfUse"), documentJson(r.termsOfUse()) },
        { QStringLiteral("privacyPolicy"), documentJson(r.privacyPolicy()) },
        { QStringLiteral("cookiePolicy"), documentJson(r.cookiePolicy()) },
    };
}

KRUserRecord SessionFiles::userRecordFromJson(const QJsonObject& o, bool accepted)
{
    // Acceptance comes from the caller, as the JSON does not carry it. An empty object gives a
    // record with empty documents and an empty version, not a failure.
    return KRUserRecord(accepted, documentFromJson(o.value(QStringLiteral("termsOfUse")).toObject()),
        documentFromJson(o.value(QStringLiteral("privacyPolicy")).toObject()),
        documentFromJson(o.value(QStringLiteral("cookiePolicy")).toObject()),
        o.value(QStringLiteral("termsVersion")).toString());
}

} // namespace engine
