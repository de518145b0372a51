#pragma once

#include "engine/service/BookService.h"
#include "engine/service/Catalogue.h"

#include <QString>

#include <functional>
#include <map>
#include <mutex>

namespace engine {

// The embedded book service: answers every request from a catalogue folder
// on this machine (accounts, books in its "cloud" folder, collections,
// addresses, terms, assignments and decks; formats in
// docs/engine-session-service.md). Counts as reachable unless the
// reachability override says there is no connection.
class LocalBookService : public BookService {
public:
    explicit LocalBookService(QString catalogueFolder);

    const Catalogue& catalogue() const { return catalogue_; }

    // The catalogue folder of the application: the "CatalogueFolder" setting
    // when it is set, else the demo catalogue of the build.
    static QString defaultCatalogueFolder();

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
    CatalogueTerms terms() override;
    std::vector<CatalogueAssignment> assignments(const QString& sessionToken) override;
    std::vector<CatalogueDeck> decks(const QString& sessionToken) override;
    QString bookVersion(const QString& sessionToken, const QString& bookId) override;
    QString redirect(const QString& sessionToken, const QString& url) override;
    std::shared_ptr<DownloadTask> download(
        const QString& sessionToken, const QString& bookId, const QString& destinationPath) override;
    QByteArray coverImage(const QString& sessionToken, const QString& bookId) override;
    // Kept per account for the life of the service (the catalogue folder is
    // read-only data); the assignment lists answer with it.
    void setAssignmentArchived(
        const QString& sessionToken, const QString& assignmentId, bool archived) override;

    // Issues a sign-on token for an account, as the service's sign-on page
    // does after a successful web sign-in (validity in seconds).
    QString issueSsoToken(const QString& userId, qint64 validSeconds = 600);

    // Tests: slows the copy of downloads down (milliseconds per 64 KiB chunk)
    // and moves the service's clock.
    void setDownloadChunkDelayForTesting(int milliseconds) { chunkDelayMs_ = milliseconds; }
    void setClockForTesting(std::function<qint64()> nowSeconds) { now_ = std::move(nowSeconds); }

private:
    CatalogueAccount accountForSession(const QString& sessionToken, int offlineCode);
    ServiceSession sessionFor(const CatalogueAccount& account);
    QByteArray signingKey();
    std::optional<CatalogueBook> bookOf(const CatalogueAccount& account, const QString& bookId);
    qint64 now() const;

    Catalogue catalogue_;
    QByteArray processKey_; // signs tokens when the catalogue has no key
    int chunkDelayMs_ = 0;
    std::mutex archivedMutex_;
    std::map<QString, std::map<QString, bool>> archived_; // user id → assignment uuid → archived
    std::function<qint64()> now_;
};

ServiceAccount toServiceAccount(const CatalogueAccount& account);

} // namespace engine
