// rd_catalogue_tool <source folder> <catalogue folder> <password file>
//
// Assembles a catalogue folder from its sources: copies the JSON files and
// pages, replaces each account's "password" entry by a salted PBKDF2 hash of
// the password in the password file, and gives the catalogue a fresh signing
// key. The books ("cloud" folder) are written by epubgen.

#include "engine/service/PasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "rd_catalogue_tool: %s\n", qPrintable(message));
    return 1;
}

// The files written here hold the accounts' password hashes and the key
// that signs sign-on tokens: the owner's only, before anything is written.
bool writeSecretJson(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    return file.write(QJsonDocument(object).toJson()) > 0;
}

QJsonObject readJson(const QString& path, bool* ok)
{
    QFile file(path);
    QJsonParseError error {};
    const QJsonDocument doc
        = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    *ok = doc.isObject() && error.error == QJsonParseError::NoError;
    return doc.object();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(
            QStringLiteral("usage: rd_catalogue_tool <source folder> <catalogue folder> <password file>"));
    const QDir source(args[1]);
    const QDir target(args[2]);
    QFile passwordFile(args[3]);
    if (!passwordFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the password file"));
    const QString password = QString::fromUtf8(passwordFile.readAll()).trimmed();
    if (password.isEmpty())
        return fail(QStringLiteral("the password file is empty"));
    if (!QDir().mkpath(target.absolutePath()))
        return fail(QStringLiteral("cannot create %1").arg(target.absolutePath()));

    // Everything but the files made below, as it is.
    QDirIterator it(source.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = source.relativeFilePath(from);
        if (relative == QLatin1String("accounts.json") || relative == QLatin1String("catalogue.json"))
            continue;
        const QString to = target.filePath(relative);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        if (!QFile::copy(from, to))
            return fail(QStringLiteral("cannot copy %1").arg(relative));
    }

    bool ok = false;
    QJsonObject accounts = readJson(source.filePath(QStringLiteral("accounts.json")), &ok);
    if (!ok)
        return fail(QStringLiteral("accounts.json is not a JSON object"));
    QJsonArray list = accounts.value(QStringLiteral("accounts")).toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject account = list[i].toObject();
        account[QStringLiteral("password")] = engine::PasswordHash::create(password).toJson();
        list[i] = account;
    }
    accounts[QStringLiteral("accounts")] = list;
    if (!writeSecretJson(target.filePath(QStringLiteral("accounts.json")), accounts))
        return fail(QStringLiteral("cannot write accounts.json"));

    QJsonObject catalogue = readJson(source.filePath(QStringLiteral("catalogue.json")), &ok);
    if (!ok)
        return fail(QStringLiteral("catalogue.json is not a JSON object"));
    // A catalogue assembled again keeps its key, so that sign-ins saved
    // against the earlier one stay valid.
    bool hadCatalogue = false;
    const QJsonObject previous = readJson(target.filePath(QStringLiteral("catalogue.json")), &hadCatalogue);
    QByteArray key
        = QByteArray::fromBase64(previous.value(QStringLiteral("signingKey")).toString().toLatin1());
    if (!hadCatalogue || key.size() < 32) {
        key = QByteArray(32, 0);
        QRandomGenerator::system()->generate(key.begin(), key.end());
    }
    catalogue[QStringLiteral("signingKey")] = QString::fromLatin1(key.toBase64());
    if (!writeSecretJson(target.filePath(QStringLiteral("catalogue.json")), catalogue))
        return fail(QStringLiteral("cannot write catalogue.json"));
    std::printf("catalogue assembled in %s\n", qPrintable(target.absolutePath()));
    return 0;
}
