/*
 * Answers book service requests from a catalogue on disk, with signed tokens in place of stored
 * sessions. A sign-in checks the password or a sign-on token and returns a session token; later
 * calls bring that token back, and accountForSession turns it into an account before anything is
 * read for it. Sign-on, session and redirect tokens share one signing key and are told apart by
 * their type claim. The local page server leads a web sign-in to the same password check and hands
 * out a sign-on token. Archived flags and reading progress are kept in memory over the catalogue's
 * values and written to a state file after a change.
 */
#include "engine/service/LocalBookService.h"

#include "platform/StandardPaths.h"

#include "engine/EngineSettings.h"

#include "engine/books/EpubBook.h"
#include "engine/books/PdfNavigation.h"
#include "engine/net/Reachability.h"
#include "engine/service/FileCopyTask.h"
#include "engine/service/RequestPath.h"
#include "engine/service/ServiceErrors.h"
#include "engine/service/SignedToken.h"
#include "log/Log.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <set>

namespace engine {

namespace {

// Progress steps of a paced download.
constexpr int kPacedSteps = 20;
// Token types. One key signs all three kinds, so each check must compare the type as well as the
// signature; otherwise a short-lived redirect token would pass as a session.
const QString kSession = QStringLiteral("session");
const QString kRedirect = QStringLiteral("redirect");
const QString kSso = QStringLiteral("sso");
// Added to now(), which counts in seconds: a redirect token made at 1000 carries the expiry 1300.
constexpr qint64 kRedirectSeconds = 300;

// The caller passes the code, so being offline is reported as a failed sign-in, refresh or plain
// request, while the text stays the same.
void requireReachable(int code)
{
    if (!Reachability::shared().isReachable())
        throw ReactiveTessalyError(
            code, QStringLiteral("No network connection. Check your connection and try again."));
}

// Marked noreturn because accountForSession dereferences its account right after the check that
// ends here.
[[noreturn]] void notSignedIn()
{
    throw ReactiveTessalyError(
        ReactiveTessalyError::NotSignedIn, QStringLiteral("Your session has ended. Please sign in again."));
}

} // namespace

// Copies the profile fields only. The password hash, book ids, assignments and decks of the
// catalogue account stay behind, so a new field reaches the service's callers only once it is
// added here.
ServiceAccount toServiceAccount(const CatalogueAccount& a)
{
    ServiceAccount s;
    s.userId = a.userId;
    s.userName = a.userName;
    s.email = a.email;
    s.displayName = a.displayName;
    s.firstName = a.firstName;
    s.lastName = a.lastName;
    s.anonymousId = a.anonymousId;
    s.referenceUser = a.referenceUser;
    s.hasGroups = a.hasGroups;
    s.hasAssets = a.hasAssets;
    return s;
}

LocalBookService::LocalBookService(QString catalogueFolder)
    : catalogue_(std::move(catalogueFolder))
{
    // 32 random bytes drawn for each service object. Tokens signed with this key stop verifying
    // once the object is gone, so a restart ends those sessions.
    processKey_.resize(32);
    QRandomGenerator::system()->generate(processKey_.begin(), processKey_.end());
}

QString LocalBookService::defaultCatalogueFolder()
{
    // The setting and the program's folder are looked up only once an application object exists;
    // applicationDirPath() needs one.
    if (QCoreApplication::instance()) {
        const QString setting = engineSetting(QStringLiteral("CatalogueFolder"));
        if (!setting.isEmpty())
            return setting;
        if (const QString installed = installedCatalogueFolder(QCoreApplication::applicationDirPath());
            !installed.isEmpty())
            return installed;
    }
#ifdef RD_DEMO_CATALOGUE_DIR
    return QStringLiteral(RD_DEMO_CATALOGUE_DIR);
#else
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("catalogue"));
#endif
}

QString LocalBookService::installedCatalogueFolder(const QString& programFolder)
{
    // An empty path would make QDir use the current directory, and the search would then depend on
    // where the program was started.
    if (programFolder.isEmpty())
        return {};
    // cleanPath folds the ".." away: "/opt/desk/bin" gives
    // "/opt/desk/share/reading-desk/catalogue/demo".
    const QString folder = QDir::cleanPath(
        QDir(programFolder).filePath(QStringLiteral("../share/reading-desk/catalogue/demo")));
    // The folder counts as a catalogue only when accounts.json is a file in it; otherwise the
    // empty result sends defaultCatalogueFolder on to its last choice.
    return QFileInfo(QDir(folder).filePath(QStringLiteral("accounts.json"))).isFile() ? folder : QString();
}

