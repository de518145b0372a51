/*
 * Works on one node of a tree kept in two SQLite tables: entity rows link to their parent by
 * parent_id, and attribute rows hold typed values by entity and key. A handle carries only the
 * connection, the row id and the name, and caches no values, so each read is a query and two
 * handles on the same row see each other's writes. The typed setters check their input and meet in
 * setValue; the getters go through readAttribute and answer a default unless the stored type
 * matches. Changes run inside a database transaction.
 */
#include "engine/storage/KRStorageEntity.h"

#include "engine/storage/SqliteDatabase.h"
#include "log/Log.h"

#include <QVariant>

#include <cmath>
#include <limits>

using engine::SqlValue;

namespace {

// The column order matters: readAttribute takes the type from row[0] and the value from row[1].
constexpr const char* kSelectValue = "SELECT type, value FROM attribute WHERE entity_id = ?1 AND key = ?2";

// Answers the raw type number with the value, and leaves it to the getter to compare the two.
// Empty when the key is absent or the query delivers no row. The upsert in setValue relies on
// entity and key being unique together, so at most one row can match.
std::optional<std::pair<std::int64_t, SqlValue>> readAttribute(
    const engine::SqliteDatabase& db, std::int64_t id, const QString& key)
{
    std::optional<std::pair<std::int64_t, SqlValue>> result;
    db.query(kSelectValue, { id, key }, [&](const std::vector<SqlValue>& row) {
        if (std::holds_alternative<std::int64_t>(row[0]))
            result = std::make_pair(std::get<std::int64_t>(row[0]), row[1]);
    });
    return result;
}

} // namespace

KRStorageEntity::KRStorageEntity(
    std::shared_ptr<engine::SqliteDatabase> database, std::int64_t id, QString name)
    : database_(std::move(database))
    , id_(id)
    , name_(std::move(name))
{
}

std::int32_t KRStorageEntity::getChildCount() const
{
    const auto value = database_->queryValue("SELECT count(*) FROM entity WHERE parent_id = ?1", { id_ });
    if (!value || !std::holds_alternative<std::int64_t>(*value))
        return 0;
    const std::int64_t count = std::get<std::int64_t>(*value);
    // Capped rather than cast directly, since a larger 64-bit count would not fit the result.
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

// Writes the value together with its type, replacing whatever the key held. After an integer 7
// under "page", storing the text "x" there makes getInt answer 0 and getText answer "x".
bool KRStorageEntity::setValue(const QString& key, AttributeType type, const QVariant& value)
{
    SqlValue bound;
    switch (type) {
    case AttributeType::Text:
        bound = value.toString();
        break;
    case AttributeType::Int:
    case AttributeType::Bool:
        // Bool shares the integer form, so only the type column tells a stored true from the
        // integer 1.
        bound = static_cast<std::int64_t>(value.toLongLong());
        break;
    case AttributeType::Float:
        bound = value.toDouble();
        break;
    }
    return database_->transaction([&] {
        return database_->exec(
            "INSERT INTO attribute(entity_id, key, type, value) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT(entity_id, key) DO UPDATE SET type = excluded.type, value = excluded.value",
            { id_, key, static_cast<std::int64_t>(type), bound });
    });
}

bool KRStorageEntity::setText(const QString& key, const QString& value)
{
    return setValue(key, AttributeType::Text, value);
}

bool KRStorageEntity::setInt(const QString& key, std::int64_t value)
{
    // 2147483647 is stored, 2147483648 is refused. A refusal happens before any write, so an
    // earlier value under the key stays.
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max()) {
        const QString message
            = QStringLiteral("refused integer %1 for \"%2\": outside the 32-bit range").arg(value).arg(key);
        database_->setLastError(message);
        LOG_ERROR("Storage {}: {}", database_->filePath(), message);
        return false;
    }
    return setValue(key, AttributeType::Int, QVariant::fromValue<qlonglong>(value));
}

bool KRStorageEntity::setFloat(const QString& key, double value)
{
    // SQLite turns a bound NaN into NULL, which getFloat could not read back as a number.
    // Infinities pass this check.
    if (std::isnan(value)) {
        const QString message = QStringLiteral("refused NaN for \"%1\"").arg(key);
        database_->setLastError(message);
        LOG_ERROR("Storage {}: {}", database_->filePath(), message);
        return false;
    }
    return setValue(key, AttributeType::Float, value);
}

bool KRStorageEntity::setBool(const QString& key, bool value)
{
    return setValue(key, AttributeType::Bool, QVariant::fromValue<qlonglong>(value ? 1 : 0));
}

// A missing key, another type and a value of the wrong form all answer a null string; hasAttribute
// tells an absent key from the rest.
QString KRStorageEntity::getText(const QString& key) const
{
    const auto found = readAttribute(*database_, id_, key);
    if (!found || found->first != static_cast<std::int64_t>(AttributeType::Text)
        || !std::holds_alternative<QString>(found->second))
        return QString();
    return std::get<QString>(found->second);
}

