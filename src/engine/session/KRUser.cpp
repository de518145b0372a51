/*
 * Carries out what the current user can do: sign in and out, read the account, accept the terms
 * and reach highlighters. State lives in the shared session context, and the user object stays the
 * same across sign-ins; only the context's session changes. Service calls run in the background
 * with a token copied beforehand, and their callbacks compare the context's generation before they
 * write account data, so a late answer does not land in another account. On sign-in and sign-out
 * the context is changed first, then the library and flashcards are told, then the observer, and
 * the notification is posted last.
 */
#include "engine/session/KRUser.h"

#include "engine/highlights/HighlightStore.h"

#include "engine/library/KRLibrary.h"
#include "engine/service/ServiceErrors.h"
#include "engine/session/EngineNotifications.h"
#include "engine/session/SessionContext.h"
#include "engine/study/KRAssignmentService.h"
#include "engine/study/KRFlashcards.h"
#include "log/Log.h"
#include "platform/MainClock.h"

#include <QJsonObject>

using engine::CallToken;
using engine::ServiceSession;

// What the background part of a sign-in hands to completeSignIn. The addresses are optional: they
// are missing when the service could not give them or the sign-in was cancelled first, and the
// sign-in still counts.
struct KRUser::SignInOutcome {
    ServiceSession session;
    std::optional<engine::CatalogueLocations> locations;
};

namespace {

// Keys of the saved user object. Renaming one makes the data already stored under it unreadable,
// for example a user's acceptance of the terms.
const QString kTermsAccepted = QStringLiteral("termsAccepted");
const QString kTermsAcceptedVersion = QStringLiteral("termsAcceptedVersion");
const QString kUserRecord = QStringLiteral("userRecord");
const QString kLocations = QStringLiteral("locations");

rx::Error notSignedIn()
{
    return rx::Error(
        ReactiveTessalyError(ReactiveTessalyError::NotSignedIn, QStringLiteral("Nobody is signed in.")));
}

// Writes the form that cachedLocations reads back; the key names in the two functions must stay
// the same.
QJsonObject locationsJson(const engine::CatalogueLocations& l)
{
    return QJsonObject {
        { "registration", l.registration },
        { "forgotPassword", l.forgotPassword },
        { "support", l.support },
        { "ssoAuth", l.ssoAuth },
        { "termsOfService", l.termsOfService },
        { "privacyPolicy", l.privacyPolicy },
        { "cookies", l.cookies },
        { "classes", l.classes },
        { "explore", l.explore },
        { "userHelp", l.userHelp },
        { "store", l.store },
        { "macSoftwareUpgrade", l.macSoftwareUpgrade },
        { "serviceSoftwareUpgrade", l.serviceSoftwareUpgrade },
        { "feedbackForm", l.feedbackForm },
    };
}

} // namespace

namespace engine {

std::optional<CatalogueLocations> cachedLocations(const QJsonObject& user)
{
    // No saved object means the addresses were never stored, which callers treat differently from
    // a stored object with empty addresses.
    if (!user.value(kLocations).isObject())
        return std::nullopt;
    const QJsonObject o = user.value(kLocations).toObject();
    CatalogueLocations l;
    // A key missing from the saved object reads as an empty string, which is the mark for an
    // unknown address, so an object saved with fewer keys still loads.
    l.registration = o.value("registration").toString();
    l.forgotPassword = o.value("forgotPassword").toString();
    l.support = o.value("support").toString();
    l.ssoAuth = o.value("ssoAuth").toString();
    l.termsOfService = o.value("termsOfService").toString();
    l.privacyPolicy = o.value("privacyPolicy").toString();
    l.cookies = o.value("cookies").toString();
    l.classes = o.value("classes").toString();
    l.explore = o.value("explore").toString();
    l.userHelp = o.value("userHelp").toString();
    l.store = o.value("store").toString();
    l.macSoftwareUpgrade = o.value("macSoftwareUpgrade").toString();
    l.serviceSoftwareUpgrade = o.value("serviceSoftwareUpgrade").toString();
    l.feedbackForm = o.value("feedbackForm").toString();
    return l;
}

void storeLocations(SessionContext& context, const CatalogueLocations& locations)
{
    // Loads the whole object, replaces one key and saves it, so the terms acceptance and the user
    // record stored beside the addresses survive.
    QJsonObject user = context.loadUser();
    user[kLocations] = locationsJson(locations);
    context.saveUser(user);
    context.setLocations(toNetworkLocations(locations));
}

} // namespace engine