void LocalBookService::setClockForTesting(std::function<qint64()> nowSeconds)
{
    std::lock_guard lock(clockMutex_);
    // An empty function brings the system clock back, see now().
    now_ = std::move(nowSeconds);
}

qint64 LocalBookService::now() const
{
    // The function is copied under the lock and called after it is released, so a test clock may
    // take its time, or even replace itself, without blocking on clockMutex_.
    std::function<qint64()> clock;
    {
        std::lock_guard lock(clockMutex_);
        clock = now_;
    }
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

// Picks the key for signing and for verifying alike: the catalogue's current key, else the last
// usable one, else the random process key. Both directions must go through here, or tokens would
// be checked against another key than the one that signed them.
QByteArray LocalBookService::signingKey()
{
    // A catalogue file that is briefly missing, half written or without its
    // key keeps the key it last had, so the sessions it signed stay valid.
    QByteArray key;
    try {
        // Read before keyMutex_ is taken, so the lock covers only the remembered key and not the
        // catalogue access.
        key = catalogue_.settings().signingKey;
    } catch (const ReactiveTessalyError&) {
        std::lock_guard lock(keyMutex_);
        // With no earlier key to fall back on, the catalogue's error goes to the caller. The
        // process key is not used here: it stands in only when the settings were read but held no
        // usable key.
        if (lastCatalogueKey_.isEmpty())
            throw;
        return lastCatalogueKey_;
    }
    std::lock_guard lock(keyMutex_);
    // A key under 16 bytes counts as no key. If the catalogue changes from a 32-byte key to a
    // 10-byte one, the 32-byte key goes on signing.
    if (key.size() >= 16)
        lastCatalogueKey_ = key;
    return lastCatalogueKey_.isEmpty() ? processKey_ : lastCatalogueKey_;
}

ServiceSession LocalBookService::sessionFor(const CatalogueAccount& account)
{
    TokenClaims claims;
    claims.type = kSession;
    claims.subject = account.userId;
    // sessionSeconds is 30 * 24 * 3600 = 2,592,000, so the session ends 30 days after this
    // sign-in; using it does not extend it.
    claims.expires = now() + sessionSeconds;
    return ServiceSession { toServiceAccount(account), signToken(claims, signingKey()) };
}

void LocalBookService::setPasswordCheckHookForTesting(std::function<void()> hook)
{
    std::lock_guard lock(attemptsMutex_);
    passwordCheckHook_ = std::move(hook);
}

PasswordHash LocalBookService::unknownAccountHash()
{
    // An unknown account costs what the catalogue's accounts do, so that the
    // time of the answer does not tell which user names exist.
    int iterations = 0;
    for (const CatalogueAccount& account : catalogue_.accounts())
        if (account.password.isValid())
            iterations = std::max(iterations, account.password.iterations);
    if (iterations == 0)
        iterations = PasswordHash::kDefaultIterations;
    std::lock_guard lock(attemptsMutex_);
    // Creating a hash costs as much as checking one, so it is kept and made again only when the
    // catalogue's highest count changes. Takes attemptsMutex_ itself, so callers must not hold it.
    if (unknownAccountHash_.iterations != iterations)
        unknownAccountHash_
            = PasswordHash::create(QStringLiteral("no account has this password"), iterations);
    return unknownAccountHash_;
}

// Returns normally only when the password is right; a refusal is an exception. The lock is held
// for the look at the earlier failures and again for recording the result, but not during the slow
// hash check between them, so sign-ins on other threads do not queue behind it. The key decides
// which attempts are counted together.
void LocalBookService::checkPassword(
    const QString& key, const std::optional<CatalogueAccount>& account, const QString& password)
{
    std::function<void()> hook;
    {
        std::lock_guard lock(attemptsMutex_);
        hook = passwordCheckHook_;
        const auto it = failures_.find(key);
        // Example: the fifth failure in a row comes at 1000. Attempts up to 1059 are refused here
        // without being counted or moving the time. At 1060 a password is checked again; if it is
        // wrong, the count becomes 6 and the next wait starts at once, since time alone does not
        // reset the count. now() runs under attemptsMutex_ here, so a test clock must not call
        // back into the sign-in.
        if (it != failures_.end() && it->second.count >= freeAttempts
            && now() - it->second.last < lockSeconds) {
            LOG_INFO("sign-in refused unchecked after {} failures", it->second.count);
            throw ReactiveTessalyError(ReactiveTessalyError::TooManyAttempts,
                QStringLiteral("Too many failed attempts. Please wait a minute and try again."));
        }
    }
    // Called without the lock, so a hook may block or start another sign-in.
    if (hook)
        hook();
    const bool known = account && account->password.isValid();
    const bool ok
        = known ? account->password.verify(password) : (unknownAccountHash().verify(password), false);
    std::lock_guard lock(attemptsMutex_);
    if (ok) {
        // One success clears the count, so only failures in a row add up.
        failures_.erase(key);
        return;
    }
    // operator[] starts an unseen key at count 0, so its first failure makes it 1.
    Failures& failures = failures_[key];
    ++failures.count;
    failures.last = now();
    // Bounded: the oldest failures are forgotten first.
    constexpr std::size_t kMaxKept = 4096;
    // Only the failure just added can push the map over the limit, so the linear search for the
    // oldest entry normally runs once, and only when the map is full.
    while (failures_.size() > kMaxKept) {
        const auto oldest = std::min_element(failures_.begin(), failures_.end(),
            [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
        failures_.erase(oldest);
    }
    LOG_INFO("sign-in refused by the book service");
    throw ReactiveTessalyError(
        ReactiveTessalyError::CredentialsRefused, QStringLiteral("The user name or password is incorrect."));
}

ServiceSession LocalBookService::signIn(const QString& login, const QString& password)
{
    requireReachable(ReactiveTessalyError::NoNetworkSignIn);
    const auto account = catalogue_.accountByLogin(login);
    // Failures are counted by user id once an account is found, so different spellings or logins
    // that lead to it share one count. Unknown names are trimmed and lowercased: " Bob " and "bob"
    // count together. The prefixes keep an unknown name from sharing a count with an account whose
    // id reads the same.
    checkPassword(account ? QStringLiteral("account:") + account->userId
                          : QStringLiteral("name:") + login.trimmed().toLower(),
        account, password);
    // account has a value here: checkPassword throws when it is empty.
    return sessionFor(*account);
}

// Applies the checks of signInWithSsoToken but answers false instead of naming the reason, creates
// no session and does not ask for a connection.
bool LocalBookService::validateSsoToken(const QString& token)
{
    TokenClaims claims;
    if (verifyToken(token, signingKey(), now(), &claims) != TokenCheck::Valid || claims.type != kSso)
        return false;
    const QString audience = catalogue_.settings().audience;
    // A catalogue without an audience accepts tokens made for any; with one, the claim must match
    // exactly.
    if (!audience.isEmpty() && claims.audience != audience)
        return false;
    return catalogue_.accountById(claims.subject).has_value();
}

QString LocalBookService::ssoTokenSubject(const QString& token)
{
    // Reads the claims without key or clock, so the subject is only what the token says, even when
    // it is expired or signed by someone else. Use it for display or matching, and
    // signInWithSsoToken to decide on access.
    const auto claims = readTokenClaims(token);
    return claims && claims->type == kSso ? claims->subject : QString();
}

ServiceSession LocalBookService::signInWithSsoToken(const QString& token)
{
    requireReachable(ReactiveTessalyError::NoNetworkSignIn);
    TokenClaims claims;
    const TokenCheck check = verifyToken(token, signingKey(), now(), &claims);
    // The order of the checks picks the error shown: first a token that cannot be read or is of
    // another type, then one that fails verification for another reason, then one for another
    // service.
    if (check == TokenCheck::Malformed || claims.type != kSso)
        throw SSOError(SSOError::Case::Malformed);
    if (check != TokenCheck::Valid)
        throw SSOError(SSOError::Case::LinkExpired);
    const QString audience = catalogue_.settings().audience;
    if (!audience.isEmpty() && claims.audience != audience)
        throw SSOError(SSOError::Case::OtherService);
    const auto account = catalogue_.accountById(claims.subject);
    // A valid token whose account has left the catalogue is reported like an expired link.
    if (!account)
        throw SSOError(SSOError::Case::LinkExpired);
    return sessionFor(*account);
}

QString LocalBookService::issueSsoToken(const QString& userId, qint64 validSeconds)
{
    TokenClaims claims;
    claims.type = kSso;
    claims.subject = userId;
    // Takes the audience from the same setting the two checks compare with, so a token issued here
    // is refused if that setting changes before it is used.
    claims.audience = catalogue_.settings().audience;
    claims.expires = now() + validSeconds;
    return signToken(claims, signingKey());
}

bool LocalBookService::isSessionValid(const QString& sessionToken)
{
    TokenClaims claims;
    // The same conditions as in accountForSession, without the connection check and the exception.
    // Keep the two in step, or a session reported as valid would be turned away by the next
    // request.
    return verifyToken(sessionToken, signingKey(), now(), &claims) == TokenCheck::Valid
        && claims.type == kSession && claims.expires != 0
        && catalogue_.accountById(claims.subject).has_value();
}

void LocalBookService::signOut(const QString&)
{
    // Session tokens are stateless; the engine forgets its copy.
}

// The gate of the methods that take a session token. It looks the account up on each call, so
// removing an account from the catalogue ends its sessions although their tokens have not expired.
CatalogueAccount LocalBookService::accountForSession(const QString& sessionToken, int offlineCode)
{
    // Checked before the token, so a user who is offline hears about the connection and is not
    // told to sign in again.
    requireReachable(offlineCode);
    TokenClaims claims;
    // A session token always has an expiry; one without (made before they
    // had one) is not accepted.
    if (verifyToken(sessionToken, signingKey(), now(), &claims) != TokenCheck::Valid
        || claims.type != kSession || claims.expires == 0)
        notSignedIn();
    auto account = catalogue_.accountById(claims.subject);
    if (!account)
        notSignedIn();
    return *account;
}

ServiceAccount LocalBookService::account(const QString& sessionToken)
{
    return toServiceAccount(accountForSession(sessionToken, ReactiveTessalyError::NoNetwork));
}

std::optional<CatalogueBook> LocalBookService::bookOf(const CatalogueAccount& account, const QString& bookId)
{
    // An id that is not a safe name, one the account does not own and one the catalogue lacks all
    // give nullopt, so callers report the three alike.
    if (!Catalogue::isSafeName(bookId) || !account.bookIds.contains(bookId))
        return std::nullopt;
    return catalogue_.bookById(bookId);
}

std::vector<ServiceBook> LocalBookService::books(const QString& sessionToken)
{
    const CatalogueAccount account = accountForSession(sessionToken, ReactiveTessalyError::NoNetworkRefresh);
    // Simulated waiting time that blocks the calling thread: a setting of 0.5 sleeps 500 ms.
    if (const double wait = catalogue_.settings().bookListSeconds; wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait * 1000));
    const auto all = catalogue_.books();
    // By id; the first entry wins when the catalogue lists an id twice.
    QHash<QString, const CatalogueBook*> byId;
    byId.reserve(static_cast<qsizetype>(all.size()));
    for (const CatalogueBook& book : all)
        if (!byId.contains(book.id))
            byId.insert(book.id, &book);
    std::vector<ServiceBook> out;
    out.reserve(static_cast<std::size_t>(account.bookIds.size()));
    QStringList files;
    files.reserve(account.bookIds.size());
    // Goes by the account's list, so the answer keeps that order and a missing book is left out
    // without failing the whole list.
    for (const QString& id : account.bookIds) {
        const CatalogueBook* const it = byId.value(id);
        if (!it) {
            LOG_WARN("catalogue account lists a book the catalogue does not have: {}", id);
            continue;
        }
        ServiceBook b;
        b.id = it->id;
        b.version = it->version;
        b.title = it->title;
        b.author = it->author;
        b.publisher = it->publisher;
        b.publicationDate = it->publicationDate;
        b.pdf = it->file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
        out.push_back(std::move(b));
        // files grows in step with out, skipped books included in neither. The sizes below are
        // matched by index alone, so an entry added to one list without the other would give books
        // the wrong size.
        files << it->file;
    }
    // Asks for the sizes in one call for the whole list instead of one call per book.
    const std::vector<qint64> sizes = catalogue_.cloudFileSizes(files);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].size = sizes[i];
    return out;
}

std::vector<CatalogueCollection> LocalBookService::collections(const QString& sessionToken)
{
    return accountForSession(sessionToken, ReactiveTessalyError::NoNetworkRefresh).collections;
}

CatalogueLocations LocalBookService::locations(const QString& sessionToken)
{
    // Called for its checks only: it throws when there is no connection or no valid session, and
    // the account itself is not needed.
    accountForSession(sessionToken, ReactiveTessalyError::NoNetwork);
    return catalogue_.locations();
}

CatalogueLocations LocalBookService::publicLocations()
{
    requireReachable(ReactiveTessalyError::NoNetwork);
    const CatalogueLocations all = catalogue_.locations();
    // Starts empty and copies the addresses meant for users who have not signed in. An address
    // added to the catalogue later stays hidden here until it gets its own line.
    CatalogueLocations open;
    open.registration = all.registration;
    open.forgotPassword = all.forgotPassword;
    open.support = all.support;
    open.ssoAuth = all.ssoAuth;
    open.termsOfService = all.termsOfService;
    open.privacyPolicy = all.privacyPolicy;
    open.cookies = all.cookies;
    // Software updates are offered to everybody.
    open.macSoftwareUpgrade = all.macSoftwareUpgrade;
    open.serviceSoftwareUpgrade = all.serviceSoftwareUpgrade;
    open.feedbackForm = all.feedbackForm;
    return open;
}

bool LocalBookService::startPageServer(quint16 port)
{
    // Only the first call opens a server. Later calls ignore their port and report whether that
    // first server is listening.
    if (pageServer_)
        return pageServer_->isListening();
    pageServer_ = std::make_unique<LoopbackHttpServer>();
    if (!pageServer_->listen(port))
        return false;
    pageServer_->addRoute("GET", "/", [this](const auto& request) { return cataloguePage(request); });
    // The password check takes a while: off the main thread.
    pageServer_->addRoute(
        "POST", "/sign-on", [this](const auto& request) { return signOnPage(request); },
        LoopbackHttpServer::RunsOn::Worker);
    // A report file set beforehand, through feedbackForm(), is kept.
    if (feedbackForm_.reportFile().isEmpty())
        feedbackForm_.setReportFile(
            QDir(platform::StandardPaths::appData()).filePath(QStringLiteral("FeedbackReports.jsonl")));
    feedbackForm_.addRoutes(*pageServer_);
    // Done last, because the base address is known only after listen() has succeeded; until then
    // the catalogue keeps giving file addresses.
    catalogue_.setPageBase(pageServer_->baseUrl());
    return true;
}

LoopbackHttpServer::Response LocalBookService::cataloguePage(const LoopbackHttpServer::Request& request) const
{
    // Only the pages folder is served; the catalogue's JSON (its signing key,
    // the accounts' password hashes) and books are not. The path was checked
    // by the server; the file must lie under the pages folder once symbolic
    // links are followed.
    static const QString prefix = QStringLiteral("/pages/");
    if (!request.path.startsWith(prefix))
        return LoopbackHttpServer::Response::notFound();
    // A folder address stands for its index page: "/pages/" becomes "index.html" and
    // "/pages/help/" becomes "help/index.html".
    QString relative = request.path.mid(prefix.size());
    if (relative.isEmpty() || relative.endsWith(QLatin1Char('/')))
        relative += QStringLiteral("index.html");
    const QString path
        = servedFileUnder(QDir(catalogue_.folder()).filePath(QStringLiteral("pages")), relative);
    QFile file(path);
    // An empty path means there is no file to serve. The size is limited because the whole file is
    // read into memory below. Each of these cases gives the same not-found answer.
    if (path.isEmpty() || file.size() > LoopbackHttpServer::maxRequestSize * 8
        || !file.open(QIODevice::ReadOnly))
        return LoopbackHttpServer::Response::notFound();
    LoopbackHttpServer::Response response;
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QHash<QString, QByteArray> types {
        { "html", "text/html; charset=utf-8" },
        { "css", "text/css; charset=utf-8" },
        { "js", "text/javascript; charset=utf-8" },
        { "json", "application/json" },
        { "png", "image/png" },
        { "svg", "image/svg+xml" },
        { "xml", "application/xml" },
    };
    // The suffix was lowercased, so "LOGO.PNG" is sent as image/png; a suffix missing from the
    // table goes out as plain bytes.
    response.contentType = types.value(suffix, "application/octet-stream");
    response.body = file.readAll();
    return response;
}

// Runs on a worker thread, so it may touch only what the service guards with its mutexes or leaves
// unchanged after the start. It shares signIn, and with it the failure count, with sign-ins made
// inside the application.
LoopbackHttpServer::Response LocalBookService::signOnPage(const LoopbackHttpServer::Request& request)
{
    const QUrlQuery form = request.form();
    const QString login = form.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded);
    const QString password = form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    std::optional<ServiceSession> session;
    bool locked = false;
    try {
        session = signIn(login, password);
    } catch (const ReactiveTessalyError& error) {
        LOG_INFO("web sign-on refused ({})", error.code());
        // The code is kept only to choose the text: a lock asks the user to wait, any other
        // refusal gives the general message.
        locked = error.code() == ReactiveTessalyError::TooManyAttempts;
    }
    if (!session) {
        const QByteArray message = locked ? "Too many failed attempts. Please wait a minute and try again."
                                          : "Email or password not accepted.";
        LoopbackHttpServer::Response response;
        response.status = 200;
        response.body
            = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Sign in</title>"
              "</head><body><h1>Sign in</h1><p id=\"error\">"
            + message + "</p><p><a href=\"/pages/sign-in.html\">Try again</a></p></body></html>";
        return response;
    }
    // The session made by signIn is dropped except for its user id. The application trades this
    // sign-on token for a session of its own through signInWithSsoToken.
    const QString token = issueSsoToken(session->account.userId);
    QUrl link;
    link.setScheme(QStringLiteral("qzk"));
    link.setHost(QStringLiteral("sso"));
    QUrlQuery query;
    // addQueryItem expects encoded text. Without this step a "&", "=" or "+" in the token could be
    // read as part of the query and the token would arrive changed.
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    link.setQuery(query);
    // The page hands the link to whoever shows it: a browser opens the
    // application, the application's web view catches the navigation.
    const QByteArray address = link.toString(QUrl::FullyEncoded).toUtf8();
    LoopbackHttpServer::Response response;
    response.body = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Signed in</title>"
                    "<meta http-equiv=\"refresh\" content=\"0;url="
        + address + "\"></head><body><h1>Signed in</h1><p><a id=\"continue\" href=\"" + address
        + "\">Continue in the application</a></p></body></html>";
    return response;
}

