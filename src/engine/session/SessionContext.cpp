#include "engine/session/SessionContext.h"

#include "engine/highlights/HighlightStore.h"

#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/KRUserDataStore.h"
#include "log/Log.h"
#include "platform/NotificationCenter.h"

#include <QDir>

namespace engine {

namespace {

std::shared_ptr<KRAppDataStore> openStore(const QString& root)
{
    const QString path = QDir(root).filePath(QStringLiteral("AppDataStore.sqlite"));
    try {
        return KRAppDataStore::open(path);
    } catch (const std::exception& e) {
        // The file is kept for inspection; the engine runs on a fresh store.
        LOG_ERROR("application data store unusable ({}); using a fresh one", e.what());
    }
    const QString fallback = QDir(root).filePath(QStringLiteral("AppDataStore-recovered.sqlite"));
    QFile::remove(fallback);
    try {
        return KRAppDataStore::open(fallback);
    } catch (const std::exception& e) {
        LOG_ERROR("no application data store could be opened: {}", e.what());
    }
    return nullptr;
}

} // namespace

SessionContext::SessionContext(std::shared_ptr<KRSessionConfig> config, std::shared_ptr<BookService> service)
    : config_(std::move(config))
    , service_(std::move(service))
    , files_(config_->storageRoot())
{
    QDir().mkpath(config_->storageRoot());
    appDataStore_ = openStore(config_->storageRoot());
}

void SessionContext::setSession(std::optional<ServiceSession> session)
{
    session_ = std::move(session);
    ++generation_;
    userDataStore_
        = session_ && appDataStore_ ? appDataStore_->userDataStore(session_->account.anonymousId) : nullptr;
    highlightStore_.reset();
    if (session_ && appDataStore_) {
        highlightStore_ = HighlightStore::create(appDataStore_->database(), session_->account.anonymousId);
        if (const auto& app = config_ ? config_->appConfig() : nullptr)
            highlightStore_->ensureDefaultHighlighters(
                app->defaultHighlighterNames(), app->defaultHighlighterColors());
    }
}

void SessionContext::updateAccount(const ServiceAccount& account)
{
    if (!session_ || session_->account.userId != account.userId)
        return;
    session_->account = account;
    files_.saveSession(*session_);
}

void SessionContext::setLocations(std::optional<KRNetworkLocations> locations)
{
    if (locations_.value() == locations)
        return;
    locations_.accept(locations);
}

void SessionContext::post(const QString& name, std::any object) const
{
    config_->appConfig() ? config_->appConfig()->getNotificationCenter().post(name, std::move(object))
                         : platform::NotificationCenter::defaultCenter().post(name, std::move(object));
}

QJsonObject SessionContext::loadUser() const
{
    return files_.loadUser(anonymousId());
}

void SessionContext::saveUser(const QJsonObject& object) const
{
    if (isSignedIn())
        files_.saveUser(anonymousId(), object);
}

KRNetworkLocations toNetworkLocations(const CatalogueLocations& l)
{
    return KRNetworkLocations(l);
}

} // namespace engine
