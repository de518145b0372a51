#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <vector>

namespace platform {

// A web page inside a screen. Screens reach the page only through this
// interface: the application installs the browser engine's view, tests use
// ScriptedWebView. Every navigation (main frame and frames, links, redirects,
// scripts) is put to the navigation policy first, which allows or cancels it.
class WebView : public QWidget {
    Q_OBJECT
public:
    enum class Policy { Allow, Cancel };
    struct Navigation {
        QUrl url;
        bool isMainFrame = true;
    };
    using NavigationPolicy = std::function<Policy(const Navigation&)>;
    using Factory = std::function<WebView*(QWidget* parent)>;

    static constexpr double defaultTimeout = 60.0;

    using QWidget::QWidget;

    // A view of the installed engine (the scripted view when none is).
    static WebView* make(QWidget* parent = nullptr);
    static void setFactory(Factory factory);

    // Requests the address; a load that has not finished after the time-out
    // is stopped and reported failed. Cookies are never kept.
    virtual void load(const QUrl& url, double timeoutSeconds = defaultTimeout) = 0;
    // Loads a local page that may read the files under readAccessURL (a file
    // gives access to the files beside it, a folder to what it holds).
    virtual void loadFileURL(const QUrl& url, const QUrl& readAccessURL) = 0;
    // Shows HTML text; relative references resolve against baseURL.
    virtual void loadHTMLString(const QString& html, const QUrl& baseURL = {}) = 0;
    virtual QUrl url() const = 0;

    void setNavigationPolicy(NavigationPolicy policy) { policy_ = std::move(policy); }
    // The policy's answer; allowed when there is no policy.
    Policy decide(const Navigation& navigation) const;

    // Whether a file URL lies within the read-access location.
    static bool mayRead(const QUrl& url, const QUrl& readAccessURL);

signals:
    void loadFinished(bool ok);

private:
    NavigationPolicy policy_;
};

// The web view of the tests: it loads nothing. A load asks the policy and,
// when allowed, becomes the current page and is reported finished; a test
// then plays the page's own navigations with navigate() and reads what was
// asked of the view.
class ScriptedWebView final : public WebView {
    Q_OBJECT
public:
    struct Request {
        QUrl url;
        double timeout = 0;
        QUrl readAccess;
        QString html;
    };

    using WebView::WebView;

    void load(const QUrl& url, double timeoutSeconds = defaultTimeout) override;
    void loadFileURL(const QUrl& url, const QUrl& readAccessURL) override;
    void loadHTMLString(const QString& html, const QUrl& baseURL = {}) override;
    QUrl url() const override { return current_; }

    // A navigation the page starts (a link, a redirect, a form); answers
    // whether the policy allowed it.
    bool navigate(const QUrl& url, bool isMainFrame = true);

    const std::vector<Request>& requests() const { return requests_; }
    const std::vector<Navigation>& navigations() const { return navigations_; }

private:
    QUrl current_;
    std::vector<Request> requests_;
    std::vector<Navigation> navigations_;
};

} // namespace platform
