#include "library/views/LibraryWebViewController.h"

#include "log/Log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>

namespace library {

void LibraryWebViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    webView_ = platform::WebView::make(view);
    webView_->setObjectName("libraryPage");
    webView_->setNavigationPolicy([this](const platform::WebView::Navigation& n) { return decide(n); });
    layout->addWidget(webView_);
    setView(view);
}

void LibraryWebViewController::setViewModel(std::shared_ptr<LibraryWebViewModel> model)
{
    view();
    bag_ = rx::DisposeBag();
    model_ = std::move(model);
    if (!model_)
        return;
    const QPointer<LibraryWebViewController> self(this);
    model_->urls()
        .subscribe([self](const QUrl& url) {
            if (self && self->webView_)
                self->webView_->load(url);
        })
        .disposed(bag_);
}

std::optional<QUrl> LibraryWebViewController::bookLinkOfMessage(
    const QUrl& url, const QString& brandedProtocol)
{
    if (url.scheme() != QLatin1String("emitmessage"))
        return std::nullopt;
    QString text = url.toString(QUrl::FullyEncoded);
    text.remove(QStringLiteral("emitmessage://"));
    const QByteArray json = QByteArray::fromPercentEncoding(text.toUtf8());
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject message = document.object();
    if (message.value(QLatin1String("message")).toString() != QLatin1String("open:book"))
        return std::nullopt;
    const QJsonValue isbn = message.value(QLatin1String("isbn"));
    if (!isbn.isString() || isbn.toString().isEmpty())
        return std::nullopt;
    const QUrl link(brandedProtocol + QStringLiteral("book/")
        + QString::fromLatin1(QUrl::toPercentEncoding(isbn.toString())));
    return link.isValid() ? std::optional<QUrl>(link) : std::nullopt;
}

platform::WebView::Policy LibraryWebViewController::decide(const platform::WebView::Navigation& navigation)
{
    if (!model_)
        return platform::WebView::Policy::Cancel;
    if (const auto link = bookLinkOfMessage(navigation.url, model_->brandedProtocol)) {
        if (auto coordinator = appCoordDelegate.lock())
            coordinator->open(*link);
        return platform::WebView::Policy::Cancel;
    }
    // The page's own addresses only: web pages, and the blank page.
    const QString scheme = navigation.url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || navigation.url.toString() == QLatin1String("about:blank"))
        return platform::WebView::Policy::Allow;
    LOG_INFO("library page: a navigation to a {} address was refused", scheme);
    return platform::WebView::Policy::Cancel;
}

} // namespace library
