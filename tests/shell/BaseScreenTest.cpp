#include "shell/KVRBaseViewController.h"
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