CatalogueTerms LocalBookService::terms()
{
    requireReachable(ReactiveTessalyError::NoNetwork);
    return catalogue_.terms();
}

std::vector<CatalogueAssignment> LocalBookService::assignments(const QString& sessionToken)
{
    const CatalogueAccount account = accountForSession(sessionToken, ReactiveTessalyError::NoNetwork);
    std::vector<CatalogueAssignment> list = account.assignments;
    // archivedMutex_ guards archived_, progress_ and the loaded flag together, and must be held
    // before loadAssignmentState.
    std::lock_guard lock(archivedMutex_);
    loadAssignmentState();
    // Stored flags replace the catalogue's only where there is an entry; a stored false also
    // overrides a true in the catalogue. Entries for assignments no longer listed are passed over.
    if (const auto user = archived_.find(account.userId); user != archived_.end())
        for (auto& assignment : list)
            if (const auto it = user->second.find(assignment.uuid); it != user->second.end())
                assignment.archived = it->second;
    if (const auto user = progress_.find(account.userId); user != progress_.end())
        for (auto& assignment : list)
            for (auto& reading : assignment.readings)
                if (const auto it = user->second.find({ assignment.uuid, reading.uuid });
                    it != user->second.end())
                    reading.completion = it->second;
    return list;
}

