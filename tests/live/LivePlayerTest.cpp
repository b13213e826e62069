// The live player screen on the scripted player against the local service: the channel detail
// and what is played, the failure message, the programme title, the bars, switching channels,
// mute, sharing, the interstitial's hold on the back button, and going back.

#include "tests/live/LiveFixture.h"
#include "tests/support/ScriptedMediaPlayer.h"

#include "live/LiveChannelCell.h"
#include "live/LiveDecisions.h"
#include "live/LivePlayViewController.h"

#include "shell/PlayerPopups.h"

#include "components/ads/Ads.h"
#include "components/share/ShareKit.h"
#include "resources/Images.h"

#include "platform/ui/Device.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

using corvanta::server::Fault;
using corvanta::server::FaultKind;

bool shows(platform::Button *button, const char *image)
{
    return button->currentImage().toImage() == resources::image(QString::fromUtf8(image)).toImage();
}

class LivePlayer : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        player.install();
        platform::SystemVolume::shared()->setVolume(0.5);
        root = new platform::ViewController;
        show(root);
    }
    void TearDown() override
    {
        components::AdInterstitial::sharedInterstitial(components::adApplicationKey())->cancel();
        LiveFixture::TearDown();
    }
    Live::Entry channel(const char *id, const char *name, int picture) const
    {
        return LiveChannelModel::initWithDict(
            {{"Id", id},
             {"Name", name},
             {"NowProgram", "午间剧场"},
             {"Picture", base() + QStringLiteral("/TundraStage/upload/live/ch0%1.jpg").arg(picture)}});
    }
    Live::Entries firstClass() const
    {
        return {channel("11", "星河综合", 1), channel("12", "星河新闻", 2), channel("13", "星河体育", 3)};
    }
    // Presents the player for channel `row` of the list and waits for its detail.
    LivePlayViewController *present(const Live::Entries &list, int row)
    {
        auto *live = new LivePlayViewController;
        live->setChannel(*list.at(row));
        live->setChannels(list);
        root->presentViewController(live, true);
        platform::testing::advance(400);
        detailArrived(live);
        return live;
    }
    bool detailArrived(LivePlayViewController *live)
    {
        return waitUntil([live] { return live->session()->awaitedAnswers() == 0; });
    }
    QString address(const char *id) const
    {
        return base() + QStringLiteral("/TundraStage/live/%1/index.m3u8").arg(QString::fromUtf8(id));
    }
    bool barsHidden(LivePlayViewController *live) const
    {
        return live->playView()->backShareListView()->isHidden() && live->playView()->operationView()->isHidden();
    }
    bool barsShown(LivePlayViewController *live) const
    {
        return !live->playView()->backShareListView()->isHidden() && !live->playView()->operationView()->isHidden();
    }
    void pick(LivePlayViewController *live, int row) { live->channelList()->tapRow({0, row}); }

    testsupport::ScriptedMediaPlayer player;
    platform::ViewController *root = nullptr;
};