// The three parts are built from the member context_, not from the moved parameter, so context_
// must stay declared before them.
KRUser::KRUser(std::shared_ptr<engine::SessionContext> context)
    : context_(std::move(context))
    , library_(std::make_shared<KRLibrary>(context_))
    , flashcards_(std::make_shared<KRFlashcards>(context_))
    , assignments_(std::make_shared<KRAssignmentService>(context_))
{
}

// To be called after the context's session has changed, never before. Sign-in, sign-out, the
// restore at start and a refused token all end up here.
void KRUser::accountChanged()
{
    library_->accountChanged();
    flashcards_->accountChanged();
}

QString KRUser::getEmailAddress() const
{
    // The session is empty while signed out, so it is tested before use; the other account getters
    // below do the same and return an empty string or false.
    return context_->session() ? context_->session()->account.email : QString();
}

QString KRUser::getAnonymousUserGuid() const
{
    return context_->anonymousId();
}

std::shared_ptr<KRUserDataStore> KRUser::getUserDataStore() const
{
    return context_->userDataStore();
}

bool KRUser::isSignedIn() const
{
    return context_->isSignedIn();
}

bool KRUser::isSSOLinkForCurrentUser(const KRLink& link) const
{
    // The sign-in test comes first because the comparison below reads the session, which exists
    // only while signed in.
    if (!isSignedIn() || !link.isSSOLink())
        return false;
    // The link fits when the user id its token was issued for equals that of the signed-in
    // account. The service is asked directly on the calling thread.
    return context_->service()->ssoTokenSubject(link.ssoToken()) == context_->session()->account.userId;
}

QString KRUser::getFirstName() const
{
    return context_->session() ? context_->session()->account.firstName : QString();
}

QString KRUser::getLastName() const
{
    return context_->session() ? context_->session()->account.lastName : QString();
}

bool KRUser::isReferenceUser() const
{
    return context_->session() && context_->session()->account.referenceUser;
}

QString KRUser::getAnalyticsIdentifier() const
{
    return context_->anonymousId();
}

std::shared_ptr<KRLibrary> KRUser::getLibrary() const
{
    // Unlike the flashcards and the assignment service, the library is handed out while signed out
    // too.
    return library_;
}

std::shared_ptr<KRFlashcards> KRUser::getFlashcards() const
{
    // Null while signed out, so callers must check. The object itself is kept and given out again
    // after the next sign-in.
    return isSignedIn() ? flashcards_ : nullptr;
}

std::shared_ptr<KRAssignmentService> KRUser::getAssignmentService() const
{
    return isSignedIn() ? assignments_ : nullptr;
}

// Makes the new session current. It runs before the observer gets its last value, so whoever waits
// for that value already finds the user signed in.
void KRUser::completeSignIn(const SignInOutcome& outcome)
{
    context_->setSession(outcome.session);
    // A failed save does not fail the sign-in; the session is in memory, it just cannot be
    // restored at the next start.
    if (!context_->files().saveSession(outcome.session))
        LOG_WARN("the sign-in could not be saved; it lasts until the application quits");
    // Fresh addresses are saved and published. Without them the ones cached in the user data
    // serve, passed with false because they do not come from the service in this run. With
    // neither, the addresses are cleared so that none from before remain.
    if (outcome.locations)
        engine::storeLocations(*context_, *outcome.locations);
    else if (auto cached = engine::cachedLocations(context_->loadUser()))
        context_->setLocations(engine::toNetworkLocations(*cached), false);
    else
        context_->setLocations(std::nullopt);
    accountChanged();
    LOG_INFO("signed in");
}

