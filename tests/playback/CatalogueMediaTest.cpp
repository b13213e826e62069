// The local catalogue service's own sample media, played by the player over HTTP.

#include "components/player/MpvMediaPlayer.h"
#include "server/CatalogueServer.h"
#include "tests/playback/PlayerTestSupport.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using components::MediaPlayer;
using playertest::RecordingDelegate;
using playertest::waitUntil;

namespace {

class CatalogueMediaTest : public ::testing::Test
{
protected:
    // CORVANTA_HOME points at a fresh temporary directory before the server starts. start(0) must
    // return a positive number, and only after that is baseUrl() read.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("CORVANTA_HOME", home.path().toUtf8());
        ASSERT_GT(server.start(0), 0) << server.lastError();
        base = QString::fromStdString(server.baseUrl());
        carrier.resize(320, 180);
        player = playertest::mpvPlayer();
        ASSERT_NE(player, nullptr);
        // The "null" audio output lets playback run without a sound device.
        player->setAudioOutput(QStringLiteral("null"));
        ASSERT_TRUE(player->setupPlayer(&carrier, &delegate));
    }
    void TearDown() override
    {
        // The player is taken down before the server it reads from is stopped.
        player->reset();
        player->unSetupPlayer();
        server.stop();
    }

    // Clears the recorded notices first, so names() afterwards holds only this preparation's
    // outcome. Returns true once either didPrepared or error is recorded and false on timeout, so
    // callers still check which of the two came.
    bool prepare(const QString &path, int timeoutMs = 8000)
    {
        delegate.notices.clear();
        player->reset();
        player->setDataSource(QUrl(base + path));
        player->prepareAsync();
        return waitUntil([&] { return delegate.count("didPrepared") + delegate.count("error") > 0; }, timeoutMs);
    }

    QTemporaryDir home;
    corvanta::server::CatalogueServer server;
    QString base;
    QWidget carrier;
    RecordingDelegate delegate;
    components::MpvMediaPlayer *player = nullptr;
};

TEST_F(CatalogueMediaTest, SampleFilmsPlayAndSeek)
{
    struct Film
    {
        const char *path;
        qint64 durationMs;
    };
    for (const Film f : {Film {"/TundraStage/media/v01.mp4", 12000}, Film {"/TundraStage/media/v03.mp4", 30000}}) {
        SCOPED_TRACE(f.path);
        ASSERT_TRUE(prepare(f.path));
        ASSERT_EQ(delegate.names(), QStringList {"didPrepared"});
        EXPECT_NEAR(player->getDuration(), f.durationMs, 200);
        // Seeking to 600 ms before the end keeps each run short; for the 12000 ms film that is
        // 11400, and playbackComplete must then arrive within 5 seconds.
        player->seekTo(f.durationMs - 600);
        ASSERT_TRUE(delegate.waitFor("seekComplete"));
        player->start();
        ASSERT_TRUE(delegate.waitFor("playbackComplete", 5000));
        EXPECT_GT(player->surface()->frameCount(), 0u);
    }
    // A missing file still ends preparation, and error must be the only notice.
    ASSERT_TRUE(prepare("/TundraStage/media/none.mp4"));
    EXPECT_EQ(delegate.names(), QStringList {"error"});
}

TEST_F(CatalogueMediaTest, ThrottledFilmBuffers)
{
    // The film carries about 40 KB a second; it arrives at a third of that.
    delegate.probe = [&](const QString &name) {
        // Pausing on bufferingStart and resuming on bufferingEnd follows the starved stream; the
        // test then needs both notices, in that order, and no error.
        if (name == "bufferingStart")
            player->pause();
        else if (name == "bufferingEnd")
            player->start();
    };
    ASSERT_TRUE(prepare("/TundraStage/media/v01.mp4?throttle=15000", 10000));
    ASSERT_EQ(delegate.names(), QStringList {"didPrepared"});
    player->start();
    ASSERT_TRUE(delegate.waitFor("bufferingStart", 10000));
    ASSERT_TRUE(delegate.waitFor("bufferingEnd", 15000));
    EXPECT_LT(delegate.names().indexOf("bufferingStart"), delegate.names().indexOf("bufferingEnd"));
    EXPECT_EQ(delegate.count("error"), 0);
}

TEST_F(CatalogueMediaTest, LiveChannelPlays)
{
    ASSERT_TRUE(prepare("/TundraStage/live/11/index.m3u8"));
    ASSERT_EQ(delegate.names(), QStringList {"didPrepared"});
    // before is taken after preparation, so frames drawn earlier don't count toward the more than
    // ten required within 5 seconds.
    const quint64 before = player->surface()->frameCount();
    player->start();
    EXPECT_TRUE(waitUntil([&] { return player->surface()->frameCount() > before + 10; }, 5000));
    EXPECT_EQ(delegate.count("error"), 0);
}

} // namespace
