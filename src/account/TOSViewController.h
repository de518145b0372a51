/*
 * Declares the terms screen and the coordinator that runs it, tied together by a one-method
 * protocol. Both share one UserViewModel. The screen refers to the coordinator weakly and the
 * coordinator to the screen by QPointer, so neither keeps the other alive.
 */
#pragma once

#include "account/model/UserViewModel.h"
#include "shell/config/AppConfiguration.h"
#include "windows/CoordinatorProtocol.h"
#include "windows/TransitionViewController.h"

#include <QLabel>
#include <QPointer>
#include <QTextBrowser>

#include <memory>

namespace toolkit {
class BasicButton;
}

namespace account {

// The step the screen leaves to its delegate: what follows a tap on Accept.
class TOSViewControllerProtocol {
public:
    virtual ~TOSViewControllerProtocol() = default;
    virtual void acceptTerms() = 0;
};

// The terms of use, privacy policy and cookie policy of the user's record,
// with buttons that open them on the web, and accept or disagree.
class TOSViewController : public windows::TransitionViewController {
    Q_OBJECT
public:
    explicit TOSViewController(QObject* parent = nullptr);

    // Must be set before the view is loaded: bindViewModel() runs from viewDidLoad() and does
    // nothing without it.
    std::shared_ptr<UserViewModel> userViewModel;
    QPointer<QTextBrowser> contentTextViewInner;
    QPointer<QLabel> termsAndConditionsLabel;
    QPointer<toolkit::BasicButton> acceptTermsButton;
    QPointer<toolkit::BasicButton> disagreeButton;
    QPointer<QLabel> instructionsLabel;
    QPointer<toolkit::BasicButton> tosButton;
    QPointer<toolkit::BasicButton> privacyButton;
    QPointer<toolkit::BasicButton> cookiesButton;
    rx::DisposeBag disposeBag;
    // Colours of the Accept button until configure() replaces them with entries of the theme.
    QColor buttonNormalColor { "#007fad" };
    QColor buttonHightlightColor { "#005a75" };
    // Locked at each tap on Accept; once the coordinator is gone, the tap has no effect.
    std::weak_ptr<TOSViewControllerProtocol> delegate;
    // The three addresses are empty until setPolicyLinks() runs.
    QString privacyURL;
    QString tosURL;
    QString cookiesURL;

    void configure(const shell::AppConfiguration& config);
    void acceptTerms();
    void disagreeWithTerm();
    void setPolicyLinks(const KRNetworkLocations& locations);
    void showPolicies(const KRUserRecord& record);

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void bindViewModel();
    void bindButtons();
    void styleAccept();
};

// Shows the terms screen and asks before recording the acceptance.
class TOSCoordinator : public windows::CoordinatorProtocol,
                       public TOSViewControllerProtocol,
                       public std::enable_shared_from_this<TOSCoordinator> {
public:
    TOSCoordinator(windows::TransitionViewController* parentController,
        std::shared_ptr<UserViewModel> userViewModel, std::shared_ptr<shell::AppConfiguration> appConfig);
    ~TOSCoordinator() override;

    void start() override;
    TOSViewController* tosVC();
    void acceptTerms() override;

private:
    QPointer<windows::TransitionViewController> parentController_;
    std::shared_ptr<UserViewModel> userViewModel_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    // Turns null by itself when the screen is deleted, which makes tosVC() build a new one.
    QPointer<TOSViewController> tosVC_;
};

} // namespace account