void LocalBookService::setReadingProgress(
    const QString& sessionToken, const QString& assignmentId, const QString& readingId, int progress)
{
    const CatalogueAccount account = accountForSession(sessionToken, ReactiveTessalyError::NoNetwork);
    // The reading must belong to the given assignment of this very account, so no state is stored
    // for ids the catalogue does not know.
    const auto assignment = std::find_if(account.assignments.begin(), account.assignments.end(),
        [&](const CatalogueAssignment& a) { return a.uuid == assignmentId; });
    const bool known = assignment != account.assignments.end()
        && std::any_of(assignment->readings.begin(), assignment->readings.end(),
            [&](const CatalogueReading& r) { return r.uuid == readingId; });
    if (!known)
        throw ReactiveTessalyError(ReactiveTessalyError::MalformedData,
            QStringLiteral("The reading is not known to the book service."));
    std::lock_guard lock(archivedMutex_);
    loadAssignmentState();
    // Copied after loading and before the change. If saving fails, the copy goes back, so memory
    // does not show a value that would be gone after a restart.
    const auto before = progress_;
    // Values outside the range are brought to its edge: 130 is stored as 100 and -5 as 0.
    progress_[account.userId][{ assignmentId, readingId }] = std::clamp(progress, 0, 100);
    try {
        saveAssignmentState();
    } catch (...) {
        progress_ = before;
        throw;
    }
}