// Shared course of both sign-in ways. Nothing happens until somebody subscribes; then the observer
// gets the first value at once, and the last value only after the sign-in is complete. The
// template is defined here because it is used only by the two signIn methods below.
template <class P>
rx::Observable<P> KRUser::runSignIn(std::function<ServiceSession()> signInCall, P first, P last)
{
    auto self = shared_from_this();
    auto service = context_->service();
    return rx::create<P>([self, service, signInCall, first, last](const rx::Observer<P>& observer) {
        observer.onNext(first);
        auto token = engine::runInBackground<SignInOutcome>(
            [service, signInCall](const CallToken& t) {
                SignInOutcome outcome;
                // An exception here, such as a refused password, reaches the observer as an error
                // through the failure handler; the context has not been touched by then.
                outcome.session = signInCall();
                // A sign-in cancelled meanwhile does not ask for the addresses any more.
                if (!t.isCancelled()) {
                    // Caught here so that missing addresses do not turn a successful sign-in into
                    // a failed one.
                    try {
                        outcome.locations = service->locations(outcome.session.token);
                    } catch (const std::exception& e) {
                        LOG_WARN("service addresses unavailable after sign-in: {}", e.what());
                    }
                }
                return outcome;
            },
            [self, observer, last](SignInOutcome outcome) {
                self->completeSignIn(outcome);
                observer.onNext(last);
                observer.onCompleted();
                // Posted after the stream has completed, so listeners to the notification find
                // both the stream and the account state finished.
                self->context_->post(UserDidSignInNotification, self);
            },
            [observer](std::exception_ptr failure) { observer.onError(rx::Error(failure)); });
        return rx::Disposable([token] { token->cancel(); });
    });
}

// The values are progress: 0.1 on subscription, 1.0 when signed in.
rx::Observable<float> KRUser::signIn(const QString& username, const QString& password)
{
    auto service = context_->service();
    return runSignIn<float>(
        [service, username, password] { return service->signIn(username, password); }, 0.1f, 1.0f);
}

// Each value pairs the progress with whether the sign-in is done: 0.1 with false, then 1.0 with
// true. A null link or one of another kind fails as malformed without asking the service.
rx::Observable<std::pair<float, bool>> KRUser::signIn(std::shared_ptr<KRLink> link)
{
    if (!link || !link->isSSOLink())
        return rx::error<std::pair<float, bool>>(rx::Error(SSOError(SSOError::Case::Malformed)));
    auto service = context_->service();
    const QString token = link->ssoToken();
    return runSignIn<std::pair<float, bool>>(
        [service, token] { return service->signInWithSsoToken(token); }, { 0.1f, false }, { 1.0f, true });
}

// Ends the sign-in on this device at once and tells the service afterwards in the background.
// Signing out while nobody is signed in still completes normally, but posts no notification.
rx::Observable<rx::Unit> KRUser::signOut()
{
    auto self = shared_from_this();
    return rx::create<rx::Unit>([self](const rx::Observer<rx::Unit>& observer) {
        // Stops the work only if the subscription is disposed before the main-thread task starts;
        // once that has begun, the sign-out runs to its end.
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        platform::mainAsync([self, observer, cancelled] {
            if (cancelled->load())
                return;
            auto& context = *self->context_;
            // Remembered now because the session is cleared below, while the notification at the
            // end still depends on it.
            const bool wasSignedIn = context.isSignedIn();
            if (wasSignedIn) {
                // Copied before the session is cleared, since the service needs the token to end
                // the sign-in on its side.
                const QString token = context.token();
                auto service = context.service();
                context.setSession(std::nullopt);
                context.files().removeSession();
                context.setLocations(std::nullopt);
                self->accountChanged();
                // The handlers are empty on purpose of the local result: the user is already
                // signed out here, and a service that cannot be reached does not undo that.
                engine::runInBackground<int>(
                    [service, token](const CallToken&) {
                        service->signOut(token);
                        return 0;
                    },
                    {}, {});
                LOG_INFO("signed out");
            }
            observer.onNext(rx::Unit {});
            observer.onCompleted();
            // Posted without a reason, unlike the sign-out after a refused token, because the user
            // asked for this one.
            if (wasSignedIn)
                context.post(UserDidSignOutNotification, self);
        });
        return rx::Disposable([cancelled] { cancelled->store(true); });
    });
}

