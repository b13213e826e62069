#include "app/AppDelegate.h"
#include "app/MainTabBarController.h"
#include "catalogue/ClassifyViewController.h"
#include "catalogue/RecommendViewController.h"
#include "live/TVLiveViewController.h"
#include "tests/shell/ShellFixture.h"
#include "user/MineViewController.h"

#include "components/analytics/Analytics.h"
#include "components/http/NetworkModule.h"
#include "components/push/PushClient.h"
#include "components/reachability/Reachability.h"
#include "components/share/ShareKit.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/NavigationController.h"
#include "service/KVRSharedManager.h"

#include <QCoreApplication>
#include <QFile>

#include <string>
#include <vector>

namespace {

// Records every notice with the network status stored at the moment it arrived.
struct NoticeLog
{
    std::vector<std::string> entries;
};

class NetScreen : public QObject, public KVRNetDelegateRecommend, public KVRNetDelegateClass, public KVRNetDelegateMine
{
public:
    NetScreen(std::string name, NoticeLog &log)
        : m_name(std::move(name))
        , m_log(log)
    {}
    void updateNet(AppNetworkStatus status) override
    {
        m_log.entries.push_back(m_name + ":" + std::to_string(status) + "/stored "
                                + std::to_string(KVRSharedManager::startManger()->NetworkStatus()));
    }

private:
    std::string m_name;
    NoticeLog &m_log;
};

class BackScreen : public QObject, public KVRBackToApplicationsDelegate
{
public:
    void OutApplication() override { ++outs; }
    void backApplication() override { ++backs; }
    int outs = 0;
    int backs = 0;
};

class AppDelegateTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        components::Reachability::setSourceFactory([this] {
            auto source = std::make_unique<components::ManualReachabilitySource>(components::ReachableViaWWAN);
            network = source.get();
            return source;
        });
    }
    void TearDown() override
    {
        components::Reachability::setSourceFactory({});
        ShellFixture::TearDown();
    }

    components::ManualReachabilitySource *network = nullptr;
};

} // namespace

TEST_F(AppDelegateTest, LaunchInstallsTheShellAndRegistersOnlyTheLoadedTab)
{
    launch();
    ASSERT_NE(delegate->main(), nullptr);
    EXPECT_EQ(app->keyWindow()->rootViewController(), delegate->main());
    EXPECT_EQ(delegate->window(), app->keyWindow());
    EXPECT_EQ(components::PushClient::shared().registeredTypes(), 7);
    EXPECT_TRUE(components::Analytics::shared().isStarted());
    ASSERT_NE(delegate->reachability(), nullptr);
    EXPECT_EQ(delegate->reachability()->hostName(), QStringLiteral("127.0.0.1"));

    // Only the home tab has loaded, so only it is registered.
    EXPECT_EQ(dynamic_cast<RecommendViewController *>(delegate->netDelegateRecommend()), delegate->main()->recommend());
    EXPECT_EQ(delegate->netDelegateClass(), nullptr);
    EXPECT_EQ(delegate->netDelegateMine(), nullptr);
    EXPECT_EQ(delegate->pushDelegate(), nullptr);

    delegate->main()->setSelectedIndex(1);
    EXPECT_EQ(dynamic_cast<ClassifyViewController *>(delegate->netDelegateClass()), delegate->main()->classify());

    // The personal tab takes both its network slot and the stored-message slot.
    delegate->main()->setSelectedIndex(2);
    EXPECT_EQ(dynamic_cast<MineViewController *>(delegate->netDelegateMine()), delegate->main()->mine());
    EXPECT_EQ(dynamic_cast<MineViewController *>(delegate->pushDelegate()), delegate->main()->mine());
}

// The home's first requests wait for the network module, whose load waits for the launch's first
// frame; a delegate that goes before that frame does not leave it waiting.
TEST_F(AppDelegateTest, TheNetworkModuleWaitsForTheFirstFrameAndNoLonger)
{
    components::NetworkModule &module = components::NetworkModule::shared();
    app->launch();
    EXPECT_TRUE(module.isHeld());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !module.isHeld(); }, std::chrono::seconds(5)));

    app.reset();
    delegate.reset();
    SetUp();
    app->launch();
    EXPECT_TRUE(module.isHeld());
    app.reset();
    delegate.reset();
    EXPECT_FALSE(module.isHeld());
}

