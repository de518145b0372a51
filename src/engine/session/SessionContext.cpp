/*
 * Opens the application data store once, in the constructor, and then keeps the per-user state in
 * step with the session. setSession is the pivot: it swaps the session, raises the generation and
 * replaces the user data store and the highlight store together. Locations travel separately
 * through two relays, with the public ones standing in while nobody is signed in. If the data
 * store could not be opened, a session can still be set but both per-user stores stay null, so
 * callers must check them even while signed in.
 */
#include "engine/session/SessionContext.h"

#include "engine/service/LocalBookService.h"
#include "engine/service/PrintPageServer.h"
#include "engine/service/WatchedBookService.h"

#include "engine/EngineErrors.h"
#include "engine/highlights/CatalogueHighlightSeeds.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/session/EngineNotifications.h"
#include "engine/session/KRAppConfig.h"
#include "engine/session/KRSessionConfig.h"
#include "engine/storage/SqliteDatabase.h"

#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/KRUserDataStore.h"
#include "log/Log.h"
#include "platform/MainClock.h"
#include "platform/NotificationCenter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace engine {

namespace {

// A free name beside path for a kept damaged store: "<base>-damaged-<time>.sqlite".
QString keptName(const QString& path)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate;
    // Two stores set aside within the same second get different names: the first ends in
    // "-damaged-<time>.sqlite", the next in "-damaged-<time>-1.sqlite", then "-2" and so on.
    for (int n = 0;; ++n) {
        candidate
            = info.dir().filePath(QStringLiteral("%1-damaged-%2%3.%4")
                                      .arg(info.completeBaseName(), stamp,
                                          n == 0 ? QString() : QStringLiteral("-%1").arg(n), info.suffix()));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Moves a damaged store, with its write-ahead log and index, to keptAs.
bool keepAside(const QString& path, const QString& keptAs)
{
    // The main file goes first; if it cannot be moved, nothing has been touched and the caller
    // gives up.
    if (!QFile::rename(path, keptAs))
        return false;
    // SQLite finds these files by the database's name plus the suffix, so they must follow the
    // kept file under its new name, and must not lie beside the new store started at the old path.
    // A companion that cannot be moved is logged but does not undo the move.
    for (const char* suffix : { "-wal", "-shm", "-journal" }) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::rename(companion, keptAs + QLatin1String(suffix)))
            LOG_ERROR("application data store: {} cannot be kept beside {}", companion, keptAs);
    }
    return true;
}

std::shared_ptr<KRAppDataStore> openStore(const QString& root, StoreOpening* report)
{
    const QString path = QDir(root).filePath(QStringLiteral("AppDataStore.sqlite"));
    // Filled in before the first attempt, so the report names the place whatever the outcome. A
    // plain success changes nothing else, as the outcome starts as Opened.
    report->filePath = path;
    report->folder = QFileInfo(path).absolutePath();
    try {
        return KRAppDataStore::open(path);
    } catch (const StorageError& e) {
        report->kind = e.kind();
        report->reason = e.message();
        // Only damage leads on to the replacement below; any other failure returns with the file
        // left where it is.
        if (e.kind() != StorageError::Kind::Damaged) {
            // Kept as it is: a passing cause, a newer build's data or a place
            // where no store can be.
            report->outcome = StoreOpening::Outcome::Failed;
            return nullptr;
        }
    }
    const QString keptAs = keptName(path);
    if (!keepAside(path, keptAs)) {
        LOG_ERROR("application data store {} is damaged and cannot be moved aside", path);
        report->outcome = StoreOpening::Outcome::Failed;
        // Overwrites the Damaged kind, since what stops the start now is the move; the reason
        // still holds the message of the damage.
        report->kind = StorageError::Kind::Unavailable;
        return nullptr;
    }
    LOG_ERROR("application data store {} is damaged ({}); kept as {}, a new store starts", path,
        report->reason, keptAs);
    report->keptAs = keptAs;
    try {
        // The path is free now, so this starts a new store. After success, kind and reason still
        // tell what was wrong with the old one; after a second failure they describe that failure,
        // while keptAs still points to the moved file.
        auto store = KRAppDataStore::open(path);
        report->outcome = StoreOpening::Outcome::Replaced;
        return store;
    } catch (const StorageError& e) {
        LOG_ERROR("no application data store could be opened: {}", e.what());
        report->outcome = StoreOpening::Outcome::Failed;
        report->kind = e.kind();
        report->reason = e.message();
    }
    return nullptr;
}

} // namespace

SessionContext::SessionContext(std::shared_ptr<KRSessionConfig> config, std::shared_ptr<BookService> service)
    : config_(std::move(config))
    , service_(std::move(service))
    , files_(config_->storageRoot())
{
    // The folder must exist before the store is opened in it.
    QDir().mkpath(config_->storageRoot());
    appDataStore_ = openStore(config_->storageRoot(), &storeOpening_);
    if (appDataStore_) {
        // A write the store could not keep is told on the main thread, where
        // the application says what was not saved.
        std::weak_ptr<KRSessionConfig> weakConfig = config_;
        // Captures the configuration weakly and not this context, so a report that arrives late
        // touches neither a destroyed context nor keeps the configuration alive. Without a
        // configuration the default centre gets the post.
        appDataStore_->database()->setWriteFailureHandler([weakConfig](
                                                              const QString& what, const QString& reason) {
            platform::mainAsync([weakConfig, failure = StoreWriteFailure { what, reason }] {
                const auto config = weakConfig.lock();
                auto& center = config && config->appConfig() ? config->appConfig()->getNotificationCenter()
                                                             : platform::NotificationCenter::defaultCenter();
                center.post(StoreWriteFailedNotification, failure);
            });
        });
    }
}

