#include "platform/WebModule.h"

#include "log/Log.h"
#include "platform/WebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <unistd.h>

// Qt's own setter of the context every shared context shares with (the one
// the application object makes for Qt::AA_ShareOpenGLContexts).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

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

// The context the engine shares its textures through, made when the first
// web view needs it rather than with the application object (which would
// load the graphics driver at every start): what the application object
// makes for Qt::AA_ShareOpenGLContexts, made later, before the engine's
// library is loaded and looks for it.
void makeSharedGraphicsContext()
{
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        LOG_WARN("no shared graphics context for the web engine: web pages draw without one");
    qt_gl_set_global_share_context(context);
}

// Loads the module, which replaces this factory with the engine's.
WebView* loadAndMake(QWidget* parent)
{
    makeSharedGraphicsContext();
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
