/*
 * Exposes the engine's session to the application, wrapping the user and the storage root in
 * adapters and forwarding the other calls unchanged. Startup, resign-active and shutdown are
 * passed on as they arrive; no order is enforced here.
 */
#include "shell/adapters/SessionProtocol.h"

#include "engine/session/KRSession.h"
#include "engine/session/KRUser.h"
#include "engine/storage/KRAppDataStore.h"

// The session must not be null: it is not checked here, and the methods dereference it.
KRSessionAdapter::KRSessionAdapter(std::shared_ptr<KRSession> session)
    : session_(std::move(session))
{
}

std::shared_ptr<UserProtocol> KRSessionAdapter::currentUser() const
{
    return KRUserAdapter::wrap(session_->currentUser());
}

rx::Observable<std::optional<KRNetworkLocations>> KRSessionAdapter::getLocations() const
{
    return session_->getLocations();
}

rx::Observable<std::optional<KRNetworkLocations>> KRSessionAdapter::getAnsweredLocations() const
{
    return session_->getAnsweredLocations();
}

std::shared_ptr<StorageEntityProtocol> KRSessionAdapter::appStorageRoot() const
{
    // The store is tested before its root is asked for; a null root then becomes null in wrap(),
    // so callers need one check for both cases.
    const auto store = session_->getAppDataStore();
    return store ? KRStorageEntityAdapter::wrap(store->getRoot()) : nullptr;
}

void KRSessionAdapter::applicationStartup()
{
    session_->applicationStartup();
}
void KRSessionAdapter::applicationWillResignActive()
{
    session_->applicationWillResignActive();
}
void KRSessionAdapter::applicationShutdown()
{
    session_->applicationShutdown();
}
std::shared_ptr<KRLink> KRSessionAdapter::createLink(const QString& url) const
{
    return session_->createLink(url);
}

engine::StoreOpening KRSessionAdapter::storeOpening() const
{
    return session_->storeOpening();
}
