/*
 * Supplies in-memory storage, a user and a session whose answers are plain fields, and a fixture
 * that runs a UserViewModel against them on a virtual clock. Tests set fields to choose what a
 * call returns and read counters to see how often it was made. The model exists only after make().
 * From then on a test changes the fakes, posts a notification or advances the clock, and settle()
 * lets the queued Qt events run. The fixture takes over the main clock, so two must not be alive
 * at once.
 */
#pragma once

#include "account/model/UserViewModel.h"
#include "engine/service/ServiceErrors.h"
#include "engine/session/EngineNotifications.h"
#include "rx/TestScheduler.h"

#include <QCoreApplication>

#include <map>

// A session and user whose answers each test sets, on virtual time.
namespace accounttest {

// Attributes share one map of variants, so a value can be written as one type and read as another:
// setInt(5) followed by getText() gives "5". A missing key reads as an empty string, zero or
// false, and only hasAttribute() tells it from a stored one.
class FakeEntity : public StorageEntityProtocol {
public:
    explicit FakeEntity(QString name)
        : name_(std::move(name))
    {
    }
    QString name() const override { return name_; }
    std::int64_t childCount() const override { return static_cast<std::int64_t>(children_.size()); }
    bool setText(const QString& v, const QString& k) override { return set(k, v); }
    bool setInt(std::int64_t v, const QString& k) override { return set(k, QVariant::fromValue(v)); }
    bool setFloat(double v, const QString& k) override { return set(k, v); }
    bool setBool(bool v, const QString& k) override { return set(k, v); }
    QString getText(const QString& k) const override { return values_.value(k).toString(); }
    std::int64_t getInt(const QString& k) const override { return values_.value(k).toLongLong(); }
    double getFloat(const QString& k) const override { return values_.value(k).toDouble(); }
    bool getBool(const QString& k) const override { return values_.value(k).toBool(); }
    bool removeAttribute(const QString& k) override { return values_.remove(k) > 0; }
    bool hasAttribute(const QString& k) const override { return values_.contains(k); }
    std::shared_ptr<StorageEntityProtocol> getOrCreateChild(const QString& name) override
    {
        // Indexing inserts an empty slot for a new name, which is filled at once. Later calls with
        // the same name return the same child, so what was written to it is kept.
        auto& child = children_[name];
        if (!child)
            child = std::make_shared<FakeEntity>(name);
        return child;
    }
    std::shared_ptr<StorageEntityProtocol> getChildByIndex(std::int64_t) const override { return nullptr; }
    bool removeChildByName(const QString& name) override { return children_.erase(name) > 0; }
    void clear() override
    {
        // This drops only the entity's own references; a child that a caller still holds lives on,
        // detached from it.
        values_.clear();
        children_.clear();
    }

private:
    bool set(const QString& k, const QVariant& v)
    {
        // An existing value is replaced whatever its type, and the setters report success each
        // time.
        values_[k] = v;
        return true;
    }
    QString name_;
    QVariantMap values_;
    std::map<QString, std::shared_ptr<FakeEntity>> children_;
};

class FakeUser : public UserProtocol {
public:
    // Decides the e-mail address, the guid and whether user data is returned. Link sign-in and
    // sign-out change it, but e-mail sign-in does not, so the test has to.
    bool signedIn = false;
    QString guid;
    int bridgeRequests = 0;
    int userDataRequests = 0;
    // Handed out only while signedIn is true; otherwise getUserData() answers nullopt even if this
    // is set.
    std::optional<KRUserRecord> record;
    bool userDataFails = false;
    KRBridgeSessionRecord bridge { true, false };
    // The running e-mail sign-in: the test ends it.
    rx::PublishSubject<float> signInWork;
    int signIns = 0;
    QString lastName;
    QString lastPassword;
    // Link sign-ins end at once unless a failure is set.
    std::optional<rx::Error> linkSignInFailure;
    bool linkSignInHangs = false;
    rx::PublishSubject<std::pair<float, bool>> linkSignInWork;
    int linkSignIns = 0;
    bool validLinks = true;
    std::optional<rx::Error> acceptFailure;
    std::optional<rx::Error> signOutFailure;

