/*
 * Holds the application's sign-in state in relays and keeps it in step with the engine's session,
 * the network and the user's commands. make() constructs the model and then calls subscribe(),
 * which wires notifications, reachability and incoming links to the relays; bindSignInInput() adds
 * the name-and-password form, and the single sign-on part works through links in turn. The sign-in
 * commands report progress, busy state and errors, but do not declare success: the engine's
 * sign-in notification starts a read of the user record, and applyUserRecord() then sets
 * _signedIn. Handlers hold the model weakly, so a subscription does not keep it alive.
 */
#include "account/model/UserViewModel.h"

#include "engine/net/ReactiveReachability.h"
#include "engine/service/ServiceErrors.h"
#include "engine/session/EngineNotifications.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "shell/adapters/UserDataStoreProtocol.h"

namespace account {
namespace {

using platform::localized;

rx::SchedulerRef mainScheduler()
{
    return rx::MainScheduler::instance();
}

// Wraps a notification centre as an observable: subscribing adds an observer and disposing removes
// it by its id. The centre is captured by reference, so it must outlive each subscription.
rx::Observable<platform::Notification> notifications(
    platform::NotificationCenter& center, const QString& name)
{
    return rx::fromListener<platform::Notification>(
        [&center, name](std::function<void(const platform::Notification&)> fn) {
            const auto id = center.addObserver(name, std::move(fn));
            return [&center, id] { center.removeObserver(id); };
        });
}

// The engine's message of a coded error; none when it carries no text.
std::optional<QString> engineMessage(const rx::Error& error)
{
    if (const auto* coded = error.as<ReactiveTessalyError>(); coded && !coded->message().isEmpty())
        return coded->message();
    return std::nullopt;
}

// The text shown for a failed command: the engine's message when it has one.
QString commandFailureText(const rx::ActionError& error)
{
    if (error.underlying())
        return engineMessage(*error.underlying()).value_or(localized("Unknown error"));
    return localized("Unknown error");
}

} // namespace

// Works in two steps, because weak_from_this() yields an empty pointer inside a constructor:
// subscribe() may run only once a shared_ptr owns the model. previousUsers is kept by reference
// and must outlive it.
std::shared_ptr<UserViewModel> UserViewModel::make(std::shared_ptr<SessionProtocol> session,
    PreviousUsersProtocol& previousUsers, platform::NotificationCenter& center, Reachable reachability)
{
    std::shared_ptr<UserViewModel> model(new UserViewModel(std::move(session), previousUsers));
    if (!reachability)
        reachability = [] { return ReactiveReachability::shared().reachability(); };
    model->subscribe(center, std::move(reachability));
    return model;
}

UserViewModel::UserViewModel(std::shared_ptr<SessionProtocol> session, PreviousUsersProtocol& previousUsers)
    : session(std::move(session))
    , previousUsers_(previousUsers)
{
    // The parameter of the same name has been moved from and hides the member, so this-> is needed
    // to reach the session.
    appStorageRoot = this->session->appStorageRoot();
    user = this->session->currentUser();
    Q_ASSERT(user && appStorageRoot);
    _signedIn.accept(user->isSignedIn());
    setUserID(user->getAnalyticsIdentifier());
}

void UserViewModel::subscribe(platform::NotificationCenter& center, Reachable reachability)
{
    const std::weak_ptr<UserViewModel> weak = weak_from_this();

    // Covers a user who is signed in already when the model is made. The two flags come from
    // storage if both are there; if either is missing, both are fetched, since one request answers
    // both.
    if (user->isSignedIn()) {
        const auto entity = userStorageEntity();
        if (entity && entity->hasAttribute(hasClassesDataStoreKey)
            && entity->hasAttribute(hasExploreDataStoreKey)) {
            _hasClasses.accept(entity->getBool(hasClassesDataStoreKey));
            _hasExplore.accept(entity->getBool(hasExploreDataStoreKey));
        } else {
            loadBridgeSessionRecord();
        }
        // An acceptance already held is checked against the record. It can be withdrawn here but
        // not granted: a missing record changes nothing, and a failed read is just logged.
        if (_hasAcceptedTOS.value()) {
            user->getUserData()
                .subscribe(rx::weakly(weak,
                               [](UserViewModel& self, const std::optional<KRUserRecord>& record) {
                                   if (record && !record->termsOfUseAccepted())
                                       self._hasAcceptedTOS.accept(false);
                               }),
                    [](const rx::Error& error) {
                        LOG_INFO("the user record was not read: {}", error.what());
                    })
                .disposed(disposeBag);
        }
    }

    // 1. After any sign-in: flags, analytics user and the typed address.
    PreviousUsersProtocol& previous = previousUsers_;
    notifications(center, UserDidSignInNotification)
        .subscribe(rx::weakly(weak,
            [&previous](UserViewModel& self, const platform::Notification&) { self.afterSignIn(previous); }))
        .disposed(disposeBag);

    // 2. After any sign-in: the user record.
    notifications(center, UserDidSignInNotification)
        .observeOn(mainScheduler())
        .flatMapLatest([weak](const platform::Notification&) -> rx::Observable<std::optional<KRUserRecord>> {
            auto self = weak.lock();
            if (!self)
                return rx::empty<std::optional<KRUserRecord>>();
            // The error is caught inside the inner observable. If it got out, the outer stream
            // would end and later sign-ins would go unnoticed. A new notification drops a read
            // that is still under way.
            return self->user->getUserData().observeOn(mainScheduler()).catchErrorJustReturn(std::nullopt);
        })
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, const std::optional<KRUserRecord>& record) {
                self.applyUserRecord(record);
            }))
        .disposed(disposeBag);

    // 3. The locations follow the signed-in state.
    _signedIn.asObservable()
        .observeOn(mainScheduler())
        .flatMapLatest([weak](bool signedIn) -> rx::Observable<std::optional<KRNetworkLocations>> {
            auto self = weak.lock();
            if (!self)
                return rx::empty<std::optional<KRNetworkLocations>>();
            if (!signedIn) {
                // Signing out forgets the addresses, which lets binding 4 ask again when the
                // network returns. flatMapLatest also drops a request begun while signed in, so it
                // cannot fill them in afterwards.
                self->_locations.reset();
                return rx::empty<std::optional<KRNetworkLocations>>();
            }
            return self->session->getLocations().catchErrorComplete();
        })
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, const std::optional<KRNetworkLocations>& value) {
                self._locations = value;
            }))
        .disposed(disposeBag);

    // 4. Back on the network without locations: ask again.
    const rx::Observable<bool> reachable = reachability().observeOn(mainScheduler());
    reachable.skip(1)
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, bool isReachable) {
                if (isReachable && !self._locations)
                    self.fetchLocations();
            }))
        .disposed(disposeBag);

    // 5. The user record while signed in.
    _signedIn.asObservable()
        .observeOn(mainScheduler())
        .filter([](bool signedIn) { return signedIn; })
        .flatMapLatest([weak](bool) -> rx::Observable<std::optional<KRUserRecord>> {
            auto self = weak.lock();
            if (!self)
                return rx::empty<std::optional<KRUserRecord>>();
            return self->user->getUserData().observeOn(mainScheduler()).catchErrorJustReturn(std::nullopt);
        })
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, const std::optional<KRUserRecord>& record) {
                self._userRecords.accept(record);
            }))
        .disposed(disposeBag);

    // 6. Every signed-in value starts the failure count again.
    _signedIn.asObservable()
        .observeOn(mainScheduler())
        .subscribe(rx::weakly(weak, [](UserViewModel& self, bool) { self._failedLoginAttempts.accept(0); }))
        .disposed(disposeBag);

    // 7. Sign-out.
    notifications(center, UserDidSignOutNotification)
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, const platform::Notification& notification) {
                self.signedOut();
                // Not asked for by the user: the sign-in form says why.
                const QString reason = notification.userInfo.value(SignOutReasonKey).toString();
                // Published after signedOut(), so whoever shows the message finds the state
                // already cleared. The reason serves as a key for localized(); a notification
                // without one publishes nothing.
                if (!reason.isEmpty())
                    self._error.accept(ErrorMessage { localized("Signed Out"), localized(reason) });
            }))
        .disposed(disposeBag);

    // 8. Incoming links.
    links.asObservable()
        .throttle(0.25, true, mainScheduler())
        .flatMap([weak](const LinkPtr& link) -> rx::Observable<LinkPtr> {
            // The throttle passes the first link at once and then at most one per 0.25 s, keeping
            // the newest: of three links within 0.1 s, the first and the third go on. flatMap,
            // unlike flatMapLatest, lets a link in progress finish when the next one arrives.
            auto self = weak.lock();
            return self ? self->processSSOLink(link) : rx::empty<LinkPtr>();
        })
        .subscribe(rx::weakly(weak, [](UserViewModel& self, const LinkPtr& link) { self.forwardLink(link); }))
        .disposed(disposeBag);

    // 9. Back on the network with a flag unknown: ask for the flags.
    reachable
        .withLatestFrom(_previousIsReachable.asObservable().observeOn(mainScheduler()),
            [](bool now, const std::optional<bool>& before) { return std::make_pair(now, before); })
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, const std::pair<bool, std::optional<bool>>& pair) {
                // The earlier state is what this handler stored the time before, so a return to
                // the network shows as before = false and now = true. While there is no earlier
                // state, the value is just stored. One unknown flag is enough to ask for both.
                const auto [now, before] = pair;
                self._previousIsReachable.accept(now);
                if (before && !*before && now && (!self._hasClasses.value() || !self._hasExplore.value()))
                    self.loadBridgeSessionRecord();
            }))
        .disposed(disposeBag);

    // Failures of the two commands: the relays follow the engine and the
    // message is published.
    acceptTOSAction()
        .errors()
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, const rx::ActionError& error) {
                // A run refused because the action was disabled, as while an earlier run is still
                // going, never reached the engine and is no failure to report.
                if (error.isNotEnabled())
                    return;
                LOG_WARN("the acceptance of the terms was not recorded: {}", error.what());
                // The terms coordinator raises this flag before the service has answered, so a
                // failure has to lower it again.
                self._hasAcceptedTOS.accept(false);
                self._error.accept(ErrorMessage {
                    localized("Terms Of Use, Privacy Policy & Cookie Policy"), commandFailureText(error) });
            }))
        .disposed(disposeBag);
    signOutAction()
        .errors()
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, const rx::ActionError& error) {
                if (error.isNotEnabled())
                    return;
                LOG_WARN("sign-out failed: {}", error.what());
                // Asks the engine and does not assume true: the terms screen lowers _signedIn
                // before the command runs, and only the engine knows whether the user is still
                // signed in after the failure.
                self._signedIn.accept(self.user->isSignedIn());
                self._error.accept(ErrorMessage { localized("Sign Out Failed"), commandFailureText(error) });
            }))
        .disposed(disposeBag);
}

