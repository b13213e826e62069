#pragma once

#include "service/ReplyValue.h"
#include "shell/ApplicationSlots.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class MainTabBarController;

namespace components {
class ImageLoader;
class Reachability;
}

// The application object: launches the application, installs the tab shell and is the hub
// through which life-cycle and network notices reach the screens registered in its slots.
class AppDelegate : public QObject, public platform::ApplicationDelegate, public ApplicationSlots
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The application object of the running application (the shared application's delegate).
    static AppDelegate *current();

    // Platform callbacks.
    bool didFinishLaunchingWithOptions(platform::Application *application,
                                       const platform::LaunchOptions &options) override;
    bool openURL(platform::Application *application, const QUrl &url, const QString &sourceApplication) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(platform::Application *application,
                                                          const QByteArray &token) override;
    // Opens what the notification asks for on the selected tab (see PushRoute), then clears
    // the icon badge and cancels every scheduled local notification.
    void didReceiveRemoteNotification(platform::Application *application, const QVariantMap &payload) override;
    void willResignActive(platform::Application *application) override;
    void didBecomeActive(platform::Application *application) override;
    void willTerminate(platform::Application *application) override;

    // Launch steps.
    void setUpAnalyticsAndShare();
    void setUpPushClient(const platform::LaunchOptions &options);
    void NetworkMonitoring();
    void reachabilityChang(components::Reachability *reachability);
    void networkDidReceiveMessage(const QVariantMap &userInfo, std::function<void(bool)> kept = {});

    // Stored push messages: the message of a custom-message notice is appended to
    // "Message.plist" as unread (with the others waiting to be stored), then announced by
    // pushPrompt; `kept` hears on the main thread whether it is in the file. The flag is not
    // consulted.
    void addMessageFromRemoteNotification(const QVariantMap &userInfo, bool updateUI,
                                          std::function<void(bool)> kept = {});
    // Raises the unread count, shows the tab dot (unless the count was below 0), schedules the
    // daily local notification and tells the screen in the pushDelegate slot.
    void pushPrompt(const QVariantMap &message);
    static constexpr const char *kLocalNotificationID = "kLocalNotificationID";

    // Text to a dictionary: nothing for nothing or for text that is not a JSON object.
    static std::optional<QVariantMap> dictionaryWithJsonString(const OptionalText &text);
    static bool stringIsNullOrEmpty(const QVariant &value);

    // The share kit's link address: the stored "ShareUrl" whenever it exists (even empty),
    // else the built-in download-page address.
    static QString shareLinkAddress();

    // A screen to open once the home is up, named on the command line ("--open live"): the
    // live classes, pushed on the first tab. Only "live" is known.
    static std::optional<QString> screenToOpen(const QStringList &arguments);
    void setOpenOnLaunch(const std::optional<QString> &screen) { m_openOnLaunch = screen; }
    std::optional<QString> openOnLaunch() const { return m_openOnLaunch; }

    platform::Window *window() const { return m_window; }
    MainTabBarController *main() const;
    components::Reachability *reachability() const { return m_reachability; }

    // The probe host of the reachability monitor: the catalogue service's host.
    static QString probeHost();
    static constexpr const char *kNoNetworkMessage = "当前网络不可用!";

private:
    void preloadPlayerAfterTheHome(MainTabBarController *shell);

    QPointer<platform::Window> m_window;
    // The network module and the picture loader wait for the launch's first frame.
    void releaseFirstFrameHolds();
    bool m_holdsForFirstFrame = false;
    QPointer<components::ImageLoader> m_heldPictures;
    QPointer<MainTabBarController> m_main;
    components::Reachability *m_reachability = nullptr;
    std::optional<QString> m_openOnLaunch;
};
