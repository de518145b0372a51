/*
 * Builds the terms screen, fills it from the user view model and acts on the user's answer.
 * TOSCoordinator creates the screen on demand, gives it the view model before asking for its view,
 * and moves the parent controller to it. Subscriptions then carry addresses, the user record and
 * errors into the widgets, while taps go the other way. Accept travels through the weak delegate
 * to the coordinator, which asks once more before it runs the command; Disagree goes from the
 * screen straight to the view model.
 */
#include "account/TOSViewController.h"

#include "account/ButtonStyles.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/Storyboard.h"
#include "platform/Workspace.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/AlertPresentable.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ButtonTaps.h"

#include <QHBoxLayout>
#include <QTextDocument>
#include <QVBoxLayout>

namespace account {
namespace {

using platform::localized;

QFont font(double size, bool bold = false)
{
    return toolkit::systemFont(
        size, bold ? toolkit::SystemFontWeight::Bold : toolkit::SystemFontWeight::Regular);
}

// Shows the record's HTML and nothing else: no image, style sheet or other
// resource is ever loaded, from the network or from disk.
class PolicyBrowser final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Lets a throwaway QTextDocument parse the HTML, so tags vanish and entities are decoded: a
// paragraph with "Terms &amp; Use" in it gives "Terms & Use". White space at both ends is trimmed,
// and empty HTML gives an empty string.
QString plainText(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().trimmed();
}

// Opens an address just when it parses strictly and names a scheme. "terms/index" parses as a
// relative URL with an empty scheme and is dropped, as is the empty string a button has before its
// address arrives; the tap then does nothing.
void openIfValid(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return;
    platform::Workspace::shared().openURL(url);
}

} // namespace

TOSViewController::TOSViewController(QObject* parent)
    : TransitionViewController(parent)
{
}

// Builds the widget tree; texts, fonts and subscriptions wait for viewDidLoad(), which uses the
// pointers set here without checking them. The root goes to setView() last, when the tree is
// complete.
void TOSViewController::loadView()
{
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor("#F6F6F6"));
    view->setPalette(palette);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(40, 24, 40, 24);
    termsAndConditionsLabel = new QLabel(view);
    instructionsLabel = new QLabel(view);
    instructionsLabel->setWordWrap(true);
    auto* links = new QHBoxLayout;
    tosButton = new toolkit::BasicButton(view);
    tosButton->setObjectName("tosButton");
    privacyButton = new toolkit::BasicButton(view);
    privacyButton->setObjectName("privacyButton");
    cookiesButton = new toolkit::BasicButton(view);
    cookiesButton->setObjectName("cookiesButton");
    links->addWidget(tosButton);
    links->addWidget(privacyButton);
    links->addWidget(cookiesButton);
    links->addStretch(1);
    contentTextViewInner = new PolicyBrowser(view);
    contentTextViewInner->setObjectName("contentTextView");
    // With both link settings off, a click inside the policy text does not make the browser
    // navigate, which would replace what showPolicies() put there. Pages open through the three
    // buttons above instead.
    contentTextViewInner->setOpenLinks(false);
    contentTextViewInner->setOpenExternalLinks(false);
    auto* buttons = new QHBoxLayout;
    // Made in the order they show, Disagree then Accept: Tab follows it.
    disagreeButton = new toolkit::BasicButton(view);
    disagreeButton->setObjectName("disagreeButton");
    acceptTermsButton = new toolkit::BasicButton(view);
    acceptTermsButton->setObjectName("acceptTermsButton");
    acceptTermsButton->setFixedWidth(200);
    disagreeButton->setFixedWidth(200);
    buttons->addStretch(1);
    buttons->addWidget(disagreeButton);
    buttons->addWidget(acceptTermsButton);
    layout->addWidget(termsAndConditionsLabel);
    layout->addWidget(instructionsLabel);
    layout->addLayout(links);
    layout->addWidget(contentTextViewInner, 1);
    layout->addLayout(buttons);
    setView(view);
}

void TOSViewController::styleAccept()
{
    styleFilledButton(acceptTermsButton, localized("Accept Terms"), font(18, true), buttonNormalColor,
        buttonHightlightColor);
}