void LocalBookService::setAssignmentArchived(
    const QString& sessionToken, const QString& assignmentId, bool archived)
{
    const CatalogueAccount account = accountForSession(sessionToken, ReactiveTessalyError::NoNetwork);
    const bool known = std::any_of(account.assignments.begin(), account.assignments.end(),
        [&](const CatalogueAssignment& a) { return a.uuid == assignmentId; });
    if (!known)
        throw ReactiveTessalyError(ReactiveTessalyError::MalformedData,
            QStringLiteral("The assignment is not known to the book service."));
    std::lock_guard lock(archivedMutex_);
    loadAssignmentState();
    // Same rollback as in setReadingProgress, here for the archived flags.
    const auto before = archived_;
    archived_[account.userId][assignmentId] = archived;
    try {
        saveAssignmentState();
    } catch (...) {
        archived_ = before;
        throw;
    }
}

QString LocalBookService::assignmentStateFile() const
{
    // One file per catalogue folder.
    const QByteArray folder = QFileInfo(catalogue_.folder()).absoluteFilePath().toUtf8();
    // The first 16 hex digits of the SHA-256 of the absolute path. The path decides, not the
    // content: a catalogue moved to another folder starts with fresh state.
    const QString name
        = QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
    return QDir(platform::StandardPaths::appData())
        .filePath(QStringLiteral("ServiceState/assignments-") + name + QStringLiteral(".json"));
}