    QString emailAddress() const override { return signedIn ? "reader@example.org" : ""; }
    QString anonymousUserGuid() const override { return signedIn ? guid : ""; }
    std::shared_ptr<KRUserDataStore> userDataStore() const override { return nullptr; }
    bool isSignedIn() const override { return signedIn; }
    bool isSSOLinkForCurrentUser(const KRLink&) const override { return false; }
    rx::Observable<KRBridgeSessionRecord> getBridgeSessionRecord() override
    {
        ++bridgeRequests;
        return rx::just(bridge);
    }
    rx::Observable<std::shared_ptr<KRLink>> validateSSOLink(std::shared_ptr<KRLink> link) override
    {
        // A link that is not valid gives a stream that completes without a value, not one that
        // fails.
        return validLinks ? rx::just(link) : rx::empty<std::shared_ptr<KRLink>>();
    }
    rx::Observable<float> signIn(const QString& name, const QString& password) override
    {
        ++signIns;
        lastName = name;
        lastPassword = password;
        // Progress and the end come from the test through this subject. It replays nothing, so a
        // value sent before the model subscribes is lost.
        return signInWork.asObservable();
    }
    rx::Observable<std::pair<float, bool>> signIn(std::shared_ptr<KRLink>) override
    {
        ++linkSignIns;
        // Failure is tested before hanging, so with both set the sign-in fails. In either case
        // signedIn keeps its value.
        if (linkSignInFailure)
            return rx::error<std::pair<float, bool>>(*linkSignInFailure);
        if (linkSignInHangs)
            return linkSignInWork.asObservable();
        // The flag changes when the method is called, not when the stream is subscribed to. The
        // stream then emits full progress, 1.0 with true, and completes.
        signedIn = true;
        return rx::just(std::make_pair(1.0f, true));
    }
    rx::Observable<rx::Unit> signOut() override
    {
        // A failed sign-out leaves the user signed in, so a test can check that the state survives
        // the error.
        if (signOutFailure)
            return rx::error<rx::Unit>(*signOutFailure);
        signedIn = false;
        return rx::just(rx::Unit {});
    }
    QString getFirstName() const override { return {}; }
    QString getLastName() const override { return {}; }
    bool isReferenceUser() const override { return false; }
    QString getAnalyticsIdentifier() const override { return guid; }
    std::shared_ptr<KRLibrary> getLibrary() const override { return nullptr; }
    rx::Observable<std::optional<KRUserRecord>> getUserData() override
    {
        // Counted before the failure check, so failed requests are included.
        ++userDataRequests;
        if (userDataFails)
            return rx::error<std::optional<KRUserRecord>>(rx::Error(ReactiveTessalyError(1002, "offline")));
        return rx::just(signedIn ? record : std::nullopt);
    }
    std::shared_ptr<KRFlashcards> getFlashcards() const override { return nullptr; }
    std::shared_ptr<KRAssignmentService> getAssignmentService() const override { return nullptr; }
    rx::Observable<rx::Unit> acceptTermsOfUse() override
    {
        if (acceptFailure)
            return rx::error<rx::Unit>(*acceptFailure);
        // Success is completion without a value, so a caller that waits for a value would never
        // see it.
        return rx::empty<rx::Unit>();
    }
    rx::Observable<QString> getRedirect(const QString& url) override { return rx::just(url); }
    rx::BehaviorRelay<std::vector<std::shared_ptr<KRHighlighter>>> highlighters {
        std::vector<std::shared_ptr<KRHighlighter>>()
    };
    rx::Observable<std::vector<std::shared_ptr<KRHighlighter>>> observeHighlighters() override
    {
        return highlighters.asObservable();
    }
};

class FakeSession : public SessionProtocol {
public:
    std::shared_ptr<FakeUser> user = std::make_shared<FakeUser>();
    std::shared_ptr<FakeEntity> root = std::make_shared<FakeEntity>("root");
    // Holds nullopt until a test supplies addresses. Being a relay, it gives the current value to
    // new subscribers and later changes to existing ones.
    rx::BehaviorRelay<std::optional<KRNetworkLocations>> locations { std::nullopt };
    int locationRequests = 0;

    std::shared_ptr<UserProtocol> currentUser() const override { return user; }
    rx::Observable<std::optional<KRNetworkLocations>> getLocations() const override
    {
        // The interface makes this method const, yet the call has to be counted. The cast is valid
        // because the fixture creates the session as a non-const object.
        ++const_cast<FakeSession*>(this)->locationRequests;
        return locations.asObservable();
    }
    std::shared_ptr<StorageEntityProtocol> appStorageRoot() const override { return root; }
    void applicationStartup() override { }
    void applicationWillResignActive() override { }
    void applicationShutdown() override { }
    std::shared_ptr<KRLink> createLink(const QString&) const override { return nullptr; }
};

// Keeps addresses in the order they were added, repeats included, so a test can see a double add.
// An empty list is reported as nullopt.
struct RecordingUsers : account::PreviousUsersProtocol {
    QStringList added;
    void add(const QString& email) override { added << email; }
    std::optional<QStringList> pastUsers() const override
    {
        return added.isEmpty() ? std::nullopt : std::optional<QStringList>(added);
    }
};

// Virtual time for the main clock while it lives; the view model on it.
struct Fixture {
    // Declared first and so destroyed last: the members below never outlive the clock.
    rx::TestScheduler clock;
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    RecordingUsers users;
    platform::NotificationCenter center;
    rx::BehaviorRelay<bool> reachable { true };
    std::shared_ptr<account::UserViewModel> model;

    Fixture() { platform::MainClock::install(&clock); }
    ~Fixture()
    {
        // The model is released while the virtual clock is still installed, so its teardown sees
        // the same clock as its work did. Only then is the main clock detached, before the member
        // it points to is destroyed.
        model.reset();
        platform::MainClock::install(nullptr);
    }
    // The main clock holds a pointer to this object's own clock, and a copy's destructor would
    // uninstall it while the original was still in use.
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    void make()
    {
        // The closure captures this local relay and not the fixture, so it holds no pointer back
        // to it.
        auto relay = reachable;
        model
            = account::UserViewModel::make(session, users, center, [relay] { return relay.asObservable(); });
        settle();
    }
    static void settle()
    {
        // Handling one event may post another, so several rounds let a short chain finish. Virtual
        // time does not move here.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void advance(rx::Tick ms)
    {
        // Due timers run first, then the events they posted. Work that those events schedule for
        // later waits for the next advance.
        clock.advanceBy(ms);
        settle();
    }
    void postSignIn()
    {
        // The flag changes before the post, because an observer may ask the user for its state as
        // soon as the notification arrives. No sign-in method is called, so the counters stay as
        // they were.
        session->user->signedIn = true;
        center.post(UserDidSignInNotification);
        settle();
    }
    void postSignOut()
    {
        // As with signing in, the state comes first, so observers of the notification already find
        // the user signed out.
        session->user->signedIn = false;
        center.post(UserDidSignOutNotification);
        settle();
    }
};

inline std::shared_ptr<KRLink> ssoLink(const QString& token)
{
    return std::make_shared<KRLink>(KRLink::Kind::signOn, "qzk://sso?token=" + token, "", "", "", token);
}

} // namespace accounttest
