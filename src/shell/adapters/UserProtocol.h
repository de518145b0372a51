/*
 * Declares what the application can ask of the session's user, from identity and sign-in to access
 * to the library and study services, and the adapter that answers from the engine's KRUser. Plain
 * getters answer at once, while operations such as signing in or out return observables. Several
 * getters hand out engine objects, which the application can wrap in their own adapters. The two
 * highlighter calls have default bodies, so a user type without highlighters need not deal with
 * them.
 */
#pragma once

#include "engine/session/KRLink.h"
#include "engine/session/KRRecords.h"

#include "rx/Rx.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// These engine types are used here only through shared pointers, so declarations are enough;
// KRLink and the record types come from the headers above.
class KRAssignmentService;
class KRFlashcards;
class KRHighlighter;
class KRLibrary;
class KRUser;
class KRUserDataStore;

// The user of the session as the application holds it.
class UserProtocol {
public:
    // Virtual, so that deleting an implementation through a UserProtocol pointer runs the
    // destructor of the derived class.
    virtual ~UserProtocol() = default;

    virtual QString emailAddress() const = 0;
    virtual QString anonymousUserGuid() const = 0;
    virtual std::shared_ptr<KRUserDataStore> userDataStore() const = 0;
    virtual bool isSignedIn() const = 0;
    virtual bool isSSOLinkForCurrentUser(const KRLink& link) const = 0;
    virtual rx::Observable<KRBridgeSessionRecord> getBridgeSessionRecord() = 0;
    // The validated link, or completion without element.
    virtual rx::Observable<std::shared_ptr<KRLink>> validateSSOLink(std::shared_ptr<KRLink> link) = 0;
    virtual rx::Observable<float> signIn(const QString& username, const QString& password) = 0;
    // This overload has its own element type, a bool beside the float, so a subscriber written for
    // the name and password stream does not fit this one unchanged.
    virtual rx::Observable<std::pair<float, bool>> signIn(std::shared_ptr<KRLink> link) = 0;
    // One element, then completion, on success.
    virtual rx::Observable<rx::Unit> signOut() = 0;
    virtual QString getFirstName() const = 0;
    virtual QString getLastName() const = 0;
    virtual bool isReferenceUser() const = 0;
    virtual QString getAnalyticsIdentifier() const = 0;
    virtual std::shared_ptr<KRLibrary> getLibrary() const = 0;
    // Two layers of absence are possible: the stream can complete without an element, or deliver
    // an empty optional. Test the optional before reading the record.
    virtual rx::Observable<std::optional<KRUserRecord>> getUserData() = 0;
    virtual std::shared_ptr<KRFlashcards> getFlashcards() const = 0;
    virtual std::shared_ptr<KRAssignmentService> getAssignmentService() const = 0;
    virtual rx::Observable<rx::Unit> acceptTermsOfUse() = 0;
    virtual rx::Observable<QString> getRedirect(const QString& url) = 0;
    // The user's whole highlighter list, at once and after every change; a
    // user without highlighters answers one empty list.
    virtual rx::Observable<std::vector<std::shared_ptr<KRHighlighter>>> observeHighlighters()
    {
        // rx::just sends the empty list and completes, so a screen waiting for a first list gets
        // one and no update follows. A class that overrides createHighlighter() should override
        // this too, or its new highlighters never show up here.
        return rx::just(std::vector<std::shared_ptr<KRHighlighter>> {});
    }
    // Creates an own highlighter (colour 0-9); its result reaches the
    // screens through observeHighlighters(). None when nothing was made.
    virtual std::shared_ptr<KRHighlighter> createHighlighter(const QString& name, int color, bool shared)
    {
        (void)name;
        (void)color;
        (void)shared;
        // Callers must test the pointer before use, as this default makes nothing for whatever
        // arguments it gets.
        return nullptr;
    }
};

class KRUserAdapter : public UserProtocol {
public:
    explicit KRUserAdapter(std::shared_ptr<KRUser> user);
    // Returns null for a null user; the constructor makes no such test.
    static std::shared_ptr<UserProtocol> wrap(std::shared_ptr<KRUser> user);

    QString emailAddress() const override;
    QString anonymousUserGuid() const override;
    std::shared_ptr<KRUserDataStore> userDataStore() const override;
    bool isSignedIn() const override;
    bool isSSOLinkForCurrentUser(const KRLink& link) const override;
    rx::Observable<KRBridgeSessionRecord> getBridgeSessionRecord() override;
    rx::Observable<std::shared_ptr<KRLink>> validateSSOLink(std::shared_ptr<KRLink> link) override;
    rx::Observable<float> signIn(const QString& username, const QString& password) override;
    rx::Observable<std::pair<float, bool>> signIn(std::shared_ptr<KRLink> link) override;
    rx::Observable<rx::Unit> signOut() override;
    QString getFirstName() const override;
    QString getLastName() const override;
    bool isReferenceUser() const override;
    QString getAnalyticsIdentifier() const override;
    std::shared_ptr<KRLibrary> getLibrary() const override;
    rx::Observable<std::optional<KRUserRecord>> getUserData() override;
    std::shared_ptr<KRFlashcards> getFlashcards() const override;
    std::shared_ptr<KRAssignmentService> getAssignmentService() const override;
    rx::Observable<rx::Unit> acceptTermsOfUse() override;
    rx::Observable<QString> getRedirect(const QString& url) override;
    rx::Observable<std::vector<std::shared_ptr<KRHighlighter>>> observeHighlighters() override;
    std::shared_ptr<KRHighlighter> createHighlighter(const QString& name, int color, bool shared) override;

    // Gives access to the engine's user behind the protocol. The reference points at the adapter's
    // own member, so copy the shared pointer if it must outlive the adapter.
    const std::shared_ptr<KRUser>& user() const { return user_; }

private:
    std::shared_ptr<KRUser> user_;
};
