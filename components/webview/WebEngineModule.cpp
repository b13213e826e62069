// The web view module: QtWebEngine's view, loaded by makeWebView() when the first page is shown.
// The application does not link the engine, so it starts without it and its dependencies.

#include "components/webview/WebView.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {

// A program linked with the engine has it set up, before its application object exists, a
// context that every OpenGL context of the process shares (the engine hands its pictures to
// the view through it). Loaded later, the engine finds none and fails on its first page; this
// makes it now, before the first view. Where OpenGL cannot be had (the offscreen platform) the
// context stays invalid and the engine draws its pages in software, as it would at start.
void prepareEngine()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

// A page that stays on its service: it refuses every navigation webNavigationAllowed() does
// not allow (an unknown scheme such as mailto: is not handed to the desktop's handler either)
// and opens no other window.
class ConfinedPage : public QWebEnginePage
{
public:
    ConfinedPage(const QUrl &home, QObject *parent)
        : QWebEnginePage(parent)
        , m_home(home)
    {
        settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return components::webNavigationAllowed(url, m_home);
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    QUrl m_home;
};

} // namespace

extern "C" Q_DECL_EXPORT QWidget *corvanta_make_web_view(QWidget *parent, const QUrl &url)
{
    prepareEngine();
    auto *view = new QWebEngineView(parent);
    view->setPage(new ConfinedPage(url, view));
    view->load(url);
    return view;
}
