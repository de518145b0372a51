#include "platform/web/WebEngineView.h"

#include "log/Log.h"
#include "platform/WebModule.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace platform::web {
namespace {

QStringList& registered()
{
    static QStringList schemes;
    return schemes;
}

// Requests for an own scheme are never answered with content.
class RefusingSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

// Each view has its own off-the-record profile, deleted after its page.
QWebEngineProfile* makeProfile(QObject* owner)
{
    // A profile without a storage name is off the record.
    auto* profile = new QWebEngineProfile(owner);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    auto* handler = new RefusingSchemeHandler(profile);
    for (const QString& scheme : registered())
        profile->installUrlSchemeHandler(scheme.toLatin1(), handler);
    return profile;
}

} // namespace

// Files outside the read access are not loaded, not even as images.
class FileAccessInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    explicit FileAccessInterceptor(WebEngineView* owner)
        : QWebEngineUrlRequestInterceptor(owner)
        , owner_(owner)
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        if (url.isLocalFile() && !(owner_ && owner_->mayLoadFile(url)))
            info.block(true);
    }

private:
    QPointer<WebEngineView> owner_;
};

class WebEngineView::Page final : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, WebEngineView* owner)
        : QWebEnginePage(profile, owner)
        , owner_(owner)
    {
    }

protected:
    // The page's console goes to the log, never to standard error; a message
    // that names an own-scheme link (which may carry a sign-on token) is
    // logged without it.
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel, const QString& message, int line, const QString&) override
    {
        for (const QString& scheme : registered())
            if (message.contains(scheme + ":", Qt::CaseInsensitive)) {
                LOG_DEBUG(
                    "web page console (line {}): a message about a {} link", line, scheme.toStdString());
                return;
            }
        LOG_DEBUG("web page console (line {}): {}", line, message.toStdString());
    }

    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!owner_)
            return false;
        return owner_->decide({ url, isMainFrame }) == Policy::Allow;
    }

private:
    QPointer<WebEngineView> owner_;
};

void installInto(const QStringList& schemes)
{
    // The engine takes schemes until its first profile exists; the views are
    // made only through the factory set below, so none exists yet.
    for (const QString& name : schemes) {
        const QString lower = name.toLower();
        if (lower.isEmpty() || registered().contains(lower))
            continue;
        QWebEngineUrlScheme scheme(lower.toLatin1());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        // Not a local scheme: web pages may navigate to it (and the policy catches that).
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
        QWebEngineUrlScheme::registerScheme(scheme);
        registered() << lower;
    }
    WebView::setFactory([](QWidget* parent) -> WebView* { return new WebEngineView(parent); });
}

void install(const QStringList& schemes)
{
    Q_ASSERT(!QCoreApplication::instance());
    WebModule::prepareApplication();
    installInto(schemes);
}

const QStringList& ownSchemes()
{
    return registered();
}

WebEngineView::WebEngineView(QWidget* parent)
    : WebView(parent)
    , view_(new QWebEngineView(this))
{
    profile_ = makeProfile(this);
    auto* page = new Page(profile_, this);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        stopTimer();
        releasePage();
    });
    page->setUrlRequestInterceptor(new FileAccessInterceptor(this));
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    view_->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!loading_)
            return;
        stopTimer();
        emit loadFinished(ok);
    });
}

WebEngineView::~WebEngineView()
{
    stopTimer();
    releasePage();
}

void WebEngineView::releasePage()
{
    // The page goes before its profile, and both before the engine ends.
    if (!view_)
        return;
    QWebEnginePage* page = view_->page();
    delete view_;
    view_ = nullptr;
    delete page;
    delete profile_;
    profile_ = nullptr;
}

void WebEngineView::startTimer(double seconds)
{
    stopTimer();
    loading_ = true;
    if (seconds <= 0)
        return;
    QPointer<WebEngineView> self = this;
    timer_ = mainAfter(seconds, [self] {
        if (!self || !self->loading_)
            return;
        self->timer_ = 0;
        self->loading_ = false;
        LOG_INFO("a web page did not load in time; stopped");
        if (self->view_)
            self->view_->page()->triggerAction(QWebEnginePage::Stop);
        emit self->loadFinished(false);
    });
}

void WebEngineView::stopTimer()
{
    if (timer_)
        MainClock::current().cancel(timer_);
    timer_ = 0;
    loading_ = false;
}

void WebEngineView::load(const QUrl& url, double timeoutSeconds)
{
    if (!view_)
        return;
    startTimer(timeoutSeconds);
    view_->page()->load(url);
}

void WebEngineView::loadFileURL(const QUrl& url, const QUrl& readAccessURL)
{
    readAccess_ = readAccessURL;
    if (!mayRead(url, readAccessURL)) {
        LOG_WARN("web view: not loading a page outside its read access");
        return;
    }
    if (!view_)
        return;
    startTimer(0);
    view_->page()->load(url);
}

void WebEngineView::loadHTMLString(const QString& html, const QUrl& baseURL)
{
    if (!view_)
        return;
    startTimer(0);
    view_->page()->setHtml(html, baseURL);
}

QUrl WebEngineView::url() const
{
    return view_ ? view_->page()->url() : QUrl();
}

void WebEngineView::toPlainText(std::function<void(const QString&)> done) const
{
    if (!view_) {
        done(QString());
        return;
    }
    view_->page()->toPlainText([done](const QString& text) { done(text); });
}

void WebEngineView::runJavaScript(const QString& script) const
{
    if (view_)
        view_->page()->runJavaScript(script);
}

} // namespace platform::web

// The entry point of the web engine module (platform::WebModule).
extern "C" Q_DECL_EXPORT void rd_web_module_install(const QStringList& schemes)
{
    platform::web::installInto(schemes);
}