void TOSViewController::viewDidLoad()
{
    TransitionViewController::viewDidLoad();
    termsAndConditionsLabel->setText(localized("Terms and Conditions"));
    termsAndConditionsLabel->setFont(font(40));
    termsAndConditionsLabel->setStyleSheet("color:#000000");
    platform::Accessibility::setLabel(termsAndConditionsLabel, localized("Terms and Conditions"));
    const QString instruction
        = localized("Take a moment to review our Terms of Use, Privacy Policy and Cookie Policy");
    instructionsLabel->setText(instruction);
    instructionsLabel->setToolTip(instruction);
    platform::Accessibility::setLabel(instructionsLabel, instruction);
    instructionsLabel->setFont(font(14));
    instructionsLabel->setStyleSheet("color:#000000");
    for (auto [button, title] : { std::pair { tosButton.data(), localized("Terms of Use") },
             std::pair { privacyButton.data(), localized("Privacy Policy") },
             std::pair { cookiesButton.data(), localized("Cookie Policy") } }) {
        button->setText(title);
        button->setToolTip(title);
        platform::Accessibility::setLabel(button, title);
        button->setFlat(true);
    }
    contentTextViewInner->setFont(font(14));
    contentTextViewInner->setStyleSheet("background:#F6F6F6");
    styleAccept();
    platform::Accessibility::setLabel(acceptTermsButton, localized("Accept Terms"));
    acceptTermsButton->setToolTip(localized("Accept Terms and Conditions"));
    platform::Accessibility::setHelp(acceptTermsButton, localized("Accept Terms and Conditions"));
    styleFilledButton(disagreeButton, localized("Disagree"), font(18), QColor("#007fad"), QColor("#005a75"));
    platform::Accessibility::setLabel(disagreeButton, localized("Disagree"));
    disagreeButton->setToolTip(localized("Reject Terms and Conditions"));
    platform::Accessibility::setHelp(disagreeButton, localized("Reject Terms and Conditions"));
    // Bound last: a new subscription can deliver a stored value, and its handler writes to widgets
    // that must exist by then.
    bindViewModel();
    bindButtons();
}

// Takes the two Accept colours from the theme and restyles at once. The view must be loaded first,
// since styleAccept() writes to the button. Disagree keeps the fixed colours given in
// viewDidLoad().
void TOSViewController::configure(const shell::AppConfiguration& config)
{
    buttonNormalColor = config.themeColorA(6);
    buttonHightlightColor = config.themeColorA(8);
    styleAccept();
}

void TOSViewController::bindViewModel()
{
    if (!userViewModel)
        return;
    QPointer<TOSViewController> self = this;
    const auto main = rx::MainScheduler::instance();
    // A failed request becomes an empty value, which the filter drops. The address members then
    // keep what they had, and no error reaches the subscriber.
    userViewModel->locations()
        .observeOn(main)
        .catchErrorJustReturn(std::nullopt)
        .filter([](const std::optional<KRNetworkLocations>& l) { return l.has_value(); })
        .subscribe(rx::weakly(self,
            [](TOSViewController& screen, const std::optional<KRNetworkLocations>& l) {
                screen.setPolicyLinks(*l);
            }))
        .disposed(disposeBag);
    userViewModel->_userRecords.asObservable()
        .observeOn(main)
        .filter([](const std::optional<KRUserRecord>& r) { return r.has_value(); })
        .subscribe(rx::weakly(self,
            [](TOSViewController& screen, const std::optional<KRUserRecord>& r) { screen.showPolicies(*r); }))
        .disposed(disposeBag);
    // An acceptance the service did not record comes back here with its
    // message.
    userViewModel->_error.asObservable()
        .observeOn(main)
        .filter([](const std::optional<ErrorMessage>& e) { return e.has_value(); })
        .subscribe(rx::weakly(self,
            [](TOSViewController& screen, const std::optional<ErrorMessage>& e) {
                // The relay keeps its last value, so it is emptied once the alert call returns;
                // otherwise a screen bound later would be handed the same error again. The empty
                // value comes back through this subscription and stops at the filter.
                popups::AlertPresentableProtocol alerts;
                alerts.presentError(&screen, e->title, e->description);
                screen.userViewModel->_error.accept(std::nullopt);
            }))
        .disposed(disposeBag);
}

void TOSViewController::bindButtons()
{
    QPointer<TOSViewController> self = this;
    toolkit::taps(tosButton)
        .subscribe(rx::weakly(self, [](TOSViewController& s, const rx::Unit&) { openIfValid(s.tosURL); }))
        .disposed(disposeBag);
    toolkit::taps(privacyButton)
        .subscribe(rx::weakly(self, [](TOSViewController& s, const rx::Unit&) { openIfValid(s.privacyURL); }))
        .disposed(disposeBag);
    toolkit::taps(cookiesButton)
        .subscribe(rx::weakly(self, [](TOSViewController& s, const rx::Unit&) { openIfValid(s.cookiesURL); }))
        .disposed(disposeBag);
    toolkit::taps(acceptTermsButton)
        .subscribe(rx::weakly(self, [](TOSViewController& s, const rx::Unit&) { s.acceptTerms(); }))
        .disposed(disposeBag);
    toolkit::taps(disagreeButton)
        .subscribe(rx::weakly(self, [](TOSViewController& s, const rx::Unit&) { s.disagreeWithTerm(); }))
        .disposed(disposeBag);
}

