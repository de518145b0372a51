#pragma once

#include "engine/service/Catalogue.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

// The signed-in account as the book service describes it.
struct ServiceAccount {
    QString userId;
    QString userName;
    QString email;
    QString displayName;
    QString firstName;
    QString lastName;
    QString anonymousId;
    bool referenceUser = false;
    bool hasGroups = false;
    bool hasAssets = false;
};

// What a successful sign-in answers: the account and the service's session
// token, which every later request presents. The token is a credential: keep
// it out of logs.
struct ServiceSession {
    ServiceAccount account;
    QString token;
};

// A book of the signed-in account as the service lists it.
struct ServiceBook {
    QString id;
    QString version;
    QString title;
    QString author;
    QString publisher;
    QString publicationDate;
    qint64 size = 0; // bytes of the service copy
    bool pdf = false; // the service copy is a PDF (else an EPUB)
};

// A running copy of a book to the device. The callbacks run on a worker
// thread; each task ends with exactly one of finished or failed, or with
// nothing once cancel() has been called.
class DownloadTask {
public:
    struct Callbacks {
        std::function<void(double)> progress; // 0…1, monotonic
        std::function<void()> finished; // the destination file is complete
        std::function<void(int code, QString message)> failed;
        // Optional: looks at the complete copy before it takes the place of
        // the old one; a text back fails the download with it (the old copy
        // stays).
        std::function<QString(const QString& path)> verify;
    };

    virtual ~DownloadTask() = default;
    virtual void start(Callbacks callbacks) = 0;
    // Stops the copy; no callback runs afterwards and no file is left behind.
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
};

// The book service behind the engine. Every call may block (files, password
// hashing, network) and must be made off the main thread; implementations are
// thread-safe. Failures are thrown as ReactiveTessalyError with the codes of
// the operation (sign-in: 466 refused, 1005 offline; book list: 1001 offline;
// books and pages: 1002 offline, 1010 unknown book; 1013 malformed answer).
class BookService {
public:
    virtual ~BookService() = default;

    virtual ServiceSession signIn(const QString& login, const QString& password) = 0;
    // Signs in with a single sign-on token (throws SSOError for a bad token).
    virtual ServiceSession signInWithSsoToken(const QString& token) = 0;
    // True when the token is signed by this service, meant for this
    // application and not expired.
    virtual bool validateSsoToken(const QString& token) = 0;
    // The user id a sign-on token names, read without validation ("" when
    // the token is not one).
    virtual QString ssoTokenSubject(const QString& token) = 0;
    // Whether a session token is still accepted (the session restored at start).
    virtual bool isSessionValid(const QString& sessionToken) = 0;
    virtual void signOut(const QString& sessionToken) = 0;

    virtual ServiceAccount account(const QString& sessionToken) = 0;
    virtual std::vector<ServiceBook> books(const QString& sessionToken) = 0;
    virtual std::vector<CatalogueCollection> collections(const QString& sessionToken) = 0;
    virtual CatalogueLocations locations(const QString& sessionToken) = 0;
    // The addresses anybody may open, signed in or not: registration,
    // forgotten password, support, the sign-on page, the three policies and
    // the software-update feeds.
    virtual CatalogueLocations publicLocations() = 0;
    virtual CatalogueTerms terms() = 0;
    virtual std::vector<CatalogueAssignment> assignments(const QString& sessionToken) = 0;
    virtual std::vector<CatalogueDeck> decks(const QString& sessionToken) = 0;
    // Other people's public highlighters the account subscribes to, with
    // their highlights.
    virtual std::vector<CatalogueSubscribedHighlighter> subscribedHighlighters(const QString& sessionToken)
    {
        (void)sessionToken;
        return {};
    }
    // The version of the service copy of a book.
    virtual QString bookVersion(const QString& sessionToken, const QString& bookId) = 0;
    // The address of a service page with a short-lived sign-in token added;
    // other addresses unchanged.
    virtual QString redirect(const QString& sessionToken, const QString& url) = 0;
    // Prepares a copy of the book's EPUB to destinationPath (not started).
    virtual std::shared_ptr<DownloadTask> download(
        const QString& sessionToken, const QString& bookId, const QString& destinationPath)
        = 0;
    // The encoded cover image of the service copy of a book (for books not on
    // the device); empty when it has none.
    virtual QByteArray coverImage(const QString& sessionToken, const QString& bookId)
    {
        (void)sessionToken;
        (void)bookId;
        return {};
    }
    // Stores the progress (0 to 100) of one reading of one of the user's
    // assignments; the assignment list answers with it afterwards.
    virtual void setReadingProgress(
        const QString& sessionToken, const QString& assignmentId, const QString& readingId, int progress)
    {
        (void)sessionToken;
        (void)assignmentId;
        (void)readingId;
        (void)progress;
    }
    // Archives or unarchives one of the user's assignments.
    virtual void setAssignmentArchived(
        const QString& sessionToken, const QString& assignmentId, bool archived)
    {
        (void)sessionToken;
        (void)assignmentId;
        (void)archived;
    }
};

} // namespace engine
