#pragma once

#include "engine/session/KRLink.h"
#include "engine/session/KRRecords.h"
#include "engine/session/KRSessionConfig.h"

#include "rx/Rx.h"

#include <memory>
#include <optional>

class KRAppDataStore;
class KRUser;

namespace engine {
class BookService;
class SessionContext;
struct StoreOpening;
} // namespace engine

// The engine's session: made once per process. It always has a current user
// (signed in or not), restores the last sign-in at creation, and owns the
// application data store.
class KRSession : public std::enable_shared_from_this<KRSession> {
public:
    // Never fails: an unusable store or catalogue is logged and the session
    // starts signed out.
    static std::shared_ptr<KRSession> createSessionWithDelegate(
        std::shared_ptr<AppUpgradeDelegate> delegate, std::shared_ptr<KRSessionConfig> config);
    // Ours: with a given book service (tests, other services).
    static std::shared_ptr<KRSession> createSession(std::shared_ptr<AppUpgradeDelegate> delegate,
        std::shared_ptr<KRSessionConfig> config, std::shared_ptr<engine::BookService> service);

    std::shared_ptr<KRUser> currentUser() const { return user_; }
    // The service addresses: current value at once (nullopt while signed out
    // or unknown), then every change. Never completes.
    rx::Observable<std::optional<KRNetworkLocations>> getLocations() const;
    // Ours: the addresses as the service gave them in this run (nullopt
    // until it answered), then every change.
    rx::Observable<std::optional<KRNetworkLocations>> getAnsweredLocations() const;
    std::shared_ptr<KRAppDataStore> getAppDataStore() const;
    // Ours: how the store opened at start-up (the application tells the user).
    const engine::StoreOpening& storeOpening() const;

    // After the user migration: checks the restored sign-in and refreshes the
    // service addresses in the background.
    void applicationStartup();
    void applicationWillResignActive();
    // Closes the stores; the last engine call of the process.
    void applicationShutdown();

    // nullptr when the text is not a link the engine accepts.
    std::shared_ptr<KRLink> createLink(const QString& url) const;

    const std::shared_ptr<KRSessionConfig>& config() const { return config_; }
    const std::shared_ptr<engine::BookService>& service() const;

    KRSession(std::shared_ptr<AppUpgradeDelegate> delegate, std::shared_ptr<KRSessionConfig> config,
        std::shared_ptr<engine::BookService> service);

private:
    std::shared_ptr<AppUpgradeDelegate> delegate_;
    std::shared_ptr<KRSessionConfig> config_;
    std::shared_ptr<engine::SessionContext> context_;
    std::shared_ptr<KRUser> user_;
    QStringList linkSchemes_;
    QStringList linkHosts_;
};
