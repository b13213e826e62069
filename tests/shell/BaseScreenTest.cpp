#include "shell/KVRBaseViewController.h"
#include "shell/ReplyGuard.h"
#include "tests/shell/ShellFixture.h"

#include "components/share/ShareKit.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/TestSupport.h"
#include "service/AppSettings.h"

#include <QFile>

using components::ShareTarget;

namespace {
class BaseScreenTest : public ShellFixture
{};
} // namespace

TEST_F(BaseScreenTest, ShareSheetTargetsFollowTheFeatureSwitch)
{
    const struct
    {
        std::optional<QString> value;
        QList<ShareTarget> targets;
    } cases[] = {
        {std::nullopt, {ShareTarget::SinaWeibo, ShareTarget::WeChatTimeline}},
        {QStringLiteral("0"), {ShareTarget::SinaWeibo, ShareTarget::WeChatTimeline}},
        {QStringLiteral("1"), {ShareTarget::SinaWeibo, ShareTarget::QZone, ShareTarget::WeChatTimeline}},
        {QStringLiteral("yes"), {ShareTarget::SinaWeibo, ShareTarget::QZone, ShareTarget::WeChatTimeline}},
    };
    for (const auto &c : cases) {
        AppSettings::setText(SettingsKey::IOSDownLoad, c.value);
        EXPECT_EQ(KVRBaseViewController::shareSheetTargets(), c.targets)
            << c.value.value_or(QStringLiteral("<absent>")).toStdString();
    }

    launch();
    KVRBaseViewController screen;
    screen.view();
    screen.shareWithQQorWechatWithHorizontal(false, QStringLiteral("分享"), QImage());
    EXPECT_NE(components::ShareKit::shared().shareSheet(), nullptr);
    components::ShareKit::shared().dismissShareSheet();
}

TEST_F(BaseScreenTest, IsWiFiIsOnAndStoredOnAFreshInstallation)
{
    KVRBaseViewController screen;
    EXPECT_FALSE(platform::UserDefaults::standard().contains(QStringLiteral("isWiFi")));
    EXPECT_TRUE(screen.isWiFi());
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(QStringLiteral("isWiFi")).toString(),
              QStringLiteral("1"));
    screen.setIsWiFi(false);
    EXPECT_FALSE(screen.isWiFi());
}

TEST_F(BaseScreenTest, SharedItemsListKeepsEachItemOnce)
{
    KVRBaseViewController screen;
    const QString path = platform::Container::pathInCaches(QStringLiteral("Share.plist"));
    EXPECT_TRUE(screen.writeAndReadHistoryShareToFile(QVariant()).isEmpty());
    EXPECT_TRUE(QFile::exists(path)); // created, empty

    const QVariantMap first {{QStringLiteral("Id"), QStringLiteral("7")},
                             {QStringLiteral("Name"), QStringLiteral("甲")}};
    const QVariantMap second {{QStringLiteral("Id"), QStringLiteral("8")}};
    screen.writeAndReadHistoryShareToFile(first);
    screen.writeAndReadHistoryShareToFile(first);
    const QVariantList list = screen.writeAndReadHistoryShareToFile(second);
    EXPECT_EQ(list, (QVariantList {first, second}));
    EXPECT_EQ(platform::PropertyList::readList(path), std::optional<QVariantList>(QVariantList {first, second}));
    EXPECT_EQ(screen.writeAndReadHistoryShareToFile(QVariant()), (QVariantList {first, second}));
}

TEST_F(BaseScreenTest, ScreensAreWhitePortraitAndShowTheirPopups)
{
    launch();
    KVRBaseViewController screen;
    EXPECT_EQ(screen.view()->backgroundColor(), QColor(Qt::white));
    EXPECT_FALSE(screen.shouldAutorotate());
    EXPECT_EQ(screen.supportedInterfaceOrientations(), platform::OrientationMaskPortrait);
    EXPECT_TRUE(screen.shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation::Portrait));
    EXPECT_FALSE(screen.shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation::LandscapeRight));

    screen.showLoading();
    EXPECT_NE(platform::ProgressDisplay::spinnerOf(screen.view()), nullptr);
    screen.hiddenLoading();
    platform::testing::advance(platform::ProgressDisplay::kFadeMs + 10);
    EXPECT_EQ(platform::ProgressDisplay::spinnerOf(screen.view()), nullptr);

    screen.showSuccess(QStringLiteral("收藏成功"));
    ASSERT_NE(platform::ProgressDisplay::currentMessage(), nullptr);
    EXPECT_EQ(platform::ProgressDisplay::currentMessage()->mode(), platform::ProgressDisplay::Mode::Success);
    screen.showError(QStringLiteral("请求失败"));
    EXPECT_EQ(platform::ProgressDisplay::currentMessage()->text(), QStringLiteral("请求失败"));
}

TEST_F(BaseScreenTest, ReplyGuardRunsOnlyForALivingScreenAndShowsFailures)
{
    launch();
    struct Case
    {
        bool success;
        bool screenGone;
        int done;
        int always;
        QString popup;
    };
    const Case cases[] = {
        {true, false, 1, 1, QString()},
        {false, false, 0, 1, QStringLiteral("网络异常")},
        {true, true, 0, 0, QString()},
        {false, true, 0, 0, QString()},
    };
    for (const Case &c : cases) {
        if (auto *shown = platform::ProgressDisplay::currentMessage())
            shown->dismiss(false);
        auto *screen = new KVRBaseViewController;
        int done = 0, always = 0;
        QJsonObject seen;
        auto completion = shell::screenReply<QJsonObject>(
            screen, [&](const QJsonObject &reply) { ++done, seen = reply; }, [&] { ++always; });
        if (c.screenGone)
            delete screen;
        completion(c.success, QJsonObject {{QStringLiteral("Code"), 200}},
                   c.success ? OptionalText() : OptionalText(QStringLiteral("网络异常")));
        EXPECT_EQ(done, c.done) << c.success << c.screenGone;
        EXPECT_EQ(always, c.always) << c.success << c.screenGone;
        if (c.done) {
            EXPECT_EQ(seen.value(QStringLiteral("Code")).toInt(), 200);
        }
        auto *message = platform::ProgressDisplay::currentMessage();
        if (c.popup.isEmpty()) {
            EXPECT_TRUE(message == nullptr || message->mode() != platform::ProgressDisplay::Mode::Error);
        } else {
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text(), c.popup);
        }
        if (!c.screenGone)
            delete screen;
    }
}
