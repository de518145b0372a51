/*
 * Drives a real WebEngineView through its navigation policy and its limit on local files. Loads,
 * scripts and text extraction answer later, so the tests wait on a signal spy or a flag with a
 * time limit. The text of the page is read back to show which document the view really holds.
 */
#include "platform/web/WebEngineView.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::WebView;
using platform::web::WebEngineView;

namespace {

// The policy of the tests: own-scheme links are recorded and cancelled.
struct Policy {
    std::vector<WebView::Navigation> seen;
    std::vector<QUrl> handedOn;
    // The function returned records every navigation it is asked about in seen, and those it
    // cancels in handedOn too.
    WebView::NavigationPolicy function()
    {
        return [this](const WebView::Navigation& n) {
            seen.push_back(n);
            if (n.url.scheme() == "qzk") {
                handedOn.push_back(n.url);
                return WebView::Policy::Cancel;
            }
            return WebView::Policy::Allow;
        };
    }
};

// The text comes through a callback, so this waits up to ten seconds for it. A flag marks its
// arrival, because an empty text is a valid answer.
QString text(const WebEngineView& view)
{
    QString result;
    bool done = false;
    view.toPlainText([&](const QString& t) {
        result = t;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    return result;
}

} // namespace

TEST(WebEngineView, OwnSchemeLinksGoToThePolicyAndAreNotFollowed)
{
    WebEngineView view;
    Policy policy;
    view.setNavigationPolicy(policy.function());
    // The spy is made before the load starts, so the signal cannot be missed.
    QSignalSpy finished(&view, &WebView::loadFinished);
    view.loadHTMLString("<html><body><p>Signed in elsewhere</p>"
                        "<a id='go' href='QZK://sso?token=abc'>go</a></body></html>",
        QUrl("http://127.0.0.1/"));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    EXPECT_EQ(text(view), "Signed in elsewhere\n\ngo");

    view.runJavaScript("document.getElementById('go').click();");
    // The click is answered by the engine later; the link counts as handed on once the policy has
    // seen and cancelled it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !policy.handedOn.empty(); }, 10000));
    EXPECT_EQ(policy.handedOn[0].host(), "sso");
    EXPECT_TRUE(policy.seen.back().isMainFrame);
    EXPECT_EQ(text(view), "Signed in elsewhere\n\ngo"); // the page stayed
}

TEST(WebEngineView, FilesOutsideTheReadAccessAreNotLoaded)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("page");
    QFile page(dir.filePath("page/index.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>Local page</body></html>");
    // Closing writes out the buffered bytes before the engine opens the file.
    page.close();
    QFile other(dir.filePath("secret.html"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<html><body>Secret</body></html>");
    other.close();

    WebEngineView view;
    QSignalSpy finished(&view, &WebView::loadFinished);
    // Access covers the page folder only. secret.html lies one level above it and is therefore
    // outside.
    const QUrl access = QUrl::fromLocalFile(dir.filePath("page"));
    view.loadFileURL(QUrl::fromLocalFile(dir.filePath("secret.html")), access);
    // Refused at once, before anything loads.
    EXPECT_EQ(finished.count(), 0);
    // The refused file has not become the view's address either.
    EXPECT_TRUE(view.url().isEmpty());
    // The same view with the same access then loads a file inside the folder, so the refusal came
    // from the place of the file and left the view usable.
    view.loadFileURL(QUrl::fromLocalFile(dir.filePath("page/index.html")), access);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(text(view), "Local page");
}
