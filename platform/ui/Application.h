#pragma once

#include "platform/ui/Orientation.h"
#include "platform/ui/Window.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QApplication;

namespace platform {

class Application;

using LaunchOptions = QVariantMap;

// The application's side of the life cycle. Every operation is optional (defaults do nothing).
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(Application *, const LaunchOptions &) { return true; }
    virtual void willResignActive(Application *) {}
    virtual void didBecomeActive(Application *) {}
    virtual void didEnterBackground(Application *) {}
    virtual void willEnterForeground(Application *) {}
    virtual void willTerminate(Application *) {}
    // An address handed to the application by another program.
    virtual bool openURL(Application *, const QUrl &, const QString & /*sourceApplication*/) { return false; }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application *, const QByteArray &) {}
    virtual void didReceiveRemoteNotification(Application *, const QVariantMap &) {}
};

enum class ApplicationState { Active, Inactive, Background };

// The running application: creates the QApplication (if none exists), tells its delegate
// about the life cycle and offers the phone's application services.
class Application : public QObject
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;
    static Application *shared();

    ApplicationDelegate *delegate() const { return m_delegate; }
    void setDelegate(ApplicationDelegate *delegate) { m_delegate = delegate; }

    // Creates the key window, launches the delegate with `options`, shows the window and readies
    // the buffer of its first frame.
    void launch(const LaunchOptions &options = {});
    // launch() and then the event loop; returns its exit code. Termination is reported first.
    int exec(const LaunchOptions &options = {});
    void terminate();

    Window *keyWindow() const { return m_window; }
    ApplicationState applicationState() const { return m_state; }

    // Life cycle as the desktop reports it (focus, minimising) or as tests drive it.
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();

    // Opens an address with the desktop's browser, or hands it to the handler tests install.
    bool openURL(const QUrl &url);
    bool canOpenURL(const QUrl &url) const;
    void setOpenURLHandler(std::function<bool(const QUrl &)> handler) { m_openHandler = std::move(handler); }
    // Another program handing the application an address (goes to the delegate).
    bool handleIncomingURL(const QUrl &url, const QString &sourceApplication = {});

    // Remote notification plumbing for the push client.
    void registerForRemoteNotifications(unsigned typesMask);
    unsigned registeredNotificationTypes() const { return m_notificationTypes; }
    void deliverDeviceToken(const QByteArray &token);
    void deliverRemoteNotification(const QVariantMap &userInfo);

    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int number);

    // Time granted after leaving the foreground. The expiry handler runs when it runs out
    // (on the scheduler). Returns an identifier, never InvalidBackgroundTask on success.
    static constexpr int InvalidBackgroundTask = 0;
    int beginBackgroundTask(std::function<void()> expirationHandler);
    void endBackgroundTask(int identifier);
    bool isBackgroundTaskRunning(int identifier) const;
    static constexpr int BackgroundTimeMs = 180000;

    bool idleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled);

    bool isStatusBarHidden() const;
    void setStatusBarHidden(bool hidden);
    // The same on the running application; nothing when there is none (a screen made by a test).
    static void setSharedStatusBarHidden(bool hidden);
    InterfaceOrientation statusBarOrientation() const;

    QString bundleIdentifier() const;

signals:
    void badgeChanged(int number);
    void stateChanged(ApplicationState state);
    void idleTimerChanged(bool disabled);

private:
    std::unique_ptr<QApplication> m_ownedApp;
    ApplicationDelegate *m_delegate = nullptr;
    QPointer<Window> m_window;
    ApplicationState m_state = ApplicationState::Inactive;
    std::function<bool(const QUrl &)> m_openHandler;
    unsigned m_notificationTypes = 0;
    int m_badge = 0;
    bool m_idleTimerDisabled = false;
    bool m_launched = false;
    bool m_terminated = false;
    int m_nextTask = 1;
    struct Task;
    std::vector<std::shared_ptr<Task>> m_tasks;
};

} // namespace platform
