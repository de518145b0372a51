/*
 * Holds the replaceable factory behind WebView::make(), the checks on navigation and file access,
 * and the scripted view. In the scripted view a load is recorded first, then put to the policy
 * through navigate(), and loadFinished is emitted before the call returns. A refused load emits
 * nothing.
 */
#include "platform/WebView.h"

#include <QDir>
#include <QFileInfo>

namespace platform {
namespace {

WebView::Factory& factory()
{
    static WebView::Factory value;
    return value;
}

} // namespace

WebView* WebView::make(QWidget* parent)
{
    // A copy: a factory may install another one while it runs.
    if (const Factory current = factory())
        return current(parent);
    return new ScriptedWebView(parent);
}

// An empty value brings back the scripted view.
void WebView::setFactory(Factory value)
{
    factory() = std::move(value);
}

WebView::Policy WebView::decide(const Navigation& navigation) const
{
    return policy_ ? policy_(navigation) : Policy::Allow;
}

bool WebView::mayRead(const QUrl& url, const QUrl& readAccessURL)
{
    if (!url.isLocalFile() || !readAccessURL.isLocalFile())
        return false;
    // Canonical paths resolve links and "..", and are empty for a file that does not exist, which
    // is then refused.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    const QFileInfo access(readAccessURL.toLocalFile());
    const QString allowed = access.canonicalFilePath();
    if (path.isEmpty() || allowed.isEmpty())
        return false;
    // The added slash keeps a folder "/a/book" from admitting "/a/bookshelf/x". A file admits its
    // own folder only: "/a/index.html" admits "/a/style.css" but not "/a/img/x.png".
    if (access.isDir())
        return path == allowed || path.startsWith(allowed + '/');
    return path == allowed || QFileInfo(path).absolutePath() == QFileInfo(allowed).absolutePath();
}

void ScriptedWebView::load(const QUrl& url, double timeoutSeconds)
{
    requests_.push_back({ url, timeoutSeconds, {}, {} });
    if (navigate(url))
        emit loadFinished(true);
}

void ScriptedWebView::loadFileURL(const QUrl& url, const QUrl& readAccessURL)
{
    requests_.push_back({ url, 0, readAccessURL, {} });
    if (!mayRead(url, readAccessURL))
        return;
    if (navigate(url))
        emit loadFinished(true);
}

// The policy is not asked here, and baseURL is kept only in the request.
void ScriptedWebView::loadHTMLString(const QString& html, const QUrl& baseURL)
{
    requests_.push_back({ baseURL, 0, {}, html });
    current_ = QUrl(QStringLiteral("about:blank"));
    emit loadFinished(true);
}

bool ScriptedWebView::navigate(const QUrl& url, bool isMainFrame)
{
    const Navigation navigation { url, isMainFrame };
    navigations_.push_back(navigation);
    if (decide(navigation) != Policy::Allow)
        return false;
    // A frame's navigation is recorded and judged too, but leaves the page address alone.
    if (isMainFrame)
        current_ = url;
    return true;
}

} // namespace platform
