/*
 * Drives the feedback flow from the chooser to its three outcomes. Each answer closes the popup on
 * show; happy thanks the user and sends a short report by itself, while neutral and unhappy put
 * another screen in a new popup. The screens are built on first use, kept for the coordinator's
 * life and moved from one popup to the next, so the old popup has to let go of them before it is
 * destroyed. Network locations arrive through a subscription and are read when an address is
 * needed, with user defaults and a built-in support page around them.
 */
#include "feedback/FeedbackCoordinator.h"

#include "feedback/FeedbackTexts.h"
#include "feedback/FeedbackViewController.h"
#include "feedback/GiveFeedbackViewController.h"
#include "feedback/GiveFeedbackViewModel.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/Storyboard.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "popups/Popups.h"
#include "toolkit/views/StoryboardInstantiation.h"

#include <mutex>

namespace feedback {
namespace {

const platform::Storyboard& storyboard()
{
    // Created when the first screen is built, which is after the constructor has registered the
    // scenes, and shared by all later calls.
    static const platform::Storyboard board = platform::Storyboard::named(QStringLiteral("Feedback"));
    return board;
}

bool isWebAddress(const QUrl& url)
{
    // A mailto: or file: address fails on its scheme, and an http address without a host fails
    // too, so neither is handed to the system to open.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

void registerFeedbackScenes()
{
    // Each coordinator's constructor comes through here, so the flag keeps a second coordinator
    // from registering the same scenes again.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::Storyboard::registerController(
            "Feedback", "FeedbackViewController", [] { return new FeedbackViewController; });
        platform::Storyboard::registerController(
            "Feedback", "UnhappyFeedbackViewController", [] { return new UnhappyFeedbackViewController; });
        platform::Storyboard::registerController(
            "Feedback", "GiveFeedbackViewController", [] { return new GiveFeedbackViewController; });
    });
}

// userViewModel must not be null, as its locations are subscribed to here, and start() and
// happyFeedback() read appConfig without a check. An empty bookTitles is allowed and means no
// books.
FeedbackCoordinator::FeedbackCoordinator(std::shared_ptr<account::UserViewModel> userViewModel,
    std::shared_ptr<shell::AppConfiguration> appConfig, BookTitles bookTitles)
    : locations_(std::make_shared<std::optional<KRNetworkLocations>>())
    , userViewModel_(std::move(userViewModel))
    , appConfig_(std::move(appConfig))
    , bookTitles_(std::move(bookTitles))
{
    registerFeedbackScenes();
    // The subscriber holds the value weakly, so a late update after the coordinator is gone finds
    // nothing to write to. locations_ itself is never null; the optional inside stays empty until
    // the first value comes. An error ends the stream and leaves the last value in place.
    std::weak_ptr<std::optional<KRNetworkLocations>> target = locations_;
    userViewModel_->locations()
        .catchErrorComplete()
        .subscribe([target](const std::optional<KRNetworkLocations>& value) {
            if (auto locations = target.lock())
                *locations = value;
        })
        .disposed(disposeBag_);
}

FeedbackCoordinator::~FeedbackCoordinator()
{
    // The popup closes first, so that no screen is deleted while it is on show. The coordinator
    // owns the screens; a QPointer whose screen is already gone reads null, and deleting null does
    // nothing.
    closeCurrentPopup();
    delete giveFeedbackViewController_;
    delete unhappyFeedbackViewController_;
    delete feedbackViewController_;
}

std::optional<QString> FeedbackCoordinator::userEmail() const
{
    if (userViewModel_ && userViewModel_->user && userViewModel_->user->isSignedIn())
        return userViewModel_->user->emailAddress();
    return std::nullopt;
}

QStringList FeedbackCoordinator::bookTitles() const
{
    // Calling an empty std::function would throw, hence the test.
    return bookTitles_ ? bookTitles_() : QStringList {};
}

QString FeedbackCoordinator::feedbackFormUrl() const
{
    // A stored but empty default counts as not set. With neither a default nor locations the
    // result is an empty string.
    if (const auto custom = platform::UserDefaults::standard().stringForKey(
            QString::fromLatin1(GiveFeedbackViewModel::formUrlDefaultsKey));
        custom && !custom->isEmpty())
        return *custom;
    return *locations_ ? (*locations_)->getFeedbackFormUrl() : QString();
}

QUrl FeedbackCoordinator::supportUrl() const
{
    // Three steps: the locations' address, the user default, the built-in constant. Each of the
    // first two is used only if it passes isWebAddress, so a mistyped default still ends at the
    // built-in page. StrictMode makes a malformed address invalid where Qt would otherwise repair
    // it.
    if (*locations_) {
        const QUrl url((*locations_)->getSupportUrl(), QUrl::StrictMode);
        if (isWebAddress(url))
            return url;
    }
    const QString fallback = platform::UserDefaults::standard()
                                 .stringForKey(QString::fromLatin1(defaultSupportUrlKey))
                                 .value_or(QString::fromLatin1(defaultSupportUrl));
    const QUrl url(fallback, QUrl::StrictMode);
    return isWebAddress(url) ? url : QUrl(QString::fromLatin1(defaultSupportUrl));
}

std::shared_ptr<GiveFeedbackViewModel> FeedbackCoordinator::makeViewModel() const
{
    auto model = std::make_shared<GiveFeedbackViewModel>(userEmail(), bookTitles(), FeedbackMode::tellUsMore);
    model->giveFeedbackSurveyURL = feedbackFormUrl();
    return model;
}