// Fills archived_ and progress_ from the state file. The caller must hold archivedMutex_ and call
// this before using either map.
void LocalBookService::loadAssignmentState()
{
    if (assignmentStateLoaded_)
        return;
    // Set before reading, so a missing, unreadable or malformed file is tried once and the
    // catalogue's values stand, instead of being tried again on each request.
    assignmentStateLoaded_ = true;
    QFile file(assignmentStateFile());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_WARN("the stored assignment state could not be read: {}", file.errorString());
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        LOG_WARN("the stored assignment state is malformed; the catalogue's values hold");
        return;
    }
    const QJsonObject users = document.object().value(QStringLiteral("users")).toObject();
    for (auto user = users.begin(); user != users.end(); ++user) {
        const QJsonObject entry = user.value().toObject();
        const QJsonObject archived = entry.value(QStringLiteral("archived")).toObject();
        for (auto it = archived.begin(); it != archived.end(); ++it)
            if (it.value().isBool())
                archived_[user.key()][it.key()] = it.value().toBool();
        // Entries are judged one by one: one without ids or without a numeric progress is skipped
        // and the others still load. The clamp repeats the one in setReadingProgress, as the file
        // may hold other values.
        for (const QJsonValue& value : entry.value(QStringLiteral("progress")).toArray()) {
            const QJsonObject reading = value.toObject();
            const QString assignment = reading.value(QStringLiteral("assignment")).toString();
            const QString readingId = reading.value(QStringLiteral("reading")).toString();
            if (assignment.isEmpty() || readingId.isEmpty()
                || !reading.value(QStringLiteral("progress")).isDouble())
                continue;
            progress_[user.key()][{ assignment, readingId }]
                = std::clamp(reading.value(QStringLiteral("progress")).toInt(), 0, 100);
        }
    }
}