void SessionContext::setSession(std::optional<ServiceSession> session)
{
    session_ = std::move(session);
    // Raised even when the same account signs in again, so results of work begun under the
    // previous session can be told apart.
    ++generation_;
    // The print pages of the last sign-in are nobody's now.
    if (printPageServer_)
        printPageServer_->forgetAllJobs();
    userDataStore_
        = session_ && appDataStore_ ? appDataStore_->userDataStore(session_->account.anonymousId) : nullptr;
    // Let go before the new one is made, so after a sign-out, or without a data store, no
    // highlights of the previous user remain reachable.
    highlightStore_.reset();
    if (session_ && appDataStore_) {
        const auto& app = config_ ? config_->appConfig() : nullptr;
        highlightStore_ = HighlightStore::create(appDataStore_->database(), session_->account.anonymousId,
            app ? HighlighterPalette::from(
                app->highlighterLightColorTable(), app->highlighterDarkColorTable())
                : HighlighterPalette::standard());
        // The default names and colours come from the application configuration; without one this
        // step is skipped, though the store itself still gets the standard palette.
        if (app)
            highlightStore_->ensureDefaultHighlighters(
                app->defaultHighlighterNames(), app->defaultHighlighterColors());
        storeSubscribedHighlighters();
        if (config_)
            seedCatalogueHighlights(*highlightStore_, *appDataStore_->database(), config_->catalogueFolder(),
                session_->account.userId);
    }
}

void SessionContext::storeSubscribedHighlighters()
{
    // Needs the session and the highlight store already in place, hence its call late in
    // setSession.
    if (!service_ || !session_ || !highlightStore_)
        return;
    std::vector<CatalogueSubscribedHighlighter> subscribed;
    try {
        subscribed = service_->subscribedHighlighters(session_->token);
    } catch (const std::exception& e) {
        // Offline: the ones stored at the last sign-in stay.
        LOG_WARN("subscribed highlighters not refreshed: {}", e.what());
        return;
    }
    std::vector<SharedHighlighter> shared;
    for (const auto& s : subscribed) {
        SharedHighlighter h { s.guid, s.label, s.color, s.publisher, {} };
        for (const auto& l : s.highlights)
            h.highlights.push_back({ l.bookId,
                KRBookTextRange(
                    KRBookLocation(l.startSpine, l.startOffset), KRBookLocation(l.endSpine, l.endOffset)),
                l.text, l.note });
        shared.push_back(std::move(h));
    }
    // Reached only after the service answered, so an empty list here means no subscriptions and
    // not a failed call.
    highlightStore_->setSubscribedHighlighters(shared);
}

void SessionContext::updateAccount(const ServiceAccount& account)
{
    // An answer may arrive after the user has changed; details of another account must not
    // overwrite the current one or its saved file.
    if (!session_ || session_->account.userId != account.userId)
        return;
    // Only the account is replaced; the token stays, and both are saved again for the next start.
    session_->account = account;
    files_.saveSession(*session_);
}

void SessionContext::setLocations(std::optional<KRNetworkLocations> locations, bool answered)
{
    // Depends on the current sign-in state, so after a sign-in or sign-out the session must be set
    // before the locations.
    if (!locations && !isSignedIn())
        locations = publicLocations_;
    // Must come before the equality check below. Say locations A, kept from the last run, are set
    // with answered false: only locations_ takes them. When the service then answers with the same
    // A, answeredLocations_ must still emit, although locations_ has nothing new and returns
    // early.
    if ((answered || !locations) && answeredLocations_.value() != locations)
        answeredLocations_.accept(answered ? locations : std::nullopt);
    if (locations_.value() == locations)
        return;
    locations_.accept(locations);
}

void SessionContext::setPublicLocations(std::optional<KRNetworkLocations> locations)
{
    publicLocations_ = std::move(locations);
    // While somebody is signed in the public locations are only remembered; they show at the next
    // setLocations without a value after the sign-out.
    if (!isSignedIn())
        setLocations(std::nullopt);
}

void SessionContext::post(const QString& name, std::any object, const QVariantMap& userInfo) const
{
    auto& center = config_->appConfig() ? config_->appConfig()->getNotificationCenter()
                                        : platform::NotificationCenter::defaultCenter();
    center.post(name, std::move(object), nullptr, userInfo);
}

QJsonObject SessionContext::loadUser() const
{
    // While signed out the id is empty, which SessionFiles answers with an empty object.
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

namespace engine {

std::shared_ptr<PrintPageServer> SessionContext::printPageServer()
{
    if (!printPageServer_) {
        // The local service may sit inside a watching wrapper, so one layer is taken off first. A
        // service of another type fails the cast and leaves the result null.
        const auto* watched = dynamic_cast<const WatchedBookService*>(service_.get());
        auto* local = dynamic_cast<LocalBookService*>(watched ? watched->underlying().get() : service_.get());
        // Nothing is stored until the page server listens, so a null answer is not final and a
        // later call tries again.
        if (local && local->pageServer() && local->pageServer()->isListening())
            printPageServer_ = PrintPageServer::create(local->pageServer());
    }
    return printPageServer_;
}

} // namespace engine
