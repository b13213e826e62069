#pragma once

#include "platform/ui/Orientation.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class QApplication;

namespace platform {

class Application;
class ViewController;
class View;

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

class StatusBar;

// The phone's one window: 375 × 667 points in portrait, 667 × 375 in landscape, with a drawn
// 20-point status bar over the top of the root controller's view. Brightness dims it.
// Ctrl+R turns the device clockwise and Ctrl+Shift+R back; the window follows when the top
// screen allows the new orientation.
class Window : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PortraitWidth = 375;
    static constexpr int PortraitHeight = 667;
    static constexpr int StatusBarHeight = 20;

    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    ViewController *rootViewController() const;
    // The window takes over the controller; the previous root is destroyed.
    void setRootViewController(ViewController *controller);
    void makeKeyAndVisible();

    InterfaceOrientation orientation() const { return m_orientation; }
    // Turns the window if the top screen allows it (autorotation on and orientation supported).
    // Returns whether it turned.
    bool rotateTo(InterfaceOrientation orientation);
    // Turns if the top screen supports it, regardless of its autorotation (forced rotation).
    bool forceRotateTo(InterfaceOrientation orientation);
    // Brings the window to an orientation the top screen supports, if it is not in one.
    void attemptRotationToDeviceOrientation();

    // The whole window's opacity (0 to 1), animatable with Animation::animate.
    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);

    bool statusBarHidden() const;
    void setStatusBarHidden(bool hidden);
    StatusBarStyle statusBarStyle() const;
    void setStatusBarStyle(StatusBarStyle style);
    StatusBarNetwork statusBarNetwork() const;
    void setStatusBarNetwork(StatusBarNetwork network);
    // Reads the top screen's status bar preferences.
    void updateStatusBarAppearance();

    // The screen on top: the root, or what it presents, descending into containers.
    ViewController *topViewController() const;

    // The layer where modal screens and pop-ups are placed (covers the whole window).
    QWidget *overlayParent();

    // What the desktop's back inputs do (Escape, Alt+Left, the mouse's back button): the alert
    // or sheet that shows is cancelled, else the navigation stack in view goes back one screen
    // where its edge swipe would. Returns whether anything happened.
    bool goBack();
    void presentationStarted(ViewController *presented);

signals:
    void orientationChanged(InterfaceOrientation orientation);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class ViewController;
    bool turn(InterfaceOrientation orientation, bool forced);
    void layoutContent();
    ViewController *orientationOwner() const;

    QPointer<ViewController> m_root;
    InterfaceOrientation m_orientation = InterfaceOrientation::Portrait;
    qreal m_alpha = 1;
    StatusBar *m_statusBar = nullptr;
    QWidget *m_dimmer = nullptr;
    QWidget *m_content = nullptr;
};

// The screen's bounds in points as the top screen sees them: 375 × 667 in portrait,
// 667 × 375 in landscape (the key window's size; portrait before there is one).
QRectF screenBounds();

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

    // Creates the key window, launches the delegate with `options` and shows the window.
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

// The device: orientation (turned by a keyboard shortcut or forced by screens), screen
// brightness and vendor identifier.
class Device : public QObject
{
    Q_OBJECT
public:
    static Device *current();

    InterfaceOrientation orientation() const { return m_orientation; }
    // The device's own orientation; the key window follows where the top screen allows.
    void setOrientation(InterfaceOrientation orientation);

    // 0 to 1; the window dims below 1.
    qreal brightness() const { return m_brightness; }
    void setBrightness(qreal value);

    QString identifierForVendor() const;
    QString systemVersion() const { return QStringLiteral("9.0"); }

signals:
    void orientationChanged(InterfaceOrientation orientation);
    void brightnessChanged(qreal value);

private:
    Device();
    InterfaceOrientation m_orientation = InterfaceOrientation::Portrait;
    qreal m_brightness = 1.0;
};

// The system volume (0 to 1) that the media player follows.
class SystemVolume : public QObject
{
    Q_OBJECT
public:
    static SystemVolume *shared();
    qreal volume() const { return m_volume; }
    void setVolume(qreal value);

signals:
    void volumeChanged(qreal value);

private:
    SystemVolume() = default;
    qreal m_volume = 0.5;
};

// The general pasteboard (the desktop clipboard).
class Pasteboard
{
public:
    static QString string();
    static void setString(const QString &text);
};

} // namespace platform