// Each new set of addresses overwrites the earlier one, empty ones included. The tap handlers read
// the members at the moment of the tap; the "link" property carries the same address on the button
// itself.
void TOSViewController::setPolicyLinks(const KRNetworkLocations& locations)
{
    tosURL = locations.getTermsOfServiceUrl();
    privacyURL = locations.getPrivacyPolicyUrl();
    cookiesURL = locations.getCookiesUrl();
    for (auto [button, link] :
        { std::pair { tosButton.data(), tosURL }, std::pair { privacyButton.data(), privacyURL },
            std::pair { cookiesButton.data(), cookiesURL } }) {
        button->setFont(font(16, true));
        button->setProperty("link", link);
    }
}

void TOSViewController::showPolicies(const KRUserRecord& record)
{
    QString html;
    // The order is fixed: terms, privacy, cookies. A title is plain text and gets escaped, so an
    // ampersand or an angle bracket in it shows as typed; a body is HTML already, and escaping it
    // would show its tags as text.
    for (const KRDocumentRecord* document :
        { &record.termsOfUse(), &record.privacyPolicy(), &record.cookiePolicy() })
        html += "<p>" + document->title.toHtmlEscaped() + "</p>" + document->body;
    contentTextViewInner->setHtml(html);
    platform::Accessibility::setLabel(contentTextViewInner, record.termsOfUse().title);
    platform::Accessibility::setHelp(contentTextViewInner, plainText(record.termsOfUse().body));
}

void TOSViewController::acceptTerms()
{
    if (auto coordinator = delegate.lock())
        coordinator->acceptTerms();
}

// The flags drop before the command runs, so subscribers see the signed-out state without waiting
// for the engine. If the sign-out fails, the view model's error handler sets _signedIn again from
// the engine's user.
void TOSViewController::disagreeWithTerm()
{
    if (!userViewModel)
        return;
    userViewModel->_signedIn.accept(false);
    userViewModel->_hasAcceptedTOS.accept(false);
    userViewModel->signOutAction().execute();
}

TOSCoordinator::TOSCoordinator(windows::TransitionViewController* parentController,
    std::shared_ptr<UserViewModel> userViewModel, std::shared_ptr<shell::AppConfiguration> appConfig)
    : parentController_(parentController)
    , userViewModel_(std::move(userViewModel))
    , appConfig_(std::move(appConfig))
{
}

// A screen without a parent controller is released here; one that has a parent is left alone,
// because it may still be on show. deleteLater() leaves the deletion to the event loop, so it does
// not happen beneath a handler of the screen that is still running.
TOSCoordinator::~TOSCoordinator()
{
    if (tosVC_ && !tosVC_->parentController())
        tosVC_->deleteLater();
}

TOSViewController* TOSCoordinator::tosVC()
{
    if (!tosVC_) {
        tosVC_ = platform::Storyboard("Auth").instantiateController<TOSViewController>("TOSViewController");
        if (!tosVC_)
            tosVC_ = new TOSViewController;
        // The order matters: view() brings on loadView() and viewDidLoad(), which binds to
        // userViewModel, and configure() needs the button made there. Asking for the view first
        // would leave the screen without its model subscriptions.
        tosVC_->userViewModel = userViewModel_;
        tosVC_->view();
        if (appConfig_)
            tosVC_->configure(*appConfig_);
    }
    return tosVC_;
}

void TOSCoordinator::start()
{
    auto* screen = tosVC();
    // weak_from_this() gives a usable pointer only while a shared_ptr owns the coordinator.
    // Without such an owner the delegate stays empty and Accept does nothing.
    screen->delegate = weak_from_this();
    if (parentController_)
        parentController_->transition(screen);
}

void TOSCoordinator::acceptTerms()
{
    popups::AlertPresentableProtocol alerts;
    const bool agreed = alerts.askQuestion(localized("Terms Of Use, Privacy Policy & Cookie Policy"),
        localized("You must read and accept the Terms of Use, Privacy Policy and Cookie Policy to proceed."),
        false, localized("Agree"), localized("I Agree with the Terms Of Use, Privacy Policy & Cookie Policy"),
        localized("Disagree"), localized("I Disagree with the Terms Of Use, Privacy Policy & Cookie Policy"));
    if (!agreed)
        return;
    // The flag goes up first, so subscribers can move on before the service answers. Should the
    // command fail, the view model lowers it again and publishes the message that the screen's
    // error subscription shows.
    userViewModel_->_hasAcceptedTOS.accept(true);
    userViewModel_->acceptTOSAction().execute();
}

} // namespace account
