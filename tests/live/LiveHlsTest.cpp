// The live player with the libmpv player on real time: the local service's looping HLS channel
// plays to drawn frames, and a pick in the side list switches to a second channel that draws.

#include "tests/live/LiveFixture.h"

#include "live/LiveDecisions.h"
#include "live/LivePlayViewController.h"

#include "components/player/MpvMediaPlayer.h"

namespace {

class LiveHls : public LiveFixture
{
protected:
    // Returning false runs the fixture on real time rather than a virtual clock, so the mpv player
    // decodes and draws at its own pace and the waits below need real timeouts of up to 15
    // seconds.
    bool virtualTime() const override { return false; }
};

TEST_F(LiveHls, AChannelPlaysAndASwitchDrawsTheSecondChannel)
{
    // The cast is null unless the shared player is the mpv-backed one, and the assertion then
    // stops the test.
    auto *mpv = dynamic_cast<components::MpvMediaPlayer *>(components::MediaPlayer::sharedInstance());
    ASSERT_NE(mpv, nullptr);
    // A null audio output lets the stream play without a sound device.
    mpv->setAudioOutput(QStringLiteral("null"));
    auto *root = new platform::ViewController;
    show(root);

    const Live::Entries list {LiveChannelModel::initWithDict({{"Id", "11"}, {"Name", "星河综合"}, {"NowProgram", ""}}),
                              LiveChannelModel::initWithDict({{"Id", "12"}, {"Name", "星河新闻"}, {"NowProgram", ""}})};
    auto *live = new LivePlayViewController;
    live->setChannel(*list.at(0));
    live->setChannels(list);
    QStringList played;
    QObject::connect(live->session(), &LivePlaySession::playAddress,
                     [&](const QString &address) { played << address; });
    root->presentViewController(live, false);

    // The count reads 0 until a drawing surface exists, so the waits never reach through a null
    // surface.
    const auto frames = [mpv] { return mpv->surface() ? mpv->surface()->frameCount() : 0; };
    // Playing alone is not enough: more than three drawn frames show that the stream decodes to
    // pictures.
    ASSERT_TRUE(waitUntil([&] { return mpv->isPlaying() && frames() > 3; }, 15000));
    ASSERT_EQ(played.size(), 1);
    EXPECT_TRUE(played.at(0).endsWith("/live/11/index.m3u8"));

    live->channelList()->setHidden(false);
    // Row 1 of section 0 is the second entry of the list, channel "12".
    live->channelList()->tapRow({0, 1});
    ASSERT_TRUE(waitUntil([&] { return played.size() == 2; }));
    EXPECT_TRUE(played.at(1).endsWith("/live/12/index.m3u8"));
    // The count taken here means the next wait needs frames drawn after the switch, not ones left
    // from the first channel.
    const quint64 before = frames();
    ASSERT_TRUE(waitUntil([&] { return mpv->isPrepared() && mpv->isPlaying() && frames() > before + 3; }, 15000));
    EXPECT_FALSE(mpv->surface()->currentImage().isNull());
    live->playView()->backClick(nullptr);
    // Waits up to 2 seconds for the player to be torn down after going back; the result is not
    // asserted.
    waitUntil([&] { return !mpv->isSetUp(); }, 2000);
}

} // namespace
