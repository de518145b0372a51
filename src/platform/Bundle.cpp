/*
 * Finds Info values and resource files under one root, which may be a Qt resource path or an
 * ordinary folder. QFile reads both alike, so only urlForResource() tells them apart. Nothing read
 * is kept, so a new root or a changed file shows on the next call.
 */
#include "platform/Bundle.h"

#include "platform/StandardPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace platform {
namespace {

constexpr auto builtInRoot = ":/bundle";

QString resourceFileName(const QString& name, const QString& type)
{
    return type.isEmpty() ? name : name + "." + type;
}

bool isSafeName(const QString& name)
{
    // QDir::filePath() returns an absolute path unchanged, so a leading slash would bypass the
    // root. Two dots are refused anywhere, even in "a..b".
    return !name.isEmpty() && !name.contains("..") && !name.startsWith('/');
}

} // namespace

Bundle::Bundle(QString root)
    : root_(std::move(root))
{
}

Bundle& Bundle::main()
{
    static Bundle bundle(builtInRoot);
    return bundle;
}

void Bundle::setMainRootForTesting(const QString& root)
{
    // Changes the one instance in place, so references obtained from main() stay valid.
    main().root_ = root.isEmpty() ? builtInRoot : root;
}

QJsonObject Bundle::infoDictionary() const
{
    QFile file(QDir(root_).filePath("Info.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    return doc.isObject() ? doc.object() : QJsonObject {};
}

std::optional<QString> Bundle::infoString(const QString& key) const
{
    const QJsonValue value = infoDictionary().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString Bundle::bundleIdentifier() const
{
    return infoString("CFBundleIdentifier").value_or(QStringLiteral(RD_BUNDLE_IDENTIFIER));
}

std::optional<QString> Bundle::pathForResource(const QString& name, const QString& type) const
{
    const QString file = resourceFileName(name, type);
    if (!isSafeName(file))
        return std::nullopt;
    const QString path = QDir(root_).filePath(file);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

std::optional<QByteArray> Bundle::contentsOfResource(const QString& name, const QString& type) const
{
    const auto path = pathForResource(name, type);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QUrl> Bundle::urlForResource(const QString& name, const QString& type) const
{
    const auto path = pathForResource(name, type);
    if (!path)
        return std::nullopt;
    // A leading colon marks a Qt resource, which other programs cannot open.
    if (!path->startsWith(':'))
        return QUrl::fromLocalFile(QFileInfo(*path).absoluteFilePath());
    const QString target = QDir(StandardPaths::caches()).filePath("bundle/" + resourceFileName(name, type));
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy() does not overwrite, so a copy from an earlier call has to go first.
    QFile::remove(target);
    if (!QFile::copy(*path, target))
        return std::nullopt;
    // Copies of Qt resources come out read-only; owner write permission keeps them replaceable.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QUrl::fromLocalFile(target);
}

} // namespace platform