FeedbackViewController* FeedbackCoordinator::feedbackViewController()
{
    if (!feedbackViewController_) {
        auto* screen = toolkit::instantiateController<FeedbackViewController>(storyboard());
        // The fields are filled in before view() is asked for. The other two screens rely on the
        // same order, since their viewDidLoad reads appConfig or the view model.
        screen->appConfig = appConfig_;
        screen->delegate = toolkit::WeakRef<FeedbackViewControllerProtocol>(this);
        screen->sendFeedback = restarter();
        screen->view();
        feedbackViewController_ = screen;
    }
    return feedbackViewController_;
}

UnhappyFeedbackViewController* FeedbackCoordinator::unhappyFeedbackViewController()
{
    if (!unhappyFeedbackViewController_) {
        auto* screen = toolkit::instantiateController<UnhappyFeedbackViewController>(storyboard());
        screen->appConfig = appConfig_;
        screen->delegate = toolkit::WeakRef<UnhappyFeedbackViewControllerDelegate>(this);
        screen->sendFeedback = restarter();
        screen->view();
        unhappyFeedbackViewController_ = screen;
    }
    return unhappyFeedbackViewController_;
}

GiveFeedbackViewController* FeedbackCoordinator::giveFeedbackViewController()
{
    if (!giveFeedbackViewController_) {
        auto* screen = toolkit::instantiateController<GiveFeedbackViewController>(storyboard());
        // viewDidLoad fills its lists from this model and subscribes to it, so it has to be in
        // place before view(). Later showings update the fields of the same object, because a new
        // model would be without those subscriptions.
        screen->giveFeedbackViewModel = makeViewModel();
        screen->appConfig = appConfig_;
        screen->delegate = toolkit::WeakRef<GiveFeedbackViewControllerProtocol>(this);
        screen->sendFeedback = restarter();
        screen->view();
        giveFeedbackViewController_ = screen;
    } else {
        // Read afresh at every showing: someone else may have signed in, and
        // the library may have changed.
        auto& model = *giveFeedbackViewController_->giveFeedbackViewModel;
        model.userEmail = userEmail();
        model.books = bookTitles();
        model.giveFeedbackSurveyURL = feedbackFormUrl();
    }
    return giveFeedbackViewController_;
}

std::function<void()> FeedbackCoordinator::restarter()
{
    // The screens keep this function, so it holds the coordinator weakly and does nothing once the
    // coordinator is gone.
    return [self = QPointer<FeedbackCoordinator>(this)] {
        if (self)
            self->start();
    };
}

void FeedbackCoordinator::closeCurrentPopup()
{
    if (currentPopup_)
        currentPopup_->close();
}

void FeedbackCoordinator::show(platform::ViewController* screen, const QString& title)
{
    closeCurrentPopup();
    // The screens outlive their popups: take them out of the closed one
    // before it goes.
    for (platform::ViewController* kept :
        { static_cast<platform::ViewController*>(feedbackViewController_.data()),
            static_cast<platform::ViewController*>(unhappyFeedbackViewController_.data()),
            static_cast<platform::ViewController*>(giveFeedbackViewController_.data()) }) {
        // A screen that was not built yet, or was destroyed, reads null here.
        if (!kept)
            continue;
        kept->removeFromParent();
        kept->view()->hide();
        // Without a parent the view is no longer deleted along with the old popup's widgets.
        kept->view()->setParent(nullptr);
    }
    // Reset on its own line, so the old popup is destroyed before the new one is built; assigning
    // alone would build the new one first.
    currentPopup_.reset();
    currentPopup_ = std::make_unique<popups::Popups>(popups::PopupStyle::nonModal, screen, title);
    currentPopup_->show();
}

void FeedbackCoordinator::start()
{
    auto* screen = feedbackViewController();
    show(screen, platform::localizedFormat("Let us know how you feel about %@!", appConfig_->brand));
}

void FeedbackCoordinator::unhappyFeedback()
{
    closeCurrentPopup();
    auto* screen = unhappyFeedbackViewController();
    show(screen, platform::localized("We are so sorry you're having problems!"));
}

void FeedbackCoordinator::neutralFeedback()
{
    // The popup is told to close before the form is fetched, because fetching a form that already
    // exists rewrites its view model.
    closeCurrentPopup();
    auto* screen = giveFeedbackViewController();
    show(screen, platform::localized("Tell Us More"));
}

void FeedbackCoordinator::tellUsMore()
{
    neutralFeedback();
}

void FeedbackCoordinator::happyFeedback()
{
    closeCurrentPopup();
    // The alert is modal, so the report goes out after the user has dismissed it.
    showThanksAlert(*appConfig_, true);
    auto model = makeViewModel();
    // The suffix starts with a blank that becomes "_", so the comment begins
    // "Happy_-_MAC_Version:_".
    model->comments = QStringLiteral("Happy") + feedbackVersionText(*appConfig_);
    model->emailMe = false;
    // The callback's own copy of the model keeps it alive until the answer comes. A failure is
    // only logged, as the user has already been thanked.
    model->submitFeedback([model](const FeedbackResult& result) {
        if (!result.delivered)
            LOG_WARN("the happy feedback report was not delivered: {}", result.errorText.toStdString());
    });
}

void FeedbackCoordinator::help()
{
    closeCurrentPopup();
    platform::Workspace::shared().openURL(supportUrl());
}

} // namespace feedback
