#include "components/player/MpvMediaPlayer.h"
#include "tests/playback/PlayerTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using components::MediaPlayer;
using playertest::mediaPath;
using playertest::RecordingDelegate;
using ::testing::ElementsAre;

namespace {

// libmpv plays in real time, and a loaded two-core machine can take many times longer than a quiet
// one to open a file; every wait here ends as soon as what it waits for happens, so the deadline is
// generous.
constexpr int kMediaDeadlineMs = 60000;

bool waitUntil(const std::function<bool()> &done, int ms = kMediaDeadlineMs)
{
    return playertest::waitUntil(done, ms);
}

bool waitFor(RecordingDelegate &delegate, const QString &name)
{
    return delegate.waitFor(name, kMediaDeadlineMs);
}

class MediaPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("CORVANTA_HOME", home.path().toUtf8());
        carrier = std::make_unique<QWidget>();
        carrier->resize(160, 90);
        player = playertest::mpvPlayer();
        ASSERT_NE(player, nullptr);
        player->setAudioOutput(QStringLiteral("null"));
        player->setBufferSize(MediaPlayer::defaultBufferSize);
        ASSERT_TRUE(player->setupPlayer(carrier.get(), &delegate));
        delegate.notices.clear();
    }

    void TearDown() override
    {
        player->reset();
        player->unSetupPlayer();
    }

    void prepareFile(const QString &name)
    {
        player->setDataSource(QUrl::fromLocalFile(mediaPath(name)));
        player->prepareAsync();
    }

    // Waits until one of the preparation's two outcomes has been reported.
    bool waitPrepared()
    {
        return waitUntil([&] { return delegate.count("didPrepared") + delegate.count("error") > 0; });
    }

    QTemporaryDir home;
    std::unique_ptr<QWidget> carrier;
    RecordingDelegate delegate;
    components::MpvMediaPlayer *player = nullptr;
};

TEST_F(MediaPlayerTest, SetUpAsksForPreferencesAndDrawsIntoTheCarrier)
{
    components::MpvMediaPlayer *p = player;
    EXPECT_EQ(MediaPlayer::sharedInstance(), p);
    RecordingDelegate other;
    QWidget second;
    second.resize(100, 50);
    second.show();
    ASSERT_TRUE(p->setupPlayer(&second, &other));
    ASSERT_EQ(other.notices.size(), 2);
    EXPECT_EQ(other.notices[0].name, "setupManagerPreference");
    EXPECT_EQ(other.notices[1].name, "setupPlayerPreference");
    // The surface lies under the carrier's own children and lets touches through.
    ASSERT_NE(p->surface(), nullptr);
    EXPECT_EQ(p->surface()->parentWidget(), &second);
    EXPECT_EQ(p->surface()->geometry(), second.rect());
    EXPECT_TRUE(p->surface()->testAttribute(Qt::WA_TransparentForMouseEvents));
    second.resize(120, 60);
    EXPECT_EQ(p->surface()->geometry(), QRect(0, 0, 120, 60));
    // The earlier carrier got rid of its surface.
    EXPECT_TRUE(carrier->findChildren<components::VideoSurface *>().isEmpty());
}

TEST_F(MediaPlayerTest, PreparesHoldsOnTheFirstFrameThenPlays)
{
    prepareFile("clip3s.mp4");
    // Every preparation asks for the preferences first (the title page shows its spinner).
    ASSERT_EQ(delegate.notices.size(), 1);
    EXPECT_EQ(delegate.notices[0].name, "setupPlayerPreference");
    ASSERT_TRUE(waitPrepared());
    EXPECT_THAT(delegate.names(), ElementsAre("didPrepared"));
    EXPECT_TRUE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NEAR(player->getDuration(), 3000, 100);
    EXPECT_EQ(player->getBufferProgress(), 100);

    // The first frame is drawn while the player holds still.
    components::VideoSurface *surface = player->surface();
    ASSERT_TRUE(waitUntil([&] { return surface->frameCount() > 0; }));
    const QImage first = surface->currentImage();
    ASSERT_FALSE(first.isNull());
    EXPECT_NE(first.pixel(first.width() / 4, first.height() / 3) & 0xffffff, 0u);
    EXPECT_EQ(player->getCurrentPosition(), 0);

    player->start();
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(waitUntil([&] { return player->getCurrentPosition() >= 500; }));
    EXPECT_GT(surface->frameCount(), 5u);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    const qint64 held = player->getCurrentPosition();
    EXPECT_LT(held, 3000);
}

