/*
 * Decides for each link whether it may pass at once, needs a sign-in first, or needs a sign-out
 * and then a sign-in. processOne picks the path, and both slower paths end in signInWith, so a
 * link is validated before any sign-in starts. The delegate is held weakly and locked again in
 * each later step; once it is gone, the link is dropped by an empty stream, not an error.
 */
#include "engine/session/SSOLinkProcessing.h"

#include "engine/service/ServiceErrors.h"
#include "log/Log.h"

namespace {

using LinkPtr = std::shared_ptr<KRLink>;

// The source's end, then `value`: elements are dropped, errors pass.
template <class T> rx::Observable<LinkPtr> thenEmit(rx::Observable<T> source, LinkPtr value)
{
    // The value goes out only on completion, so a failed sign-in never lets its link through.
    return rx::create<LinkPtr>([source, value](const rx::Observer<LinkPtr>& o) {
        return source.subscribe([](const T&) {}, [o](const rx::Error& e) { o.onError(e); },
            [o, value] {
                o.onNext(value);
                o.onCompleted();
            });
    });
}

// The first element of the source, or `failure` when it ends without one.
rx::Observable<LinkPtr> firstOrFail(rx::Observable<LinkPtr> source, rx::Error failure)
{
    return rx::create<LinkPtr>([source, failure](const rx::Observer<LinkPtr>& o) {
        // Made anew per subscription and shared by the callbacks, so the completion knows whether
        // a link came before it.
        auto seen = std::make_shared<bool>(false);
        return source.take(1).subscribe(
            [o, seen](const LinkPtr& link) {
                *seen = true;
                o.onNext(link);
            },
            [o](const rx::Error& e) { o.onError(e); },
            [o, seen, failure] {
                if (*seen)
                    o.onCompleted();
                else
                    o.onError(failure);
            });
    });
}

rx::Observable<LinkPtr> signInWith(LinkPtr link, std::weak_ptr<SSOLinkActionDelegate> weak)
{
    auto delegate = weak.lock();
    if (!delegate)
        return rx::empty<LinkPtr>();
    return firstOrFail(delegate->validateSSOLink(link), rx::Error(SSOError(SSOError::Case::LinkExpired)))
        .flatMap([weak](const LinkPtr& valid) -> rx::Observable<LinkPtr> {
            auto delegate = weak.lock();
            if (!delegate)
                return rx::empty<LinkPtr>();
            LOG_DEBUG("sign-on link accepted; signing in");
            return thenEmit(delegate->makeSSOSignInAction(valid).execute(), valid);
        });
}

rx::Observable<LinkPtr> processOne(const LinkPtr& link, std::weak_ptr<SSOLinkActionDelegate> weak)
{
    // A null link passes on here too, before anything dereferences it.
    if (!link || !link->isSSOLink())
        return rx::just(link);
    auto delegate = weak.lock();
    if (!delegate)
        return rx::empty<LinkPtr>();
    if (!delegate->isSignedIn())
        return signInWith(link, weak);
    if (delegate->isSSOLinkForCurrentUser(*link))
        return rx::just(link);
    auto signOut = delegate->makeSSOSignOutAction(link);
    if (!signOut)
        return rx::error<LinkPtr>(rx::Error(SSOError(SSOError::Case::NotSignedIn)));
    LOG_DEBUG("sign-on link of another account; asking to sign out first");
    // The user declining ends the sign-out without an element: the link goes.
    return signOut->execute().take(1).flatMap([weak](const LinkPtr& next) { return signInWith(next, weak); });
}

} // namespace

rx::Observable<std::shared_ptr<KRLink>> ssoLinkProcessing(
    rx::Observable<std::shared_ptr<KRLink>> links, std::weak_ptr<SSOLinkActionDelegate> delegate)
{
    // Links run side by side: a plain link can overtake an earlier one still signing in, and one
    // link's error ends the whole stream.
    return links.flatMap([delegate](const LinkPtr& link) { return processOne(link, delegate); });
}