void UserViewModel::afterSignIn(PreviousUsersProtocol& previousUsers)
{
    loadBridgeSessionRecord();
    setUserID(user->getAnalyticsIdentifier());
    // The name is remembered here, after the engine has reported a sign-in, and not at the tap, so
    // a name that was refused is not kept.
    const QString email = pendingEmailToSave.value();
    if (!email.isEmpty())
        previousUsers.add(email);
    // The typed name belongs to this sign-in only; a later sign-in (by a
    // link, say) must not remember it again.
    pendingEmailToSave.accept(QString());
}

// The last step of a sign-in. The record and the terms flag are set before _signedIn, so a
// subscriber that reacts to the sign-in can already tell whether the terms are accepted; a missing
// record counts as not accepted. Setting _signedIn also sets off bindings 3, 5 and 6.
void UserViewModel::applyUserRecord(const std::optional<KRUserRecord>& record)
{
    _userRecords.accept(record);
    _hasAcceptedTOS.accept(record ? record->termsOfUseAccepted() : false);
    _error.accept(std::nullopt);
    _signedIn.accept(true);
    _signingIn.accept(false);
    _progress.accept(0.0f);
    logEvent(shell::AnalyticsEvent::user_sign_in);
}

void UserViewModel::signedOut()
{
    if (_libraryViewModel_V2) {
        // The bag is reset by hand because others may still hold the library model; letting go of
        // this pointer alone would then leave its book links subscribed.
        _libraryViewModel_V2->bookLinkBag.reset();
        _libraryViewModel_V2.reset();
    }
    setUserID(user->getAnalyticsIdentifier());
    _signedIn.accept(false);
    _progress.accept(0.0f);
    _assignmentListViewModel.reset();
    _highlighterListViewModel.reset();
    // Empty means not known, which differs from false: subscribe() fetches flags that are empty
    // once the network returns.
    _hasClasses.accept(std::nullopt);
    _hasExplore.accept(std::nullopt);
    if (const auto entity = userStorageEntity()) {
        entity->removeAttribute(hasClassesDataStoreKey);
        entity->removeAttribute(hasExploreDataStoreKey);
    }
}