// Steady playback shows frames without waking the main thread for libmpv's events each time: the
// position is not reported with every frame but asked for when it is read, and moved on by the
// clock meanwhile; paused, it holds.
TEST_F(MediaPlayerTest, SteadyPlaybackTakesNoEventsWithItsFrames)
{
    prepareFile("clip3s.mp4");
    ASSERT_TRUE(waitPrepared());
    components::VideoSurface *surface = player->surface();
    player->start();
    ASSERT_TRUE(waitUntil([&] { return surface->frameCount() >= 3; }));
    const quint64 wakeups = player->eventWakeups(), frames = surface->frameCount();
    ASSERT_TRUE(waitUntil([&] { return surface->frameCount() >= frames + 12; }));
    EXPECT_LE(player->eventWakeups() - wakeups, 3u) << "over 12 frames";

    const qint64 read = player->getCurrentPosition(); // asks libmpv, and moves on meanwhile
    EXPECT_GT(read, 0);
    ASSERT_TRUE(waitUntil([&] { return player->getCurrentPosition() > read + 200; }));
    player->pause();
    const qint64 held = player->getCurrentPosition();
    EXPECT_GT(held, read);
    EXPECT_LE(held, player->getDuration());
    const quint64 shown = surface->frameCount();
    waitUntil([&] { return surface->frameCount() > shown + 2; }, 300); // any report still on its way
    EXPECT_EQ(player->getCurrentPosition(), held);
}

TEST_F(MediaPlayerTest, SeeksToAPositionAndPlaysToTheEnd)
{
    prepareFile("clip3s.mp4");
    ASSERT_TRUE(waitPrepared());
    player->seekTo(2000);
    ASSERT_TRUE(waitFor(delegate, "seekComplete"));
    EXPECT_NEAR(player->getCurrentPosition(), 2000, 100);
    EXPECT_NEAR(delegate.notices.last().arg.toLongLong(), 2000, 100);

    player->start();
    ASSERT_TRUE(waitFor(delegate, "playbackComplete"));
    EXPECT_THAT(delegate.names(), ElementsAre("didPrepared", "seekComplete", "playbackComplete"));
    EXPECT_FALSE(player->isPlaying());
}