TEST_F(LivePlayer, TheChannelDetailsFirstAddressPlaysUnderTheProgrammeTitle)
{
    auto *live = present(firstClass(), 0);
    EXPECT_EQ(app->keyWindow()->orientation(), platform::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(live->playView()->frame(), QRectF(0, 0, 667, 375));
    EXPECT_EQ(live->channelList()->frame(), QRectF(667 * 2.0 / 3, 0, 667 / 3.0, 375));
    EXPECT_TRUE(app->idleTimerDisabled());
    const auto sent = server->requests().back().fields;
    EXPECT_EQ(sent.at("Method"), "getZhiBoDetail");
    EXPECT_EQ(sent.at("Id"), "11");
    EXPECT_EQ(sent.at("System"), "1");
    ASSERT_EQ(player.dataSource().toString(), address("11"));
    ASSERT_TRUE(live->session()->detail().NowProgram().has_value());
    EXPECT_EQ(live->playView()->name()->text(), *live->session()->detail().NowProgram());
    EXPECT_FALSE(live->session()->detail().ZhiboProgram().isEmpty());

    // Prepared: it plays, the banner goes into the banner area, the interstitial is asked for.
    platform::testing::advance(0);
    EXPECT_TRUE(player.isPlaying());
    ASSERT_NE(live->banner(), nullptr);
    EXPECT_EQ(live->banner()->parentWidget(), live->playView()->adViewBanner());
    EXPECT_EQ(live->banner()->frame(), QRectF(0, 0, 667 / 3.0, 45));
    EXPECT_FALSE(live->interstitialDueAtStart());
    auto *interstitial = components::AdInterstitial::sharedInterstitial(components::adApplicationKey());
    // The back button waits from the ask until 3.3 seconds later.
    auto *back = live->playView()->btnBack();
    EXPECT_FALSE(back->userInteractionEnabled());
    platform::testing::advance(299);
    EXPECT_FALSE(interstitial->isShowing());
    platform::testing::advance(1);
    EXPECT_TRUE(interstitial->isShowing());
    platform::testing::advance(2999);
    EXPECT_FALSE(back->userInteractionEnabled());
    platform::testing::advance(1);
    EXPECT_TRUE(back->userInteractionEnabled());
    interstitial->cancel();
    // A later pause asks for the interstitial again.
    live->playView()->playClick(nullptr);
    EXPECT_FALSE(player.isPlaying());
    platform::testing::advance(300);
    EXPECT_TRUE(interstitial->isShowing());
    interstitial->close(); // dismissed: the back button works at once
    EXPECT_TRUE(back->userInteractionEnabled());
    // Two asks a second apart: back is held 3.3 s from the second.
    live->playView()->playClick(nullptr);
    live->playView()->playClick(nullptr);
    platform::testing::advance(1000);
    live->playView()->playClick(nullptr);
    live->playView()->playClick(nullptr);
    platform::testing::advance(2300);
    EXPECT_FALSE(back->userInteractionEnabled());
    platform::testing::advance(1000);
    EXPECT_TRUE(back->userInteractionEnabled());
    interstitial->close();
    live->playView()->handleSingleTap(nullptr); // the bars have hidden meanwhile
    platform::testing::tap(live->playView()->btnBack());
    platform::testing::advance(400);
    EXPECT_NE(app->keyWindow()->topViewController(), live);
    EXPECT_FALSE(player.isSetUp());
    EXPECT_FALSE(app->idleTimerDisabled());
}

TEST_F(LivePlayer, AChannelThatCannotBePlayedSaysSoAndHandsThePlayerNothing)
{
    const Live::Entries second {channel("21", "海岳卫视", 4), channel("22", "云川卫视", 1),
                                channel("23", "远川卫视", 2), channel("24", "停播频道", 3)};
    // No address (off the air), an RTMP address, a failed request.
    auto *live = present(second, 3);
    EXPECT_EQ(popup(platform::ProgressDisplay::Mode::Error), Live::kCannotPlay);
    live->session()->setChannel(*second.at(2));
    platform::testing::advance(5000);
    live->playView()->reloadClick(nullptr);
    ASSERT_TRUE(detailArrived(live));
    EXPECT_EQ(popup(platform::ProgressDisplay::Mode::Error), Live::kCannotPlay);
    platform::testing::advance(5000);
    server->setFault("getZhiBoDetail", Fault {FaultKind::IsPostFalse});
    live->session()->setChannel(*second.at(0));
    live->playView()->reloadClick(nullptr);
    ASSERT_TRUE(detailArrived(live));
    EXPECT_EQ(popup(platform::ProgressDisplay::Mode::Error), Live::kCannotPlay);
    EXPECT_EQ(player.count("setDataSource"), 0);
    EXPECT_EQ(player.count("prepareAsync"), 0);

    // A player error says the same; reload asks again and plays.
    server->clearFaults();
    platform::testing::advance(5000);
    live->playView()->reloadClick(nullptr);
    ASSERT_TRUE(detailArrived(live));
    EXPECT_EQ(player.dataSource().toString(), address("21"));
    player.failsWith(QStringLiteral("broken"));
    live->playView()->reloadClick(nullptr);
    ASSERT_TRUE(detailArrived(live));
    platform::testing::advance(0);
    EXPECT_EQ(popup(platform::ProgressDisplay::Mode::Error), Live::kCannotPlay);
}

TEST_F(LivePlayer, BarsHideAfterFourSecondsAndATapShowsThem)
{
    auto *live = present(firstClass(), 0);
    platform::testing::advance(0); // prepared: the bars hide 4 s from now
    platform::testing::advance(3999);
    EXPECT_TRUE(barsShown(live));
    platform::testing::advance(1);
    EXPECT_TRUE(barsHidden(live));
    EXPECT_TRUE(app->isStatusBarHidden());
    EXPECT_TRUE(live->banner()->isHidden());

    live->playView()->handleSingleTap(nullptr);
    EXPECT_TRUE(barsShown(live));
    EXPECT_FALSE(app->isStatusBarHidden());
    EXPECT_FALSE(live->banner()->isHidden());
    platform::testing::advance(4000);
    EXPECT_TRUE(barsHidden(live));

    // With the bars shown a tap hides both at once.
    live->playView()->handleSingleTap(nullptr);
    platform::testing::advance(1000);
    live->playView()->handleSingleTap(nullptr);
    platform::testing::advance(0);
    EXPECT_TRUE(barsHidden(live));
    // The earlier timer that fires later only hides them again.
    live->playView()->handleSingleTap(nullptr);
    platform::testing::advance(3999);
    EXPECT_TRUE(barsShown(live));

    // A double tap while playing shows both bars and pauses; another starts and hides them later.
    live->playView()->handleDoubleTap(nullptr);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(barsShown(live));
    live->playView()->handleDoubleTap(nullptr);
    EXPECT_TRUE(player.isPlaying());
    platform::testing::advance(4000);
    EXPECT_TRUE(barsHidden(live));
}

TEST_F(LivePlayer, ShowingTheBarsNamesTheProgrammeOnTheAirFromTheGuide)
{
    auto *live = present(firstClass(), 0);
    const QList<LiveProgrammeModel> guide = live->session()->detail().ZhiboProgram();
    const QString named = *live->session()->detail().NowProgram();
    qsizetype current = -1;
    for (qsizetype i = 0; i < guide.size() && current < 0; ++i) {
        const LiveProgrammeModel &entry = guide.at(i);
        const double now = QDateTime::currentMSecsSinceEpoch();
        if (entry.Name() == named && entry.Starttime() <= now && now <= entry.Endtime())
            current = i;
    }
    ASSERT_GE(current, 0);
    ASSERT_LT(current + 1, guide.size());
    const LiveProgrammeModel next = guide.at(current + 1);
    // Later, the named programme has ended: the bars show the next one.
    live->session()->setNow([next] { return double(next.Starttime()) + 1000; });
    live->controls()->hideBars();
    EXPECT_EQ(live->playView()->name()->text(), named);
    live->playView()->handleSingleTap(nullptr);
    EXPECT_EQ(live->playView()->name()->text(), next.Name().value_or(QString()));
}

TEST_F(LivePlayer, TheSideListSwitchesChannelsFromAClearPicture)
{
    auto *live = present(firstClass(), 0);
    platform::testing::advance(0);
    ASSERT_TRUE(player.isPlaying());
    live->playView()->listClick(nullptr);
    EXPECT_TRUE(barsHidden(live));
    EXPECT_FALSE(live->channelList()->isHidden());
    ASSERT_EQ(live->channelList()->numberOfRows(0), 3);
    auto *row = qobject_cast<LiveChannelCell *>(live->channelList()->cellForRow({0, 1}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->numberLabel()->text(), "2");
    EXPECT_EQ(row->channelName()->text(), "星河新闻");
    EXPECT_EQ(row->programmeName()->text(), "午间剧场");

    // While playing: reset at once, the new channel's address once its detail is in.
    player.clearCalls();
    pick(live, 1);
    EXPECT_EQ(player.calls(), QStringList {"reset"});
    EXPECT_EQ(live->session()->channel().Id(), "12");
    platform::testing::advance(499);
    EXPECT_FALSE(live->channelList()->isHidden());
    platform::testing::advance(1);
    EXPECT_TRUE(live->channelList()->isHidden());
    ASSERT_TRUE(detailArrived(live));
    EXPECT_EQ(player.dataSource().toString(), address("12"));

    platform::testing::advance(0);
    ASSERT_TRUE(player.isPlaying());

    // Whatever the old channel is doing, a pick resets the player at once: its picture and its
    // buffering ring go, and nothing it had pending arrives. The new address follows the detail.
    enum class Doing { Paused, Preparing, Buffering };
    const struct
    {
        const char *what;
        Doing doing;
        int pick;
        const char *id;
    } cases[] = {
        {"paused", Doing::Paused, 2, "13"},
        {"preparing", Doing::Preparing, 0, "11"},
        {"buffering", Doing::Buffering, 1, "12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.doing) {
        case Doing::Paused:
            live->playView()->playClick(nullptr);
            ASSERT_FALSE(player.isPlaying());
            ASSERT_TRUE(player.isPrepared());
            break;
        case Doing::Preparing:
            player.preparesWith(1000);
            live->playView()->reloadClick(nullptr);
            ASSERT_TRUE(detailArrived(live));
            platform::testing::advance(100);
            ASSERT_FALSE(player.isPrepared());
            break;
        case Doing::Buffering:
            player.bufferingStartAfter(0);
            platform::testing::advance(0);
            ASSERT_NE(BufferingRingPopup::current(), nullptr);
            break;
        }
        player.clearCalls();
        pick(live, c.pick);
        EXPECT_EQ(player.calls(), QStringList {"reset"});
        EXPECT_EQ(BufferingRingPopup::current(), nullptr);
        ASSERT_TRUE(detailArrived(live));
        platform::testing::advance(1500);
        EXPECT_EQ(player.count("reset"), 1);
        EXPECT_EQ(player.count("setDataSource"), 1);
        EXPECT_EQ(player.dataSource().toString(), address(c.id));
        EXPECT_EQ(player.count("setVideoFillMode"), 1);
        EXPECT_TRUE(player.isPlaying());
    }
}

// A live channel has no end of its own: a stream that ends has stopped, and the player says so
// as it does for a failure, buffering or not; the reload button plays the channel again.
TEST_F(LivePlayer, AStreamThatEndsSaysItCannotPlayAndReloadPlaysAgain)
{
    for (const bool buffering : {false, true}) {
        SCOPED_TRACE(buffering ? "while buffering" : "while playing");
        QPointer<LivePlayViewController> live = present(firstClass(), 0);
        platform::testing::advance(0);
        ASSERT_TRUE(player.isPlaying());
        platform::testing::advance(5000);
        if (buffering) {
            player.bufferingStartAfter(0);
            platform::testing::advance(0);
            ASSERT_NE(BufferingRingPopup::current(), nullptr);
        }
        player.completeAfter(0);
        platform::testing::advance(0);
        EXPECT_EQ(popup(platform::ProgressDisplay::Mode::Error), Live::kCannotPlay);
        EXPECT_EQ(BufferingRingPopup::current(), nullptr);

        player.clearCalls();
        live->playView()->reloadClick(nullptr);
        ASSERT_TRUE(detailArrived(live));
        platform::testing::advance(0);
        EXPECT_EQ(player.count("reset"), 1);
        EXPECT_EQ(player.dataSource().toString(), address("11"));
        EXPECT_TRUE(player.isPlaying());
        components::AdInterstitial::sharedInterstitial(components::adApplicationKey())->cancel();
        live->dismissViewController(false);
        platform::testing::advance(400);
    }
}

TEST_F(LivePlayer, TheLateDetailOfAnEarlierPickChangesNothing)
{
    auto *live = present(firstClass(), 0);
    server->setFault("getZhiBoDetail", Fault {FaultKind::Held});
    pick(live, 1);
    ASSERT_TRUE(waitUntil([&] { return received("getZhiBoDetail") == 2; }));
    server->clearFaults();
    pick(live, 2);
    ASSERT_TRUE(waitUntil([&] { return player.dataSource().toString() == address("13"); }));
    server->releaseHeld();
    ASSERT_TRUE(detailArrived(live));
    EXPECT_EQ(player.dataSource().toString(), address("13"));
    EXPECT_EQ(player.count("setDataSource"), 2);
}

TEST_F(LivePlayer, TheSoundButtonMutesAndUnmutes)
{
    auto *live = present(firstClass(), 0);
    auto *volume = platform::SystemVolume::shared();
    auto *sound = live->playView()->btnSound();
    volume->setVolume(0);
    live->playView()->soundClick(nullptr); // silent with nothing remembered: nothing happens
    EXPECT_EQ(volume->volume(), 0);
    EXPECT_TRUE(shows(sound, "全屏播放-有声"));
    volume->setVolume(0.6);
    live->playView()->soundClick(nullptr);
    EXPECT_EQ(volume->volume(), 0);
    EXPECT_DOUBLE_EQ(live->controls()->volumeBeforeMute(), 0.6);
    EXPECT_TRUE(shows(sound, "全屏播放-静音"));
    EXPECT_EQ(player.volume(), 0);
    live->playView()->soundClick(nullptr);
    EXPECT_DOUBLE_EQ(volume->volume(), 0.6);
    EXPECT_TRUE(shows(sound, "全屏播放-有声"));
}

TEST_F(LivePlayer, ASharePostsTheChannelAndOnlyASuccessSaysSo)
{
    auto *live = present(firstClass(), 0);
    const QString outbox = components::ShareKit::shared().outboxFolder();
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        platform::testing::advance(5000);
        if (!stored) {
            // The outbox cannot be made: the post ends with another code.
            QDir(outbox).removeRecursively();
            QFile blocker(outbox);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        live->playView()->shareClick(nullptr);
        ASSERT_NE(live->sharePanel(), nullptr);
        EXPECT_TRUE(barsHidden(live));
        live->KVRVideoShareViewDidSelectItem(live->sharePanel(), nullptr, {0, 0});
        ASSERT_TRUE(waitUntil([&] { return !live->sharePanel() || live->sharePanel()->isRemoving(); }));
        EXPECT_EQ(popup(platform::ProgressDisplay::Mode::Success),
                  stored ? std::optional<QString>(QStringLiteral("分享成功")) : std::nullopt);
        platform::testing::advance(300);
        EXPECT_EQ(live->sharePanel(), nullptr);
        if (stored) {
            const QStringList posts = QDir(outbox).entryList({"*.json"});
            ASSERT_EQ(posts.size(), 1);
            QFile post(QDir(outbox).filePath(posts.first()));
            ASSERT_TRUE(post.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(post.readAll()).contains(Live::shareText(*firstClass().at(0))));
        }
    }
}

} // namespace

// A vertical pan on the right of the live picture changes the volume and on the left the
// brightness, down lowering and up raising, slow or fast.
TEST_F(LivePlayer, VerticalPansChangeVolumeOnTheRightAndBrightnessOnTheLeft)
{
    auto *live = present(firstClass(), 0);
    // The interstitial shown at the start would take the touches.
    platform::testing::advance(1000);
    components::AdInterstitial::sharedInterstitial(components::adApplicationKey())->cancel();
    QWidget *surface = live->playView()->VideoView();
    struct Case
    {
        const char *name;
        qreal x; // right half: volume; left half: brightness
        qreal step; // down: positive
        int intervalMs;
    };
    // Each direction, half and speed is in the player kit's pan tests; here the page's wiring.
    const Case cases[] = {
        {"right down slow", 500, 10, 150},
        {"left up fast", 150, -10, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *volume = platform::SystemVolume::shared();
        auto *device = platform::Device::current();
        volume->setVolume(0.5);
        device->setBrightness(0.5);
        QPointF at(c.x, 180);
        platform::testing::press(surface, at);
        for (int i = 0; i < 6; ++i) {
            at += QPointF(0, c.step);
            platform::testing::moveTo(surface, at, c.intervalMs);
        }
        platform::testing::release(surface, at);
        platform::testing::advance(600);
        const double changed = c.x > 333 ? volume->volume() : device->brightness();
        const double other = c.x > 333 ? device->brightness() : volume->volume();
        if (c.step > 0)
            EXPECT_LT(changed, 0.5);
        else
            EXPECT_GT(changed, 0.5);
        EXPECT_DOUBLE_EQ(other, 0.5);
    }
}

// The desktop's back inputs on the live player: the ad closes first (as its close button does),
// then the side channel list or the share panel, then they do what the back button does at that
// moment: nothing while the interstitial holds it, else back to the channel list.
TEST_F(LivePlayer, BackInputsCloseWhatLiesOverThePlayerThenDoWhatBackDoes)
{
    using platform::testing::BackInput;
    enum class Setup { AdAskedFor, AdUpWhileHeld, ChannelList, SharePanel, Plain };
    struct Case
    {
        const char *what;
        Setup setup;
        BackInput input;
        bool leaves;
        int morePressesToLeave; // once the hold's time has passed
    };
    const Case cases[] = {
        {"the ad asked for, not up yet: back is held", Setup::AdAskedFor, BackInput::Escape, false, 2},
        {"the ad up while back is held: the ad closes", Setup::AdUpWhileHeld, BackInput::MouseBack, false, 1},
        {"the side channel list: it closes", Setup::ChannelList, BackInput::AltLeft, false, 1},
        {"the share panel: it closes", Setup::SharePanel, BackInput::Escape, false, 1},
        {"nothing over the player: back to the channel list", Setup::Plain, BackInput::MouseBack, true, 0},
    };
    auto *interstitial = components::AdInterstitial::sharedInterstitial(components::adApplicationKey());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<LivePlayViewController> live = present(firstClass(), 0);
        platform::testing::advance(0); // prepared: the interstitial is asked for
        ASSERT_FALSE(live->playView()->btnBack()->userInteractionEnabled());
        QPointer<KVRVideoShareView> panel;
        switch (c.setup) {
        case Setup::AdAskedFor:
            platform::testing::advance(100);
            break;
        case Setup::AdUpWhileHeld:
            platform::testing::advance(1000);
            ASSERT_TRUE(interstitial->isShowing());
            break;
        case Setup::ChannelList:
        case Setup::SharePanel:
        case Setup::Plain:
            platform::testing::advance(300);
            interstitial->close();
            if (c.setup == Setup::ChannelList)
                live->playView()->listClick(nullptr);
            if (c.setup == Setup::SharePanel) {
                live->playView()->shareClick(nullptr);
                platform::testing::advance(KVRVideoShareView::kAnimationMs);
                panel = live->sharePanel();
                ASSERT_TRUE(panel);
            }
            break;
        }

        platform::testing::pressBack(live->view(), c.input);
        platform::testing::advance(0);
        EXPECT_FALSE(interstitial->isShowing());
        ASSERT_TRUE(live);
        EXPECT_TRUE(live->channelList()->isHidden());
        EXPECT_TRUE(!panel || panel->isRemoving());
        platform::testing::advance(400);
        EXPECT_EQ(app->keyWindow()->topViewController() != live.data(), c.leaves);
        if (c.leaves) {
            EXPECT_FALSE(player.isSetUp());
            continue;
        }

        // Each further press takes the next step: what lies over the player, then back.
        platform::testing::advance(Interstitial::kBackLockMs);
        int presses = 0;
        while (live && app->keyWindow()->topViewController() == live.data() && presses < 4) {
            platform::testing::pressBack(live->view(), c.input);
            platform::testing::advance(400);
            ++presses;
        }
        EXPECT_NE(app->keyWindow()->topViewController(), live.data());
        EXPECT_EQ(presses, c.morePressesToLeave);
    }
}