void UserViewModel::fetchLocations()
{
    const std::weak_ptr<UserViewModel> weak = weak_from_this();
    session->getLocations()
        .observeOn(mainScheduler())
        .subscribe(rx::weakly(weak,
                       [](UserViewModel& self, const std::optional<KRNetworkLocations>& value) {
                           self._locations = value;
                       }),
            [](const rx::Error& error) { LOG_INFO("no service addresses: {}", error.what()); })
        .disposed(disposeBag);
}

// Gets both flags with one request and writes them to the relays and to storage, where subscribe()
// reads them at the next start. On failure both stay as they were, so unknown flags remain unknown
// and binding 9 can ask again.
void UserViewModel::loadBridgeSessionRecord()
{
    const std::weak_ptr<UserViewModel> weak = weak_from_this();
    user->getBridgeSessionRecord()
        .subscribe(rx::weakly(weak,
                       [](UserViewModel& self, const KRBridgeSessionRecord& record) {
                           self._hasClasses.accept(record.hasGroups());
                           self._hasExplore.accept(record.hasAssets());
                           if (const auto entity = self.userStorageEntity()) {
                               entity->setBool(record.hasGroups(), self.hasClassesDataStoreKey);
                               entity->setBool(record.hasAssets(), self.hasExploreDataStoreKey);
                           }
                       }),
            [](const rx::Error& error) { LOG_INFO("no classes and explore flags: {}", error.what()); })
        .disposed(disposeBag);
}

