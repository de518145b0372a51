/*
 * Hosts a model-supplied page in a web view and turns special links on that page into application
 * actions. The first binding waits until both the view and the model exist, whichever comes last;
 * from then on each address the model publishes is kept in page_ and loaded. Navigations come back
 * through decidePolicy, which consumes message links and lets other addresses load or refuses them
 * by scheme and folder. A book message travels through urlToOpen_, whose debounced subscriber
 * passes it to the coordinator, while a sign-out message replaces the bindings.
 */
#include "library/views/LibraryWebViewController.h"

#include "log/Log.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QVBoxLayout>

namespace library {

namespace {
// Kept in lower case, because QUrl lower-cases a scheme when it parses an address and the
// comparisons below are exact.
const QString messageScheme = QStringLiteral("emitmessage");
}

void LibraryWebViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    webView_ = platform::WebView::make(view);
    webView_->setObjectName("libraryPage");
    webView_->setNavigationPolicy([this](const platform::WebView::Navigation& n) { return decidePolicy(n); });
    layout->addWidget(webView_);
    setView(view);
}

void LibraryWebViewController::viewDidLoad()
{
    // Covers a model set before the view loaded; setViewModel covers the other order. isBound_
    // keeps the two paths from subscribing twice.
    if (!isBound_ && model_) {
        bindViewModel();
        isBound_ = true;
    }
}

void LibraryWebViewController::setViewModel(std::shared_ptr<LibraryWebViewModel> model)
{
    model_ = std::move(model);
    if (isViewLoaded() && !isBound_ && model_) {
        bindViewModel();
        isBound_ = true;
    }
}

