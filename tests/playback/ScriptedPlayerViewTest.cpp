// The player view driven by the scripted player on the virtual clock: the playback control
// above it sees the outcomes exactly as the real player reports them, without media or waiting.

#include "playback/KVRPlayVideoView.h"
#include "tests/support/ScriptedMediaPlayer.h"

#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"
#include "resources/Images.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::ScriptedMediaPlayer;

namespace {

class ScriptedPlayerViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("CORVANTA_HOME", home.path().toUtf8());
        player.install();
        window.resize(375, 667);
        view = new KVRPlayVideoView(QRectF(0, 0, 375, 211), &window);
        using V = KVRPlayVideoView;
        auto record = [this](const QString &notice) { notices << notice; };
        QObject::connect(view, &V::prepared, view, [record] { record("didPrepared"); });
        QObject::connect(view, &V::failed, view, [record](const QString &m) { record("error " + m); });
        QObject::connect(view, &V::ended, view, [record] { record("playbackComplete"); });
        QObject::connect(view, &V::bufferingStarted, view, [record] { record("bufferingStart"); });
        QObject::connect(view, &V::bufferingProgress, view,
                         [record](int percent) { record("bufferingUpdate " + QString::number(percent)); });
        QObject::connect(view, &V::bufferingEnded, view, [record] { record("bufferingEnd"); });
        window.show();
        platform::testing::flush();
    }
    void TearDown() override
    {
        delete view;
        platform::testing::flush();
    }

    bool playButtonShows(const QString &image) const
    {
        return view->btnPlay()->imageForState(platform::StateNormal).toImage() == resources::image(image).toImage();
    }

    QTemporaryDir home;
    platform::VirtualClock clock;
    ScriptedMediaPlayer player;
    QStringList notices;
    QWidget window;
    KVRPlayVideoView *view = nullptr;
};

TEST_F(ScriptedPlayerViewTest, PreparedErrorPreparedCompleteOnTheVirtualClock)
{
    // The view sets the shared player up on its surface as soon as it exists.
    EXPECT_EQ(view->myMedia(), &player);
    EXPECT_EQ(player.carrierView(), view->VideoView());
    EXPECT_EQ(player.bufferSize(), 0x80000);

    // First source: prepared after 300 ms of loading.
    player.preparesWith(300, 90000);
    view->setDataUrl(QStringLiteral("http://127.0.0.1:9/a.m3u8"));
    EXPECT_EQ(player.count("setDataSource"), 1);
    EXPECT_EQ(player.dataSource(), QUrl("http://127.0.0.1:9/a.m3u8"));
    platform::testing::advance(299);
    EXPECT_THAT(notices, IsEmpty());
    platform::testing::advance(1);
    EXPECT_THAT(notices, ElementsAre("didPrepared"));
    EXPECT_TRUE(playButtonShows(QStringLiteral("全屏播放-暂停")));
    player.start();
    platform::testing::advance(5000);
    EXPECT_EQ(player.getCurrentPosition(), 5000);
    EXPECT_EQ(player.getDuration(), 90000);

    // It stalls, refills and then fails on the network.
    player.bufferingStartAfter(100);
    player.bufferingUpdateAfter(40, 200);
    player.bufferingEndAfter(300);
    player.failAfter(QStringLiteral("connection reset"), 1000);
    platform::testing::advance(300);
    EXPECT_EQ(player.getBufferProgress(), 100);
    EXPECT_EQ(player.getCurrentPosition(), 5100); // it stood still while it stalled
    platform::testing::advance(700);
    EXPECT_THAT(
        notices,
        ElementsAre("didPrepared", "bufferingStart", "bufferingUpdate 40", "bufferingEnd", "error connection reset"));
    EXPECT_FALSE(player.isPrepared());

    // The next source prepares, plays and completes.
    notices.clear();
    player.reset();
    player.preparesWith(50, 2000);
    player.completeAfter(10); // dropped: the preparation comes first and ends the old item's notices
    view->setDataUrl(QStringLiteral("http://127.0.0.1:9/b.m3u8"));
    platform::testing::advance(50);
    EXPECT_THAT(notices, ElementsAre("didPrepared"));
    player.start();
    player.completeAfter(2000);
    platform::testing::advance(1999);
    EXPECT_EQ(player.getCurrentPosition(), 1999);
    platform::testing::advance(1);
    EXPECT_THAT(notices, ElementsAre("didPrepared", "playbackComplete"));

    // The view made exactly these calls of the player on the way.
    EXPECT_EQ(player.count("setupPlayer"), 1);
    EXPECT_EQ(player.count("prepareAsync"), 2);

    // Released, the view tears the player down, which stops the item (off the main thread).
    player.clearCalls();
    view->setRelease();
    EXPECT_THAT(player.calls(), ElementsAre("unSetupPlayer"));
    EXPECT_FALSE(player.isPrepared());
    EXPECT_EQ(view->myMedia(), nullptr);
}

TEST_F(ScriptedPlayerViewTest, ANoticeAfterResetOrForADestroyedViewIsNeverDelivered)
{
    player.preparesWith(100);
    view->setDataUrl(QStringLiteral("http://127.0.0.1:9/a.m3u8"));
    player.reset(); // e.g. the user picked another episode before it opened
    platform::testing::advance(500);
    EXPECT_THAT(notices, IsEmpty());

    player.preparesWith(100);
    view->setDataUrl(QStringLiteral("http://127.0.0.1:9/a.m3u8"));
    delete view;
    view = nullptr;
    platform::testing::advance(500);
    EXPECT_THAT(notices, IsEmpty());
    EXPECT_FALSE(player.isSetUp());
}

} // namespace
