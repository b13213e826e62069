#include "components/webview/WebView.h"

#include "platform/foundation/ShippedFiles.h"

#include <QFile>
#include <QLibrary>
#include <QWidget>

#include <dlfcn.h>

namespace components {

namespace {

using MakeView = QWidget *(*)(QWidget *parent, const QUrl &url);

QtMessageHandler g_previousHandler = nullptr;

// While the module loads, the engine's library says that it "seems to be initialized from a
// plugin": it is, on purpose, and the module prepares what it would have set up at start.
void quietLoadHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// The module's factory function: the module next to the executable, else the one of the build.
MakeView loadModule()
{
    const QStringList candidates = platform::shippedFileCandidates(
        QStringLiteral(CORVANTA_WEB_VIEW_MODULE_NAME), QStringLiteral(CORVANTA_WEB_VIEW_MODULE_FALLBACK));
    for (const QString &path : candidates) {
        if (!QFile::exists(path))
            continue;
        // Kept loaded for the life of the process (a QLibrary does not unload on destruction).
        QLibrary library(path);
        g_previousHandler = qInstallMessageHandler(quietLoadHandler);
        const bool loaded = library.load();
        qInstallMessageHandler(g_previousHandler);
        if (!loaded) {
            qInfo("web view module: %s", qPrintable(library.errorString()));
            continue;
        }
        if (auto make = reinterpret_cast<MakeView>(library.resolve("corvanta_make_web_view")))
            return make;
        qWarning("web view module %s has no web view", qPrintable(path));
    }
    qWarning("web views unavailable: the web view module could not be loaded");
    return nullptr;
}

} // namespace

QWidget *makeWebView(QWidget *parent, const QUrl &url)
{
    static const MakeView make = loadModule();
    if (make)
        if (QWidget *view = make(parent, url))
            return view;
    return new QWidget(parent);
}

bool webEngineLoaded()
{
    void *handle = ::dlopen("libQt6WebEngineCore.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

} // namespace components
