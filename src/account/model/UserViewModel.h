#pragma once

#include "account/model/ErrorMessage.h"
#include "account/model/PreviousUsers.h"
#include "assignments/model/AssignmentListViewModel.h"
#include "engine/session/SSOLinkProcessing.h"
#include "library/model/LibraryViewModel_V2.h"
#include "platform/NotificationCenter.h"
#include "reader/highlighters/model/HighlighterListViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/SessionProtocol.h"
#include "shell/analytics/AnalyticsLogger.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace account {

using LinkPtr = std::shared_ptr<KRLink>;

// Asks the user before a single-sign-on link signs them out.
class SignOutDelegate {
public:
    virtual ~SignOutDelegate() = default;
    // Emits the link once the user agreed and the sign-out finished;
    // completes without a value when the user declines.
    virtual rx::Observable<LinkPtr> ssoSignOutAction(LinkPtr link) = 0;
};

// What the sign-in form hands over: the user-name and password texts, the
// Sign In taps and the Cancel taps.
struct SignInInput {
    rx::Observable<QString> username;
    rx::Observable<QString> password;
    rx::Observable<rx::Unit> signInTaps;
    rx::Observable<rx::Unit> cancelTaps;
};

// The person using the application, signed in or not: the signed-in and
// terms-of-use state the top coordinator routes on, sign-in with a name and
// password or a sign-on link, the service addresses, the has-classes and
// has-explore flags, the user's storage entity and, made on first use until
// sign-out, the user's assignment and highlighter lists.
class UserViewModel : public rx::ReactiveViewModel,
                      public shell::AnalyticsLoggable,
                      public SSOLinkActionDelegate,
                      public std::enable_shared_from_this<UserViewModel> {
public:
    using Reachable = std::function<rx::Observable<bool>()>;

    // Makes the view model and its standing subscriptions. The session must
    // have a current user and a storage root. `reachability` gives the
    // network's reachability stream (the engine's by default).
    static std::shared_ptr<UserViewModel> make(std::shared_ptr<SessionProtocol> session,
        PreviousUsersProtocol& previousUsers,
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter(),
        Reachable reachability = {});

    std::weak_ptr<SignOutDelegate> signOutDelegate;

    const QString hasClassesDataStoreKey = QStringLiteral("has_classes");
    rx::BehaviorRelay<std::optional<bool>> _hasClasses { std::nullopt };
    const QString hasExploreDataStoreKey = QStringLiteral("has_explore");
    rx::BehaviorRelay<std::optional<bool>> _hasExplore { std::nullopt };
    rx::BehaviorRelay<QString> _actionTitle { QString() };
    rx::BehaviorRelay<float> _progress { 0.0f };
    rx::BehaviorRelay<bool> _signedIn { false };
    rx::BehaviorRelay<bool> _signingIn { false };
    rx::BehaviorRelay<int> _failedLoginAttempts { 0 };
    rx::BehaviorRelay<std::optional<ErrorMessage>> _error { std::nullopt };
    rx::BehaviorRelay<std::optional<KRUserRecord>> _userRecords { std::nullopt };
    rx::BehaviorRelay<bool> _hasAcceptedTOS { true };
    std::optional<KRNetworkLocations> _locations;
    std::shared_ptr<assignments::AssignmentListViewModel> _assignmentListViewModel;
    std::shared_ptr<highlighters::HighlighterListViewModel> _highlighterListViewModel;

    std::shared_ptr<UserProtocol> user;
    std::shared_ptr<SessionProtocol> session;
    std::shared_ptr<StorageEntityProtocol> appStorageRoot;

    rx::DisposeBag inputDisposeBag;
    rx::BehaviorRelay<QString> pendingEmailToSave { QString() };
    // Incoming links, pushed by the top coordinator.
    rx::PublishSubject<LinkPtr> links;
    bool ssoInFlight = false;
    rx::BehaviorRelay<std::optional<bool>> _previousIsReachable { std::nullopt };
    std::optional<ErrorMessage> nonNetworkErrorMessage;
    std::optional<rx::Action<void, LinkPtr>> lastSSOSignOutAction;
    std::optional<rx::Action<void, std::pair<float, bool>>> lastSSOSignInAction;
    rx::PublishSubject<rx::Unit> ssoSignInCancelSubject;
    rx::DisposeBag processLinkBag;

    // `_hasExplore` on the main thread, repeats dropped; the same stream at
    // every read.
    rx::Observable<std::optional<bool>> hasExplore();
    // The user's assignment service, asked once.
    std::shared_ptr<AssignmentsProtocol> assignmentsService();
    // The session's network locations; each value is also kept in _locations.
    rx::Observable<std::optional<KRNetworkLocations>> locations();
    // The locations the service gave in this run (none kept from an earlier
    // run), then every change.
    rx::Observable<std::optional<KRNetworkLocations>> answeredLocations() const;
    // The user's entity under the storage root, named by the anonymous user
    // identifier; none without identifier or root.
    std::shared_ptr<StorageEntityProtocol> userStorageEntity() const;
    // The user's one assignment list and highlighter list, made on first use
    // and dropped at sign-out.
    std::shared_ptr<assignments::AssignmentListViewModel> assignmentListViewModel();
    std::shared_ptr<highlighters::HighlighterListViewModel> highlighterListViewModel();
    // The links that reach the library while a user is signed in.
    rx::Observable<LinkPtr> libraryLinks() const { return libraryLinks_.asObservable(); }

    // The user's library, made on first use and kept until sign-out.
    std::shared_ptr<library::LibraryViewModel_V2> libraryViewModel_V2();
    std::shared_ptr<library::LibraryViewModel_V2> _libraryViewModel_V2;

    rx::Action<void, rx::Unit> acceptTOSAction();
    rx::Action<void, rx::Unit> signOutAction();

    void loadBridgeSessionRecord();

    // The sign-in form's inputs; a later call drops the earlier bindings.
    void bindSignInInput(const SignInInput& input);
    // The message of a sign-in failure; none = the action was not enabled.
    ErrorMessage signInError(const std::optional<rx::Error>& error) const;

    // Single sign-on.
    bool isSignedIn() override;
    bool isSSOLinkForCurrentUser(const KRLink& link) override;
    rx::Observable<LinkPtr> validateSSOLink(LinkPtr link) override;
    rx::Action<void, std::pair<float, bool>> makeSSOSignInAction(LinkPtr link) override;
    std::optional<rx::Action<void, LinkPtr>> makeSSOSignOutAction(LinkPtr link) override;

    // One link through sign-on processing. Links that arrive while another
    // is being processed wait their turn.
    rx::Observable<LinkPtr> processSSOLink(LinkPtr link);
    // Hands a processed link to the library while a user is signed in.
    void forwardLink(const LinkPtr& link);
    // The message of a failed link and the failed-attempt count.
    void linkProcessingFailed(const rx::Error& error);

private:
    UserViewModel(std::shared_ptr<SessionProtocol> session, PreviousUsersProtocol& previousUsers);
    void subscribe(platform::NotificationCenter& center, Reachable reachability);
    void afterSignIn(PreviousUsersProtocol& previousUsers);
    void applyUserRecord(const std::optional<KRUserRecord>& record);
    void signedOut();
    void fetchLocations();
    void nextLinkTurn();

    PreviousUsersProtocol& previousUsers_;
    std::optional<rx::Observable<std::optional<bool>>> hasExplore_;
    std::optional<std::shared_ptr<AssignmentsProtocol>> assignmentsService_;
    std::optional<rx::Action<void, rx::Unit>> acceptTOSAction_;
    std::optional<rx::Action<void, rx::Unit>> signOutAction_;
    std::deque<std::function<void()>> waitingLinks_;
    rx::PublishSubject<LinkPtr> libraryLinks_;
};

} // namespace account
