#include "app/AppDelegate.h"

#include "app/MainTabBarController.h"
#include "catalogue/HomeFeed.h"
#include "catalogue/RecommendViewController.h"
#include "catalogue/VideoCollectionViewController.h"
#include "live/TVLiveViewController.h"
#include "playback/PlayViewController.h"
#include "shell/KVRBaseViewController.h"
#include "shell/MessageWriter.h"

#include "components/analytics/Analytics.h"
#include "components/http/NetworkModule.h"
#include "components/imageloader/ImageLoader.h"
#include "components/notifications/LocalNotifications.h"
#include "components/player/MediaPlayer.h"
#include "components/push/PushClient.h"
#include "components/reachability/Reachability.h"
#include "components/share/ShareKit.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FirstPaint.h"
#include "platform/foundation/PropertyList.h"
#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scheduler.h"
#include "service/AppSettings.h"
#include "service/KVRSharedManager.h"
#include "service/KVRVideoInfoModel.h"
#include "service/MessageStore.h"
#include "service/PushRoute.h"
#include "service/ServiceConfig.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Where the share kit's links lead until the service has told us its own address.
const char kBuiltInDownloadPage[] = "http://www.corvanta.cn/download.html";
// The analytics client reports the application's starts in a batch at launch.
constexpr int kReportPolicyBatchAtLaunch = 1;
// Alert, badge and sound.
constexpr int kRemoteNotificationTypes = 7;

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{}

AppDelegate::~AppDelegate()
{
    releaseFirstFrameHolds();
}

void AppDelegate::releaseFirstFrameHolds()
{
    if (!std::exchange(m_holdsForFirstFrame, false))
        return;
    components::NetworkModule::shared().release();
    if (m_heldPictures)
        m_heldPictures->release();
}

MainTabBarController *AppDelegate::main() const
{
    return m_main;
}

AppDelegate *AppDelegate::current()
{
    auto *app = platform::Application::shared();
    return app ? dynamic_cast<AppDelegate *>(app->delegate()) : nullptr;
}

QString AppDelegate::probeHost()
{
    return QUrl(ServiceConfig::baseAddress()).host();
}

bool AppDelegate::didFinishLaunchingWithOptions(platform::Application *application,
                                                const platform::LaunchOptions &options)
{
    m_window = application ? application->keyWindow() : nullptr;
    // The home asks for its first replies while the shell is built, and its cells for their
    // pictures from the cache. Loading the network module that sends the requests, and decoding
    // pictures that cannot be in the first frame anyway, take processors for several
    // milliseconds, which that frame needs more: both wait until it is drawn, or a quarter of a
    // second at most.
    if (m_window && !m_holdsForFirstFrame) {
        m_holdsForFirstFrame = true;
        components::NetworkModule::shared().hold();
        m_heldPictures = components::ImageLoader::shared();
        m_heldPictures->hold();
        platform::afterFirstPaint(this, [this] { releaseFirstFrameHolds(); }, 250);
    }
    setUpAnalyticsAndShare();
    setUpPushClient(options);
    NetworkMonitoring();

    auto *shell = new MainTabBarController;
    m_main = shell;
    if (m_window) {
        m_window->setRootViewController(shell);
        preloadPlayerAfterTheHome(shell);
    } else
        shell->setParent(this);
    if (m_openOnLaunch == QLatin1String("live")) {
        // Once the launch has shown the shell and its home: no screen of the application leads
        // to the live section, so the command line does.
        QPointer<MainTabBarController> tabs(shell);
        platform::Scheduler::shared().runOnMain(
            [tabs] {
                auto *first
                    = tabs ? qobject_cast<platform::NavigationController *>(tabs->viewControllers().value(0)) : nullptr;
                if (first)
                    first->pushViewController(new TVLiveViewController, true);
            },
            this);
    }
    return true;
}

