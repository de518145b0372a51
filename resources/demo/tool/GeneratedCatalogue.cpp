/*
 * Makes a larger copy of an assembled catalogue by repeating its book entries under new
 * identifiers until one account owns the number asked for. writeGrownCatalogue() copies the other
 * files first, then extends the book list and the account in memory, and writes both JSON files
 * last. A failure on the way leaves what was already copied in the target.
 */
#include "GeneratedCatalogue.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace democatalogue {
namespace {

// The object is assigned only on success. Valid JSON whose top level is an array, such as [], is
// refused too.
bool readObject(const QString& path, QJsonObject* object)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError parse {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *object = doc.object();
    return true;
}

bool writeObject(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) > 0;
}

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Identifiers outside the demo catalogue's own range (978-1-00...).
QString generatedId(int index)
{
    // Pads the index to eight digits: 42 gives 9781900000042, 13 characters in all.
    return QStringLiteral("97819%1").arg(index, 8, 10, QLatin1Char('0'));
}

} // namespace

bool writeGrownCatalogue(const QString& demoFolder, const QString& target, int books, QString* error)
{
    const QDir source(demoFolder);
    const QDir to(target);
    if (!QDir().mkpath(to.absolutePath()))
        return fail(error, QStringLiteral("cannot create %1").arg(to.absolutePath()));
    QDirIterator it(source.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = source.relativeFilePath(from);
        if (relative == QLatin1String("accounts.json") || relative == QLatin1String("books.json"))
            continue;
        const QString path = to.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QFile::copy() does not overwrite, so a copy left by an earlier run is removed first.
        QFile::remove(path);
        if (!QFile::copy(from, path))
            return fail(error, QStringLiteral("cannot copy %1").arg(relative));
    }

    QJsonObject booksFile;
    QJsonObject accountsFile;
    if (!readObject(source.filePath(QStringLiteral("books.json")), &booksFile)
        || !readObject(source.filePath(QStringLiteral("accounts.json")), &accountsFile))
        return fail(error, QStringLiteral("%1 is not an assembled catalogue").arg(demoFolder));
    QJsonArray catalogueBooks = booksFile.value(QStringLiteral("books")).toArray();
    // Keeps the original entries while catalogueBooks grows, so a generated book never serves as a
    // template.
    const QJsonArray demoBooks = catalogueBooks;
    if (demoBooks.isEmpty())
        return fail(error, QStringLiteral("%1 has no books").arg(demoFolder));

    QJsonArray accounts = accountsFile.value(QStringLiteral("accounts")).toArray();
    qsizetype grown = -1;
    for (qsizetype i = 0; i < accounts.size(); ++i)
        if (accounts[i].toObject().value(QStringLiteral("userName")).toString()
            == QLatin1String(grownAccount))
            grown = i;
    if (grown < 0)
        return fail(error, QStringLiteral("%1 has no demo account").arg(demoFolder));
    QJsonObject account = accounts[grown].toObject();
    QJsonArray owned = account.value(QStringLiteral("books")).toArray();
    // Counts what the account already owns: with 3 demo books, 2 owned and 6 asked for, indexes 0
    // to 3 are added, and index 3 starts again at the first demo book. If it owns enough already,
    // nothing is added.
    for (int index = 0; owned.size() < books; ++index) {
        QJsonObject book = demoBooks[index % demoBooks.size()].toObject();
        const QString id = generatedId(index);
        book[QStringLiteral("id")] = id;
        // The title is put in last, so a %1 inside it stays as it is.
        book[QStringLiteral("title")] = QStringLiteral("Book %1: %2")
                                            .arg(index + 1, 4, 10, QLatin1Char('0'))
                                            .arg(book.value(QStringLiteral("title")).toString());
        catalogueBooks.append(book);
        owned.append(id);
    }
    // The account and the array are copies, so each change has to be put back into the object it
    // came from.
    account[QStringLiteral("books")] = owned;
    accounts[grown] = account;
    accountsFile[QStringLiteral("accounts")] = accounts;
    booksFile[QStringLiteral("books")] = catalogueBooks;
    // accounts.json is written only once books.json has been, so its new identifiers have entries
    // there.
    if (!writeObject(to.filePath(QStringLiteral("books.json")), booksFile)
        || !writeObject(to.filePath(QStringLiteral("accounts.json")), accountsFile))
        return fail(error, QStringLiteral("cannot write the catalogue files in %1").arg(target));
    return true;
}

} // namespace democatalogue
