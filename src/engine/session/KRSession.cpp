/*
 * Builds the session around one shared context and one user, restores the saved sign-in, and keeps
 * that sign-in in step with what the book service accepts. Construction first installs a watcher
 * for refused tokens, then restores the saved session and its cached addresses, and last asks for
 * the public addresses in the background. The start-up check later confirms the restored token or
 * ends the sign-in. Both that check and the watcher end it through the same helper, and both first
 * make sure that the sign-in they were started for is still the current one.
 */
#include "engine/session/KRSession.h"

#include "engine/service/LocalBookService.h"
#include "engine/service/ServiceErrors.h"
#include "engine/service/WatchedBookService.h"
#include "engine/session/EngineNotifications.h"
#include "engine/session/KRUser.h"
#include "engine/session/SessionContext.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "log/Log.h"
#include "platform/MainClock.h"

namespace engine {
// Defined in KRUser.cpp and declared here by hand, so both places must change together or the
// program no longer links.
std::optional<CatalogueLocations> cachedLocations(const QJsonObject& user);
void storeLocations(SessionContext& context, const CatalogueLocations& locations);
} // namespace engine

namespace {

QString savedSignInRefused()
{
    return QStringLiteral(
        "The book service no longer accepts your saved sign-in (it may have expired). Please "
        "sign in again; your downloaded books are still on this device.");
}

QString signInRefused()
{
    return QStringLiteral(
        "The book service no longer accepts your sign-in (it may have expired). Please sign "
        "in again; your downloaded books are still on this device.");
}

// The service no longer accepts the sign-in (saved or running): it ends, the
// user is told why on the sign-in form, and the downloaded books stay.
void endRefusedSignIn(engine::SessionContext& context, KRUser& user, const QString& reason)
{
    // Memory and disk are cleared before anybody is told, so whoever reacts to accountChanged() or
    // to the notification finds a signed-out context. Removing the saved session also keeps the
    // next start from restoring the refused token.
    context.setSession(std::nullopt);
    context.files().removeSession();
    context.setLocations(std::nullopt);
    user.accountChanged();
    context.post(UserDidSignOutNotification, user.shared_from_this(), { { SignOutReasonKey, reason } });
}

} // namespace

std::shared_ptr<KRSession> KRSession::createSessionWithDelegate(
    std::shared_ptr<AppUpgradeDelegate> delegate, std::shared_ptr<KRSessionConfig> config)
{
    auto service = std::make_shared<engine::LocalBookService>(config->catalogueFolder());
    if (!service->catalogue().exists())
        LOG_WARN("no catalogue in {}; nobody can sign in", service->catalogue().folder());
    // Started whether or not a catalogue was found; a missing catalogue is only logged above.
    service->startPageServer();
    return createSession(std::move(delegate), std::move(config), std::move(service));
}

std::shared_ptr<KRSession> KRSession::createSession(std::shared_ptr<AppUpgradeDelegate> delegate,
    std::shared_ptr<KRSessionConfig> config, std::shared_ptr<engine::BookService> service)
{
    return std::make_shared<KRSession>(std::move(delegate), std::move(config), std::move(service));
}

// The context is built from the member config_, because the parameter of similar name has already
// been moved from. This relies on the declaration order in the header: config_, then context_,
// then user_.
KRSession::KRSession(std::shared_ptr<AppUpgradeDelegate> delegate, std::shared_ptr<KRSessionConfig> config,
    std::shared_ptr<engine::BookService> service)
    : delegate_(std::move(delegate))
    , config_(std::move(config))
    , context_(std::make_shared<engine::SessionContext>(
          config_, std::make_shared<engine::WatchedBookService>(std::move(service))))
    , user_(std::make_shared<KRUser>(context_))
{
    // A call the service refuses for the running sign-in's token ends that
    // sign-in, on the main thread, once: later refusals of the same token
    // find it ended. The sign-in restored at start may be refused so before
    // its own check answers: the words are the same as that check's.
    std::weak_ptr<engine::SessionContext> weakContext = context_;
    // Weak pointers, because the context holds the service and the service holds the watcher: a
    // strong pointer here would close a circle and keep the context and user alive for good.
    std::weak_ptr<KRUser> weakUser = user_;
    // Shared with the watcher and filled further down if a saved sign-in is found. It stays empty
    // otherwise, and refusals are then worded as those of a running sign-in.
    auto restoredToken = std::make_shared<QString>();
    // The cast holds because the constructor itself wrapped the given service in a
    // WatchedBookService; it must change if that wrapping does.
    static_cast<engine::WatchedBookService&>(*context_->service())
        .setRefusalWatcher([weakContext, weakUser, restoredToken](const QString& token) {
            // The token is compared inside the main-thread task, not before it is queued, since
            // the sign-in can change in between. Example: two calls with token A are refused and
            // queue two tasks; the first signs out, the second finds nobody signed in. If the user
            // has meanwhile signed in with token B, the late refusal of A is ignored.
            platform::mainAsync([weakContext, weakUser, restoredToken, token] {
                const auto context = weakContext.lock();
                const auto user = weakUser.lock();
                if (!context || !user || !context->isSignedIn() || context->token() != token)
                    return;
                LOG_INFO("the book service no longer accepts the sign-in; signing out");
                endRefusedSignIn(
                    *context, *user, token == *restoredToken ? savedSignInRefused() : signInRefused());
            });
        });
    // Without an application configuration both lists stay empty, and createLink then treats every
    // http and https address as a system link.
    if (const auto& app = config_->appConfig()) {
        linkSchemes_ = app->bookLinkingURLSchemeList();
        linkHosts_ = app->bookLinkingURLHostnameList();
    }
    // The last sign-in, as saved; checked against the service at start-up.
    if (auto saved = context_->files().loadSession()) {
        *restoredToken = saved->token;
        // The session is set before the user data and the cached addresses are read, and
        // accountChanged() comes after both, so the library and flashcards are told once the
        // restored state is in place.
        context_->setSession(*saved);
        if (auto cached = engine::cachedLocations(context_->loadUser()))
            context_->setLocations(engine::toNetworkLocations(*cached), false);
        user_->accountChanged();
        LOG_INFO("restored the last sign-in");
    }
    // The public addresses (account creation, sign-on page, policies) are
    // there before anybody signs in.
    std::weak_ptr<engine::SessionContext> context = context_;
    // The callback holds the context weakly, so an answer that arrives after the session is gone
    // is dropped. A failure is only logged: the session works on without the public addresses.
    engine::runInBackground<engine::CatalogueLocations>(
        [service = context_->service()](const engine::CallToken&) { return service->publicLocations(); },
        [context](engine::CatalogueLocations locations) {
            if (auto shared = context.lock())
                shared->setPublicLocations(engine::toNetworkLocations(locations));
        },
        [](std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                LOG_INFO("the public service addresses are not known: {}", e.what());
            }
        });
}

