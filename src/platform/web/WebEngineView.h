#pragma once

#include "platform/MainClock.h"
#include "platform/WebView.h"

#include <QPointer>
#include <QStringList>

class QWebEngineProfile;
class QWebEngineView;

namespace platform::web {

// Prepares the browser engine; call before the application object exists.
// Registers the application's own URL schemes (their links never leave for
// the desktop: the navigation policy gets them), switches the engine's
// sandbox off when running as root (the engine refuses to start otherwise),
// and makes WebView::make() answer WebEngineView.
void install(const QStringList& ownSchemes);
// The same once the application object exists, for the module that
// platform::WebModule loads (which has set up the rest before it).
void installInto(const QStringList& ownSchemes);
const QStringList& ownSchemes();

// WebView on Qt WebEngine, each view in an off-the-record profile of its own
// (no cookies, cache or storage outlive the view).
class WebEngineView final : public WebView {
    Q_OBJECT
public:
    explicit WebEngineView(QWidget* parent = nullptr);
    ~WebEngineView() override;

    void load(const QUrl& url, double timeoutSeconds = defaultTimeout) override;
    void loadFileURL(const QUrl& url, const QUrl& readAccessURL) override;
    void loadHTMLString(const QString& html, const QUrl& baseURL = {}) override;
    QUrl url() const override;

    QWebEngineView* engineView() const { return view_; }
    // The page's text, delivered on the main thread.
    void toPlainText(std::function<void(const QString&)> done) const;
    // Runs a script in the page (tests drive the sign-on page this way).
    void runJavaScript(const QString& script) const;

    bool mayLoadFile(const QUrl& url) const { return mayRead(url, readAccess_); }

private:
    class Page;
    void startTimer(double seconds);
    void stopTimer();
    void releasePage();

    QWebEngineView* view_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    QUrl readAccess_;
    MainClock::TimerId timer_ = 0;
    bool loading_ = false;
};

} // namespace platform::web