TEST_F(AppDelegateTest, TheCommandLineOpensTheLiveClassesOnTheFirstTab)
{
    const auto args = [](std::initializer_list<const char *> list) {
        QStringList out {QStringLiteral("corvanta")};
        for (const char *a : list)
            out << QString::fromUtf8(a);
        return out;
    };
    EXPECT_EQ(AppDelegate::screenToOpen(args({"--open", "live"})), QStringLiteral("live"));
    EXPECT_EQ(AppDelegate::screenToOpen(args({"-x", "--open=live"})), QStringLiteral("live"));
    EXPECT_EQ(AppDelegate::screenToOpen(args({})), std::nullopt);
    EXPECT_EQ(AppDelegate::screenToOpen(args({"--open", "home"})), std::nullopt);
    EXPECT_EQ(AppDelegate::screenToOpen(args({"--open"})), std::nullopt);
    EXPECT_EQ(AppDelegate::screenToOpen(args({"live"})), std::nullopt);

    delegate->setOpenOnLaunch(QStringLiteral("live"));
    launch();
    auto *first = qobject_cast<platform::NavigationController *>(delegate->main()->viewControllers().value(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(delegate->main()->selectedIndex(), 0);
    ASSERT_EQ(first->viewControllers().size(), 2);
    EXPECT_NE(qobject_cast<TVLiveViewController *>(first->topViewController()), nullptr);
}

TEST_F(AppDelegateTest, ReachabilityReportsAreMappedStoredAndFannedOutInOrder)
{
    launch(); // the pop-up needs the window
    EXPECT_EQ(KVRSharedManager::startManger()->NetworkStatus(), 0);
    NoticeLog log;
    NetScreen home("home", log), categories("categories", log), mine("mine", log);
    delegate->setNetDelegateMine(&mine);
    delegate->setNetDelegateRecommend(&home);
    ASSERT_NE(network, nullptr);
    network->report(components::ReachableViaWiFi);
    EXPECT_EQ(log.entries, (std::vector<std::string> {"home:3/stored 3", "mine:3/stored 3"}));
    EXPECT_EQ(delegate->window()->statusBarNetwork(), platform::StatusBarNetwork::WiFi);

    delegate->setNetDelegateClass(&categories);
    log.entries.clear();
    network->report(components::ReachableViaWWAN);
    network->report(components::ReachableViaWWAN); // equal reports are passed on as well
    EXPECT_EQ(log.entries,
              (std::vector<std::string> {"home:2/stored 2", "categories:2/stored 2", "mine:2/stored 2",
                                         "home:2/stored 2", "categories:2/stored 2", "mine:2/stored 2"}));
    EXPECT_EQ(platform::ProgressDisplay::currentMessage(), nullptr);

    log.entries.clear();
    network->report(components::NotReachable);
    EXPECT_EQ(log.entries, (std::vector<std::string> {"home:1/stored 1", "categories:1/stored 1", "mine:1/stored 1"}));
    platform::ProgressDisplay *popup = platform::ProgressDisplay::currentMessage();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->mode(), platform::ProgressDisplay::Mode::Error);
    EXPECT_EQ(popup->text(), QStringLiteral("当前网络不可用!"));
    EXPECT_EQ(delegate->window()->statusBarNetwork(), platform::StatusBarNetwork::None);

    // An unknown report changes nothing and tells nobody.
    log.entries.clear();
    network->report(7);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(KVRSharedManager::startManger()->NetworkStatus(), 1);
    EXPECT_EQ(delegate->window()->statusBarNetwork(), platform::StatusBarNetwork::None);
}

TEST_F(AppDelegateTest, TheFirstReportFollowsTheStartOfTheMonitor)
{
    NoticeLog log;
    NetScreen home("home", log);
    delegate->setNetDelegateRecommend(&home);
    delegate->NetworkMonitoring();
    EXPECT_TRUE(log.entries.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(log.entries, (std::vector<std::string> {"home:2/stored 2"}));
}

TEST_F(AppDelegateTest, SlotsHoldTheirTargetsWithoutOwningThem)
{
    NoticeLog log;
    auto *home = new NetScreen("home", log);
    delegate->setNetDelegateRecommend(home);
    EXPECT_EQ(delegate->netDelegateRecommend(), home);
    delete home;
    EXPECT_EQ(delegate->netDelegateRecommend(), nullptr);
    delegate->NetworkMonitoring();
    network->report(components::ReachableViaWiFi); // must not reach the destroyed screen
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(AppDelegateTest, ForegroundChangesBeginBackgroundTimeAndTellTheRegisteredObject)
{
    // Nobody registered: only the background task.
    delegate->willResignActive(app.get());
    EXPECT_TRUE(app->isBackgroundTaskRunning(1));
    delegate->didBecomeActive(app.get());

    BackScreen first, second;
    delegate->setKBackAppDelegate(&first);
    delegate->setKBackAppDelegate(&second); // the last to register is told
    delegate->willResignActive(app.get());
    delegate->didBecomeActive(app.get());
    EXPECT_EQ(first.outs + first.backs, 0);
    EXPECT_EQ(second.outs, 1);
    EXPECT_EQ(second.backs, 1);

    // The expiry of the background time ends the task.
    clock->advance(platform::Application::BackgroundTimeMs + 1);
    EXPECT_FALSE(app->isBackgroundTaskRunning(1));
}

TEST_F(AppDelegateTest, TerminationClearsTheRunningFlagOfEveryDownload)
{
    const QString path = platform::Container::pathInCaches(QStringLiteral("locationMovie.plist"));

    // No file: nothing is written.
    delegate->willTerminate(app.get());
    EXPECT_FALSE(QFile::exists(path));

    QVariantList records;
    for (int i = 0; i < 3; ++i) {
        records.append(QVariantMap {{QStringLiteral("Id"), qint64(100 + i)},
                                    {QStringLiteral("movieId"), QStringLiteral("m%1").arg(i)},
                                    {QStringLiteral("IsFinish"), i == 0},
                                    {QStringLiteral("IsDownLoad"), i != 1},
                                    {QStringLiteral("HaveLoad"), qint64(10 * i)},
                                    {QStringLiteral("TotalFileSize"), qint64(1000)}});
    }
    ASSERT_TRUE(platform::PropertyList::write(path, records));
    delegate->willTerminate(app.get());
    const auto rewritten = platform::PropertyList::readList(path);
    ASSERT_TRUE(rewritten.has_value());
    ASSERT_EQ(rewritten->size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVariantMap expected = records.at(i).toMap();
        expected.insert(QStringLiteral("IsDownLoad"), false);
        EXPECT_EQ(rewritten->at(i).toMap(), expected) << i;
    }

    ASSERT_TRUE(platform::PropertyList::write(path, QVariantList()));
    delegate->willTerminate(app.get());
    EXPECT_EQ(platform::PropertyList::readList(path), std::optional<QVariantList>(QVariantList()));

    // A file that is not a list is left as it is.
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a property list");
    broken.close();
    delegate->willTerminate(app.get());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not a property list"));
}

TEST_F(AppDelegateTest, ShareLinkIsTheStoredAddressEvenWhenEmpty)
{
    const QString builtIn = AppDelegate::shareLinkAddress();
    EXPECT_FALSE(builtIn.isEmpty());
    delegate->setUpAnalyticsAndShare();
    EXPECT_EQ(components::ShareKit::shared().linkAddress(components::ShareTarget::QQ), builtIn);
    platform::UserDefaults::standard().setObject(QStringLiteral("ShareUrl"), QString(""));
    EXPECT_EQ(AppDelegate::shareLinkAddress(), QString(""));
    delegate->setUpAnalyticsAndShare();
    EXPECT_EQ(components::ShareKit::shared().linkAddress(components::ShareTarget::WeChatTimeline), QString(""));
    platform::UserDefaults::standard().setObject(QStringLiteral("ShareUrl"), QStringLiteral("http://127.0.0.1/s"));
    EXPECT_EQ(AppDelegate::shareLinkAddress(), QStringLiteral("http://127.0.0.1/s"));
}
