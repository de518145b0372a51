#pragma once

#include "engine/service/BookService.h"
#include "engine/session/KRAppConfig.h"
#include "engine/session/KRLink.h"
#include "engine/session/KRRecords.h"

#include "rx/Rx.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class KRLibrary;
class KRFlashcards;
class KRAssignmentService;
class KRUserDataStore;
class KRHighlighter;

namespace engine {
class SessionContext;
}

// The user of the session: one object for the whole process, signed in or
// not. Every stream delivers on the main thread; disposing a subscription
// cancels its work.
class KRUser : public std::enable_shared_from_this<KRUser> {
public:
    // "" while signed out.
    QString getEmailAddress() const;
    // Stable per account; names the user's storage entity. "" while signed out.
    QString getAnonymousUserGuid() const;
    // Present while signed in.
    std::shared_ptr<KRUserDataStore> getUserDataStore() const;
    bool isSignedIn() const;
    bool isSSOLinkForCurrentUser(const KRLink& link) const;

    // Groups and assets of the account; one element, then completion.
    rx::Observable<KRBridgeSessionRecord> getBridgeSessionRecord();
    // The link when its token is valid; completes empty otherwise.
    rx::Observable<std::shared_ptr<KRLink>> validateSSOLink(std::shared_ptr<KRLink> link);
    // Progress 0…1 (ending with 1), completion when signed in, then
    // UserDidSignInNotification. Fails with ReactiveTessalyError 466
    // (refused) or 1005 (offline).
    rx::Observable<float> signIn(const QString& username, const QString& password);
    // As above for a sign-on link; the Bool is true on the final element.
    // Fails with SSOError or ReactiveTessalyError.
    rx::Observable<std::pair<float, bool>> signIn(std::shared_ptr<KRLink> link);
    // One element and completion, then UserDidSignOutNotification.
    rx::Observable<rx::Unit> signOut();

    QString getFirstName() const;
    QString getLastName() const;
    bool isReferenceUser() const;
    QString getAnalyticsIdentifier() const;
    // The same object for the whole process; empty while signed out.
    std::shared_ptr<KRLibrary> getLibrary() const;
    // One element: the fresh record, else the cached one, nullopt when
    // neither exists (and while signed out); then completion.
    rx::Observable<std::optional<KRUserRecord>> getUserData();
    // Present while signed in.
    std::shared_ptr<KRFlashcards> getFlashcards() const;
    std::shared_ptr<KRAssignmentService> getAssignmentService() const;
    // Records acceptance of the current terms; completes without element.
    rx::Observable<rx::Unit> acceptTermsOfUse();
    // The address with a short-lived sign-in token for service pages, other
    // addresses unchanged; one element then completion. Fails with 1002
    // offline.
    rx::Observable<QString> getRedirect(const QString& url);

    // Every highlighter of the user in engine order, at once and again after
    // every change; one empty list while signed out.
    rx::Observable<std::vector<std::shared_ptr<KRHighlighter>>> observeHighlighters();
    // `createHighlighter:color:shared:`; null while signed out.
    std::shared_ptr<KRHighlighter> createHighlighter(
        const QString& name, KRHighlighterColorEnum color, bool shared);

    // Ours.
    explicit KRUser(std::shared_ptr<engine::SessionContext> context);
    // Called by the session after each sign-in and sign-out.
    void accountChanged();

private:
    struct SignInOutcome;
    void completeSignIn(const SignInOutcome& outcome);
    template <class P>
    rx::Observable<P> runSignIn(std::function<engine::ServiceSession()> signInCall, P first, P last);

    std::shared_ptr<engine::SessionContext> context_;
    std::shared_ptr<KRLibrary> library_;
    std::shared_ptr<KRFlashcards> flashcards_;
    std::shared_ptr<KRAssignmentService> assignments_;
};
