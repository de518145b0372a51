/*
 * Gives the members of UserProtocol a harmless default, so that a test double replaces just a few.
 * Plain queries return an empty string, false or a null pointer at once, apart from isSignedIn().
 * The asynchronous calls return rx::empty, which completes without a value or an error. No state
 * is kept, so signIn() and signOut() change nothing.
 */
#pragma once

// A signed-in user that answers every request with nothing. Tests derive from
// it and override only what they look at. Header-only: it needs the shell's
// adapters, which only the tests that include it link.

#include "shell/adapters/UserProtocol.h"

namespace testsupport {

class NullUser : public UserProtocol {
public:
    QString emailAddress() const override { return {}; }
    QString anonymousUserGuid() const override { return {}; }
    // Null although the user counts as signed in: code that needs the store, the library, the
    // flashcards or the assignment service must get it from an override.
    std::shared_ptr<KRUserDataStore> userDataStore() const override { return nullptr; }
    bool isSignedIn() const override { return true; }
    bool isSSOLinkForCurrentUser(const KRLink&) const override { return false; }
    rx::Observable<KRBridgeSessionRecord> getBridgeSessionRecord() override
    {
        return rx::empty<KRBridgeSessionRecord>();
    }
    rx::Observable<std::shared_ptr<KRLink>> validateSSOLink(std::shared_ptr<KRLink>) override
    {
        return rx::empty<std::shared_ptr<KRLink>>();
    }
    // A derived class that overrides one signIn() hides the other overload for calls made through
    // the derived type.
    rx::Observable<float> signIn(const QString&, const QString&) override { return rx::empty<float>(); }
    rx::Observable<std::pair<float, bool>> signIn(std::shared_ptr<KRLink>) override
    {
        return rx::empty<std::pair<float, bool>>();
    }
    rx::Observable<rx::Unit> signOut() override { return rx::empty<rx::Unit>(); }
    QString getFirstName() const override { return {}; }
    QString getLastName() const override { return {}; }
    bool isReferenceUser() const override { return false; }
    QString getAnalyticsIdentifier() const override { return {}; }
    std::shared_ptr<KRLibrary> getLibrary() const override { return nullptr; }
    rx::Observable<std::optional<KRUserRecord>> getUserData() override
    {
        return rx::empty<std::optional<KRUserRecord>>();
    }
    std::shared_ptr<KRFlashcards> getFlashcards() const override { return nullptr; }
    std::shared_ptr<KRAssignmentService> getAssignmentService() const override { return nullptr; }
    rx::Observable<rx::Unit> acceptTermsOfUse() override { return rx::empty<rx::Unit>(); }
    rx::Observable<QString> getRedirect(const QString&) override { return rx::empty<QString>(); }
};

} // namespace testsupport