rx::Observable<std::optional<bool>> UserViewModel::hasExplore()
{
    if (!hasExplore_)
        hasExplore_ = _hasExplore.asObservable().observeOn(mainScheduler()).distinctUntilChanged();
    return *hasExplore_;
}

// The outer optional tells whether the service was looked up, the pointer inside whether there is
// one. A null answer is therefore remembered too and not asked for again.
std::shared_ptr<AssignmentsProtocol> UserViewModel::assignmentsService()
{
    if (!assignmentsService_) {
        auto service = user->getAssignmentService();
        assignmentsService_ = service ? KRAssignmentServiceAdapter::wrap(service) : nullptr;
    }
    return *assignmentsService_;
}

std::shared_ptr<library::LibraryViewModel_V2> UserViewModel::libraryViewModel_V2()
{
    if (!_libraryViewModel_V2)
        _libraryViewModel_V2 = library::LibraryViewModel_V2::make(user ? user->getLibrary() : nullptr,
            user ? KRUserDataStoreAdapter::wrap(user->userDataStore()) : nullptr, userStorageEntity(),
            appStorageRoot, highlighterListViewModel()->_allHighlighters.asObservable());
    return _libraryViewModel_V2;
}

// Nothing is stored until someone subscribes; each value then passes through doOnNext into
// _locations before the subscriber sees it. The weak pointer lets a caller hold the observable
// without holding the model.
rx::Observable<std::optional<KRNetworkLocations>> UserViewModel::locations()
{
    const std::weak_ptr<UserViewModel> weak = weak_from_this();
    return session->getLocations().doOnNext([weak](const std::optional<KRNetworkLocations>& value) {
        if (auto self = weak.lock())
            self->_locations = value;
    });
}