// Writes the complete state of every user, not just the change, so loadAssignmentState must have
// run first. Needs archivedMutex_, and throws on failure so that the setters can roll back.
void LocalBookService::saveAssignmentState()
{
    QJsonObject users;
    // The users of both maps together: someone with progress but no archived flag, or the other
    // way round, is written too.
    std::set<QString> ids;
    for (const auto& [user, values] : archived_)
        ids.insert(user);
    for (const auto& [user, values] : progress_)
        ids.insert(user);
    for (const QString& user : ids) {
        QJsonObject entry;
        QJsonObject archived;
        if (const auto it = archived_.find(user); it != archived_.end())
            for (const auto& [assignment, value] : it->second)
                archived.insert(assignment, value);
        // An array, because progress is keyed by a pair of ids and a JSON object has only a single
        // string as key.
        QJsonArray progress;
        if (const auto it = progress_.find(user); it != progress_.end())
            for (const auto& [key, value] : it->second)
                progress.append(QJsonObject { { QStringLiteral("assignment"), key.first },
                    { QStringLiteral("reading"), key.second }, { QStringLiteral("progress"), value } });
        entry.insert(QStringLiteral("archived"), archived);
        entry.insert(QStringLiteral("progress"), progress);
        users.insert(user, entry);
    }
    const QString path = assignmentStateFile();
    // QSaveFile does not create folders, so the first save has to.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one only in commit(), so a failed
    // save leaves the earlier state readable. A failed write() also shows up in commit(), which is
    // why its result is not checked separately.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw ReactiveTessalyError(ReactiveTessalyError::StorageFailure,
            QStringLiteral("The assignment state could not be stored: ") + file.errorString());
    }
    file.write(
        QJsonDocument(QJsonObject { { QStringLiteral("users"), users } }).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw ReactiveTessalyError(ReactiveTessalyError::StorageFailure,
            QStringLiteral("The assignment state could not be stored: ") + file.errorString());
}