// Removes user info as well as query and fragment, since any of these can carry sign-in data.
// Scheme, host and path remain.
QString LibraryWebViewController::loggable(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

void LibraryWebViewController::bindViewModel()
{
    const QPointer<LibraryWebViewController> self(this);
    if (model_) {
        model_->urls()
            .subscribe([self](const QUrl& url) {
                if (!self || !self->webView_)
                    return;
                LOG_DEBUG("Navigating to: {}", loggable(url));
                // Recorded before the load starts, so that a policy decision about this load
                // compares with the new address. A local page needs this, as mayLoad accepts a
                // file only when page_ is a local file too.
                self->page_ = url;
                self->webView_->load(url, loadTimeout);
            })
            .disposed(disposeBag_);
    }
    // The relay replays its current value to a new subscriber. Without this reset, a link from
    // before a sign-out would be opened again after the new binding.
    urlToOpen_.accept(std::nullopt);
    // A newer value restarts the wait: links at 0.0 s and 0.4 s give one opening, of the second
    // link, at about 1.4 s. The empty value from the reset also comes through here and is dropped
    // by the test on link.
    urlToOpen_.asObservable()
        .debounce(bookLinkDebounce, rx::MainScheduler::instance())
        .subscribe([self](const std::optional<QUrl>& link) {
            if (!self || !link)
                return;
            LOG_DEBUG("processing {}", loggable(*link));
            if (auto coordinator = self->appCoordDelegate.lock())
                coordinator->open(*link);
        })
        .disposed(disposeBag_);
}

std::optional<QJsonObject> LibraryWebViewController::messageOf(const QUrl& url)
{
    if (url.scheme() != messageScheme)
        return std::nullopt;
    // The JSON object follows the scheme. The URL class refuses it as a host
    // ("emitmessage://{...}"), so pages write it as a path:
    // "emitmessage:///{...}" or "emitmessage:{...}".
    QString text = url.toString(QUrl::FullyEncoded).mid(messageScheme.size() + 1);
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    const QByteArray json = QByteArray::fromPercentEncoding(text.toUtf8());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Valid JSON that is not an object, such as an array, is refused too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QUrl> LibraryWebViewController::bookLinkOfMessage(
    const QUrl& url, const QString& brandedProtocol)
{
    const auto message = messageOf(url);
    if (!message)
        return std::nullopt;
    const QJsonValue name = message->value(QLatin1String("message"));
    if (!name.isString() || name.toString() != QLatin1String("open:book"))
        return std::nullopt;
    const QJsonValue isbn = message->value(QLatin1String("isbn"));
    if (!isbn.isString() || isbn.toString().isEmpty())
        return std::nullopt;
    // The engine's book links are "<scheme>://book/<identifier>".
    const QUrl link(brandedProtocol + QStringLiteral("book/")
            + QString::fromLatin1(QUrl::toPercentEncoding(isbn.toString())),
        QUrl::StrictMode);
    if (!link.isValid() || link.scheme().isEmpty())
        return std::nullopt;
    return link;
}

bool LibraryWebViewController::handleMessageURL(const QUrl& url, const QString& brandedProtocol)
{
    const auto message = messageOf(url);
    if (!message)
        return false;
    const QJsonValue name = message->value(QLatin1String("message"));
    if (!name.isString())
        return false;
    if (name.toString() == QLatin1String("open:book")) {
        const auto link = bookLinkOfMessage(url, brandedProtocol);
        if (!link)
            return false;
        LOG_DEBUG("book link from the page: {}", loggable(*link));
        // This only stores the link; the debounced subscriber made in bindViewModel opens it
        // later.
        urlToOpen_.accept(*link);
        return true;
    }
    if (name.toString() == QLatin1String("user:signout")) {
        // Dropping the old bag first ends the earlier subscriptions, a book link still waiting in
        // the debounce included. Binding without this would load each address and open each link
        // once more per sign-out.
        disposeBag_ = rx::DisposeBag();
        bindViewModel();
        return true;
    }
    return false;
}

bool LibraryWebViewController::isOwnPage() const
{
    // The main frame shows the model's page when it is on the page's
    // origin (the signed-in address redirects within it).
    if (!page_ || !webView_)
        return false;
    const QUrl shown = webView_->url();
    // Until the web view reports an address, the page is compared with itself and so counts as its
    // own.
    const QUrl& own = shown.isEmpty() ? *page_ : shown;
    // The path is left out, so moving within the site keeps the right to send messages. QUrl gives
    // -1 for a port that is not written, so an address that spells out port 443 differs from one
    // that leaves it out.
    return own.scheme() == page_->scheme() && own.host() == page_->host() && own.port() == page_->port();
}

bool LibraryWebViewController::mayLoad(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    if (url.toString() == QLatin1String("about:blank"))
        return true;
    // A local page may open the files of its own folder.
    if (url.isLocalFile() && page_ && page_->isLocalFile()) {
        // For a page at /a/b/index.html the folder is /a/b, and the added slash marks it as a
        // directory in the URL.
        const QString folder = QFileInfo(page_->toLocalFile()).absolutePath();
        return platform::WebView::mayRead(url, QUrl::fromLocalFile(folder + QLatin1Char('/')));
    }
    return false;
}

platform::WebView::Policy LibraryWebViewController::decidePolicy(
    const platform::WebView::Navigation& navigation)
{
    // Without a model there is neither a page to compare with nor a prefix for book links, so
    // everything is refused.
    if (!model_)
        return platform::WebView::Policy::Cancel;
    const QUrl& url = navigation.url;
    LOG_DEBUG("decisionHandler for: {}", loggable(url));
    // Tested before mayLoad, which would refuse this scheme without acting on the message. The
    // result of handleMessageURL is not needed, as the navigation is cancelled either way.
    if (url.scheme() == messageScheme) {
        // Messages count only from the page itself; none of them loads.
        if (navigation.isMainFrame && isOwnPage())
            handleMessageURL(url, model_->brandedProtocol);
        else
            LOG_INFO("library page: a message from another frame or page was ignored");
        return platform::WebView::Policy::Cancel;
    }
    if (mayLoad(url))
        return platform::WebView::Policy::Allow;
    LOG_INFO("library page: a navigation to a {} address was refused", url.scheme().toLower());
    return platform::WebView::Policy::Cancel;
}

} // namespace library
