#pragma once

// A book service in front of another: every call goes through unchanged, and
// a call the service answers with "not signed in" for the session token it
// was given (the token expired, or the account is gone) is told to the
// watcher, on the calling thread, before the error goes on to the caller.
// Thread-safe as the service behind it is.

#include "engine/service/BookService.h"

#include <functional>
#include <memory>

namespace engine {

class WatchedBookService : public BookService {
public:
    using RefusalWatcher = std::function<void(const QString& sessionToken)>;

    explicit WatchedBookService(std::shared_ptr<BookService> service);

    // Set once, before any call is made.
    void setRefusalWatcher(RefusalWatcher watcher) { watcher_ = std::move(watcher); }
    const std::shared_ptr<BookService>& underlying() const { return service_; }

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
    void setReadingProgress(const QString& sessionToken, const QString& assignmentId,
        const QString& readingId, int progress) override;
    void setAssignmentArchived(
        const QString& sessionToken, const QString& assignmentId, bool archived) override;

private:
    template <class Call> auto watched(const QString& sessionToken, Call&& call) -> decltype(call());

    std::shared_ptr<BookService> service_;
    RefusalWatcher watcher_;
};

} // namespace engine
