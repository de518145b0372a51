#pragma once

#include "engine/session/KRRecords.h"
#include "platform/ViewController.h"
#include "platform/WebView.h"
#include "rx/DisposeBag.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace shell {
class AppConfiguration;
}
namespace toolkit {
class BasicButton;
class BasicImageView;
} // namespace toolkit

namespace app {

// The content of the About window: the brand's logo (or, for the mascot
// brand, its animation page), the application name, version and build, the
// reading engine's version, the copyright line, and the buttons for the
// service's Terms of Use, Privacy Policy and Cookie Policy pages and the
// Acknowledgements page shipped with the application.
//
// The presenter sets `locations`, loads the view and then calls configure().
class AboutViewController : public platform::ViewController {
    Q_OBJECT
public:
    // Opens an address with the desktop; answers whether it was handed on.
    using UrlOpener = std::function<bool(const QUrl&)>;
    using WebViewFactory = std::function<platform::WebView*(QWidget* parent)>;

    explicit AboutViewController(QObject* parent = nullptr);
    ~AboutViewController() override;

    QPointer<toolkit::BasicImageView> appIcon;
    QPointer<platform::WebView> webView;
    QPointer<QLabel> appName;
    QPointer<QLabel> appVersion;
    QPointer<QLabel> tessalyVersion;
    QPointer<QLabel> copyRight;
    QPointer<toolkit::BasicButton> tosButton;
    QPointer<toolkit::BasicButton> privacyButton;
    QPointer<toolkit::BasicButton> cookiesButton;
    QPointer<toolkit::BasicButton> acknowledgementsButton;
    std::optional<KRNetworkLocations> locations;
    rx::DisposeBag disposeBag;
    QString privacyURL;
    QString tosURL;
    QString cookiesURL;

    // Call after the view has loaded.
    void configure(const shell::AppConfiguration& config);

    // The link a button's title carries ("" when none).
    static QString titleLink(const QWidget* button);

    // How addresses are opened (tests); empty = the desktop.
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
    // What shows the mascot page (tests); set before the view loads.
    void setWebViewFactory(WebViewFactory factory) { webViewFactory_ = std::move(factory); }

    // The built-in copyright line when the bundle has none.
    static QString builtInCopyright(const shell::AppConfiguration& config);

protected:
    void loadView() override;
    void viewDidLoad() override;

    virtual void configureLinks();
    virtual void bindButtons();

private:
    void openServicePage(const QString& address);
    void openAcknowledgements();
    bool open(const QUrl& url) const;

    UrlOpener opener_;
    WebViewFactory webViewFactory_;
};

} // namespace app