std::int32_t KRStorageEntity::getInt(const QString& key) const
{
    const auto found = readAttribute(*database_, id_, key);
    if (!found || found->first != static_cast<std::int64_t>(AttributeType::Int)
        || !std::holds_alternative<std::int64_t>(found->second))
        return 0;
    const std::int64_t value = std::get<std::int64_t>(found->second);
    // The column can hold 64-bit integers, so the range is checked again here instead of letting
    // the cast cut the value down.
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max()) {
        LOG_ERROR(
            "Storage {}: stored integer for \"{}\" is outside the 32-bit range", database_->filePath(), key);
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

double KRStorageEntity::getFloat(const QString& key) const
{
    const auto found = readAttribute(*database_, id_, key);
    if (!found || found->first != static_cast<std::int64_t>(AttributeType::Float))
        return 0.0;
    if (std::holds_alternative<double>(found->second))
        return std::get<double>(found->second);
    // SQLite keeps a whole-valued REAL as it was given, but be tolerant.
    if (std::holds_alternative<std::int64_t>(found->second))
        return static_cast<double>(std::get<std::int64_t>(found->second));
    return 0.0;
}

bool KRStorageEntity::getBool(const QString& key) const
{
    const auto found = readAttribute(*database_, id_, key);
    if (!found || found->first != static_cast<std::int64_t>(AttributeType::Bool)
        || !std::holds_alternative<std::int64_t>(found->second))
        return false;
    return std::get<std::int64_t>(found->second) != 0;
}

// True only when a row was deleted. An absent key is no failure for the transaction, yet the
// answer is false, the same as after a failed statement.
bool KRStorageEntity::removeAttribute(const QString& key)
{
    bool removed = false;
    database_->transaction([&] {
        if (!database_->exec("DELETE FROM attribute WHERE entity_id = ?1 AND key = ?2", { id_, key }))
            return false;
        // Read directly after the DELETE, because the count belongs to the latest change on the
        // connection.
        removed = database_->changes() > 0;
        return true;
    });
    return removed;
}

bool KRStorageEntity::hasAttribute(const QString& key) const
{
    return database_->queryValue("SELECT 1 FROM attribute WHERE entity_id = ?1 AND key = ?2", { id_, key })
        .has_value();
}

// Lookup and insert share one transaction, so the child found missing is the one inserted. Calling
// it twice with the same name gives two handles on one row. The result is null when the database
// refuses, so callers must check it.
std::shared_ptr<KRStorageEntity> KRStorageEntity::getOrCreateChild(const QString& name)
{
    std::int64_t childId = 0;
    const bool ok = database_->transaction([&] {
        const auto existing = database_->queryValue(
            "SELECT id FROM entity WHERE parent_id = ?1 AND name = ?2", { id_, name });
        if (existing && std::holds_alternative<std::int64_t>(*existing)) {
            childId = std::get<std::int64_t>(*existing);
            return true;
        }
        if (!database_->exec("INSERT INTO entity(parent_id, name) VALUES (?1, ?2)", { id_, name }))
            return false;
        childId = database_->lastInsertRowId();
        return true;
    });
    // 0 marks that no id was obtained; SQLite hands out automatic row ids from 1 upwards.
    if (!ok || childId == 0)
        return nullptr;
    return std::make_shared<KRStorageEntity>(database_, childId, name);
}

// Unlike getOrCreateChild this only reads, and a null result means that no such child was found.
std::shared_ptr<KRStorageEntity> KRStorageEntity::getChild(const QString& name) const
{
    const auto existing
        = database_->queryValue("SELECT id FROM entity WHERE parent_id = ?1 AND name = ?2", { id_, name });
    if (!existing || !std::holds_alternative<std::int64_t>(*existing))
        return nullptr;
    return std::make_shared<KRStorageEntity>(database_, std::get<std::int64_t>(*existing), name);
}

std::shared_ptr<KRStorageEntity> KRStorageEntity::getChildByIndex(std::int64_t index) const
{
    // SQLite treats a negative OFFSET as 0, so without this check an index of -1 would answer the
    // first child.
    if (index < 0 || index > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    std::shared_ptr<KRStorageEntity> child;
    // Sorting by id gives the same order as getChildren(). With child ids 4, 9 and 12, index 1
    // answers 9; once 4 is removed, index 1 answers 12, so an index is only good until the
    // children change.
    database_->query("SELECT id, name FROM entity WHERE parent_id = ?1 ORDER BY id LIMIT 1 OFFSET ?2",
        { id_, index }, [&](const std::vector<SqlValue>& row) {
            if (std::holds_alternative<std::int64_t>(row[0]) && std::holds_alternative<QString>(row[1]))
                child = std::make_shared<KRStorageEntity>(
                    database_, std::get<std::int64_t>(row[0]), std::get<QString>(row[1]));
        });
    return child;
}

// The handles are a snapshot: children added or removed later do not change the returned list. A
// row whose id or name has an unexpected form is left out.
std::vector<std::shared_ptr<KRStorageEntity>> KRStorageEntity::getChildren() const
{
    std::vector<std::shared_ptr<KRStorageEntity>> children;
    database_->query("SELECT id, name FROM entity WHERE parent_id = ?1 ORDER BY id", { id_ },
        [&](const std::vector<SqlValue>& row) {
            if (std::holds_alternative<std::int64_t>(row[0]) && std::holds_alternative<QString>(row[1]))
                children.push_back(std::make_shared<KRStorageEntity>(
                    database_, std::get<std::int64_t>(row[0]), std::get<QString>(row[1])));
        });
    return children;
}

// The match is on the exact name among this entity's direct children. False covers both an absent
// child and a failed statement.
bool KRStorageEntity::removeChildByName(const QString& name)
{
    bool removed = false;
    database_->transaction([&] {
        if (!database_->exec("DELETE FROM entity WHERE parent_id = ?1 AND name = ?2", { id_, name }))
            return false;
        removed = database_->changes() > 0;
        return true;
    });
    return removed;
}

// Empties the entity but keeps its own row, so this handle stays usable and the parent still finds
// it by name. The children are not touched when deleting the attributes fails, because && skips
// the second statement.
void KRStorageEntity::clear()
{
    database_->transaction([&] {
        return database_->exec("DELETE FROM attribute WHERE entity_id = ?1", { id_ })
            && database_->exec("DELETE FROM entity WHERE parent_id = ?1", { id_ });
    });
}
