#include "webbrowser.h"

#include "enginesandbox.h"
#include "error.h"
#include "nativeframe.h"
#include "runtime.h"
#include "webengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QPainter>
#include <QUrl>

#include <cstdio>
#include <utility>

#if QT_CONFIG(opengl)
QT_BEGIN_NAMESPACE
// QtGui's setter of the context that QOpenGLContext::globalShareContext() gives; the web
// engine declares and calls it the same way when it makes that context itself.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE
#endif

namespace forms {

namespace {

// Beside the program and where it was installed; nowhere else, so that a moved program never
// runs a plugin from wherever its build folder used to be. The build tree's own suites and
// benches get a copy beside them.
QStringList pluginFolders()
{
    return {QCoreApplication::applicationDirPath(), QStringLiteral(KELVORA_WEBENGINE_INSTALL_DIR)};
}

QString findPlugin()
{
    for (const QString& folder : pluginFolders()) {
        const QFileInfo file(QDir(folder).filePath(QStringLiteral(KELVORA_WEBENGINE_PLUGIN)));
        if (file.isFile() && file.isReadable())
            return file.absoluteFilePath();
    }
    return {};
}

#if QT_CONFIG(opengl)
QOpenGLContext* g_sharedContext = nullptr;
#endif

// The engine wants a GL context shared with the program's. Linked in, it makes one as the
// application starts; Qt::AA_ShareOpenGLContexts does the same. Either way the GL driver is
// loaded before the first window can paint, for more time than that paint takes. Loaded as a
// plugin it makes none, so it gets one here, just before: then it neither warns about being
// a plugin nor asks for the attribute.
void provideSharedGlContext()
{
#if QT_CONFIG(opengl)
    if (QOpenGLContext::globalShareContext())
        return;
    g_sharedContext = new QOpenGLContext;
    g_sharedContext->setFormat(QSurfaceFormat::defaultFormat());
    g_sharedContext->create();
    qt_gl_set_global_share_context(g_sharedContext);
    // Gone with the application, before the window system it was made on.
    qAddPostRoutine([] {
        if (QOpenGLContext::globalShareContext() == g_sharedContext)
            qt_gl_set_global_share_context(nullptr);
        delete std::exchange(g_sharedContext, nullptr);
    });
#endif
}

// The plugin's entry point, loading the plugin on first use. An engine cannot be unloaded:
// the library stays for the life of the process.
MakeWebEngineView engineFactory(const QString& path, QString* error)
{
    static MakeWebEngineView make = nullptr;
    if (make)
        return make;
    provideSharedGlContext();
    QLibrary library(path);
    if (!library.load()) {
        *error = library.errorString();
        return nullptr;
    }
    make = reinterpret_cast<MakeWebEngineView>(library.resolve(kMakeWebEngineView));
    if (!make)
        *error = library.errorString();
    return make;
}

QString cannotBeMade(const QString& why)
{
    return QStringLiteral("无法创建网页浏览器控件:%1").arg(why);
}

} // namespace

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent), m_plugin(findPlugin())
{
    if (m_plugin.isEmpty())
        throw Error(cannotBeMade(QStringLiteral("在 %1 中都找不到 %2。")
                                     .arg(pluginFolders().join(QStringLiteral("、")),
                                          QStringLiteral(KELVORA_WEBENGINE_PLUGIN))));
    // The pane takes the focus from a click, never from the Tab key.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    window()->installEventFilter(this);
}

// The page must go before its profile, or the engine complains and may crash at exit.
WebBrowser::~WebBrowser()
{
    m_engine.reset();
}

void WebBrowser::Navigate(const QString& address)
{
    if (m_engine)
        m_engine->navigate(QUrl(address));
    else
        m_pendingAddress = address;
}

QWebEngineView* WebBrowser::view() const
{
    return m_engine ? m_engine->view() : nullptr;
}

bool WebBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // The window's first paint is under way: the engine comes in once it is done.
    if (event->type() == QEvent::Paint && !m_attachQueued) {
        m_attachQueued = true;
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &WebBrowser::attachEngine, Qt::QueuedConnection);
    }
    return false;
}

void WebBrowser::attachEngine()
{
    // Loading the engine holds this thread for a while: let the painted window reach the
    // screen first. Delivering no events meanwhile: a close of this very window among them
    // would leave the control running with its window, and itself, deleted under it.
    native::waitForServer();
    // A window closed since its paint is going, and its pane with it: no engine for that.
    if (!window()->isVisible())
        return;
    // Started where its sandbox cannot run, the engine would end the process: the pane stays
    // empty instead, the plugin is not even loaded, and the one who started the program learns
    // why. Never our call to make the engine run unsandboxed.
    if (engineSandboxRefused()) {
        std::fputs("kelvora: 以 root 身份运行时网页引擎不能使用沙箱，新闻栏保持空白；"
                   "如接受不用沙箱运行，请设置 QTWEBENGINE_DISABLE_SANDBOX=1 后重新启动。 / "
                   "As root the web engine cannot run sandboxed, so the news pane stays empty; "
                   "to run it without the sandbox, start kelvora with "
                   "QTWEBENGINE_DISABLE_SANDBOX=1.\n",
                   stderr);
        return;
    }
    QString error;
    const MakeWebEngineView make = engineFactory(m_plugin, &error);
    if (!make) {
        Runtime::fail(cannotBeMade(error));
        return;
    }
    m_engine.reset(make(this));
    m_engine->widget()->setGeometry(rect());
    m_engine->widget()->show();
    if (!m_pendingAddress.isEmpty())
        m_engine->navigate(QUrl(std::exchange(m_pendingAddress, QString())));
    emit viewReady();
}

// Until the engine is there the pane shows what an empty view shows.
void WebBrowser::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

void WebBrowser::resizeEvent(QResizeEvent*)
{
    if (m_engine)
        m_engine->widget()->setGeometry(rect());
}

} // namespace forms
