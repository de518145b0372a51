#pragma once

// One node of the persistent key-value tree: a name, typed attributes by key
// and named children in insertion order. A handle: cheap to make and copy;
// every read is one indexed query and every write one committed transaction.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QVariant;

namespace engine {
class SqliteDatabase;
}

class KRStorageEntity {
public:
    // The kinds of value an attribute holds; one kind per key.
    enum class AttributeType { Text = 0, Int = 1, Float = 2, Bool = 3 };

    KRStorageEntity(std::shared_ptr<engine::SqliteDatabase> database, std::int64_t id, QString name);

    QString getName() const { return name_; }
    std::int32_t getChildCount() const;

    // Setters take the key first. Each answers whether the value is stored; a
    // value of another kind under the same key is replaced.
    bool setText(const QString& key, const QString& value);
    // Refuses (false, logged, nothing written) a value outside the signed
    // 32-bit range.
    bool setInt(const QString& key, std::int64_t value);
    // Refuses NaN, which the database cannot keep.
    bool setFloat(const QString& key, double value);
    bool setBool(const QString& key, bool value);

    // Getters answer the default ("", 0, 0.0, false) for a key that is absent
    // or holds another kind of value.
    QString getText(const QString& key) const;
    std::int32_t getInt(const QString& key) const;
    double getFloat(const QString& key) const;
    bool getBool(const QString& key) const;

    bool removeAttribute(const QString& key);
    // Whether the key holds a value of any kind (tells "absent" from 0).
    bool hasAttribute(const QString& key) const;

    // The same node for the same name; null only on a storage failure.
    std::shared_ptr<KRStorageEntity> getOrCreateChild(const QString& name);
    // The child of that name, or null when there is none (creates nothing).
    std::shared_ptr<KRStorageEntity> getChild(const QString& name) const;
    // The child at index in insertion order, or null outside 0..count-1.
    std::shared_ptr<KRStorageEntity> getChildByIndex(std::int64_t index) const;
    // All children in insertion order.
    std::vector<std::shared_ptr<KRStorageEntity>> getChildren() const;
    // Removes the child and everything below it; false when there is none.
    bool removeChildByName(const QString& name);
    // Removes every attribute and every child.
    void clear();

    // Two handles of the same node are equal.
    bool operator==(const KRStorageEntity& other) const
    {
        return id_ == other.id_ && database_ == other.database_;
    }

private:
    bool setValue(const QString& key, AttributeType type, const QVariant& value);

    std::shared_ptr<engine::SqliteDatabase> database_;
    std::int64_t id_;
    QString name_;
};