// What the title page reads at the prepared notice is known by then: the item's length, and
// whether it can seek (one that cannot says so through its notice, and stays where it is).
TEST_F(MediaPlayerTest, LengthAndSeekingAreKnownAtThePreparedNotice)
{
    playertest::MediaServer server;
    struct Case
    {
        const char *label;
        QUrl source;
        bool seekable;
    };
    const Case cases[] = {
        {"file", QUrl::fromLocalFile(mediaPath("clip3s.mp4")), true},
        {"served without ranges", QUrl(server.baseUrl() + "/media/clip3s.mp4?noranges=1"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        player->reset();
        delegate.notices.clear();
        qint64 lengthAtNotice = -1;
        delegate.probe = [&](const QString &name) {
            if (name != "didPrepared")
                return;
            lengthAtNotice = player->getDuration();
            player->seekTo(1000);
        };
        player->setDataSource(c.source);
        player->prepareAsync();
        ASSERT_TRUE(waitFor(delegate, c.seekable ? "seekComplete" : "notSeekable"))
            << delegate.names().join(',').toStdString();
        delegate.probe = nullptr;
        EXPECT_NEAR(lengthAtNotice, 3000, 100);
        EXPECT_NEAR(delegate.notices.last().arg.toLongLong(), 1000, c.seekable ? 100 : 0);
        EXPECT_NEAR(player->getCurrentPosition(), c.seekable ? 1000 : 0, 100);
        EXPECT_EQ(delegate.count("seekComplete") + delegate.count("notSeekable"), 1);
    }
}

TEST_F(MediaPlayerTest, ControlsBeforePreparationDoNothing)
{
    player->start();
    player->seekTo(1000);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->getCurrentPosition(), 0);
    EXPECT_EQ(player->getDuration(), 0);
    // Without a source, preparing fails through the error notice, not silently.
    player->prepareAsync();
    ASSERT_TRUE(waitPrepared());
    EXPECT_THAT(delegate.names(), ElementsAre("error"));
}

struct BadSource
{
    const char *label;
    std::function<void(MediaPlayer *, int closedPort)> give;
};

TEST_F(MediaPlayerTest, SourcesThatCannotPlayEndInOneErrorNotice)
{
    playertest::MediaServer server;
    int closedPort = 0;
    {
        playertest::MediaServer gone;
        closedPort = gone.port();
    }
    const QString base = server.baseUrl();
    const std::vector<BadSource> cases = {
        {"missing file", [](MediaPlayer *p, int) { p->setDataSource(QUrl::fromLocalFile(mediaPath("nope.mp4"))); }},
        {"not media",
         [](MediaPlayer *p, int) { p->setDataSource(QUrl::fromLocalFile(QStringLiteral(PLAYER_TEST_MEDIA))); }},
        {"http 404", [base](MediaPlayer *p, int) { p->setDataSource(QUrl(base + "/media/nope.mp4")); }},
        {"refused",
         [](MediaPlayer *p, int port) {
             p->setDataSource(QUrl(QStringLiteral("http://127.0.0.1:%1/a.mp4").arg(port)));
         }},
        {"playlist naming a local file", [base](MediaPlayer *p, int) { p->setDataSource(QUrl(base + "/local.m3u")); }},
        {"other scheme", [](MediaPlayer *p, int) { p->setDataSource(QUrl("ytdl://example")); }},
        {"empty segment list", [](MediaPlayer *p, int) { p->setDataSegmentsSource(mediaPath("segments"), {}); }},
        {"segment outside the folder",
         [](MediaPlayer *p, int) { p->setDataSegmentsSource(mediaPath("segments"), {"../clip3s.mp4"}); }},
        {"missing segment",
         [](MediaPlayer *p, int) {
             p->setDataSegmentsSource(mediaPath("segments"), {"seg0.mp4", "none.mp4"});
         }},
    };
    for (const BadSource &c : cases) {
        SCOPED_TRACE(c.label);
        delegate.notices.clear();
        player->reset();
        c.give(player, closedPort);
        player->prepareAsync();
        ASSERT_TRUE(waitPrepared());
        // Exactly one outcome, and no late second one once the item is gone.
        player->setDataSource(QUrl::fromLocalFile(mediaPath("clip2s.mp4")));
        player->prepareAsync();
        ASSERT_TRUE(waitFor(delegate, "didPrepared"));
        EXPECT_THAT(delegate.names(), ElementsAre("error", "didPrepared"));
        EXPECT_FALSE(delegate.notices[1].arg.toString().isEmpty()); // after the preferences
    }
}

TEST_F(MediaPlayerTest, SegmentsPlayAsOneItem)
{
    // Names holding the list's own separators still name the right files.
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(mediaPath("segments/seg0.mp4"), dir.filePath("a,b;c%.mp4")));
    ASSERT_TRUE(QFile::copy(mediaPath("segments/seg1.mp4"), dir.filePath("第二段.mp4")));
    player->setDataSegmentsSource(dir.path(), {"a,b;c%.mp4", "第二段.mp4"});
    player->prepareAsync();
    ASSERT_TRUE(waitPrepared());
    ASSERT_THAT(delegate.names(), ElementsAre("didPrepared"));
    EXPECT_NEAR(player->getDuration(), 3000, 150);
    player->seekTo(2500);
    ASSERT_TRUE(waitFor(delegate, "seekComplete"));
    player->start();
    ASSERT_TRUE(waitFor(delegate, "playbackComplete"));
}