rx::Observable<std::optional<KRNetworkLocations>> UserViewModel::answeredLocations() const
{
    return session->getAnsweredLocations();
}

// Storage is kept per user guid. The lookup is made on each call and not cached, so it follows the
// current user. The result is null without a guid or a storage root, and callers have to check for
// that.
std::shared_ptr<StorageEntityProtocol> UserViewModel::userStorageEntity() const
{
    const QString guid = user->anonymousUserGuid();
    if (guid.isEmpty() || !appStorageRoot)
        return nullptr;
    return appStorageRoot->getOrCreateChild(guid);
}

std::shared_ptr<assignments::AssignmentListViewModel> UserViewModel::assignmentListViewModel()
{
    if (!_assignmentListViewModel) {
        auto service = user->getAssignmentService();
        _assignmentListViewModel = assignments::AssignmentListViewModel::make(
            service ? KRAssignmentServiceAdapter::wrap(service) : nullptr);
    }
    return _assignmentListViewModel;
}

std::shared_ptr<highlighters::HighlighterListViewModel> UserViewModel::highlighterListViewModel()
{
    if (!_highlighterListViewModel)
        _highlighterListViewModel = std::make_shared<highlighters::HighlighterListViewModel>(user);
    return _highlighterListViewModel;
}

// Created once and handed out again on each call, so the error handler bound in subscribe() hears
// of runs started elsewhere, such as by the terms coordinator. A new action per call would leave
// those failures unnoticed. signOutAction() works the same way.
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

// --- sign-in with a name and password ---------------------------------

