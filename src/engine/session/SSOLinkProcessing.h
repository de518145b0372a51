#pragma once

#include "engine/session/KRLink.h"

#include "rx/Rx.h"

#include <memory>
#include <optional>
#include <utility>

// What single sign-on link processing asks of the application.
class SSOLinkActionDelegate {
public:
    virtual ~SSOLinkActionDelegate() = default;

    virtual bool isSignedIn() = 0;
    virtual bool isSSOLinkForCurrentUser(const KRLink& link) = 0;
    // The link when the service accepts its token (signature, audience,
    // expiry); completes empty otherwise.
    virtual rx::Observable<std::shared_ptr<KRLink>> validateSSOLink(std::shared_ptr<KRLink> link) = 0;
    // Signs in with the link: (progress, final element).
    virtual rx::Action<void, std::pair<float, bool>> makeSSOSignInAction(std::shared_ptr<KRLink> link) = 0;
    // Signs the current user out and emits the link; none when nobody can
    // ask the user.
    virtual std::optional<rx::Action<void, std::shared_ptr<KRLink>>> makeSSOSignOutAction(
        std::shared_ptr<KRLink> link)
        = 0;
};

// Runs every link of the source through single sign-on:
// - a link that is not a sign-on link passes unchanged;
// - a sign-on link of the signed-in user passes unchanged;
// - signed in as somebody else: the sign-out action runs first (none:
//   fails with SSOError NotSignedIn; the user declining drops the link);
// - signed out: the link is validated (refused: fails with SSOError
//   LinkExpired), the sign-in action runs, then the link passes.
// Fails with SSOError, ReactiveTessalyError or rx::ActionError; completes
// after the source completed and every link was handled. Link tokens are
// never logged.
rx::Observable<std::shared_ptr<KRLink>> ssoLinkProcessing(
    rx::Observable<std::shared_ptr<KRLink>> links, std::weak_ptr<SSOLinkActionDelegate> delegate);