TEST_F(MediaPlayerTest, PlaysAnAddressOverHttp)
{
    playertest::MediaServer server;
    player->setDataSource(QUrl(server.baseUrl() + "/media/clip3s.mp4"));
    player->prepareAsync();
    ASSERT_TRUE(waitPrepared());
    ASSERT_THAT(delegate.names(), ElementsAre("didPrepared"));
    EXPECT_NEAR(player->getDuration(), 3000, 100);
    player->seekTo(2000); // a range request
    ASSERT_TRUE(waitFor(delegate, "seekComplete"));
    player->start();
    ASSERT_TRUE(waitFor(delegate, "playbackComplete"));
    EXPECT_EQ(delegate.count("error"), 0);
}

TEST_F(MediaPlayerTest, SlowStreamReportsBuffering)
{
    playertest::MediaServer server;
    // The clip needs about 50 KB a second; the server sends a quarter of that.
    int progressWhileBuffering = -1;
    bool playingWhileBuffering = true;
    delegate.probe = [&](const QString &name) {
        if (name == "bufferingStart") {
            progressWhileBuffering = player->getBufferProgress();
            // What the title page does: hold still until the buffer has refilled.
            player->pause();
            playingWhileBuffering = player->isPlaying();
        } else if (name == "bufferingEnd") {
            player->start();
        }
    };
    player->setDataSource(QUrl(server.baseUrl() + "/media/clip8s.mp4?throttle=12000"));
    player->prepareAsync();
    ASSERT_TRUE(waitPrepared());
    ASSERT_EQ(delegate.count("didPrepared"), 1);
    player->start();
    ASSERT_TRUE(waitFor(delegate, "bufferingStart"));
    ASSERT_TRUE(waitFor(delegate, "bufferingEnd")) << delegate.names().join(',').toStdString();
    EXPECT_LT(progressWhileBuffering, 100);
    EXPECT_FALSE(playingWhileBuffering);
    const QStringList names = delegate.names();
    const int start = int(names.indexOf("bufferingStart"));
    const int end = int(names.indexOf("bufferingEnd"));
    EXPECT_LT(start, end);
    for (int i = start + 1; i < end; ++i) {
        EXPECT_EQ(names[i], "bufferingUpdate");
        const int percent = delegate.notices[i].arg.toInt();
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
    }
    EXPECT_EQ(player->getBufferProgress(), 100);
    EXPECT_EQ(delegate.count("error"), 0);
}

TEST_F(MediaPlayerTest, ResetDropsTheOldItemsNoticesBeforeASecondPreparation)
{
    // An item reset mid-preparation and one reset while playing report nothing more.
    prepareFile("clip3s.mp4");
    player->reset();
    EXPECT_FALSE(player->isPrepared());
    prepareFile("clip3s.mp4");
    ASSERT_TRUE(waitPrepared());
    player->seekTo(2900);
    player->start();
    player->reset();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->getCurrentPosition(), 0);

    prepareFile("clip2s.mp4");
    ASSERT_TRUE(waitUntil([&] { return delegate.count("didPrepared") == 2; }));
    EXPECT_NEAR(player->getDuration(), 2000, 100);
    player->seekTo(1800);
    player->start();
    ASSERT_TRUE(waitFor(delegate, "playbackComplete"));
    EXPECT_THAT(delegate.names(), ElementsAre("didPrepared", "didPrepared", "seekComplete", "playbackComplete"));
}

// A new item starts from a clear picture, reset or not: the last frame of a paused item never
// stands for the next one, even one that cannot be opened, and the next one's frames show.
TEST_F(MediaPlayerTest, ANewItemStartsFromAClearPicture)
{
    components::VideoSurface *surface = player->surface();
    auto blank = [surface] {
        const QImage image = surface->currentImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) & 0xffffff)
                    return false;
        return true;
    };
    for (const char *next : {"nope.mp4", "clip2s.mp4"}) {
        SCOPED_TRACE(next);
        delegate.notices.clear();
        player->reset();
        prepareFile("clip3s.mp4");
        ASSERT_TRUE(waitPrepared());
        player->start();
        ASSERT_TRUE(waitUntil([&] { return player->getCurrentPosition() >= 300 && !blank(); }));
        player->pause();
        const quint64 drawn = surface->frameCount();

        delegate.notices.clear();
        prepareFile(QString::fromLatin1(next));
        EXPECT_TRUE(blank());
        ASSERT_TRUE(waitPrepared());
        if (delegate.count("error") > 0) {
            EXPECT_TRUE(blank());
        } else {
            ASSERT_TRUE(waitUntil([&] { return surface->frameCount() > drawn && !blank(); }));
        }
    }
}