void UserViewModel::bindSignInInput(const SignInInput& input)
{
    // Assigning a new bag ends the subscriptions of an earlier form, so binding again does not
    // leave two sets writing to the same relays.
    inputDisposeBag = rx::DisposeBag();
    _actionTitle.accept(localized("Sign In"));
    const std::weak_ptr<UserViewModel> weak = weak_from_this();

    input.username
        .subscribe(rx::weakly(
            weak, [](UserViewModel& self, const QString& name) { self.pendingEmailToSave.accept(name); }))
        .disposed(inputDisposeBag);

    using Credentials = std::pair<QString, QString>;
    // Gives no pair until both fields have sent a value. shareReplay(1) lets the message check,
    // the action's enabled state and the tap handler share one stream, with the latest pair handed
    // to whichever subscribes later.
    const rx::Observable<Credentials> credentials
        = rx::combineLatest(input.username, input.password, [](const QString& name, const QString& password) {
              return Credentials { name, password };
          }).shareReplay(1);
    credentials
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, const Credentials& pair) {
                // Keeps the message for an attempt with a blank field ready in advance. The action
                // is disabled then, so a tap yields an error without an underlying cause, and
                // signInError() picks this text. Name "x" with no password gives "Please enter a
                // password"; filling both clears it.
                const QString title = localized("Sign In Failed");
                if (pair.first.isEmpty() && pair.second.isEmpty())
                    self.nonNetworkErrorMessage
                        = ErrorMessage { title, localized("Please enter your info to continue") };
                else if (pair.first.isEmpty())
                    self.nonNetworkErrorMessage
                        = ErrorMessage { title, localized("Please enter a username") };
                else if (pair.second.isEmpty())
                    self.nonNetworkErrorMessage
                        = ErrorMessage { title, localized("Please enter a password") };
                else
                    self.nonNetworkErrorMessage.reset();
            }))
        .disposed(inputDisposeBag);

    const rx::Observable<rx::Unit> cancelTaps = input.cancelTaps;
    rx::Action<Credentials, float> signInAction(credentials.map([](const Credentials& pair) {
        return !pair.first.isEmpty() && !pair.second.isEmpty();
    }),
        [weak, cancelTaps](const Credentials& pair) -> rx::Observable<float> {
            auto self = weak.lock();
            if (!self)
                return rx::empty<float>();
            // A Cancel tap completes the run and does not fail it, so the busy state ends and no
            // error message appears.
            return self->user->signIn(pair.first, pair.second).takeUntil(cancelTaps);
        });

    signInAction.executing()
        .observeOn(mainScheduler())
        .catchErrorJustReturn(false)
        .skip(1)
        .filter([](bool executing) { return executing; })
        .subscribe(rx::weakly(weak, [](UserViewModel& self, bool) { self._signingIn.accept(true); }))
        .disposed(inputDisposeBag);
    signInAction.elements()
        .observeOn(mainScheduler())
        .catchErrorJustReturn(0.0f)
        .subscribe(
            rx::weakly(weak, [](UserViewModel& self, float progress) { self._progress.accept(progress); }))
        .disposed(inputDisposeBag);
    // Without skip(1), the idle state reported on subscription would pass the filter and clear
    // _signingIn while another sign-in, by a link for example, is running.
    signInAction.executing()
        .observeOn(mainScheduler())
        .catchErrorJustReturn(false)
        .skip(1)
        .filter([](bool executing) { return !executing; })
        .subscribe(rx::weakly(weak, [](UserViewModel& self, bool) { self._signingIn.accept(false); }))
        .disposed(inputDisposeBag);
    signInAction.errors()
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, const rx::ActionError& error) {
                const ErrorMessage message = self.signInError(error.underlying());
                LOG_DEBUG("sign-in failed: {}", message.description.toStdString());
                // An attempt with a blank field counts too, since it comes through the same
                // stream. Binding 6 sets the count back to 0.
                self._failedLoginAttempts.accept(self._failedLoginAttempts.value() + 1);
                self._signingIn.accept(false);
                self._error.accept(message);
            }))
        .disposed(inputDisposeBag);

    using State = std::tuple<bool, bool, Credentials>;
    const rx::Observable<State> state
        = rx::combineLatest(_signedIn.asObservable(), _signingIn.asObservable().distinctUntilChanged(),
            credentials, [](bool signedIn, bool signingIn, const Credentials& pair) {
                return State { signedIn, signingIn, pair };
            });
    // The tap takes a snapshot of the latest state and starts nothing while signed in or signing
    // in. Blank fields are let through on purpose of the message: the disabled action turns them
    // into the error prepared above.
    input.signInTaps.withLatestFrom(state, [](const rx::Unit&, const State& s) { return s; })
        .subscribe([signInAction](const State& s) {
            const auto& [signedIn, signingIn, pair] = s;
            if (!signedIn && !signingIn)
                signInAction.execute(pair);
        })
        .disposed(inputDisposeBag);

    input.cancelTaps
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, const rx::Unit&) {
                // The password sign-in ends by itself through takeUntil on the same taps. A
                // sign-in by link does not listen to them and is stopped through the subject.
                self._signingIn.accept(false);
                self.ssoSignInCancelSubject.onNext(rx::Unit {});
            }))
        .disposed(inputDisposeBag);

    rx::combineLatest(_signedIn.asObservable(), _signingIn.asObservable().distinctUntilChanged(),
        [](bool signedIn, bool signingIn) { return signedIn || signingIn; })
        .subscribe(rx::weakly(weak,
            [](UserViewModel& self, bool busy) {
                self._actionTitle.accept(busy ? localized("Cancel") : localized("Sign In"));
            }))
        .disposed(inputDisposeBag);
}

// No underlying error means that the action did not run, so the form's prepared message is used. A
// coded engine error that carries text is worded by its code; a code without wording of its own
// goes in brackets after the general text, so 42 would read "Unknown error (42)". A coded error
// with an empty message is treated like an uncoded one.
ErrorMessage UserViewModel::signInError(const std::optional<rx::Error>& error) const
{
    const QString title = localized("Sign In Failed");
    if (!error)
        return nonNetworkErrorMessage.value_or(ErrorMessage { title, localized("Unknown error") });
    if (const auto* coded = error->as<ReactiveTessalyError>(); coded && !coded->message().isEmpty()) {
        if (coded->code() == ReactiveTessalyError::CredentialsRefused)
            return { title, localized("Email or password not accepted") };
        if (coded->code() == ReactiveTessalyError::NoNetworkSignIn)
            return { title, localized("Please connect to a network and try again.") };
        if (coded->code() == ReactiveTessalyError::TooManyAttempts)
            return { title, localized("Too many failed attempts. Please wait a minute and try again.") };
        return { title, localized("Unknown error") + " (" + QString::number(coded->code()) + ")" };
    }
    return { title, localized("Unknown error") };
}