QByteArray LocalBookService::coverImage(const QString& sessionToken, const QString& bookId)
{
    const CatalogueAccount account = accountForSession(sessionToken, ReactiveTessalyError::NoNetwork);
    const auto book = bookOf(account, bookId);
    // A missing cover is not an error: an unknown book, a missing file, an unreadable one and a
    // book without a cover all give empty bytes. Only the session check throws.
    if (!book)
        return {};
    const QString source = catalogue_.cloudPathForFile(book->file);
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return {};
    if (isPdfFile(source)) {
        // A PDF has no stored cover file, so a picture is made from the document and returned as
        // PNG; an EPUB's cover is returned in the format it has in the book.
        const QImage cover = pdfCoverImage(source);
        QByteArray png;
        QBuffer buffer(&png);
        if (cover.isNull() || !buffer.open(QIODevice::WriteOnly) || !cover.save(&buffer, "PNG")) {
            LOG_WARN("cover of the service copy of book {} unreadable: not a readable PDF", bookId);
            return {};
        }
        return png;
    }
    try {
        const auto epub = EpubBook::open(source);
        const QString path = epub->package().coverImagePath;
        if (path.isEmpty())
            return {};
        return epub->readResource(path).value_or(QByteArray());
    } catch (const std::exception& e) {
        LOG_WARN("cover of the service copy of book {} unreadable: {}", bookId, e.what());
        return {};
    }
}

std::vector<CatalogueDeck> LocalBookService::decks(const QString& sessionToken)
{
    return accountForSession(sessionToken, ReactiveTessalyError::NoNetwork).decks;
}

std::vector<CatalogueSubscribedHighlighter> LocalBookService::subscribedHighlighters(
    const QString& sessionToken)
{
    return accountForSession(sessionToken, ReactiveTessalyError::NoNetwork).subscribedHighlighters;
}

QString LocalBookService::bookVersion(const QString& sessionToken, const QString& bookId)
{
    const CatalogueAccount account = accountForSession(sessionToken, ReactiveTessalyError::NoNetwork);
    const auto book = bookOf(account, bookId);
    if (!book)
        throw ReactiveTessalyError(ReactiveTessalyError::BookNotInCatalogue,
            QStringLiteral("The book is not available from the book service."));
    return book->version;
}

QString LocalBookService::redirect(const QString& sessionToken, const QString& url)
{
    const CatalogueAccount account = accountForSession(sessionToken, ReactiveTessalyError::NoNetwork);
    QUrl u(url);
    bool own = false;
    if (u.isLocalFile()) {
        // cleanPath resolves ".." before the comparison, and the added slash keeps a neighbour
        // such as "/data/demo2" from matching the folder "/data/demo".
        const QString local = QDir::cleanPath(u.toLocalFile());
        own = local.startsWith(catalogue_.folder() + QLatin1Char('/'));
    } else if (u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https")) {
        own = catalogue_.settings().serviceHosts.contains(u.host(), Qt::CaseInsensitive);
    }
    // Addresses of other sites and other schemes come back unchanged, so no token is sent to them.
    if (!own)
        return url;
    TokenClaims claims;
    // This type makes accountForSession refuse the token, so an address that ends up in a
    // browser's history does not carry a session.
    claims.type = kRedirect;
    claims.subject = account.userId;
    claims.expires = now() + kRedirectSeconds;
    QUrlQuery query(u);
    // A "session" item already in the address is removed first, so the result has exactly one.
    query.removeAllQueryItems(QStringLiteral("session"));
    query.addQueryItem(QStringLiteral("session"), signToken(claims, signingKey()));
    u.setQuery(query);
    return u.toString();
}

std::shared_ptr<DownloadTask> LocalBookService::download(
    const QString& sessionToken, const QString& bookId, const QString& destinationPath)
{
    const CatalogueAccount account = accountForSession(sessionToken, ReactiveTessalyError::NoNetwork);
    const auto book = bookOf(account, bookId);
    if (!book)
        throw ReactiveTessalyError(ReactiveTessalyError::BookNotInCatalogue,
            QStringLiteral("The book is not available from the book service."));
    const QString source = catalogue_.cloudPathForFile(book->file);
    // Checked before a task exists, so a missing file is reported by this call and not later by
    // the task.
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        LOG_ERROR("download: the catalogue has no file for book {}", bookId);
        throw ReactiveTessalyError(ReactiveTessalyError::DownloadFailed,
            QStringLiteral("The book file is missing on the book service."));
    }
    auto task = std::make_shared<FileCopyTask>(source, destinationPath, chunkDelayMs_);
    // A chunk delay set by a test takes precedence over the catalogue's pacing. Otherwise a
    // downloadSeconds of 2.5 becomes 2500 ms over 20 steps, and zero or less leaves the copy
    // unpaced.
    if (chunkDelayMs_ == 0) {
        const double pace = catalogue_.settings().downloadSeconds;
        if (pace > 0)
            task->setPacing(static_cast<int>(pace * 1000), kPacedSteps);
    }
    return task;
}

} // namespace engine