TEST_F(MediaPlayerTest, TearDownFollowsTheCarrierAndTheDelegate)
{
    prepareFile("clip3s.mp4");
    ASSERT_TRUE(waitPrepared());
    {
        // A delegate that goes away is no longer told anything.
        auto gone = std::make_unique<RecordingDelegate>();
        ASSERT_TRUE(player->setupPlayer(carrier.get(), gone.get()));
        prepareFile("clip2s.mp4");
    }
    ASSERT_TRUE(waitUntil([&] { return player->isPrepared(); }));
    carrier.reset();
    EXPECT_FALSE(player->isSetUp());
    EXPECT_EQ(player->surface(), nullptr);
    player->prepareAsync(); // not set up: nothing happens
    EXPECT_FALSE(player->isPrepared());
}

TEST_F(MediaPlayerTest, ANewSetUpPlaysWhileTheOldOneStopsInTheBackground)
{
    // The page being left: its item plays, then its view and delegate go at once.
    prepareFile("clip3s.mp4");
    ASSERT_TRUE(waitPrepared());
    player->start();
    ASSERT_TRUE(waitUntil([&] { return player->getCurrentPosition() >= 300; }));
    // What the page records when it is left: the position reported, read without a call to libmpv.
    const qint64 left = player->getCurrentPosition();
    EXPECT_LE(left, player->getDuration());
    player->unSetupPlayer();
    EXPECT_EQ(player->getCurrentPosition(), 0);
    carrier.reset();
    delegate.notices.clear();

    // The next page sets the player up while the old instance is still stopping.
    QWidget next;
    next.resize(160, 90);
    RecordingDelegate second;
    ASSERT_TRUE(player->setupPlayer(&next, &second));
    player->setDataSource(QUrl::fromLocalFile(mediaPath("clip2s.mp4")));
    player->prepareAsync();
    ASSERT_TRUE(waitFor(second, "didPrepared"));
    player->start();
    player->waitForTeardowns();
    const quint64 drawn = player->surface()->frameCount();
    EXPECT_TRUE(waitUntil([&] { return player->surface()->frameCount() > drawn + 2; }));
    EXPECT_TRUE(delegate.notices.isEmpty());
    EXPECT_EQ(second.count("error"), 0);
    player->unSetupPlayer();
}

TEST_F(MediaPlayerTest, FillModeDecidesWhereThePictureGoes)
{
    // A 16:9 picture in a square carrier: fitted it leaves bars above and below.
    carrier->resize(160, 160);
    struct Case
    {
        int mode;
        bool topRowBlack;
    };
    for (const Case c : {Case {components::VideoFillModeFit, true}, Case {components::VideoFillModeStretch, false},
                         Case {components::VideoFillModeCrop, false}}) {
        SCOPED_TRACE(c.mode);
        player->reset();
        delegate.notices.clear();
        player->setVideoFillMode(c.mode);
        prepareFile("clip3s.mp4");
        ASSERT_TRUE(waitPrepared());
        components::VideoSurface *surface = player->surface();
        ASSERT_TRUE(waitUntil([&] {
            const QImage img = surface->currentImage();
            return !img.isNull() && img.size() == QSize(160, 160) && (img.pixel(80, 80) & 0xffffff) != 0;
        }));
        const QImage img = surface->currentImage();
        const bool black = (img.pixel(40, 2) & 0xffffff) == 0 && (img.pixel(120, 2) & 0xffffff) == 0;
        EXPECT_EQ(black, c.topRowBlack);
    }
    player->setVideoFillMode(components::VideoFillModeFit);
}