// Asks the service for the account anew and gives one record, or an error when nobody is signed
// in.
rx::Observable<KRBridgeSessionRecord> KRUser::getBridgeSessionRecord()
{
    if (!isSignedIn())
        return rx::error<KRBridgeSessionRecord>(notSignedIn());
    auto context = context_;
    const QString token = context_->token();
    const auto generation = context_->generation();
    return engine::backgroundStream<KRBridgeSessionRecord, engine::ServiceAccount>(
        [service = context_->service(), token](const CallToken&) { return service->account(token); },
        [context, generation](engine::ServiceAccount account, const rx::Observer<KRBridgeSessionRecord>& o) {
            // The account is written into the context only if the same sign-in is still running;
            // the observer gets its record in either case.
            if (context->generation() == generation)
                context->updateAccount(account);
            o.onNext(KRBridgeSessionRecord(account.hasGroups, account.hasAssets));
            o.onCompleted();
        });
}

// An empty stream is the "no" answer: a null link, one of another kind or a refused token
// completes without a value, and a valid one gives the link back first. Errors are left for
// failures of the call itself.
rx::Observable<std::shared_ptr<KRLink>> KRUser::validateSSOLink(std::shared_ptr<KRLink> link)
{
    using Result = std::shared_ptr<KRLink>;
    if (!link || !link->isSSOLink())
        return rx::empty<Result>();
    const QString token = link->ssoToken();
    return engine::backgroundStream<Result, bool>(
        [service = context_->service(), token](const CallToken&) { return service->validateSsoToken(token); },
        [link](bool valid, const rx::Observer<Result>& o) {
            if (valid)
                o.onNext(link);
            o.onCompleted();
        });
}

// Gives one value: the record made from the service's current terms, or the cached record if the
// call fails. It is nullopt when signed out, and also when the call fails and nothing was cached.
rx::Observable<std::optional<KRUserRecord>> KRUser::getUserData()
{
    using Result = std::optional<KRUserRecord>;
    if (!isSignedIn())
        return rx::just<Result>(std::nullopt);
    auto context = context_;
    const auto generation = context_->generation();
    const QJsonObject user = context_->loadUser();
    const bool acceptedFlag = user.value(kTermsAccepted).toBool(false);
    const QString acceptedVersion = user.value(kTermsAcceptedVersion).toString();
    Result cached;
    if (user.value(kUserRecord).isObject()) {
        const QJsonObject record = user.value(kUserRecord).toObject();
        // Acceptance counts only for the version it was given for. With version "2" accepted and a
        // cached record of version "3", the cached record says not accepted.
        cached = engine::SessionFiles::userRecordFromJson(
            record, acceptedFlag && acceptedVersion == record.value("termsVersion").toString());
    }
    return engine::backgroundStream<Result, engine::CatalogueTerms>(
        [service = context_->service()](const CallToken&) { return service->terms(); },
        [context, generation, acceptedFlag, acceptedVersion](
            engine::CatalogueTerms terms, const rx::Observer<Result>& o) {
            // The same test against the version the service has now, so new terms show as not
            // accepted until the user agrees again.
            const KRUserRecord record(acceptedFlag && acceptedVersion == terms.version,
                KRDocumentRecord { terms.termsOfUse.title, terms.termsOfUse.body },
                KRDocumentRecord { terms.privacyPolicy.title, terms.privacyPolicy.body },
                KRDocumentRecord { terms.cookiePolicy.title, terms.cookiePolicy.body }, terms.version);
            // Only the saving is skipped when the account has changed, so one user's record is not
            // stored under another.
            if (context->generation() == generation) {
                QJsonObject user = context->loadUser();
                user[kUserRecord] = engine::SessionFiles::toJson(record);
                context->saveUser(user);
            }
            o.onNext(record);
            o.onCompleted();
        })
        .catchError([cached](const rx::Error& error) {
            // The failure is not passed on; the observer sees a normal value, so this log line is
            // the only trace that it came from the cache.
            LOG_INFO("account record from the cache: {}", error.what());
            return rx::just<Result>(cached);
        });
}

