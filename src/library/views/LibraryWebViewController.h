#pragma once

#include "library/model/LibraryWebViewModel.h"

#include "platform/ViewController.h"
#include "platform/WebView.h"
#include "rx/Rx.h"
#include "shell/AppCoordinatorProtocol.h"

#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

namespace library {

// The Classes or Explore page: loads every address its model publishes in a
// web view, and turns the page's "open:book" messages (links of the
// "emitmessage" scheme) into book links for the application coordinator.
class LibraryWebViewController : public platform::ViewController {
    Q_OBJECT
public:
    std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate;

    void setViewModel(std::shared_ptr<LibraryWebViewModel> model);
    const std::shared_ptr<LibraryWebViewModel>& viewModel() const { return model_; }
    platform::WebView* webView() const { return webView_; }

    // The book link of a page message, when it is an "open:book" one.
    static std::optional<QUrl> bookLinkOfMessage(const QUrl& url, const QString& brandedProtocol);

protected:
    void loadView() override;

private:
    platform::WebView::Policy decide(const platform::WebView::Navigation& navigation);

    std::shared_ptr<LibraryWebViewModel> model_;
    QPointer<platform::WebView> webView_;
    rx::DisposeBag bag_;
};

} // namespace library
