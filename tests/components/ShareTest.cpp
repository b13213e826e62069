#include "components/analytics/Analytics.h"
#include "components/share/ShareKit.h"
#include "components/share/ShareSheet.h"
#include "tests/components/Support.h"
#include "tests/support/TestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/ViewController.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using components::ShareKit;
using components::ShareResponse;
using components::ShareTarget;

namespace {

QStringList outboxFiles(const ShareKit &kit)
{
    return QDir(kit.outboxFolder()).entryList(QDir::Files, QDir::Name);
}

QJsonObject readPost(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

class RecordingShareDelegate : public components::ShareDelegate
{
public:
    void didCloseShareScreen(int kind) override { closed.append(kind); }
    QList<int> closed;
};

platform::ViewController *rootScreen()
{
    return platform::Application::shared()->keyWindow()->rootViewController();
}

} // namespace

TEST(ShareKitTest, DirectPostCompletesWith200AndLandsInTheOutbox)
{
    testsupport::TempHome home;
    platform::VirtualClock clock;
    ShareKit kit;
    kit.setWeChat(QStringLiteral("wx0123456789abcdef"), QStringLiteral("0123456789abcdef0123456789abcdef"),
                  QStringLiteral("http://127.0.0.1/download"));
    QImage poster(40, 30, QImage::Format_RGB32);
    poster.fill(QColor(10, 200, 30));

    std::optional<ShareResponse> response;
    kit.postSNS({ShareTarget::WeChatSession}, QStringLiteral("我在Corvanta看了《山》"), poster, nullptr,
                [&](const ShareResponse &r) { response = r; });
    EXPECT_FALSE(response) << "completes on the main queue, not inside the call";
    clock.runPending();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->responseCode, 200);
    EXPECT_TRUE(response->outboxFile.startsWith(home.path()));

    const QJsonObject post = readPost(response->outboxFile);
    EXPECT_EQ(post.value(QStringLiteral("target")).toString(), QStringLiteral("wxsession"));
    EXPECT_EQ(post.value(QStringLiteral("text")).toString(), QStringLiteral("我在Corvanta看了《山》"));
    EXPECT_EQ(post.value(QStringLiteral("url")).toString(), QStringLiteral("http://127.0.0.1/download"));
    const QImage stored(QDir(kit.outboxFolder()).filePath(post.value(QStringLiteral("image")).toString()));
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), poster.size());
    EXPECT_EQ(stored.pixelColor(5, 5), QColor(10, 200, 30));
    // Nothing secret goes into the outbox.
    QFile raw(response->outboxFile);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("0123456789abcdef0123456789abcdef"));

    // A second post without an image is a file of its own, with no picture.
    kit.postSNS({ShareTarget::SinaWeibo}, QStringLiteral("文字"), QImage(), nullptr,
                [&](const ShareResponse &r) { response = r; });
    clock.runPending();
    EXPECT_EQ(response->responseCode, 200);
    EXPECT_TRUE(readPost(response->outboxFile).value(QStringLiteral("image")).isNull());
    EXPECT_FALSE(readPost(response->outboxFile).contains(QStringLiteral("url")));
    EXPECT_EQ(outboxFiles(kit).size(), 3); // two posts, one picture
}