TEST_F(MediaPlayerTest, RotatedClipsPlayUpright)
{
    // The clip's white block is in the top-left corner of the stored picture; each display
    // matrix moves it (where ffmpeg's own rotation puts it), and a quarter turn makes the
    // picture tall: in a square view it then has bars left and right instead of above and below.
    carrier->resize(160, 160);
    enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
    struct Case
    {
        const char *clip;
        bool tall;
        Corner white;
    };
    const Case cases[] = {
        {"corner.mp4", false, TopLeft},
        {"corner90.mp4", true, BottomLeft},
        {"corner180.mp4", false, BottomRight},
        {"corner270.mp4", true, TopRight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clip);
        player->reset();
        delegate.notices.clear();
        prepareFile(c.clip);
        ASSERT_TRUE(waitPrepared());
        ASSERT_THAT(delegate.names(), ElementsAre("didPrepared"));
        components::VideoSurface *surface = player->surface();
        ASSERT_TRUE(waitUntil([&] {
            const QImage img = surface->currentImage();
            return surface->frameCount() > 0 && img.size() == QSize(160, 160) && (img.pixel(80, 80) & 0xffffff) != 0;
        }));
        const QImage img = surface->currentImage();
        // The picture's area: 90 x 160 standing, 160 x 90 lying, centred.
        const QRect area = c.tall ? QRect(35, 0, 90, 160) : QRect(0, 35, 160, 90);
        const QPoint corners[] = {area.topLeft() + QPoint(5, 5), area.topRight() + QPoint(-5, 5),
                                  area.bottomLeft() + QPoint(5, -5), area.bottomRight() + QPoint(-5, -5)};
        const QPoint bar = c.tall ? QPoint(10, 80) : QPoint(80, 10);
        EXPECT_EQ(img.pixel(bar) & 0xffffff, 0u);
        for (int corner = TopLeft; corner <= BottomRight; ++corner) {
            const QColor colour = img.pixelColor(corners[corner]);
            const bool white = colour.red() > 200 && colour.green() > 200 && colour.blue() > 200;
            EXPECT_EQ(white, corner == c.white) << "corner " << corner;
            if (!white) {
                EXPECT_GT(colour.blue(), 150) << "corner " << corner;
            }
        }
        // It plays on, and ends as the clip ends.
        player->start();
        ASSERT_TRUE(waitFor(delegate, "playbackComplete"));
        EXPECT_EQ(delegate.count("error"), 0);
    }
}

TEST_F(MediaPlayerTest, RealMediaEndsOrFailsOnceWithTheDefaultAudioOutput)
{
    // No audio output forced: this machine may have no sound device, and playing without sound
    // is not a playback error.
    player->setAudioOutput(QString());
    ASSERT_TRUE(player->setupPlayer(carrier.get(), &delegate));
    playertest::MediaServer server;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The index at the front, the data cut at 14 seconds of 30.
        QFile whole(mediaPath("clip30s.mp4"));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile cut(dir.filePath("cut.mp4"));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() * 14 / 30));
    }
    struct Case
    {
        const char *label;
        QUrl source;
        qint64 resumeAt; // what the title page seeks to at the prepared notice
        const char *outcome; // the notice ending it
    };
    const Case cases[] = {
        {"plays to its end", QUrl::fromLocalFile(mediaPath("clip2s.mp4")), 0, "playbackComplete"},
        {"resumed at its end", QUrl::fromLocalFile(mediaPath("clip2s.mp4")), 2000, "playbackComplete"},
        {"resumed past its end", QUrl::fromLocalFile(mediaPath("clip2s.mp4")), 9000, "playbackComplete"},
        {"truncated after its index", QUrl::fromLocalFile(dir.filePath("cut.mp4")), 11000, "playbackComplete"},
        // A server that ignores ranges, and an index only at the end of a file larger than the
        // buffer: the index is read on the way, the data before it never again.
        {"index at the end, served without ranges", QUrl(server.baseUrl() + "/media/tailindex.mp4?noranges=1"), 0,
         "error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        player->reset();
        delegate.notices.clear();
        const int requestsBefore = server.requests();
        delegate.probe = [&](const QString &name) {
            if (name != "didPrepared")
                return;
            if (c.resumeAt > 0)
                player->seekTo(c.resumeAt);
            player->start();
        };
        player->setDataSource(c.source);
        player->prepareAsync();
        ASSERT_TRUE(waitUntil([&] { return delegate.count("error") + delegate.count("playbackComplete") > 0; }))
            << delegate.names().join(',').toStdString();
        delegate.probe = nullptr;
        EXPECT_EQ(delegate.count(c.outcome), 1) << delegate.names().join(',').toStdString();
        EXPECT_EQ(delegate.count("error") + delegate.count("playbackComplete"), 1);
        EXPECT_LE(server.requests() - requestsBefore, 2);
    }
    player->setAudioOutput(QStringLiteral("null"));
}

