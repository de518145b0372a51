#pragma once

#include "engine/EngineErrors.h"
#include "engine/service/BackgroundCall.h"
#include "engine/service/BookService.h"
#include "engine/session/KRRecords.h"
#include "engine/session/KRSessionConfig.h"
#include "engine/session/SessionFiles.h"

#include "rx/Rx.h"

#include <QString>
#include <QVariantMap>

#include <any>
#include <cstdint>
#include <memory>
#include <optional>

class KRAppDataStore;
class KRUserDataStore;

namespace engine {

class HighlightStore;
class PrintPageServer;

// How the application data store opened at start-up.
struct StoreOpening {
    enum class Outcome {
        Opened,
        Replaced, // the file was damaged: kept as keptAs, a new store started in its place
        Failed, // no store: see kind and reason; the file, if any, is untouched
    };
    Outcome outcome = Outcome::Opened;
    QString filePath;
    QString folder;
    QString keptAs;
    StorageError::Kind kind = StorageError::Kind::Unavailable;
    QString reason;
};

// What the session, its user, library and study services share. Lives on
// the main thread; background work copies what it needs first.
class SessionContext {
public:
    SessionContext(std::shared_ptr<KRSessionConfig> config, std::shared_ptr<BookService> service);

    const std::shared_ptr<KRSessionConfig>& config() const { return config_; }
    const std::shared_ptr<BookService>& service() const { return service_; }
    const SessionFiles& files() const { return files_; }
    const std::shared_ptr<KRAppDataStore>& appDataStore() const { return appDataStore_; }
    const StoreOpening& storeOpening() const { return storeOpening_; }

    // The signed-in session; nullopt while signed out.
    const std::optional<ServiceSession>& session() const { return session_; }
    bool isSignedIn() const { return session_.has_value(); }
    QString token() const { return session_ ? session_->token : QString(); }
    QString anonymousId() const { return session_ ? session_->account.anonymousId : QString(); }
    // Bumped at every sign-in and sign-out; work started for one account
    // checks it before applying its result.
    std::uint64_t generation() const { return generation_; }

    void setSession(std::optional<ServiceSession> session);
    void updateAccount(const ServiceAccount& account);

    std::shared_ptr<KRUserDataStore> userDataStore() const { return userDataStore_; }
    // The signed-in user's highlights, highlighters and bookmarks; the default
    // highlighters exist from the first sign-in on. Null while signed out.
    std::shared_ptr<HighlightStore> highlightStore() const { return highlightStore_; }
    // The print pages of the embedded service's loopback server; null when
    // the service serves no pages (made on first use).
    std::shared_ptr<PrintPageServer> printPageServer();

    rx::BehaviorRelay<std::optional<KRNetworkLocations>>& locations() { return locations_; }
    // The locations the service gave in this run: none until it answered
    // (those kept from the last run are not among them).
    rx::BehaviorRelay<std::optional<KRNetworkLocations>>& answeredLocations() { return answeredLocations_; }
    // While signed out, no locations means the public ones (when known).
    // Locations kept from an earlier run are set with answered false.
    void setLocations(std::optional<KRNetworkLocations> locations, bool answered = true);
    // The addresses anybody may open; shown while nobody is signed in.
    void setPublicLocations(std::optional<KRNetworkLocations> locations);

    // Posts on the application's notification centre (main thread).
    void post(const QString& name, std::any object = {}, const QVariantMap& userInfo = {}) const;

    // Reads and writes of the signed-in user's file.
    QJsonObject loadUser() const;
    void saveUser(const QJsonObject& object) const;

private:
    std::shared_ptr<KRSessionConfig> config_;
    std::shared_ptr<BookService> service_;
    SessionFiles files_;
    std::shared_ptr<KRAppDataStore> appDataStore_;
    StoreOpening storeOpening_;
    std::optional<ServiceSession> session_;
    std::shared_ptr<KRUserDataStore> userDataStore_;
    std::shared_ptr<HighlightStore> highlightStore_;
    // Puts the service's subscribed highlighters into the highlight store.
    void storeSubscribedHighlighters();
    std::shared_ptr<PrintPageServer> printPageServer_;
    std::uint64_t generation_ = 0;
    rx::BehaviorRelay<std::optional<KRNetworkLocations>> locations_ { std::nullopt };
    rx::BehaviorRelay<std::optional<KRNetworkLocations>> answeredLocations_ { std::nullopt };
    std::optional<KRNetworkLocations> publicLocations_;
};

KRNetworkLocations toNetworkLocations(const CatalogueLocations& locations);

// A cold stream whose every subscription runs work on the thread pool and
// then deliver(result, observer) on the main thread. Disposing the
// subscription cancels: deliver never runs afterwards. An exception of work
// or deliver fails the stream.
template <class T, class R>
rx::Observable<T> backgroundStream(
    std::function<R(const CallToken&)> work, std::function<void(R, const rx::Observer<T>&)> deliver);

} // namespace engine

template <class T, class R>
rx::Observable<T> engine::backgroundStream(
    std::function<R(const CallToken&)> work, std::function<void(R, const rx::Observer<T>&)> deliver)
{
    return rx::create<T>([work, deliver](const rx::Observer<T>& observer) {
        auto token = runInBackground<R>(
            work,
            [observer, deliver](R result) {
                try {
                    deliver(std::move(result), observer);
                } catch (...) {
                    observer.onError(rx::Error(std::current_exception()));
                }
            },
            [observer](std::exception_ptr failure) { observer.onError(rx::Error(failure)); });
        return rx::Disposable([token] { token->cancel(); });
    });
}
