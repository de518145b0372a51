#pragma once

#include "account/model/UserViewModel.h"
#include "platform/ViewController.h"
#include "platform/WebView.h"
#include "shell/AppCoordinatorProtocol.h"

#include <QLabel>
#include <QPointer>

#include <memory>
#include <optional>

namespace toolkit {
class BasicButton;
}

namespace account {

// Sign-in on the book service's sign-on page in a web view. The page may go
// to web addresses only; the link with the application's own scheme that
// ends the sign-on goes to the application coordinator instead.
class WebLoginViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double pageWidth = 800;
    static constexpr double pageHeight = 980;

    explicit WebLoginViewController(QObject* parent = nullptr);

    QPointer<QWidget> innerView;
    QPointer<platform::WebView> webView;
    QPointer<QWidget> errorPanel;
    QPointer<QLabel> errorText;
    QPointer<toolkit::BasicButton> retryButton;
    rx::DisposeBag disposeBag;
    QString ourScheme = QStringLiteral("qzk");
    std::shared_ptr<UserViewModel> userViewModel;
    std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate;

    // Loads the sign-on page when the addresses arrive and shows published
    // errors; the coordinator gives a fresh dispose bag first.
    void bindViewModel();
    // The navigation policy: web addresses and the blank page are followed;
    // own-scheme links go to the coordinator; anything else is cancelled.
    bool allowNavigateToURL(const std::optional<QUrl>& url);
    // A URL as it may be logged: an own-scheme link loses its query and
    // fragment (they carry sign-on tokens).
    QString loggable(const QUrl& url) const;
    bool isOwnScheme(const QString& scheme) const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void showLocationsProblem();
};

} // namespace account
