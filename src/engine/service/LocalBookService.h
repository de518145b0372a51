#pragma once

#include "engine/service/BookService.h"
#include "engine/service/Catalogue.h"
#include "engine/service/FeedbackFormService.h"
#include "engine/service/LoopbackHttpServer.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace engine {

// The embedded book service: answers every request from a catalogue folder
// on this machine (accounts, books in its "cloud" folder, collections,
// addresses, terms, assignments and decks; formats in
// docs/engine-session-service.md). Counts as reachable unless the
// reachability override says there is no connection.
class LocalBookService : public BookService {
public:
    // A sign-in lasts this long; then the user signs in again (a leaked
    // session token does not open the account for ever).
    static constexpr qint64 sessionSeconds = 30 * 24 * 3600;

    // After this many failed sign-ins in a row for one account (or one
    // unknown name), each further attempt waits lockSeconds from the last
    // failure and is refused unchecked until then.
    static constexpr int freeAttempts = 5;
    static constexpr qint64 lockSeconds = 60;

    explicit LocalBookService(QString catalogueFolder);

    const Catalogue& catalogue() const { return catalogue_; }

    // The catalogue folder of the application: the "CatalogueFolder" setting
    // when it is set, else the demo catalogue installed with the program,
    // else the one of the build.
    static QString defaultCatalogueFolder();
    // The demo catalogue installed with a program in programFolder
    // ("<prefix>/bin" -> "<prefix>/share/reading-desk/catalogue/demo"), when
    // there is one.
    static QString installedCatalogueFolder(const QString& programFolder);

    ServiceSession signIn(const QString& login, const QString& password) override;
    ServiceSession signInWithSsoToken(const QString& token) override;
    bool validateSsoToken(const QString& token) override;
    QString ssoTokenSubject(const QString& token) override;
    bool isSessionValid(const QString& sessionToken) override;
    void signOut(const QString& sessionToken) override;

    ServiceAccount account(const QString& sessionToken) override;
    std::vector<ServiceBook> books(const QString& sessionToken) override;
    std::vector<CatalogueCollection> collections(const QString& sessionToken) override;
    CatalogueLocations locations(const QString& sessionToken) override;
    CatalogueLocations publicLocations() override;
    CatalogueTerms terms() override;
    std::vector<CatalogueAssignment> assignments(const QString& sessionToken) override;
    std::vector<CatalogueDeck> decks(const QString& sessionToken) override;
    std::vector<CatalogueSubscribedHighlighter> subscribedHighlighters(const QString& sessionToken) override;
    QString bookVersion(const QString& sessionToken, const QString& bookId) override;
    QString redirect(const QString& sessionToken, const QString& url) override;
    std::shared_ptr<DownloadTask> download(
        const QString& sessionToken, const QString& bookId, const QString& destinationPath) override;
    QByteArray coverImage(const QString& sessionToken, const QString& bookId) override;
    // Kept per account over the catalogue's values, in a file of the
    // application's data folder (the catalogue folder is read-only data), so
    // the assignment lists answer with it across restarts.
    void setAssignmentArchived(
        const QString& sessionToken, const QString& assignmentId, bool archived) override;
    // Kept like the archived flags.
    void setReadingProgress(const QString& sessionToken, const QString& assignmentId,
        const QString& readingId, int progress) override;

    // Serves the catalogue's pages on 127.0.0.1, among them the sign-on
    // page, whose form checks the password and ends at the application's
    // "qzk://sso?token=…" link; from then on the addresses of the catalogue's
    // pages point at the server. Call on the main thread before the service
    // is used elsewhere. False when no port could be opened (the addresses
    // stay file addresses).
    bool startPageServer(quint16 port = 0);
    LoopbackHttpServer* pageServer() const { return pageServer_.get(); }
    // The feedback form's responses, taken by the page server.
    FeedbackFormService& feedbackForm() { return feedbackForm_; }

    // Issues a sign-on token for an account, as the service's sign-on page
    // does after a successful web sign-in (validity in seconds).
    QString issueSsoToken(const QString& userId, qint64 validSeconds = 600);

    // Tests: slows the copy of downloads down (milliseconds per 64 KiB chunk)
    // and moves the service's clock.
    void setDownloadChunkDelayForTesting(int milliseconds) { chunkDelayMs_ = milliseconds; }
    // The clock may be moved while calls run on other threads.
    void setClockForTesting(std::function<qint64()> nowSeconds);
    // Tests: called on the thread that checks a password, before the check.
    void setPasswordCheckHookForTesting(std::function<void()> hook);

private:
    CatalogueAccount accountForSession(const QString& sessionToken, int offlineCode);
    ServiceSession sessionFor(const CatalogueAccount& account);
    QByteArray signingKey();
    std::optional<CatalogueBook> bookOf(const CatalogueAccount& account, const QString& bookId);
    qint64 now() const;

    LoopbackHttpServer::Response signOnPage(const LoopbackHttpServer::Request& request);
    LoopbackHttpServer::Response cataloguePage(const LoopbackHttpServer::Request& request) const;

    Catalogue catalogue_;
    std::unique_ptr<LoopbackHttpServer> pageServer_;
    FeedbackFormService feedbackForm_;
    QByteArray processKey_; // signs tokens when the catalogue has never had a key
    std::mutex keyMutex_;
    QByteArray lastCatalogueKey_; // the last usable key read from the catalogue (under keyMutex_)
    int chunkDelayMs_ = 0;
    std::mutex archivedMutex_;
    std::map<QString, std::map<QString, bool>> archived_; // user id → assignment uuid → archived
    // user id → (assignment uuid, reading uuid) → progress
    std::map<QString, std::map<std::pair<QString, QString>, int>> progress_;
    // Failed sign-ins by account (or by the name given, when no account has
    // it): how many in a row and when the last was (under attemptsMutex_).
    struct Failures {
        int count = 0;
        qint64 last = 0;
    };
    std::mutex attemptsMutex_;
    std::map<QString, Failures> failures_;
    std::function<void()> passwordCheckHook_; // under attemptsMutex_
    PasswordHash unknownAccountHash_; // under attemptsMutex_
    PasswordHash unknownAccountHash();
    void checkPassword(
        const QString& key, const std::optional<CatalogueAccount>& account, const QString& password);
    mutable std::mutex clockMutex_;
    std::function<qint64()> now_; // guarded by clockMutex_
    // The stored assignment state: loaded on first use, written after every
    // change (under archivedMutex_).
    void loadAssignmentState();
    void saveAssignmentState();
    QString assignmentStateFile() const;
    bool assignmentStateLoaded_ = false;
};

ServiceAccount toServiceAccount(const CatalogueAccount& account);

} // namespace engine
