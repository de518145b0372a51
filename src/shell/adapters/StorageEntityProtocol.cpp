/*
 * Presents the engine's storage nodes through the application's interface. Calls go to the wrapped
 * node with two adjustments: setters swap their arguments into the engine's key-first order, and
 * 64-bit integers are range-checked before being narrowed. Child nodes come back in new adapters.
 */
#include "shell/adapters/StorageEntityProtocol.h"

#include "engine/storage/KRStorageEntity.h"

#include <limits>

namespace {
// Both ends are included: 2147483647 fits, 2147483648 does not.
bool fitsInt32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}
} // namespace

KRStorageEntityAdapter::KRStorageEntityAdapter(std::shared_ptr<KRStorageEntity> entity)
    : entity_(std::move(entity))
{
}

// Null in, null out, so an adapter made here has a node to dereference.
std::shared_ptr<StorageEntityProtocol> KRStorageEntityAdapter::wrap(std::shared_ptr<KRStorageEntity> entity)
{
    return entity ? std::make_shared<KRStorageEntityAdapter>(std::move(entity)) : nullptr;
}

QString KRStorageEntityAdapter::name() const
{
    return entity_->getName();
}
std::int64_t KRStorageEntityAdapter::childCount() const
{
    return entity_->getChildCount();
}
// Key and value are both QString, so a mistaken order would compile and store the text under the
// wrong key.
bool KRStorageEntityAdapter::setText(const QString& value, const QString& key)
{
    return entity_->setText(key, value);
}

// The check must come before the cast: 3000000000 would otherwise be stored as -1294967296. When
// it fails, && skips the engine call and the result is false.
bool KRStorageEntityAdapter::setInt(std::int64_t value, const QString& key)
{
    return fitsInt32(value) && entity_->setInt(key, static_cast<std::int32_t>(value));
}

bool KRStorageEntityAdapter::setFloat(double value, const QString& key)
{
    return entity_->setFloat(key, value);
}
bool KRStorageEntityAdapter::setBool(bool value, const QString& key)
{
    return entity_->setBool(key, value);
}
QString KRStorageEntityAdapter::getText(const QString& key) const
{
    return entity_->getText(key);
}
std::int64_t KRStorageEntityAdapter::getInt(const QString& key) const
{
    return entity_->getInt(key);
}
double KRStorageEntityAdapter::getFloat(const QString& key) const
{
    return entity_->getFloat(key);
}
bool KRStorageEntityAdapter::getBool(const QString& key) const
{
    return entity_->getBool(key);
}
bool KRStorageEntityAdapter::removeAttribute(const QString& key)
{
    return entity_->removeAttribute(key);
}
bool KRStorageEntityAdapter::hasAttribute(const QString& key) const
{
    return entity_->hasAttribute(key);
}

// A null child from the engine comes back as null, not as an adapter around nothing.
std::shared_ptr<StorageEntityProtocol> KRStorageEntityAdapter::getOrCreateChild(const QString& name)
{
    return wrap(entity_->getOrCreateChild(name));
}

// Without the range check, index 5000000000 would narrow to 705032704 and could name another
// child. Negative indexes that fit are left to the engine.
std::shared_ptr<StorageEntityProtocol> KRStorageEntityAdapter::getChildByIndex(std::int64_t index) const
{
    return fitsInt32(index) ? wrap(entity_->getChildByIndex(static_cast<std::int32_t>(index))) : nullptr;
}

bool KRStorageEntityAdapter::removeChildByName(const QString& name)
{
    return entity_->removeChildByName(name);
}
void KRStorageEntityAdapter::clear()
{
    entity_->clear();
}