// --- single sign-on -------------------------------------------------------

bool UserViewModel::isSignedIn()
{
    return user->isSignedIn();
}

bool UserViewModel::isSSOLinkForCurrentUser(const KRLink& link)
{
    return user->isSSOLinkForCurrentUser(link);
}

rx::Observable<LinkPtr> UserViewModel::validateSSOLink(LinkPtr link)
{
    return user->validateSSOLink(std::move(link));
}

rx::Action<void, std::pair<float, bool>> UserViewModel::makeSSOSignInAction(LinkPtr link)
{
    using Step = std::pair<float, bool>;
    // Ends the bindings of the former link's action, so just the newest one writes to the relays.
    // Building a second action while the first still runs would cut off its reports.
    processLinkBag = rx::DisposeBag();
    const std::weak_ptr<UserViewModel> weak = weak_from_this();
    // Enabled while _signingIn is false, so a link cannot start a sign-in beside one from the
    // form; such a run is refused with a not-enabled error.
    rx::Action<void, Step> action(
        _signingIn.asObservable().distinctUntilChanged().map([](bool signingIn) { return !signingIn; }),
        [weak, link]() -> rx::Observable<Step> {
            auto self = weak.lock();
            if (!self)
                return rx::empty<Step>();
            return self->user->signIn(link).takeUntil(self->ssoSignInCancelSubject.asObservable());
        });
    action.elements()
        .observeOn(mainScheduler())
        .catchErrorJustReturn(Step { 0.0f, false })
        .subscribe(rx::weakly(
            weak, [](UserViewModel& self, const Step& step) { self._progress.accept(step.first); }))
        .disposed(processLinkBag);
    action.executing()
        .observeOn(mainScheduler())
        .catchErrorJustReturn(false)
        .filter([](bool executing) { return executing; })
        .subscribe(rx::weakly(weak, [](UserViewModel& self, bool) { self._signingIn.accept(true); }))
        .disposed(processLinkBag);
    action.executing()
        .observeOn(mainScheduler())
        .catchErrorJustReturn(false)
        .skip(1)
        .filter([](bool executing) { return !executing; })
        .subscribe(rx::weakly(weak, [](UserViewModel& self, bool) { self._signingIn.accept(false); }))
        .disposed(processLinkBag);
    action.errors()
        .subscribe(rx::weakly(
            weak, [](UserViewModel& self, const rx::ActionError&) { self._signingIn.accept(false); }))
        .disposed(processLinkBag);
    lastSSOSignInAction = action;
    return action;
}

// Returns no action when there is no delegate, which the caller can tell apart from an action that
// yields nothing. The delegate is locked again inside the run, because it is held weakly and may
// go away in between.
std::optional<rx::Action<void, LinkPtr>> UserViewModel::makeSSOSignOutAction(LinkPtr link)
{
    if (!signOutDelegate.lock())
        return std::nullopt;
    const std::weak_ptr<SignOutDelegate> delegate = signOutDelegate;
    rx::Action<void, LinkPtr> action([delegate, link]() -> rx::Observable<LinkPtr> {
        auto strong = delegate.lock();
        return strong ? strong->ssoSignOutAction(link) : rx::empty<LinkPtr>();
    });
    lastSSOSignOutAction = action;
    return action;
}

