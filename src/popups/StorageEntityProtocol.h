#pragma once

#include <QString>

namespace popups {

// The part of a storage-entity node that the popup presenter needs to keep a
// window frame: floating-point attributes by key (0.0 when never written).
// The shell's storage-entity adapter provides the full node; until then
// presenters take anything that offers these two calls.
class StorageEntityProtocol {
public:
    virtual ~StorageEntityProtocol() = default;
    virtual double getFloat(const QString& key) const = 0;
    virtual bool setFloat(const QString& key, double value) = 0;
};

} // namespace popups