TEST(MediaPlayerPaths, SegmentListsAndAddresses)
{
    EXPECT_EQ(components::segmentsPath("/m", {"a.mp4", "b,c;d.mp4"}),
              QStringLiteral("edl://%8%/m/a.mp4;%12%/m/b,c;d.mp4"));
    // Lengths count bytes, not characters.
    EXPECT_EQ(components::segmentsPath("/m", {"段.mp4"}), QStringLiteral("edl://%10%/m/段.mp4"));
    for (const QStringList &bad : {QStringList {}, QStringList {""}, QStringList {".."}, QStringList {"a/../../b"},
                                   QStringList {"a.mp4", "/etc/passwd"}})
        EXPECT_TRUE(components::segmentsPath("/m", bad).isEmpty()) << bad.join('|').toStdString();

    for (const char *ok : {"http://127.0.0.1:8080/v.mp4", "https://host/p/index.m3u8", "file:///tmp/a.mp4"})
        EXPECT_TRUE(components::isAllowedAddress(QUrl(ok))) << ok;
    struct Turn
    {
        qint64 degrees;
        int turns;
    };
    for (const Turn t : {Turn {0, 0}, Turn {90, 1}, Turn {180, 2}, Turn {270, 3}, Turn {360, 0}, Turn {-90, 3},
                         Turn {92, 1}, Turn {314, 3}, Turn {316, 0}})
        EXPECT_EQ(components::quarterTurns(t.degrees), t.turns) << t.degrees;

    for (const char *bad :
         {"", "v.mp4", "/tmp/a.mp4", "ytdl://x", "edl://%3%/a;", "lavf://file:/a", "av://v4l2:/dev/video0",
          "memory://abc", "fd://3", "smb://host/a", "ftp://host/a", "http:///nohost"})
        EXPECT_FALSE(components::isAllowedAddress(QUrl(bad))) << bad;
}

TEST(MediaPlayerPaths, PicturesTurnAQuarterAtATime)
{
    // A 3 x 2 picture whose rows lie 4 pixels apart (the padding must never be read), turned
    // into a picture whose rows lie 5 pixels apart.
    //   1 2 3
    //   4 5 6
    const quint32 from[] = {1, 2, 3, 99, 4, 5, 6, 99};
    struct Case
    {
        int turns;
        QSize size;
        std::vector<quint32> rows; // the turned picture, row after row
    };
    const Case cases[] = {
        {0, {3, 2}, {1, 2, 3, 4, 5, 6}},
        {1, {2, 3}, {4, 1, 5, 2, 6, 3}},
        {2, {3, 2}, {6, 5, 4, 3, 2, 1}},
        {3, {2, 3}, {3, 6, 2, 5, 1, 4}},
    };
    for (const Case &c : cases) {
        std::vector<quint32> to(size_t(5 * c.size.height()), 0);
        components::turnPicture(from, 4, QSize(3, 2), to.data(), 5, c.turns);
        std::vector<quint32> rows;
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x)
                rows.push_back(to[size_t(y * 5 + x)]);
        EXPECT_EQ(rows, c.rows) << c.turns;
    }
}

} // namespace