// Handles one link per subscription. A link that comes while another is in flight is queued as a
// ready-made start function, which nextLinkTurn() calls later. A failure is reported through
// linkProcessingFailed() and then completes the stream instead of failing it, so binding 8 goes on
// with later links.
rx::Observable<LinkPtr> UserViewModel::processSSOLink(LinkPtr link)
{
    const std::weak_ptr<UserViewModel> weak = weak_from_this();
    return rx::create<LinkPtr>([weak, link](const rx::Observer<LinkPtr>& observer) {
        auto self = weak.lock();
        if (!self) {
            observer.onCompleted();
            return rx::Disposable();
        }
        // Made before the work starts, so the returned disposable can also cancel a link that is
        // still waiting: start() finds it disposed when its turn comes and passes the turn on.
        auto running = std::make_shared<rx::detail::SerialDisposable>();
        auto start = [weak, link, observer, running] {
            auto self = weak.lock();
            if (!self || running->isDisposed()) {
                observer.onCompleted();
                if (self)
                    self->nextLinkTurn();
                return;
            }
            self->ssoInFlight = true;
            const std::weak_ptr<SSOLinkActionDelegate> delegate
                = std::static_pointer_cast<SSOLinkActionDelegate>(self);
            running->set(ssoLinkProcessing(rx::just(link), delegate)
                             .observeOn(mainScheduler())
                             .subscribe([observer](const LinkPtr& out) { observer.onNext(out); },
                                 [weak, observer](const rx::Error& error) {
                                     if (auto self = weak.lock())
                                         self->linkProcessingFailed(error);
                                     observer.onCompleted();
                                     // Locked afresh, since onCompleted() runs the subscriber's
                                     // code, which may release the model.
                                     if (auto self = weak.lock())
                                         self->nextLinkTurn();
                                 },
                                 [weak, observer] {
                                     observer.onCompleted();
                                     if (auto self = weak.lock())
                                         self->nextLinkTurn();
                                 }));
        };
        if (self->ssoInFlight)
            self->waitingLinks_.push_back(std::move(start));
        else
            start();
        return rx::Disposable([running] { running->dispose(); });
    });
}

void UserViewModel::nextLinkTurn()
{
    ssoInFlight = false;
    if (waitingLinks_.empty())
        return;
    // Taken out of the queue before it runs: it may finish at once and re-enter this method, which
    // would otherwise find the same entry in front and start it again.
    auto next = std::move(waitingLinks_.front());
    waitingLinks_.pop_front();
    next();
}

// Tries the causes in order: a single sign-on error, the engine's text, then the error wrapped in
// an action error. The number in brackets tells which branch gave the general sentence: [2] is a
// generic single sign-on error inside an action error, [4] an action that was not enabled, [5] an
// error that no branch matched.
void UserViewModel::linkProcessingFailed(const rx::Error& error)
{
    ssoInFlight = false;
    const QString generic = localized("There was a problem signing in, please try again.");
    QString description;
    const auto* sso = error.as<SSOError>();
    const auto* action = error.as<rx::ActionError>();
    if (sso && sso->kind() == SSOError::Case::Generic) {
        description = generic + " [1]";
    } else if (sso && sso->kind() == SSOError::Case::NotSignedIn) {
        description = localized("SSOErrorNotSignedIn");
    } else if (const auto message = engineMessage(error)) {
        description = *message;
    } else if (action && action->underlying()) {
        const rx::Error& inner = *action->underlying();
        const auto* innerSso = inner.as<SSOError>();
        if (innerSso && innerSso->kind() == SSOError::Case::Generic)
            description = generic + " [2]";
        else if (const auto message = engineMessage(inner))
            description = *message;
        else
            description = generic + " [3]";
    } else if (action && action->isNotEnabled()) {
        description = generic + " [4]";
    } else {
        description = generic + " [5]";
    }
    LOG_INFO("a sign-in link failed: {}", error.what());
    _error.accept(ErrorMessage { localized("LinkErrorTitle"), description });
    _failedLoginAttempts.accept(_failedLoginAttempts.value() + 1);
}

void UserViewModel::forwardLink(const LinkPtr& link)
{
    // Asks the session and not _signedIn, which applyUserRecord() sets only after the user record
    // has been read. Links are dropped while nobody is signed in.
    const auto current = session->currentUser();
    if (!current || !current->isSignedIn())
        return;
    // This stream gets each link that comes this far, while the library model below gets just book
    // and library requests and is built on the spot if need be.
    libraryLinks_.onNext(link);
    // Book and library links go on to the user's library.
    if (link && (link->isBookRequest() || link->isLibraryRequest()))
        libraryViewModel_V2()->links.onNext(link);
}

} // namespace account
