#pragma once

#include "engine/session/KRLink.h"
#include "engine/session/KRRecords.h"
#include "engine/session/SessionContext.h"
#include "shell/adapters/StorageEntityProtocol.h"
#include "shell/adapters/UserProtocol.h"

#include "rx/Rx.h"

#include <memory>
#include <optional>

class KRSession;

// The engine's session as the application holds it.
class SessionProtocol {
public:
    virtual ~SessionProtocol() = default;

    // Empty when no user is stored.
    virtual std::shared_ptr<UserProtocol> currentUser() const = 0;
    virtual rx::Observable<std::optional<KRNetworkLocations>> getLocations() const = 0;
    // The locations the service gave in this run, none kept from an earlier
    // one.
    virtual rx::Observable<std::optional<KRNetworkLocations>> getAnsweredLocations() const
    {
        return getLocations();
    }
    // Asked anew on every read; empty when the store or its root is missing.
    virtual std::shared_ptr<StorageEntityProtocol> appStorageRoot() const = 0;
    virtual void applicationStartup() = 0;
    virtual void applicationWillResignActive() = 0;
    virtual void applicationShutdown() = 0;
    // Empty when the engine does not accept the text as a link.
    virtual std::shared_ptr<KRLink> createLink(const QString& url) const = 0;
    // How the application data store opened at start-up.
    virtual engine::StoreOpening storeOpening() const { return {}; }
};

class KRSessionAdapter : public SessionProtocol {
public:
    explicit KRSessionAdapter(std::shared_ptr<KRSession> session);

    std::shared_ptr<UserProtocol> currentUser() const override;
    rx::Observable<std::optional<KRNetworkLocations>> getLocations() const override;
    rx::Observable<std::optional<KRNetworkLocations>> getAnsweredLocations() const override;
    std::shared_ptr<StorageEntityProtocol> appStorageRoot() const override;
    void applicationStartup() override;
    void applicationWillResignActive() override;
    void applicationShutdown() override;
    std::shared_ptr<KRLink> createLink(const QString& url) const override;
    engine::StoreOpening storeOpening() const override;

    const std::shared_ptr<KRSession>& session() const { return session_; }

private:
    std::shared_ptr<KRSession> session_;
};
