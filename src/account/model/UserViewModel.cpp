#include "account/model/UserViewModel.h"

#include "engine/session/EngineNotifications.h"
#include "log/Log.h"
#include "shell/adapters/UserDataStoreProtocol.h"

namespace account {
namespace {

rx::SchedulerRef mainScheduler()
{
    return rx::MainScheduler::instance();
}

} // namespace

std::shared_ptr<UserViewModel> UserViewModel::make(std::shared_ptr<SessionProtocol> session,
    PreviousUsersProtocol& previousUsers, platform::NotificationCenter& center)
{
    std::shared_ptr<UserViewModel> model(new UserViewModel(std::move(session), previousUsers));
    model->subscribe(center);
    return model;
}

UserViewModel::UserViewModel(std::shared_ptr<SessionProtocol> session, PreviousUsersProtocol& previousUsers)
    : session(std::move(session))
    , previousUsers_(previousUsers)
{
    appStorageRoot = this->session->appStorageRoot();
    user = this->session->currentUser();
    Q_ASSERT(user && appStorageRoot);
    _signedIn.accept(user->isSignedIn());
    setUserID(user->getAnalyticsIdentifier());
}

void UserViewModel::subscribe(platform::NotificationCenter& center)
{
    const std::weak_ptr<UserViewModel> weak = weak_from_this();

    if (user->isSignedIn()) {
        user->getUserData()
            .subscribe(rx::weakly(weak,
                [](UserViewModel& self, const std::optional<KRUserRecord>& record) {
                    if (record && !record->termsOfUseAccepted())
                        self._hasAcceptedTOS.accept(false);
                }))
            .disposed(disposeBag);
    }

    // After a sign-in: remember the e-mail address, then apply the record.
    rx::fromListener<platform::Notification>(
        [&center](std::function<void(const platform::Notification&)> fn) {
            const auto id = center.addObserver(UserDidSignInNotification, std::move(fn));
            return [&center, id] { center.removeObserver(id); };
        })
        .observeOn(mainScheduler())
        .flatMapLatest([weak](const platform::Notification&) -> rx::Observable<std::optional<KRUserRecord>> {
            auto self = weak.lock();
            if (!self)
                return rx::empty<std::optional<KRUserRecord>>();
            self->setUserID(self->user->getAnalyticsIdentifier());
            if (const QString email = self->pendingEmailToSave.value(); !email.isEmpty())
                self->previousUsers_.add(email);
            return self->user->getUserData().observeOn(mainScheduler()).catchErrorJustReturn(std::nullopt);
        })
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, const std::optional<KRUserRecord>& record) {
                self.applyUserRecord(record);
            }))
        .disposed(disposeBag);

    rx::fromListener<platform::Notification>(
        [&center](std::function<void(const platform::Notification&)> fn) {
            const auto id = center.addObserver(UserDidSignOutNotification, std::move(fn));
            return [&center, id] { center.removeObserver(id); };
        })
        .subscribe(
            rx::weakly(weak, [](UserViewModel& self, const platform::Notification&) { self.signedOut(); }))
        .disposed(disposeBag);
}

void UserViewModel::applyUserRecord(const std::optional<KRUserRecord>& record)
{
    _userRecords.accept(record);
    _hasAcceptedTOS.accept(record ? record->termsOfUseAccepted() : false);
    _signedIn.accept(true);
    _signingIn.accept(false);
    _progress.accept(0.0f);
    logEvent(shell::AnalyticsEvent::user_sign_in);
}

void UserViewModel::signedOut()
{
    if (_libraryViewModel_V2) {
        _libraryViewModel_V2->bookLinkBag.reset();
        _libraryViewModel_V2.reset();
    }
    setUserID(user->getAnalyticsIdentifier());
    _signedIn.accept(false);
    _progress.accept(0.0f);
}

std::shared_ptr<library::LibraryViewModel_V2> UserViewModel::libraryViewModel_V2()
{
    if (!_libraryViewModel_V2)
        _libraryViewModel_V2 = library::LibraryViewModel_V2::make(user ? user->getLibrary() : nullptr,
            user ? KRUserDataStoreAdapter::wrap(user->userDataStore()) : nullptr, userStorageEntity(),
            appStorageRoot);
    return _libraryViewModel_V2;
}

rx::Observable<std::optional<KRNetworkLocations>> UserViewModel::locations()
{
    const std::weak_ptr<UserViewModel> weak = weak_from_this();
    return session->getLocations().doOnNext([weak](const std::optional<KRNetworkLocations>& value) {
        if (auto self = weak.lock())
            self->_locations = value;
    });
}

std::shared_ptr<StorageEntityProtocol> UserViewModel::userStorageEntity() const
{
    const QString guid = user->anonymousUserGuid();
    if (guid.isEmpty() || !appStorageRoot)
        return nullptr;
    return appStorageRoot->getOrCreateChild(guid);
}

rx::Action<void, rx::Unit> UserViewModel::acceptTOSAction()
{
    if (!acceptTOSAction_) {
        const std::weak_ptr<UserViewModel> weak = weak_from_this();
        acceptTOSAction_.emplace([weak]() -> rx::Observable<rx::Unit> {
            auto self = weak.lock();
            return self ? self->user->acceptTermsOfUse() : rx::empty<rx::Unit>();
        });
    }
    return *acceptTOSAction_;
}

rx::Action<void, rx::Unit> UserViewModel::signOutAction()
{
    if (!signOutAction_) {
        const std::weak_ptr<UserViewModel> weak = weak_from_this();
        signOutAction_.emplace([weak]() -> rx::Observable<rx::Unit> {
            auto self = weak.lock();
            return self ? self->user->signOut() : rx::empty<rx::Unit>();
        });
    }
    return *signOutAction_;
}

rx::Action<void, std::shared_ptr<KRLink>> UserViewModel::makeSSOSignOutAction(std::shared_ptr<KRLink> link)
{
    const std::weak_ptr<UserViewModel> weak = weak_from_this();
    lastSSOSignOutAction_.emplace([weak, link]() -> rx::Observable<std::shared_ptr<KRLink>> {
        auto self = weak.lock();
        if (!self)
            return rx::empty<std::shared_ptr<KRLink>>();
        auto delegate = self->signOutDelegate.lock();
        return delegate ? delegate->ssoSignOutAction(link) : rx::empty<std::shared_ptr<KRLink>>();
    });
    return *lastSSOSignOutAction_;
}

} // namespace account
