#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class KRStorageEntity;

// One node of the engine's persistent key-value tree, as the application
// holds it. Setters take the value first and the key second. Integers are
// 32-bit on the engine's side: widened on the way out, required to fit on
// the way in.
class StorageEntityProtocol {
public:
    virtual ~StorageEntityProtocol() = default;

    virtual QString name() const = 0;
    virtual std::int64_t childCount() const = 0;
    virtual bool setText(const QString& value, const QString& key) = 0;
    // False (nothing stored) for a value outside the signed 32-bit range.
    virtual bool setInt(std::int64_t value, const QString& key) = 0;
    virtual bool setFloat(double value, const QString& key) = 0;
    virtual bool setBool(bool value, const QString& key) = 0;
    virtual QString getText(const QString& key) const = 0;
    virtual std::int64_t getInt(const QString& key) const = 0;
    virtual double getFloat(const QString& key) const = 0;
    virtual bool getBool(const QString& key) const = 0;
    virtual bool removeAttribute(const QString& key) = 0;
    virtual bool hasAttribute(const QString& key) const = 0;
    virtual std::shared_ptr<StorageEntityProtocol> getOrCreateChild(const QString& name) = 0;
    // Empty for an index outside the signed 32-bit range.
    virtual std::shared_ptr<StorageEntityProtocol> getChildByIndex(std::int64_t index) const = 0;
    virtual bool removeChildByName(const QString& name) = 0;
    virtual void clear() = 0;
};

class KRStorageEntityAdapter : public StorageEntityProtocol {
public:
    explicit KRStorageEntityAdapter(std::shared_ptr<KRStorageEntity> entity);
    // nullptr for a null entity.
    static std::shared_ptr<StorageEntityProtocol> wrap(std::shared_ptr<KRStorageEntity> entity);

    QString name() const override;
    std::int64_t childCount() const override;
    bool setText(const QString& value, const QString& key) override;
    bool setInt(std::int64_t value, const QString& key) override;
    bool setFloat(double value, const QString& key) override;
    bool setBool(bool value, const QString& key) override;
    QString getText(const QString& key) const override;
    std::int64_t getInt(const QString& key) const override;
    double getFloat(const QString& key) const override;
    bool getBool(const QString& key) const override;
    bool removeAttribute(const QString& key) override;
    bool hasAttribute(const QString& key) const override;
    std::shared_ptr<StorageEntityProtocol> getOrCreateChild(const QString& name) override;
    std::shared_ptr<StorageEntityProtocol> getChildByIndex(std::int64_t index) const override;
    bool removeChildByName(const QString& name) override;
    void clear() override;

    const std::shared_ptr<KRStorageEntity>& entity() const { return entity_; }

private:
    std::shared_ptr<KRStorageEntity> entity_;
};
