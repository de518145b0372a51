#pragma once

#include "library/model/LibraryWebViewModel.h"

#include "platform/ViewController.h"
#include "platform/WebView.h"
#include "rx/Rx.h"
#include "shell/AppCoordinatorProtocol.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

namespace library {

// The Classes or Explore page: loads every address its model publishes in a
// web view and listens to the page through links of the "emitmessage"
// scheme: "open:book" becomes a book link for the application coordinator
// (after 1 s without a newer one), "user:signout" binds the page again.
// Message links never load; only web pages and the page's own folder do.
class LibraryWebViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double bookLinkDebounce = 1.0;
    static constexpr double loadTimeout = 60.0;

    std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate;

    // Sets the model; the binding runs once the view has loaded.
    void setViewModel(std::shared_ptr<LibraryWebViewModel> model);
    const std::shared_ptr<LibraryWebViewModel>& viewModel() const { return model_; }
    platform::WebView* webView() const { return webView_; }
    bool isBound() const { return isBound_; }

    // Binds the page addresses and the book-link stream (again after a
    // sign-out message, ending every earlier binding).
    void bindViewModel();
    // Whether a navigation may proceed.
    platform::WebView::Policy decidePolicy(const platform::WebView::Navigation& navigation);
    // True when the URL was a message that the controller acted on.
    bool handleMessageURL(const QUrl& url, const QString& brandedProtocol);

    // The book link of an "open:book" message, else none.
    static std::optional<QUrl> bookLinkOfMessage(const QUrl& url, const QString& brandedProtocol);
    // The message object of an "emitmessage" link, when it is one.
    static std::optional<QJsonObject> messageOf(const QUrl& url);
    // An address as the log may show it: without query and fragment.
    static QString loggable(const QUrl& url);

    // The last book link the page asked for (none after a binding).
    std::optional<QUrl> urlToOpen() const { return urlToOpen_.value(); }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // Whether the main frame shows the model's page.
    bool isOwnPage() const;
    bool mayLoad(const QUrl& url) const;

    std::shared_ptr<LibraryWebViewModel> model_;
    QPointer<platform::WebView> webView_;
    rx::BehaviorRelay<std::optional<QUrl>> urlToOpen_ { std::nullopt };
    // The page addresses the model gave, the last one current.
    std::optional<QUrl> page_;
    bool isBound_ = false;
    rx::DisposeBag disposeBag_;
};

} // namespace library