TEST(ShareKitTest, PostThatCannotBeStoredIsNotReportedAsSuccess)
{
    testsupport::TempHome home;
    platform::VirtualClock clock;
    ShareKit kit;
    struct Case
    {
        const char *name;
        QList<ShareTarget> targets;
        int code;
    } cases[] = {
        {"no target", {}, 400},
        {"two targets", {ShareTarget::QQ, ShareTarget::QZone}, 400},
    };
    for (const Case &c : cases) {
        int code = 0;
        kit.postSNS(c.targets, QStringLiteral("x"), QImage(), nullptr,
                    [&](const ShareResponse &r) { code = r.responseCode; });
        clock.runPending();
        EXPECT_EQ(code, c.code) << c.name;
    }
    EXPECT_TRUE(outboxFiles(kit).isEmpty());

    // The outbox cannot be made: a plain file stands where its folder would be.
    QDir().mkpath(QFileInfo(kit.outboxFolder()).absolutePath());
    QFile blocker(kit.outboxFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    int code = 0;
    kit.postSNS({ShareTarget::QQ}, QStringLiteral("x"), QImage(), nullptr,
                [&](const ShareResponse &r) { code = r.responseCode; });
    clock.runPending();
    EXPECT_EQ(code, 500);
}

TEST(ShareKitTest, OpenAddressesAreAcceptedOnlyForTheNetworksSetUp)
{
    ShareKit kit;
    EXPECT_FALSE(kit.handleOpenURL(QUrl(QStringLiteral("wx0123456789abcdef://platformId=wechat"))));
    kit.setQQ(QStringLiteral("1104873625"), QStringLiteral("Kq7Zt3LmW9xYb2Np"), QString());
    kit.setWeChat(QStringLiteral("wx0123456789abcdef"), QStringLiteral("0123456789abcdef0123456789abcdef"), QString());
    struct Case
    {
        const char *url;
        bool handled;
    } cases[] = {
        {"wx0123456789abcdef://platformId=wechat", true},
        {"WX0123456789ABCDEF://oauth", true},
        {"tencent1104873625://response", true},
        {"tencent9999999999://response", false},
        {"wxffffffffffffffff://platformId=wechat", false},
        {"http://127.0.0.1/", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kit.handleOpenURL(QUrl(QString::fromLatin1(c.url))), c.handled) << c.url;
}

TEST(ShareSheetTest, SheetPostsThePickedTargetAndReportsItsClosing)
{
    testsupport::TempHome home;
    platform::VirtualClock clock;
    ShareKit kit;
    RecordingShareDelegate delegate;
    const QList<ShareTarget> targets {ShareTarget::SinaWeibo, ShareTarget::QZone, ShareTarget::WeChatTimeline};

    kit.presentShareSheet(rootScreen(), components::applicationKey(), QStringLiteral("分享"), QImage(), targets,
                          &delegate);
    auto *sheet = qobject_cast<components::ShareSheet *>(kit.shareSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->window(), platform::Application::shared()->keyWindow());
    EXPECT_EQ(sheet->targets(), targets);

    // Tap the QQ Zone button where it is drawn.
    QWidget *zone = nullptr;
    for (QWidget *child : sheet->findChildren<QWidget *>())
        if (child->accessibleName() == components::shareTargetTitle(ShareTarget::QZone))
            zone = child;
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(zone->isVisible());
    QTest::mouseClick(zone, Qt::LeftButton, {}, zone->rect().center());
    clock.runPending();
    EXPECT_EQ(kit.shareSheet(), nullptr);
    EXPECT_EQ(delegate.closed, QList<int> {components::ShareSheetScreen});
    const QStringList files = outboxFiles(kit);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(readPost(QDir(kit.outboxFolder()).filePath(files.first())).value(QStringLiteral("target")).toString(),
              QStringLiteral("qzone"));

    // Cancelling posts nothing; a sheet without a delegate closes silently.
    kit.presentShareSheet(rootScreen(), QString(), QStringLiteral("分享"), QImage(), targets, &delegate);
    // A tap on the dimmed part above the panel cancels.
    QTest::mouseClick(kit.shareSheet(), Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(kit.shareSheet(), nullptr);
    kit.presentShareSheet(rootScreen(), QString(), QStringLiteral("分享"), QImage(), targets, nullptr);
    kit.dismissShareSheet();
    clock.runPending();
    EXPECT_EQ(delegate.closed.size(), 2);
    EXPECT_EQ(outboxFiles(kit).size(), 1);
}

TEST(ShareSheetTest, SheetOfAScreenThatGoesAwayLeavesWithoutNotice)
{
    testsupport::TempHome home;
    ShareKit kit;
    RecordingShareDelegate delegate;
    auto *screen = new platform::View(platform::Application::shared()->keyWindow()->rootViewController()->view());
    kit.presentShareSheet(screen, QString(), QStringLiteral("分享"), QImage(), {ShareTarget::QQ}, &delegate);
    ASSERT_NE(kit.shareSheet(), nullptr);
    delete screen;
    EXPECT_EQ(kit.shareSheet(), nullptr);
    EXPECT_TRUE(delegate.closed.isEmpty());
}
