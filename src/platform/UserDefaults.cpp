/*
 * Keeps settings in memory as a JSON object and writes the whole object to disk at every change.
 * Each setter goes through change(), which updates the values, notes the key as unsaved and calls
 * store(). Before writing, store() reads the file again and lays the unsaved keys over it, so both
 * the file and the memory pick up changes made elsewhere. The unsaved keys are forgotten after a
 * successful commit, which makes a failed save repeat itself at the next one.
 */
#include "platform/UserDefaults.h"

#include "log/Log.h"
#include "platform/Bundle.h"
#include "platform/StandardPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <memory>

namespace platform {
namespace {

std::unique_ptr<UserDefaults>& standardInstance()
{
    static std::unique_ptr<UserDefaults> instance;
    return instance;
}

} // namespace

UserDefaults::UserDefaults(QString filePath)
    : filePath_(std::move(filePath))
{
    load();
}

UserDefaults& UserDefaults::standard()
{
    auto& instance = standardInstance();
    if (!instance) {
        const QString file
            = QDir(StandardPaths::preferences()).filePath(Bundle::main().bundleIdentifier() + ".json");
        instance = std::make_unique<UserDefaults>(file);
    }
    return *instance;
}

void UserDefaults::resetStandardForTesting()
{
    // References handed out earlier by standard() end with the object and must not be used again.
    standardInstance().reset();
}

bool UserDefaults::boolForKey(const QString& key) const
{
    // A missing key yields an undefined value, which fails the type checks below and ends as
    // false.
    const QJsonValue value = values_.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0.0;
    if (value.isString()) {
        const QString text = value.toString();
        // Text that is no whole number converts to 0, so "2" reads as true, while "on" and "1.5"
        // read as false.
        return text.compare("YES", Qt::CaseInsensitive) == 0 || text.compare("true", Qt::CaseInsensitive) == 0
            || text.toInt() != 0;
    }
    return false;
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    const QJsonValue value = values_.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> UserDefaults::stringArrayForKey(const QString& key) const
{
    const QJsonValue value = values_.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        // One item of another type rejects the whole list: ["a", 1] gives none, not ["a"]. An
        // empty list is still a list.
        if (!item.isString())
            return std::nullopt;
        list << item.toString();
    }
    return list;
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    if (!values_.contains(key))
        return {};
    return values_.value(key).toVariant();
}

bool UserDefaults::isBool(const QString& key) const
{
    return values_.value(key).isBool();
}

bool UserDefaults::contains(const QString& key) const
{
    return values_.contains(key);
}

void UserDefaults::setBool(const QString& key, bool value)
{
    change(key, value);
}

void UserDefaults::setString(const QString& key, const QString& value)
{
    change(key, value);
}

void UserDefaults::setStringArray(const QString& key, const QStringList& value)
{
    change(key, QJsonArray::fromStringList(value));
}

void UserDefaults::setObject(const QString& key, const QVariant& value)
{
    // A value JSON has no type for is converted, so a date comes back as text.
    change(key, QJsonValue::fromVariant(value));
}

void UserDefaults::removeObject(const QString& key)
{
    change(key, std::nullopt);
}

void UserDefaults::change(const QString& key, std::optional<QJsonValue> value)
{
    if (value)
        values_.insert(key, *value);
    else
        values_.remove(key);
    // Removals are recorded too, as an entry without a value. Otherwise the merge in
    // takeInFileChanges() would bring the key back from the file.
    unsaved_.insert(key, std::move(value));
    store();
}

void UserDefaults::takeInFileChanges()
{
    // Another program (or the user) may have changed the file since it was
    // read: its current content is the ground, with only this program's own
    // changes laid over it, so that a save never puts back a stale value.
    QFile file(filePath_);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // Without a readable JSON object in the file, the values in memory stand as they are.
    if (!doc.isObject())
        return;
    // If the file held a=1 and b=2, another program made b 3 and a is set to 5 here, then unsaved_
    // holds just a, and the result is a=5 and b=3.
    QJsonObject current = doc.object();
    for (auto it = unsaved_.cbegin(); it != unsaved_.cend(); ++it) {
        if (it.value())
            current.insert(it.key(), *it.value());
        else
            current.remove(it.key());
    }
    values_ = current;
}

bool UserDefaults::synchronize()
{
    // Also the way to retry after a failed save, as the unsaved keys are still noted.
    return store();
}

void UserDefaults::load()
{
    QFile file(filePath_);
    // No file is the normal first start: the values stay empty and no damage is noted.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_ERROR("cannot read the user defaults {}", filePath_);
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // An empty file, or valid JSON with a list at the top, counts as damaged as well.
    if (!doc.isObject()) {
        // Keep the damaged file for inspection instead of overwriting it,
        // under a name of its own so an earlier one kept stays too.
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString kept = filePath_ + QStringLiteral(".damaged-") + stamp;
        // Two damaged files within one second would get the same stamp, so -1, -2 and so on are
        // tried until a name is free.
        for (int n = 1; QFile::exists(kept); ++n)
            kept = filePath_ + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
        LOG_ERROR("the user defaults {} are damaged ({}); kept as {}, starting afresh", filePath_,
            error.errorString(), kept);
        damaged_ = true;
        // The name is remembered only if the move worked; otherwise takeDamageNotice() hands out
        // an empty one.
        if (QFile::rename(filePath_, kept))
            keptDamagedAs_ = kept;
        return;
    }
    values_ = doc.object();
}

bool UserDefaults::takeDamageNotice(QString* keptAs)
{
    if (!damaged_)
        return false;
    damaged_ = false;
    if (keptAs)
        *keptAs = keptDamagedAs_;
    return true;
}

bool UserDefaults::store()
{
    // Must come before the values are turned into bytes, or the save would miss what changed in
    // the file.
    takeInFileChanges();
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    // Unbuffered, with every write checked: a buffered save file can report
    // a successful commit after a failed flush (a full disk) and leave an
    // empty file in place of the previous one.
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        LOG_ERROR("cannot write the user defaults {}: {}", filePath_, file.errorString());
        return false;
    }
    const QByteArray bytes = QJsonDocument(values_).toJson(QJsonDocument::Indented);
    qsizetype written = 0;
    while (written < bytes.size()) {
        // A write may take part of the data: if 60 of 100 bytes went out, the next round sends the
        // other 40 from offset 60.
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            LOG_ERROR("cannot write the user defaults {}: {}; the previous file stays", filePath_,
                file.errorString());
            // Drops the temporary file, so the real one is not touched.
            file.cancelWriting();
            return false;
        }
        written += n;
    }
    // The commit renames the finished temporary file over the old one, so a reader finds either
    // the old content or the new, not a mixture.
    if (!file.commit()) {
        LOG_ERROR("cannot write the user defaults {}: {}", filePath_, file.errorString());
        return false;
    }
    // Reached after a successful commit alone; the early returns above keep the keys for the next
    // attempt.
    unsaved_.clear();
    return true;
}

} // namespace platform
