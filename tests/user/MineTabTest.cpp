#include "tests/user/UserFixture.h"

#include "user/DisclaimerViewController.h"
#include "user/MineCollectController.h"
#include "user/MineRouter.h"
#include "user/MineViewController.h"
#include "user/RecentViewController.h"
#include "user/SettingsViewController.h"
#include "user/SystemMessagesViewController.h"

#include "components/share/ShareKit.h"
#include "service/AppSettings.h"
#include "service/KVRSharedManager.h"

#include "platform/lists/TableView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <vector>

namespace {

struct Opened
{
    MineDestination destination;
    QString shareText;
};

// Records what the screen asks for instead of opening it.
class RecordingRouter : public MineRouter
{
public:
    explicit RecordingRouter(std::vector<Opened> *log)
        : m_log(log)
    {}
    void open(platform::ViewController *, MineDestination destination, const QString &shareText) override
    {
        m_log->push_back({destination, shareText});
    }

private:
    std::vector<Opened> *m_log;
};

class MineTabTest : public UserFixture
{
protected:
    void TearDown() override
    {
        components::ShareKit::shared().dismissShareSheet();
        KVRSharedManager::startManger()->setNetworkStatus(NetworkUnknown);
        UserFixture::TearDown();
    }

    // The personal tab as the tab shell holds it, with the tab bar's unread dot.
    void showInTabs()
    {
        mine = new MineViewController;
        tabs = new platform::TabBarController;
        tabs->setViewControllers({new platform::NavigationController(mine)});
        tabDot = new platform::Label(QRectF(300, 2, 7, 7));
        tabDot->setTag(MineViewController::kDotTag);
        tabDot->setHidden(true);
        tabs->tabBar()->addSubview(tabDot);
        app->keyWindow()->setRootViewController(tabs);
        platform::testing::advance(0);
    }
    QWidget *rowDot()
    {
        platform::TableViewCell *cell = mine->tableview()->cellForRow({1, 2});
        return cell ? cell->viewWithTag(MineViewController::kDotTag) : nullptr;
    }

    MineViewController *mine = nullptr;
    platform::TabBarController *tabs = nullptr;
    platform::Label *tabDot = nullptr;
};

} // namespace

TEST(MineMenu, RowsAndDestinations)
{
    struct Case
    {
        int section, row;
        const char *title, *image, *detail;
        MineDestination destination;
    };
    const Case cases[] = {
        {0, 0, "最近观看", "观看记录", "", MineDestination::RecentHistory},
        {1, 0, "我的收藏", "我的-我的收藏", "", MineDestination::Favourites},
        {1, 1, "分享出去", "我的-分享出去", "这么好的软件，分享出去吧！", MineDestination::ShareApp},
        {1, 2, "系统消息", "我的-系统消息", "", MineDestination::Messages},
        {1, 3, "设置", "我的-设置", "", MineDestination::Settings},
    };
    // The menu is exactly the table above: its sections, their rows, nothing past them.
    std::map<int, int> rowsIn;
    for (const Case &c : cases)
        ++rowsIn[c.section];
    EXPECT_EQ(MineMenu::numberOfSections(), int(rowsIn.size()));
    for (const auto &[section, rows] : rowsIn) {
        EXPECT_EQ(MineMenu::numberOfRows(section), rows) << section;
        EXPECT_FALSE(MineMenu::row(section, rows)) << section;
    }
    EXPECT_FALSE(MineMenu::row(MineMenu::numberOfSections(), 0));
    EXPECT_FALSE(MineMenu::row(1, -1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const std::optional<MineMenuRow> row = MineMenu::row(c.section, c.row);
        ASSERT_TRUE(row);
        EXPECT_STREQ(row->title, c.title);
        EXPECT_STREQ(row->image, c.image);
        EXPECT_STREQ(row->detail, c.detail);
        EXPECT_EQ(row->destination, c.destination);
    }
}

TEST(MineMenu, ShareTextAndBanner)
{
    const std::optional<QString> none;
    EXPECT_EQ(MineMenu::shareText(QStringLiteral("好片"), QStringLiteral("http://a/b")),
              QStringLiteral("好片!http://a/b"));
    EXPECT_EQ(MineMenu::shareText(none, QStringLiteral("u")), QStringLiteral("(null)!u"));
    EXPECT_EQ(MineMenu::shareText(QStringLiteral("c"), none), QStringLiteral("c!(null)"));
    EXPECT_EQ(MineMenu::shareText(QString(""), QString("")), QStringLiteral("!"));

    EXPECT_EQ(MineMenu::bannerShown(NetworkNone), true);
    EXPECT_EQ(MineMenu::bannerShown(NetworkCellular), false);
    EXPECT_EQ(MineMenu::bannerShown(NetworkWiFi), false);
    EXPECT_EQ(MineMenu::bannerShown(NetworkUnknown), std::nullopt);
}

// Every row and the bar button ask for their destination; the share row carries the stored
// texts; the table is reloaded after each tap.
TEST_F(MineTabTest, TapsOpenTheirDestinations)
{
    AppSettings::setText(SettingsKey::ShareContent, QStringLiteral("快来看"));
    AppSettings::setText(SettingsKey::ShareUrl, QStringLiteral("http://x/app"));
    showInTabs();
    std::vector<Opened> log;
    mine->setRouter(std::make_unique<RecordingRouter>(&log));

    const platform::IndexPath rows[] = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}};
    for (const platform::IndexPath &path : rows)
        mine->tableview()->tapRow(path);
    platform::testing::tap(mine->leftButton());
    platform::testing::advance(0);

    // Each row, then the bar button.
    ASSERT_EQ(log.size(), std::size(rows) + 1);
    const MineDestination expected[]
        = {MineDestination::RecentHistory, MineDestination::Favourites, MineDestination::ShareApp,
           MineDestination::Messages,      MineDestination::Settings,   MineDestination::Disclaimer};
    for (size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i].destination, expected[i]) << i;
    EXPECT_EQ(log[2].shareText, QStringLiteral("快来看!http://x/app"));
    EXPECT_FALSE(mine->tableview()->indexPathForSelectedRow());

    EXPECT_EQ(mine->leftButton()->currentTitle(), QStringLiteral("声明"));
    EXPECT_EQ(platform::testing::textOf(mine->tableview()->cellForRow({1, 1})->detailTextLabel()),
              QStringLiteral("这么好的软件，分享出去吧！"));
}

