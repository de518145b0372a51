#pragma once

#include "account/model/PreviousUsers.h"
#include "library/model/LibraryViewModel_V2.h"
#include "platform/NotificationCenter.h"
#include "rx/Rx.h"
#include "shell/adapters/SessionProtocol.h"
#include "shell/analytics/AnalyticsLogger.h"

#include <memory>
#include <optional>

namespace account {

// Asks the user before a single-sign-on link signs them out.
class SignOutDelegate {
public:
    virtual ~SignOutDelegate() = default;
    // Emits the link once the user agreed and the sign-out finished;
    // completes without a value when the user declines.
    virtual rx::Observable<std::shared_ptr<KRLink>> ssoSignOutAction(std::shared_ptr<KRLink> link) = 0;
};

// The person using the application, signed in or not: the signed-in and
// terms-of-use state the top coordinator routes on, the service addresses,
// incoming links and the sign-out and terms commands.
class UserViewModel : public rx::ReactiveViewModel,
                      public shell::AnalyticsLoggable,
                      public std::enable_shared_from_this<UserViewModel> {
public:
    // Makes the view model and its standing subscriptions. The session must
    // have a current user and a storage root.
    static std::shared_ptr<UserViewModel> make(std::shared_ptr<SessionProtocol> session,
        PreviousUsersProtocol& previousUsers,
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());

    std::weak_ptr<SignOutDelegate> signOutDelegate;

    rx::BehaviorRelay<bool> _signedIn { false };
    rx::BehaviorRelay<bool> _signingIn { false };
    rx::BehaviorRelay<float> _progress { 0.0f };
    rx::BehaviorRelay<std::optional<KRUserRecord>> _userRecords { std::nullopt };
    rx::BehaviorRelay<bool> _hasAcceptedTOS { true };
    rx::BehaviorRelay<QString> pendingEmailToSave { QString() };
    std::optional<KRNetworkLocations> _locations;

    // Incoming links, pushed by the top coordinator.
    rx::PublishSubject<std::shared_ptr<KRLink>> links;

    std::shared_ptr<UserProtocol> user;
    std::shared_ptr<SessionProtocol> session;
    std::shared_ptr<StorageEntityProtocol> appStorageRoot;

    // The session's network locations; each value is also kept in _locations.
    rx::Observable<std::optional<KRNetworkLocations>> locations();
    // The user's entity under the storage root, named by the anonymous user
    // identifier; none without identifier or root.
    std::shared_ptr<StorageEntityProtocol> userStorageEntity() const;

    // The user's library, made on first use and kept until sign-out.
    std::shared_ptr<library::LibraryViewModel_V2> libraryViewModel_V2();
    std::shared_ptr<library::LibraryViewModel_V2> _libraryViewModel_V2;

    rx::Action<void, rx::Unit> acceptTOSAction();
    rx::Action<void, rx::Unit> signOutAction();

    // Asks the sign-out delegate and runs its answer as an action.
    rx::Action<void, std::shared_ptr<KRLink>> makeSSOSignOutAction(std::shared_ptr<KRLink> link);

private:
    UserViewModel(std::shared_ptr<SessionProtocol> session, PreviousUsersProtocol& previousUsers);
    void subscribe(platform::NotificationCenter& center);
    void applyUserRecord(const std::optional<KRUserRecord>& record);
    void signedOut();

    PreviousUsersProtocol& previousUsers_;
    std::optional<rx::Action<void, rx::Unit>> acceptTOSAction_;
    std::optional<rx::Action<void, rx::Unit>> signOutAction_;
    std::optional<rx::Action<void, std::shared_ptr<KRLink>>> lastSSOSignOutAction_;
};

} // namespace account
