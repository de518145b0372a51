/*
 * Shows the sign-on page in a web view and swaps it for an error panel with Retry when there is no
 * usable address. The view model's locations supply the address; each navigation then passes
 * through allowNavigateToURL(), which decides whether the web view may follow it. loadView()
 * builds the containers that viewDidLoad() puts the web view into. Loading the view does not start
 * the page: that takes a call to bindViewModel(), which Retry repeats.
 */
#include "account/WebLoginViewController.h"

#include "account/ButtonStyles.h"
#include "account/CenterMainWindow.h"
#include "log/Log.h"
#include "platform/Alert.h"
#include "platform/Localization.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ButtonTaps.h"

#include <QVBoxLayout>

#include <sstream>

namespace account {

using platform::localized;

WebLoginViewController::WebLoginViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void WebLoginViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    innerView = new QWidget(view);
    innerView->setObjectName("innerView");
    auto* inner = new QVBoxLayout(innerView);
    inner->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(innerView, 1);

    errorPanel = new QWidget(view);
    errorPanel->setObjectName("errorPanel");
    auto* panel = new QVBoxLayout(errorPanel);
    errorText = new QLabel(errorPanel);
    errorText->setWordWrap(true);
    errorText->setAlignment(Qt::AlignCenter);
    errorText->setFont(toolkit::systemFont(14));
    retryButton = new toolkit::BasicButton(errorPanel);
    retryButton->setObjectName("retryButton");
    retryButton->setFixedWidth(160);
    panel->addStretch(1);
    panel->addWidget(errorText);
    panel->addWidget(retryButton, 0, Qt::AlignHCenter);
    panel->addStretch(1);
    // The panel starts hidden and takes turns with innerView. Both have a stretch of 1, so
    // whichever is visible fills the window.
    errorPanel->hide();
    layout->addWidget(errorPanel, 1);
    setView(view);
}

void WebLoginViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    webView = platform::WebView::make(innerView);
    webView->setObjectName("webView");
    innerView->layout()->addWidget(webView);
    QPointer<WebLoginViewController> self = this;
    // The policy holds a QPointer and not a bare this, so a navigation asked for after the
    // controller is gone is cancelled instead of reaching a dead object.
    webView->setNavigationPolicy([self](const platform::WebView::Navigation& navigation) {
        if (!self)
            return platform::WebView::Policy::Cancel;
        return self->allowNavigateToURL(
                   navigation.url.isEmpty() ? std::nullopt : std::optional<QUrl>(navigation.url))
            ? platform::WebView::Policy::Allow
            : platform::WebView::Policy::Cancel;
    });
    styleFilledButton(retryButton, localized("Retry"),
        toolkit::systemFont(18, toolkit::SystemFontWeight::Bold), QColor("#007fad"), QColor("#005a75"));
    // Retry keeps its own subscription: the coordinator replaces the bag of
    // the bindings at every start.
    connect(retryButton, &QAbstractButton::clicked, this, [this] {
        // Replacing the bag first ends the earlier bindings. Binding on top of them would load the
        // page twice and show each error twice.
        disposeBag = rx::DisposeBag();
        bindViewModel();
    });
}

void WebLoginViewController::viewWillAppear()
{
    platform::ViewController::viewWillAppear();
    LOG_DEBUG("ssoRequired  - 800x980");
    // Done at each appearance and not once on load, so the window gets the page's size again after
    // another screen has changed it.
    centerMainWindow(pageWidth, pageHeight);
}

void WebLoginViewController::showLocationsProblem()
{
    errorText->setText(localized(
        "There was a problem contacting the server, please insure you are on a network and try again."));
    innerView->hide();
    errorPanel->show();
}

void WebLoginViewController::bindViewModel()
{
    if (!userViewModel)
        return;
    QPointer<WebLoginViewController> self = this;
    const auto main = rx::MainScheduler::instance();
    userViewModel->locations()
        .observeOn(main)
        .catchErrorJustReturn(std::nullopt)
        .subscribe(rx::weakly(self,
            [](WebLoginViewController& page, const std::optional<KRNetworkLocations>& locations) {
                // A failed request arrives here as an empty value, so no answer, an empty address
                // and one that fails strict parsing all lead to the error panel. The next good
                // address hides the panel again, as after Retry.
                const QUrl address = locations ? QUrl(locations->getSsoAuthUrl(), QUrl::StrictMode) : QUrl();
                if (!locations || address.isEmpty() || !address.isValid()) {
                    LOG_DEBUG("Can't get locations");
                    page.showLocationsProblem();
                    return;
                }
                page.errorPanel->hide();
                page.innerView->show();
                page.webView->load(address, platform::WebView::defaultTimeout);
            }))
        .disposed(disposeBag);
    userViewModel->_error.asObservable()
        .observeOn(main)
        .subscribe(rx::weakly(self,
            [](WebLoginViewController&, const std::optional<ErrorMessage>& error) {
                // The relay also publishes empty values, for instance when a completed sign-in
                // clears the last error; those open no alert.
                if (!error)
                    return;
                std::ostringstream printed;
                printed << *error;
                LOG_DEBUG("error: {}", printed.str());
                platform::Alert alert;
                alert.icon = platform::AlertIcon::named("warning");
                alert.style = platform::AlertStyle::Critical;
                alert.messageText = error->title;
                alert.informativeText = error->description;
                auto& ok = alert.addButton(localized("OK"));
                ok.accessibilityLabel = "OK";
                ok.accessibilityHelp = localized("Close error message");
                ok.toolTip = localized("Close error message");
                alert.runModal();
            }))
        .disposed(disposeBag);
}

// Lower-cases its argument, so "QZK" matches too. ourScheme is compared as it stands and must
// therefore be kept in lower case.
bool WebLoginViewController::isOwnScheme(const QString& scheme) const
{
    // The brand's scheme and the application's link scheme, which the
    // service's sign-on page ends at.
    const QString lower = scheme.toLower();
    return lower == ourScheme || lower == QLatin1String("qzk");
}

QString WebLoginViewController::loggable(const QUrl& url) const
{
    // An own-scheme link such as "qzk:done?a=1#b" comes out as "qzk:done".
    if (isOwnScheme(url.scheme()))
        return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    return url.toString();
}

bool WebLoginViewController::allowNavigateToURL(const std::optional<QUrl>& url)
{
    if (!url)
        return false;
    const QString scheme = url->scheme().toLower();
    LOG_DEBUG("checking: {} scheme: {} ourScheme: {}", loggable(*url).toStdString(), scheme.toStdString(),
        ourScheme.toStdString());
    if (isOwnScheme(scheme)) {
        // The link is handed over from inside the policy check and the navigation is then refused,
        // since the coordinator, not the web view, deals with it. With no coordinator left it is
        // refused all the same.
        if (auto coordinator = appCoordDelegate.lock())
            coordinator->open(*url);
        return false;
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    // Compares the whole URL, so the blank page passes while other "about" pages, file URLs and
    // unknown schemes end here as false.
    return *url == QUrl(QStringLiteral("about:blank"));
}

} // namespace account
