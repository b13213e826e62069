// The libmpv instance started ahead of a tap: a set-up made while the preload is still under way
// waits for the preload's instance instead of starting a second one, and every later set-up finds
// one made ahead after the previous page's player was torn down. A view that comes while the
// next instance is still on its way waits for it without blocking.
#include "components/player/MpvInstance.h"
#include "components/player/MpvInstancePool.h"
#include "components/player/MpvMediaPlayer.h"
#include "playerkit/PlayerHold.h"
#include "tests/playback/PlayerTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <memory>

using components::MediaPlayer;
using playertest::RecordingDelegate;

namespace {

const char kChild[] = "PLAYER_AHEAD_TEST_CHILD";

// The preload happens once per process, and other tests of this binary load the player: the case
// runs again in a process of its own, alone (outside the binary's shards), and passes when it does.
bool ranInAFreshProcess()
{
    if (qEnvironmentVariableIsSet(kChild))
        return false;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))});
    const bool finished = child.waitForFinished(120000);
    const QByteArray output = child.readAll();
    EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                && output.contains("[  PASSED  ] 1 test"))
        << output.right(3000).toStdString();
    return true;
}

TEST(PlayerStartedAhead, ATapDuringThePreloadWaitsForItsInstanceAndLaterTapsFindOneReady)
{
    if (ranInAFreshProcess())
        return;
    ASSERT_EQ(MediaPlayer::moduleLoads(), 0);
    ASSERT_FALSE(components::mediaPlayerInstalled());

    // The tap comes right after the preload has begun, before the worker can have finished.
    MediaPlayer::preloadModule();
    components::MpvMediaPlayer *player = playertest::mpvPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(MediaPlayer::moduleLoads(), 1);

    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page == 0 ? "the preload's instance" : "the one made after the first page left");
        const quint64 made = player->instancesMade();
        ASSERT_EQ(made, quint64(page + 1));
        QWidget carrier;
        carrier.resize(160, 90);
        RecordingDelegate delegate;
        ASSERT_TRUE(player->setupPlayer(&carrier, &delegate));
        // The set-up took the instance made ahead: libmpv was not started again.
        EXPECT_EQ(player->instancesMade(), made);
        EXPECT_FALSE(player->hasInstanceAhead());
        EXPECT_EQ(delegate.count("setupManagerPreference") + delegate.count("setupPlayerPreference"), 2);

        // It plays to its first frame, then on (the first with libmpv's own audio output list).
        player->setDataSource(QUrl::fromLocalFile(playertest::mediaPath("clip2s.mp4")));
        player->prepareAsync();
        ASSERT_TRUE(delegate.waitFor("didPrepared", 60000)) << delegate.names().join(',').toStdString();
        ASSERT_TRUE(playertest::waitUntil([&] { return player->surface()->frameCount() > 0; }, 60000));
        player->start();
        ASSERT_TRUE(playertest::waitUntil([&] { return player->getCurrentPosition() >= 200; }, 60000));
        EXPECT_EQ(delegate.count("error"), 0);

        // Leaving the page: its instance is torn down in the background and the next made there.
        player->unSetupPlayer();
        player->waitForTeardowns();
        EXPECT_TRUE(player->hasInstanceAhead());
        EXPECT_EQ(player->instancesMade(), made + 1);
    }
}

// The first instance made ahead is ready, and announced, as soon as it is started: it plays with
// libmpv's own audio output list, and the audio output is found only after it, on an instance of
// its own, for the instances made later. (This binary's own copy of the instances ahead, which no
// other case uses.)
TEST(PlayerStartedAhead, TheFirstInstanceIsReadyBeforeTheAudioOutputIsFound)
{
    if (ranInAFreshProcess())
        return;
    std::setlocale(LC_NUMERIC, "C");
    const auto audioList = [](const std::shared_ptr<components::MpvInstance> &instance) {
        char *value = mpv_get_property_string(instance->mpv, "options/ao");
        const QByteArray list(value ? value : "");
        mpv_free(value);
        return list;
    };
    // Called on the thread that made the instance; kept alive by the notice itself.
    auto notices = std::make_shared<std::atomic<int>>(0);
    components::setInstanceAheadNotice([notices] { ++*notices; });
    components::prepareInstanceAhead();
    EXPECT_TRUE(components::instanceAheadReady());
    EXPECT_EQ(*notices, 1);
    EXPECT_TRUE(components::audioDriversFound().isEmpty());
    std::shared_ptr<components::MpvInstance> first = components::takeInstanceAhead();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(audioList(first), QByteArray());

    // The next one, made once the first is torn down, is made before the output is found too.
    components::tearDownInBackground(std::move(first));
    components::waitForBackgroundTeardowns();
    EXPECT_EQ(*notices, 2);
    components::findAudioOutputAhead();
    const QByteArray found = components::audioDriversFound();
    EXPECT_FALSE(found.isEmpty());
    EXPECT_EQ(components::instancesStarted(), 2u);

    // Taken after the output was found, it is given what was found; the one made after that is
    // started with it.
    const auto isFoundList = [&](const QByteArray &list) { return !list.isEmpty() && found.startsWith(list); };
    std::shared_ptr<components::MpvInstance> second = components::takeInstanceAhead();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(isFoundList(audioList(second))) << audioList(second).toStdString();
    components::tearDownInBackground(std::move(second));
    components::waitForBackgroundTeardowns();
    EXPECT_EQ(*notices, 3);
    std::shared_ptr<components::MpvInstance> third = components::takeInstanceAhead();
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(isFoundList(audioList(third))) << audioList(third).toStdString();
    components::setInstanceAheadNotice(nullptr);
    components::closeInstancesAhead();
    components::tearDownInBackground(std::move(third));
    components::waitForBackgroundTeardowns();
}