std::optional<QString> AppDelegate::screenToOpen(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString value;
        if (arguments.at(i) == QLatin1String("--open") && i + 1 < arguments.size())
            value = arguments.at(i + 1);
        else if (arguments.at(i).startsWith(QLatin1String("--open=")))
            value = arguments.at(i).mid(7);
        else
            continue;
        if (value == QLatin1String("live"))
            return value;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QVariantMap> AppDelegate::dictionaryWithJsonString(const OptionalText &text)
{
    return KVRBaseViewController::dictionaryWithJsonString(text);
}

bool AppDelegate::stringIsNullOrEmpty(const QVariant &value)
{
    return KVRBaseViewController::stringIsNullOrEmpty(value);
}

QString AppDelegate::shareLinkAddress()
{
    if (const OptionalText stored = AppSettings::text(SettingsKey::ShareUrl))
        return *stored;
    return QString::fromLatin1(kBuiltInDownloadPage);
}

void AppDelegate::preloadPlayerAfterTheHome(MainTabBarController *shell)
{
    // The player's module loads on a worker thread so that the first tap on a title finds it
    // loaded. Loading libmpv and starting it ahead holds the processors and the loader's lock for
    // a tenth of a second, which the home's first replies need more (their network module and
    // cipher load through that lock): it begins once the home has drawn its replies, or a second
    // after the first frame when they do not come (no service).
    const auto preload = [] { components::MediaPlayer::preloadModule(); };
    if (HomeFeed *feed = shell->recommend() ? shell->recommend()->feed() : nullptr) {
        // After the frame that draws them (or a fifth of a second when nothing draws).
        connect(
            feed, &HomeFeed::allRepliesHandled, this,
            [this, preload] { platform::afterFirstPaint(this, preload, 200); }, Qt::SingleShotConnection);
    }
    platform::afterFirstPaint(this, [this, preload] { QTimer::singleShot(1000, this, preload); });
}

void AppDelegate::setUpAnalyticsAndShare()
{
    const QString appKey = components::applicationKey();
    components::Analytics::shared().startWithAppkey(appKey, kReportPolicyBatchAtLaunch, QString());

    components::ShareKit &kit = components::ShareKit::shared();
    kit.setAppKey(appKey);
    const QString link = shareLinkAddress();
    const components::ShareSettings ids = components::ShareSettings::fromEnvironment();
    kit.setQQ(ids.qqAppId, ids.qqAppKey, link);
    kit.setWeChat(ids.weChatAppId, ids.weChatAppSecret, link);
}

void AppDelegate::setUpPushClient(const platform::LaunchOptions &options)
{
    components::PushClient &push = components::PushClient::shared();
    push.registerForRemoteNotificationTypes(kRemoteNotificationTypes);
    push.setUp(options);
    // A message's sender hears "ok" only once the message is in the store.
    QPointer<AppDelegate> self(this);
    push.setMessageKeeper([self](const QVariantMap &userInfo, components::PushClient::Kept kept) {
        if (self)
            self->networkDidReceiveMessage(userInfo, std::move(kept));
        else if (kept)
            kept(false);
    });
    // The unread count is the number of unread messages stored. A process ended between
    // storing messages and counting them left it behind: it is set right from the store.
    MessageWriter::shared().countUnread(this, [this](qint64 unread) {
        if (AppSettings::newsPage() == unread)
            return;
        AppSettings::setNewsPage(unread);
        if (QWidget *dot = m_main ? m_main->tabBar()->viewWithTag(RecommendViewController::kTabDotTag) : nullptr)
            dot->setHidden(unread <= 0);
        if (KVRPushDelegate *screen = pushDelegate())
            screen->updateMessage();
    });
}

void AppDelegate::NetworkMonitoring()
{
    if (m_reachability)
        return;
    m_reachability = components::Reachability::reachabilityWithHostName(probeHost(), this);
    connect(m_reachability, &components::Reachability::reachabilityChanged, this, &AppDelegate::reachabilityChang);
    m_reachability->startNotifier();
}

void AppDelegate::reachabilityChang(components::Reachability *reachability)
{
    if (!reachability)
        return;
    AppNetworkStatus notice = NetworkUnknown;
    platform::StatusBarNetwork shown = platform::StatusBarNetwork::Unknown;
    switch (reachability->currentReachabilityStatus()) {
    case components::ReachableViaWiFi:
        notice = NetworkWiFi;
        shown = platform::StatusBarNetwork::WiFi;
        break;
    case components::ReachableViaWWAN:
        notice = NetworkCellular;
        shown = platform::StatusBarNetwork::Cellular;
        break;
    case components::NotReachable:
        platform::ProgressDisplay::showError(QString::fromUtf8(kNoNetworkMessage));
        notice = NetworkNone;
        shown = platform::StatusBarNetwork::None;
        break;
    default:
        return;
    }
    if (m_window)
        m_window->setStatusBarNetwork(shown);
    // Stored before anyone is told, so a screen may read it inside updateNet.
    KVRSharedManager::startManger()->setNetworkStatus(notice);

    if (auto *home = netDelegateRecommend())
        home->updateNet(notice);
    if (auto *categories = netDelegateClass())
        categories->updateNet(notice);
    if (auto *mine = netDelegateMine())
        mine->updateNet(notice);
}

void AppDelegate::networkDidReceiveMessage(const QVariantMap &userInfo, std::function<void(bool)> kept)
{
    addMessageFromRemoteNotification(userInfo, true, std::move(kept));
}

void AppDelegate::didReceiveRemoteNotification(platform::Application *application, const QVariantMap &payload)
{
    components::PushClient::shared().handleRemoteNotification(payload);
    if (application)
        application->setApplicationIconBadgeNumber(0);

    const PushRoute route = PushRoute::fromPayload(payload);
    auto *navigation
        = m_main ? qobject_cast<platform::NavigationController *>(m_main->selectedViewController()) : nullptr;
    switch (route.kind) {
    case PushRoute::Kind::Topic:
        if (navigation) {
            auto *list = new VideoCollectionViewController;
            list->setTitleStr(route.topicTitle);
            list->setTypeV(route.topicId);
            navigation->pushViewController(list, true);
        }
        break;
    case PushRoute::Kind::Address:
        if (application)
            application->openURL(QUrl(route.address));
        break;
    case PushRoute::Kind::Title:
        if (navigation) {
            auto *page = new PlayViewController;
            page->setModel(KVRVideoInfoModel::initWithDict(route.title));
            navigation->pushViewController(page, true);
        }
        break;
    case PushRoute::Kind::Nothing:
        break;
    }
    // The daily reminders of stored messages stop with the next notification.
    components::LocalNotificationCenter::shared().cancelAllLocalNotifications();
}

void AppDelegate::addMessageFromRemoteNotification(const QVariantMap &userInfo, bool updateUI,
                                                   std::function<void(bool)> kept)
{
    Q_UNUSED(updateUI);
    // Stored off the main thread, in arrival order; the message is announced (and counted)
    // once it is in the store, so the list shows it when told; one that could not be stored
    // is neither counted nor announced.
    const QVariantMap message = MessageStore::messageFromUserInfo(userInfo);
    MessageWriter::shared().append(message, this,
                                   [this, message, kept = std::move(kept)](bool stored, qint64 unreadLetGo) {
                                       // Unread messages that the store's bound let go for new ones leave the count.
                                       if (unreadLetGo > 0)
                                           AppSettings::setNewsPage(AppSettings::newsPage() - unreadLetGo);
                                       if (stored)
                                           pushPrompt(message);
                                       if (kept)
                                           kept(stored);
                                   });
}

void AppDelegate::pushPrompt(const QVariantMap &message)
{
    QWidget *dot = nullptr;
    if (m_main)
        dot = m_main->tabBar()->viewWithTag(RecommendViewController::kTabDotTag);
    const qint64 old = AppSettings::newsPage();
    AppSettings::setNewsPage(old + 1);
    if (dot && old >= 0)
        dot->setHidden(false);

    components::LocalNotification reminder;
    reminder.fireDate = QDateTime::currentDateTime().addSecs(1);
    reminder.timeZone = QTimeZone::systemTimeZone();
    reminder.repeatInterval = components::RepeatInterval::Day;
    reminder.alertBody = ReplyValue::text(message.value(QStringLiteral("title"))).value_or(QString());
    reminder.soundName = QString::fromLatin1(components::LocalNotification::kDefaultSoundName);
    reminder.applicationIconBadgeNumber = 0;
    reminder.userInfo = {{QString::fromLatin1(kLocalNotificationID), QStringLiteral("LocalNotificationID")}};
    components::LocalNotificationCenter::shared().scheduleLocalNotification(reminder);
    if (auto *application = platform::Application::shared())
        application->setApplicationIconBadgeNumber(0);

    if (KVRPushDelegate *screen = pushDelegate())
        screen->updateMessage();
}

bool AppDelegate::openURL(platform::Application *, const QUrl &url, const QString &)
{
    return components::ShareKit::shared().handleOpenURL(url);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(platform::Application *, const QByteArray &token)
{
    components::PushClient::shared().registerDeviceToken(token);
}

void AppDelegate::willResignActive(platform::Application *application)
{
    if (application) {
        auto task = std::make_shared<int>(platform::Application::InvalidBackgroundTask);
        QPointer<platform::Application> app(application);
        *task = application->beginBackgroundTask([app, task] {
            if (app)
                app->endBackgroundTask(*task);
            *task = platform::Application::InvalidBackgroundTask;
        });
    }
    if (auto *target = KBackAppDelegate())
        target->OutApplication();
}

void AppDelegate::didBecomeActive(platform::Application *)
{
    if (auto *target = KBackAppDelegate())
        target->backApplication();
}

void AppDelegate::willTerminate(platform::Application *)
{
    // No download may look as if it were still running at the next start.
    const QString path = platform::Container::pathInCaches(QStringLiteral("locationMovie.plist"));
    if (!QFileInfo::exists(path))
        return;
    const std::optional<QVariantList> list = platform::PropertyList::readList(path);
    if (!list)
        return; // unreadable: leave the file as it is rather than replace it
    QVariantList records = *list;
    for (QVariant &record : records) {
        if (record.typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap copy = record.toMap();
        copy.insert(QStringLiteral("IsDownLoad"), false);
        record = copy;
    }
    platform::PropertyList::write(path, records);
}
