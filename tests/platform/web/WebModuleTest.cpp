// The web engine as the program has it: a module loaded with the first web
// view. This program links the platform layer but not the engine.

#include "platform/WebModule.h"
#include "platform/WebView.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using platform::WebModule;
using platform::WebView;

namespace {

const QStringList schemes { QStringLiteral("qzk") };

bool engineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

} // namespace

// One test: the process loads the module once, and the order matters.
TEST(WebModule, TheEngineLoadsWithTheFirstViewAndAMissingModuleFailsEveryLoad)
{
    // Nothing of the engine before a view is made.
    WebModule::prepare(schemes, QStringLiteral(RD_WEB_MODULE_PATH));
    EXPECT_FALSE(WebModule::isLoaded());
    EXPECT_FALSE(engineMapped());

    // A module that is not there: views that load nothing and say so.
    WebModule::prepare(schemes, QStringLiteral(RD_WEB_MODULE_PATH) + QStringLiteral(".missing"));
    {
        std::unique_ptr<WebView> view(WebView::make());
        ASSERT_TRUE(view);
        QSignalSpy finished(view.get(), &WebView::loadFinished);
        view->loadHTMLString(QStringLiteral("<p>text</p>"));
        ASSERT_EQ(finished.size(), 1);
        EXPECT_FALSE(finished.takeFirst().at(0).toBool());
        view->load(QUrl(QStringLiteral("http://127.0.0.1/")));
        ASSERT_EQ(finished.size(), 1);
        EXPECT_FALSE(finished.takeFirst().at(0).toBool());
    }
    EXPECT_FALSE(WebModule::isLoaded());
    EXPECT_FALSE(engineMapped());

    // The real module: the first view loads the engine and shows a page.
    WebModule::prepare(schemes, QStringLiteral(RD_WEB_MODULE_PATH));
    std::unique_ptr<WebView> view(WebView::make());
    ASSERT_TRUE(view);
    EXPECT_TRUE(WebModule::isLoaded());
    EXPECT_TRUE(engineMapped());
    EXPECT_STREQ(view->metaObject()->className(), "platform::web::WebEngineView");
    std::vector<WebView::Navigation> asked;
    view->setNavigationPolicy([&asked](const WebView::Navigation& navigation) {
        asked.push_back(navigation);
        return WebView::Policy::Allow;
    });
    QSignalSpy finished(view.get(), &WebView::loadFinished);
    view->loadHTMLString(QStringLiteral("<html><body><p>Loaded on first use</p></body></html>"),
        QUrl(QStringLiteral("http://127.0.0.1/")));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    // The module's view asks the program's policy.
    EXPECT_FALSE(asked.empty());
    // A second view comes from the loaded engine straight away.
    std::unique_ptr<WebView> second(WebView::make());
    EXPECT_STREQ(second->metaObject()->className(), "platform::web::WebEngineView");
}
