/*
 * Forwards each call to the wrapped service and reports refused sessions on the way back. Calls
 * that read or change a user's data run inside watched, which catches the service's error, tells
 * the watcher about the token if the code is NotSignedIn, and lets the same error continue.
 * Sign-in, sign-out, token checks and the public data go straight through. The class adds no
 * locking, so the watcher must be in place before calls begin.
 */
#include "engine/service/WatchedBookService.h"

#include "engine/service/ServiceErrors.h"

namespace engine {

// The service must not be null: the calls use it without a test.
WatchedBookService::WatchedBookService(std::shared_ptr<BookService> service)
    : service_(std::move(service))
{
}

// Runs the call before returning, which is why the lambdas below may capture their arguments by
// reference. The return type follows the call, so one template serves results and void alike.
// Being defined here, it can be used only in this source file.
template <class Call>
auto WatchedBookService::watched(const QString& sessionToken, Call&& call) -> decltype(call())
{
    try {
        return call();
    } catch (const ReactiveTessalyError& error) {
        // Other error codes, and calls made with an empty token, pass without a report.
        if (error.code() == ReactiveTessalyError::NotSignedIn && !sessionToken.isEmpty() && watcher_)
            watcher_(sessionToken);
        // Rethrows the original exception. The watcher has finished by then, and an exception of
        // its own would take this one's place.
        throw;
    }
}

ServiceSession WatchedBookService::signIn(const QString& login, const QString& password)
{
    return service_->signIn(login, password);
}

ServiceSession WatchedBookService::signInWithSsoToken(const QString& token)
{
    return service_->signInWithSsoToken(token);
}

bool WatchedBookService::validateSsoToken(const QString& token)
{
    return service_->validateSsoToken(token);
}

QString WatchedBookService::ssoTokenSubject(const QString& token)
{
    return service_->ssoTokenSubject(token);
}

// Not watched: an invalid session is an ordinary answer here, given as false.
bool WatchedBookService::isSessionValid(const QString& sessionToken)
{
    return service_->isSessionValid(sessionToken);
}

// Not watched either, so an error while ending a session reaches the caller alone.
void WatchedBookService::signOut(const QString& sessionToken)
{
    service_->signOut(sessionToken);
}

ServiceAccount WatchedBookService::account(const QString& sessionToken)
{
    return watched(sessionToken, [&] { return service_->account(sessionToken); });
}

std::vector<ServiceBook> WatchedBookService::books(const QString& sessionToken)
{
    return watched(sessionToken, [&] { return service_->books(sessionToken); });
}

std::vector<CatalogueCollection> WatchedBookService::collections(const QString& sessionToken)
{
    return watched(sessionToken, [&] { return service_->collections(sessionToken); });
}

CatalogueLocations WatchedBookService::locations(const QString& sessionToken)
{
    return watched(sessionToken, [&] { return service_->locations(sessionToken); });
}

// Takes no session token, so there is nothing to report to the watcher.
CatalogueLocations WatchedBookService::publicLocations()
{
    return service_->publicLocations();
}

CatalogueTerms WatchedBookService::terms()
{
    return service_->terms();
}

std::vector<CatalogueAssignment> WatchedBookService::assignments(const QString& sessionToken)
{
    return watched(sessionToken, [&] { return service_->assignments(sessionToken); });
}

std::vector<CatalogueDeck> WatchedBookService::decks(const QString& sessionToken)
{
    return watched(sessionToken, [&] { return service_->decks(sessionToken); });
}

std::vector<CatalogueSubscribedHighlighter> WatchedBookService::subscribedHighlighters(
    const QString& sessionToken)
{
    return watched(sessionToken, [&] { return service_->subscribedHighlighters(sessionToken); });
}

QString WatchedBookService::bookVersion(const QString& sessionToken, const QString& bookId)
{
    return watched(sessionToken, [&] { return service_->bookVersion(sessionToken, bookId); });
}

QString WatchedBookService::redirect(const QString& sessionToken, const QString& url)
{
    return watched(sessionToken, [&] { return service_->redirect(sessionToken, url); });
}

// Only starting the download is watched. A failure that the returned task meets later happens
// outside the try block and does not reach the watcher.
std::shared_ptr<DownloadTask> WatchedBookService::download(
    const QString& sessionToken, const QString& bookId, const QString& destinationPath)
{
    return watched(sessionToken, [&] { return service_->download(sessionToken, bookId, destinationPath); });
}

QByteArray WatchedBookService::coverImage(const QString& sessionToken, const QString& bookId)
{
    return watched(sessionToken, [&] { return service_->coverImage(sessionToken, bookId); });
}

// The lambda returns nothing, and watched passes that on as void.
void WatchedBookService::setReadingProgress(
    const QString& sessionToken, const QString& assignmentId, const QString& readingId, int progress)
{
    watched(
        sessionToken, [&] { service_->setReadingProgress(sessionToken, assignmentId, readingId, progress); });
}

void WatchedBookService::setAssignmentArchived(
    const QString& sessionToken, const QString& assignmentId, bool archived)
{
    watched(sessionToken, [&] { service_->setAssignmentArchived(sessionToken, assignmentId, archived); });
}

} // namespace engine