const std::shared_ptr<engine::BookService>& KRSession::service() const
{
    return context_->service();
}

rx::Observable<std::optional<KRNetworkLocations>> KRSession::getLocations() const
{
    return context_->locations().asObservable();
}

rx::Observable<std::optional<KRNetworkLocations>> KRSession::getAnsweredLocations() const
{
    return context_->answeredLocations().asObservable();
}

const engine::StoreOpening& KRSession::storeOpening() const
{
    return context_->storeOpening();
}

std::shared_ptr<KRAppDataStore> KRSession::getAppDataStore() const
{
    return context_->appDataStore();
}

// Does nothing when nobody is signed in. Otherwise a background call checks the token, and the
// outcome is one of three: accepted and addresses refreshed, refused and signed out, or check
// failed and sign-in kept.
void KRSession::applicationStartup()
{
    if (!context_->isSignedIn())
        return;
    // Carries the answer from the background call to its callback; locations stays empty when the
    // token is refused.
    struct Check {
        bool valid = true;
        std::optional<engine::CatalogueLocations> locations;
    };
    auto context = context_;
    auto user = user_;
    // Token and generation are taken now, so the background call works with fixed values and the
    // callback can tell whether the account changed while it ran.
    const QString token = context_->token();
    const auto generation = context_->generation();
    engine::runInBackground<Check>(
        [service = context_->service(), token](const engine::CallToken&) {
            Check check;
            // A plain false means the service refused the token. An exception, from this call or
            // from locations(), goes to the failure handler instead, which leaves the user signed
            // in.
            check.valid = service->isSessionValid(token);
            if (check.valid)
                check.locations = service->locations(token);
            return check;
        },
        [context, user, generation](Check check) {
            // The answer is about an earlier sign-in; acting on it could sign out the wrong
            // account or store addresses for it.
            if (context->generation() != generation)
                return;
            if (!check.valid) {
                // The service no longer knows the saved sign-in: the user
                // signs in again, told why. Downloaded books stay.
                LOG_INFO("the saved sign-in is not accepted by the book service; signing out");
                // The same words as the watcher uses for the restored token, so the user reads one
                // explanation whichever of the two comes first.
                endRefusedSignIn(*context, *user, savedSignInRefused());
                return;
            }
            if (check.locations)
                engine::storeLocations(*context, *check.locations);
        },
        [](std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                LOG_INFO("start-up check of the sign-in skipped: {}", e.what());
            }
        });
}

void KRSession::applicationWillResignActive() { }

// The checkpoint must come before close(), as it needs the open database. Its failure is logged
// and the store is closed all the same; without a store there is nothing to do.
void KRSession::applicationShutdown()
{
    if (auto store = context_->appDataStore()) {
        // A clean end leaves the store whole in its file, its log folded in.
        if (!store->database()->checkpoint())
            LOG_WARN("the data store's log could not be folded in at the end: {}",
                store->database()->lastError().toStdString());
        store->close();
    }
}

// Applies the scheme and host lists read from the configuration at construction; they do not
// change afterwards.
std::shared_ptr<KRLink> KRSession::createLink(const QString& url) const
{
    return KRLink::create(url, linkSchemes_, linkHosts_);
}