// Records that the user accepts the current terms. The stream completes without a value, and only
// after the acceptance is saved.
rx::Observable<rx::Unit> KRUser::acceptTermsOfUse()
{
    if (!isSignedIn())
        return rx::error<rx::Unit>(notSignedIn());
    auto context = context_;
    const auto generation = context_->generation();
    const QString cachedVersion
        = context_->loadUser().value(kUserRecord).toObject().value("termsVersion").toString();
    return engine::backgroundStream<rx::Unit, QString>(
        [service = context_->service(), cachedVersion](const CallToken&) {
            // The version must be known, because acceptance is stored for one version only. The
            // service is asked first, and the version of the cached user record serves if it
            // cannot answer.
            try {
                return service->terms().version;
            } catch (const ReactiveTessalyError&) {
                // Without a cached version the error goes on to the observer and nothing is saved.
                // Exceptions of other types skip this fallback.
                if (!cachedVersion.isEmpty())
                    return cachedVersion;
                throw;
            }
        },
        [context, generation](QString version, const rx::Observer<rx::Unit>& o) {
            // The account changed while the version was fetched. Saving now would record an
            // acceptance for someone who did not give it, so the caller gets an error.
            if (context->generation() != generation) {
                o.onError(notSignedIn());
                return;
            }
            QJsonObject user = context->loadUser();
            // Flag and version are written in one save, since getUserData needs both to report the
            // terms as accepted.
            user[kTermsAccepted] = true;
            user[kTermsAcceptedVersion] = version;
            context->saveUser(user);
            o.onCompleted();
        });
}

// While signed out the address comes back unchanged and the service is not asked; otherwise the
// service turns it into the address to open for this sign-in.
rx::Observable<QString> KRUser::getRedirect(const QString& url)
{
    if (!isSignedIn())
        return rx::just(url);
    const QString token = context_->token();
    return engine::backgroundStream<QString, QString>(
        [service = context_->service(), token, url](
            const CallToken&) { return service->redirect(token, url); },
        [](QString redirected, const rx::Observer<QString>& o) {
            o.onNext(redirected);
            o.onCompleted();
        });
}

rx::Observable<std::vector<std::shared_ptr<KRHighlighter>>> KRUser::observeHighlighters()
{
    const auto store = context_->highlightStore();
    // With no highlight store the stream gives one empty list and ends, so observers need no
    // special case for it.
    if (!store)
        return rx::just(std::vector<std::shared_ptr<KRHighlighter>> {});
    return store->observeHighlighters();
}

std::shared_ptr<KRHighlighter> KRUser::createHighlighter(
    const QString& name, KRHighlighterColorEnum color, bool shared)
{
    const auto store = context_->highlightStore();
    // Null when there is no highlight store, so callers must check the result before using it.
    return store ? store->createHighlighter(name, color, shared) : nullptr;
}
