#include "platform/ui/Application.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Scheduler.h"

#include "platform/foundation/BundleIdentifier.h"

#include <QApplication>
#include <QDesktopServices>

#include <algorithm>

namespace platform {

namespace {
Application *g_application = nullptr;
}

struct Application::Task
{
    int id = 0;
    Timer expiry;
};

Application::Application(int &argc, char **argv)
{
    if (!QApplication::instance())
        m_ownedApp = std::make_unique<QApplication>(argc, argv);
    g_application = this;
    installFontTable();
    installSystemFontAsDefault();
}

Application::~Application()
{
    for (auto &task : m_tasks)
        task->expiry.invalidate();
    delete m_window.data();
    if (g_application == this)
        g_application = nullptr;
}

Application *Application::shared()
{
    return g_application;
}

void Application::launch(const LaunchOptions &options)
{
    if (m_launched)
        return;
    m_launched = true;
    if (!m_window)
        m_window = new Window;
    if (m_delegate)
        m_delegate->didFinishLaunchingWithOptions(this, options);
    m_window->makeKeyAndVisible();
    becomeActive();
    m_window->prepareFirstFrame();
}

int Application::exec(const LaunchOptions &options)
{
    launch(options);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { terminate(); });
    return QApplication::exec();
}

void Application::terminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_delegate)
        m_delegate->willTerminate(this);
}

void Application::resignActive()
{
    if (m_state != ApplicationState::Active)
        return;
    m_state = ApplicationState::Inactive;
    if (m_delegate)
        m_delegate->willResignActive(this);
    emit stateChanged(m_state);
}

void Application::becomeActive()
{
    if (m_state == ApplicationState::Active || m_terminated)
        return;
    if (m_state == ApplicationState::Background)
        enterForeground();
    m_state = ApplicationState::Active;
    if (m_delegate)
        m_delegate->didBecomeActive(this);
    emit stateChanged(m_state);
}

void Application::enterBackground()
{
    if (m_state == ApplicationState::Background)
        return;
    resignActive();
    m_state = ApplicationState::Background;
    if (m_delegate)
        m_delegate->didEnterBackground(this);
    emit stateChanged(m_state);
}

void Application::enterForeground()
{
    if (m_state != ApplicationState::Background)
        return;
    m_state = ApplicationState::Inactive;
    if (m_delegate)
        m_delegate->willEnterForeground(this);
    emit stateChanged(m_state);
}

bool Application::canOpenURL(const QUrl &url) const
{
    // Only web addresses leave the application; other schemes would start arbitrary
    // desktop handlers or open local files.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool Application::openURL(const QUrl &url)
{
    if (!canOpenURL(url))
        return false;
    if (m_openHandler)
        return m_openHandler(url);
    return QDesktopServices::openUrl(url);
}

bool Application::handleIncomingURL(const QUrl &url, const QString &sourceApplication)
{
    return m_delegate && m_delegate->openURL(this, url, sourceApplication);
}

void Application::registerForRemoteNotifications(unsigned typesMask)
{
    m_notificationTypes = typesMask;
}

void Application::deliverDeviceToken(const QByteArray &token)
{
    if (m_delegate)
        m_delegate->didRegisterForRemoteNotificationsWithDeviceToken(this, token);
}

void Application::deliverRemoteNotification(const QVariantMap &userInfo)
{
    if (m_delegate)
        m_delegate->didReceiveRemoteNotification(this, userInfo);
}

void Application::setApplicationIconBadgeNumber(int number)
{
    number = std::max(0, number);
    if (number == m_badge)
        return;
    m_badge = number;
    emit badgeChanged(number);
}

int Application::beginBackgroundTask(std::function<void()> expirationHandler)
{
    auto task = std::make_shared<Task>();
    task->id = m_nextTask++;
    const int id = task->id;
    task->expiry = Scheduler::shared().schedule(
        BackgroundTimeMs, false,
        [this, id, handler = std::move(expirationHandler)] {
            if (isBackgroundTaskRunning(id) && handler)
                handler();
        },
        this);
    m_tasks.push_back(task);
    return id;
}

void Application::endBackgroundTask(int identifier)
{
    std::erase_if(m_tasks, [identifier](const auto &task) {
        if (task->id != identifier)
            return false;
        task->expiry.invalidate();
        return true;
    });
}

bool Application::isBackgroundTaskRunning(int identifier) const
{
    return std::any_of(m_tasks.begin(), m_tasks.end(), [identifier](const auto &t) { return t->id == identifier; });
}

void Application::setIdleTimerDisabled(bool disabled)
{
    if (m_idleTimerDisabled == disabled)
        return;
    m_idleTimerDisabled = disabled;
    emit idleTimerChanged(disabled);
}

bool Application::isStatusBarHidden() const
{
    return m_window && m_window->statusBarHidden();
}

void Application::setStatusBarHidden(bool hidden)
{
    if (m_window)
        m_window->setStatusBarHidden(hidden);
}

void Application::setSharedStatusBarHidden(bool hidden)
{
    if (Application *app = shared())
        app->setStatusBarHidden(hidden);
}

InterfaceOrientation Application::statusBarOrientation() const
{
    return m_window ? m_window->orientation() : InterfaceOrientation::Portrait;
}

QString Application::bundleIdentifier() const
{
    return QString::fromLatin1(kBundleIdentifier);
}

} // namespace platform
