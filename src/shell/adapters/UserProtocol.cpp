/*
 * Forwards the session user's calls to the engine's KRUser and returns its results unchanged,
 * observables included. The adapter keeps no state besides the shared user pointer, so two
 * adapters around one user answer alike. wrap() is the entry for a user that may be null, because
 * the forwarding methods dereference user_ directly.
 */
#include "shell/adapters/UserProtocol.h"

#include "engine/session/KRUser.h"

KRUserAdapter::KRUserAdapter(std::shared_ptr<KRUser> user)
    : user_(std::move(user))
{
}

std::shared_ptr<UserProtocol> KRUserAdapter::wrap(std::shared_ptr<KRUser> user)
{
    // No user gives a null protocol pointer, so callers can test the result of wrap() instead of
    // an adapter with nothing behind it.
    return user ? std::make_shared<KRUserAdapter>(std::move(user)) : nullptr;
}

QString KRUserAdapter::emailAddress() const
{
    return user_->getEmailAddress();
}
QString KRUserAdapter::anonymousUserGuid() const
{
    return user_->getAnonymousUserGuid();
}
// Returns the engine's store, not the protocol type; KRUserDataStoreAdapter::wrap() makes the
// protocol object and turns a null store into a null pointer.
std::shared_ptr<KRUserDataStore> KRUserAdapter::userDataStore() const
{
    return user_->getUserDataStore();
}
bool KRUserAdapter::isSignedIn() const
{
    return user_->isSignedIn();
}
bool KRUserAdapter::isSSOLinkForCurrentUser(const KRLink& link) const
{
    return user_->isSSOLinkForCurrentUser(link);
}
rx::Observable<KRBridgeSessionRecord> KRUserAdapter::getBridgeSessionRecord()
{
    return user_->getBridgeSessionRecord();
}

rx::Observable<std::shared_ptr<KRLink>> KRUserAdapter::validateSSOLink(std::shared_ptr<KRLink> link)
{
    // The pointer came in by value, so moving it on avoids another reference count change; link is
    // empty afterwards.
    return user_->validateSSOLink(std::move(link));
}

rx::Observable<float> KRUserAdapter::signIn(const QString& username, const QString& password)
{
    return user_->signIn(username, password);
}

rx::Observable<std::pair<float, bool>> KRUserAdapter::signIn(std::shared_ptr<KRLink> link)
{
    return user_->signIn(std::move(link));
}

rx::Observable<rx::Unit> KRUserAdapter::signOut()
{
    return user_->signOut();
}
QString KRUserAdapter::getFirstName() const
{
    return user_->getFirstName();
}
QString KRUserAdapter::getLastName() const
{
    return user_->getLastName();
}
bool KRUserAdapter::isReferenceUser() const
{
    return user_->isReferenceUser();
}
QString KRUserAdapter::getAnalyticsIdentifier() const
{
    return user_->getAnalyticsIdentifier();
}
std::shared_ptr<KRLibrary> KRUserAdapter::getLibrary() const
{
    return user_->getLibrary();
}
rx::Observable<std::optional<KRUserRecord>> KRUserAdapter::getUserData()
{
    return user_->getUserData();
}
// Also an engine object: KRFlashcardsAdapter::wrap() takes this type, as
// KRAssignmentServiceAdapter::wrap() takes that of getAssignmentService().
std::shared_ptr<KRFlashcards> KRUserAdapter::getFlashcards() const
{
    return user_->getFlashcards();
}
std::shared_ptr<KRAssignmentService> KRUserAdapter::getAssignmentService() const
{
    return user_->getAssignmentService();
}
rx::Observable<rx::Unit> KRUserAdapter::acceptTermsOfUse()
{
    return user_->acceptTermsOfUse();
}
rx::Observable<QString> KRUserAdapter::getRedirect(const QString& url)
{
    return user_->getRedirect(url);
}

// Replaces the base class's single empty list with the stream of the engine user.
rx::Observable<std::vector<std::shared_ptr<KRHighlighter>>> KRUserAdapter::observeHighlighters()
{
    return user_->observeHighlighters();
}

std::shared_ptr<KRHighlighter> KRUserAdapter::createHighlighter(const QString& name, int color, bool shared)
{
    // The plain int is converted here without a range test, so keeping to 0-9 is up to the caller:
    // 3 goes on as KRHighlighterColorEnum(3).
    return user_->createHighlighter(name, KRHighlighterColorEnum(color), shared);
}