// A page left and the next opened at once, before the next instance is ready (held back here):
// the new page's hold makes no set-up and waits without blocking, keeping the newest address
// asked; a page left meanwhile drops its wait. Once the instance is let out the waiting page
// takes it, without libmpv being started again, and plays that address. Then many pages in a row,
// each left at once, some before their instance came: each is let go cleanly and the last plays.
TEST(PlayerStartedAhead, APageOpenedBeforeTheNextInstanceIsReadyWaitsForItWithoutBlocking)
{
    if (ranInAFreshProcess())
        return;
    MediaPlayer::preloadModule();
    MediaPlayer::waitForModule();
    components::MpvMediaPlayer *player = playertest::mpvPlayer();
    ASSERT_NE(player, nullptr);
    const QUrl twoSeconds = QUrl::fromLocalFile(playertest::mediaPath("clip2s.mp4"));
    const QUrl threeSeconds = QUrl::fromLocalFile(playertest::mediaPath("clip3s.mp4"));
    const auto firstFrame = [&](RecordingDelegate &delegate) {
        return delegate.waitFor("didPrepared", 60000)
            && playertest::waitUntil([&] { return player->surface() && player->surface()->frameCount() > 0; }, 60000);
    };

    QWidget firstCarrier;
    RecordingDelegate first;
    auto firstPage = std::make_unique<PlayerHold>(&first, &firstCarrier);
    firstPage->take(&firstCarrier);
    ASSERT_FALSE(firstPage->waiting());
    firstPage->play(twoSeconds.toString());
    ASSERT_TRUE(firstFrame(first)) << first.names().join(',').toStdString();

    // The first page is left; the next instance is made but not let out.
    player->holdInstanceAhead(true);
    firstPage.reset();
    player->waitForTeardowns();
    const quint64 made = player->instancesMade();

    QWidget carrier, leftCarrier;
    RecordingDelegate waiting, left;
    PlayerHold page(&waiting, &carrier);
    auto leftPage = std::make_unique<PlayerHold>(&left, &leftCarrier);
    page.take(&carrier);
    page.play(threeSeconds.toString());
    page.play(twoSeconds.toString()); // the newest address asked for wins
    leftPage->take(&leftCarrier);
    leftPage->play(threeSeconds.toString());
    EXPECT_TRUE(page.waiting());
    EXPECT_EQ(page.player(), nullptr);
    EXPECT_FALSE(player->isSetUp());
    EXPECT_TRUE(waiting.notices.isEmpty());
    playertest::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(page.waiting());
    leftPage.reset();

    player->holdInstanceAhead(false);
    ASSERT_TRUE(playertest::waitUntil([&] { return !page.waiting(); }, 60000));
    EXPECT_EQ(page.player(), player);
    EXPECT_EQ(player->carrierView(), &carrier);
    EXPECT_EQ(player->instancesMade(), made);
    ASSERT_TRUE(firstFrame(waiting)) << waiting.names().join(',').toStdString();
    EXPECT_NEAR(player->getDuration(), 2000, 300);
    EXPECT_TRUE(left.notices.isEmpty());
    page.release();

    // Pages in a row, each left at once: even ones as soon as they have the player, odd ones
    // while they still wait for it.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        QWidget rowCarrier;
        RecordingDelegate notices;
        PlayerHold rowPage(&notices, &rowCarrier);
        rowPage.take(&rowCarrier);
        rowPage.play(threeSeconds.toString());
        if (i % 2 == 0) {
            ASSERT_TRUE(playertest::waitUntil([&] { return !rowPage.waiting(); }, 60000));
            EXPECT_EQ(player->carrierView(), &rowCarrier);
        }
    }
    player->waitForTeardowns();
    EXPECT_FALSE(player->isSetUp());

    QWidget lastCarrier;
    RecordingDelegate last;
    PlayerHold lastPage(&last, &lastCarrier);
    lastPage.take(&lastCarrier);
    lastPage.play(threeSeconds.toString());
    ASSERT_TRUE(firstFrame(last)) << last.names().join(',').toStdString();
    EXPECT_NEAR(player->getDuration(), 3000, 300);
    EXPECT_EQ(last.count("error"), 0);
}

} // namespace
