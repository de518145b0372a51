#include "platform/WebModule.h"

#include "log/Log.h"
#include "platform/WebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

#include <unistd.h>

namespace platform {
namespace {

using Install = void (*)(const QStringList&);

struct State {
    QStringList schemes;
    QString path;
    bool loaded = false;
};

State& state()
{
    static State value;
    return value;
}

// The view when the engine is missing: it loads nothing and says so.
class UnavailableWebView final : public WebView {
public:
    using WebView::WebView;
    void load(const QUrl&, double) override { emit loadFinished(false); }
    void loadFileURL(const QUrl&, const QUrl&) override { emit loadFinished(false); }
    void loadHTMLString(const QString&, const QUrl&) override { emit loadFinished(false); }
    QUrl url() const override { return {}; }
};

QString modulePath()
{
    if (!state().path.isEmpty())
        return state().path;
    // Never a search path: the module is the one installed with the program.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(WebModule::fileName));
}

// Loads the module, which replaces this factory with the engine's.
WebView* loadAndMake(QWidget* parent)
{
    const QString path = modulePath();
    QLibrary library(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    auto install
        = library.load() ? reinterpret_cast<Install>(library.resolve(WebModule::entryPoint)) : nullptr;
    if (!install) {
        LOG_ERROR("the web engine module {} cannot be loaded: {}", path.toStdString(),
            library.errorString().toStdString());
        WebView::setFactory(
            [](QWidget* viewParent) -> WebView* { return new UnavailableWebView(viewParent); });
        return new UnavailableWebView(parent);
    }
    LOG_DEBUG("loaded the web engine module {}", path.toStdString());
    state().loaded = true;
    install(state().schemes);
    return WebView::make(parent);
}

} // namespace

void WebModule::prepareApplication()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine describes its set-up at start; nothing for the user.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

void WebModule::prepare(const QStringList& ownSchemes, const QString& path)
{
    prepareApplication();
    state().schemes = ownSchemes;
    state().path = path;
    WebView::setFactory(loadAndMake);
}

bool WebModule::isLoaded()
{
    return state().loaded;
}

} // namespace platform