// The real router pushes the history and favourites screens and shows the share sheet.
TEST_F(MineTabTest, RouterPushesScreensAndSharesTheApplication)
{
    showInTabs();
    platform::NavigationController *navigation = mine->navigationController();
    MineRouter router;

    struct Case
    {
        MineDestination destination;
        std::function<bool(platform::ViewController *)> pushed;
    };
    const Case cases[] = {
        {MineDestination::RecentHistory, [](auto *top) { return qobject_cast<RecentViewController *>(top); }},
        {MineDestination::Favourites, [](auto *top) { return qobject_cast<MineCollectController *>(top); }},
        {MineDestination::Settings, [](auto *top) { return qobject_cast<SettingsViewController *>(top); }},
        {MineDestination::Messages, [](auto *top) { return qobject_cast<SystemMessagesViewController *>(top); }},
        {MineDestination::Disclaimer, [](auto *top) { return qobject_cast<DisclaimerViewController *>(top); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.destination));
        router.open(mine, c.destination, {});
        platform::testing::advance(1000);
        EXPECT_EQ(navigation->viewControllers().size(), 2);
        EXPECT_TRUE(c.pushed(navigation->topViewController()));
        navigation->popToRootViewController(false);
        platform::testing::advance(1000);
    }

    router.open(mine, MineDestination::ShareApp, QStringLiteral("c!u"));
    QWidget *sheet = components::ShareKit::shared().shareSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(navigation->viewControllers().size(), 1);
}

// The banner follows the network status, also while the tab is not on screen; an unknown
// status changes nothing.
TEST_F(MineTabTest, NoNetworkBannerMovesTheMenuDown)
{
    KVRSharedManager::startManger()->setNetworkStatus(NetworkNone);
    showInTabs();
    EXPECT_EQ(appSlots.netDelegateMine(), mine);
    EXPECT_EQ(appSlots.pushDelegate(), mine);
    ASSERT_TRUE(mine->promptsview());
    EXPECT_EQ(mine->top(), 40);
    EXPECT_EQ(mine->tableview()->frame().top(), 40);
    EXPECT_EQ(mine->promptsview()->parentWidget(), mine->view());

    struct Step
    {
        AppNetworkStatus status;
        bool banner;
        qreal top;
    };
    const Step steps[] = {
        {NetworkWiFi, false, 0},    {NetworkUnknown, false, 0},  {NetworkNone, true, 40},
        {NetworkUnknown, true, 40}, {NetworkCellular, false, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(int(step.status));
        appSlots.netDelegateMine()->updateNet(step.status);
        EXPECT_EQ(mine->top(), step.top);
        EXPECT_EQ(mine->tableview()->frame().top(), step.top);
        EXPECT_EQ(mine->promptsview()->parentWidget() == mine->view(), step.banner);
    }
}

// The messages row's dot copies the tab bar's dot when the screen is shown, on a stored-message
// notice and after every tap; no other row shows one.
TEST_F(MineTabTest, MessagesRowDotFollowsTheTabDot)
{
    showInTabs();
    std::vector<Opened> log;
    mine->setRouter(std::make_unique<RecordingRouter>(&log));
    ASSERT_TRUE(rowDot());
    EXPECT_TRUE(rowDot()->isHidden());
    EXPECT_EQ(rowDot()->geometry(),
              QRect(qRound(0.875 * mine->tableview()->width()),
                    qRound(mine->tableview()->rectForRow({1, 2}).height() / 2 - 3.5), 7, 7));

    tabDot->setHidden(false);
    EXPECT_TRUE(rowDot()->isHidden()); // not yet told
    appSlots.pushDelegate()->updateMessage();
    EXPECT_FALSE(rowDot()->isHidden());

    tabDot->setHidden(true);
    mine->tableview()->tapRow({0, 0});
    EXPECT_TRUE(rowDot()->isHidden());

    tabDot->setHidden(false);
    mine->navigationController()->pushViewController(new platform::ViewController, false);
    mine->navigationController()->popViewController(false);
    platform::testing::advance(0);
    EXPECT_FALSE(rowDot()->isHidden());
    for (const platform::IndexPath path : {platform::IndexPath {0, 0}, platform::IndexPath {1, 0},
                                           platform::IndexPath {1, 1}, platform::IndexPath {1, 3}}) {
        QWidget *dot = mine->tableview()->cellForRow(path)->viewWithTag(MineViewController::kDotTag);
        EXPECT_TRUE(!dot || dot->isHidden()) << path.section << "," << path.row;
    }
}
