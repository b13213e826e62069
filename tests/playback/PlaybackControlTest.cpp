// Playback control through the title page: the page loads its title from the local service and
// plays on the scripted player, and every outcome of the player arrives on the virtual clock.
// The controls are used as a user uses them: taps and pans go through the window.

#include "components/player/MediaPlayer.h"
#include "components/share/ShareKit.h"
#include "playback/HistoryWriter.h"
#include "playback/PlayViewController.h"
#include "playback/TitlePageAds.h"
#include "playerkit/PlayerControlRules.h"
#include "shell/PlayerPopups.h"
#include "tests/support/ScriptedMediaPlayer.h"
#include "tests/support/TestSupport.h"

#include "service/AppSettings.h"
#include "service/FileManager.h"
#include "service/KVRVideoInfoModel.h"

#include "platform/overlays/AlertView.h"
#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Device.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"
#include "resources/Images.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

using testsupport::ScriptedMediaPlayer;

namespace {

constexpr int kTick = 333;

std::shared_ptr<KVRVideoInfoModel> series45()
{
    auto model = std::make_shared<KVRVideoInfoModel>();
    QJsonObject dict {{"Id", "1001"}, {"Name", "长河往事"}, {"ThirdType", "0"}, {"Picture", "/upload/poster/p01.jpg"}};
    dict.insert("VideoType",
                QJsonDocument::fromJson(R"({"Id":"201","Name":"古装","Parent":{"Id":"2","Name":"电视剧"}})").object());
    model->setDataVideo(dict);
    return model;
}

bool shows(const QPixmap &shown, const QString &name)
{
    return !shown.isNull() && shown.toImage() == resources::image(name).toImage();
}

QString orientationName(platform::InterfaceOrientation orientation)
{
    return platform::isLandscape(orientation) ? QStringLiteral("landscape") : QStringLiteral("portrait");
}

class PlaybackControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning());
        // The controls are tested without ads (a key of another form gets none): no
        // interstitial covers the player. The page's ads have tests of their own.
        qputenv("CORVANTA_AD_KEY", "none");
        player.install();
        player.setDefaultPreparation(100, 60000);
        static int argc = 1;
        static char name[] = "test_playback";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<platform::Application>(argc, argv);
        app->launch();
        window = app->keyWindow();
        root = new platform::ViewController;
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        platform::SystemVolume::shared()->setVolume(0.5);
        platform::Device::current()->setBrightness(0.5);
        platform::testing::advance(0);
    }
    void TearDown() override
    {
        app.reset();
        platform::testing::flush();
    }

    // Runs what is due on the virtual clock and lets the service's answers in (they come over
    // loopback in real time) until the condition holds.
    static bool settle(const std::function<bool()> &condition, int limitMs = 8000)
    {
        QDeadlineTimer deadline(limitMs);
        for (;;) {
            platform::testing::advance(0);
            if (condition())
                return true;
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        }
    }

    // Pushes the page for the title and waits until it has asked the player to prepare.
    PlayViewController *open(const std::function<void(PlayViewController *)> &before = {})
    {
        auto *page = new PlayViewController;
        page->setModel(series45());
        if (before)
            before(page);
        player.clearCalls();
        navigation->pushViewController(page, false);
        EXPECT_TRUE(settle([&] { return player.count("prepareAsync") > 0; }));
        return page;
    }
    // Opens the page and lets the first preparation end (100 ms on the virtual clock).
    PlayViewController *openPlaying()
    {
        PlayViewController *page = open();
        platform::testing::advance(100);
        EXPECT_TRUE(player.isPlaying());
        return page;
    }
    // Leaves the page by its back button and lets the pop finish.
    void leave(PlayViewController *page)
    {
        QPointer<PlayViewController> alive(page);
        page->playView()->btnBack()->sendActionsForControlEvents(platform::TouchUpInside);
        platform::testing::advance(1000);
        EXPECT_TRUE(alive.isNull());
        // The next opening starts as the first did, without the record that back wrote.
        HistoryWriter::shared().waitUntilIdle();
        QFile::remove(HistoryWriter::historyPath());
    }
    void rotate(platform::InterfaceOrientation orientation)
    {
        window->rotateTo(orientation);
        platform::testing::advance(500);
        ASSERT_EQ(window->orientation(), orientation);
    }

    // A pan on the player's picture, held down: press, then `moves` moves of `step`,
    // `intervalMs` apart (20 ms: a brisk drag; 150 ms: a slow one, whose velocity has decayed
    // to nothing at every move). The first move begins the pan; each further one is one event.
    struct Pan
    {
        QWidget *surface;
        QPointF at;
        void move(QPointF step, int moves, int intervalMs = 20)
        {
            for (int i = 0; i < moves; ++i) {
                at += step;
                platform::testing::moveTo(surface, at, intervalMs);
            }
        }
        void release() { platform::testing::release(surface, at); }
    };
    static Pan press(PlayViewController *page, QPointF from)
    {
        QWidget *surface = page->playView()->VideoView();
        platform::testing::press(surface, from);
        return Pan {surface, from};
    }
    static void showBars(PlayViewController *page)
    {
        if (page->playView()->operationView()->isHidden())
            tapPicture(page);
        ASSERT_FALSE(page->playView()->operationView()->isHidden());
    }
    static QList<PanValuePopup *> popups(PlayViewController *page)
    {
        return page->playView()->findChildren<PanValuePopup *>();
    }
    // Taps the picture once and lets the single tap be recognised (after the double tap's wait).
    static void tapPicture(PlayViewController *page)
    {
        platform::testing::tap(page->playView()->VideoView());
        platform::testing::advance(platform::TapGestureRecognizer::MaxTapIntervalMs);
    }
    QString lastSeek() const
    {
        const QStringList calls = player.calls();
        for (auto it = calls.crbegin(); it != calls.crend(); ++it) {
            if (it->startsWith(QStringLiteral("seekTo ")))
                return *it;
        }
        return QString();
    }
    QString expectedSource(const QString &stored) const
    {
        return service.baseUrl() + QStringLiteral("/TundraStage") + stored;
    }

    testsupport::LoopbackService service;
    platform::VirtualClock clock;
    ScriptedMediaPlayer player;
    std::unique_ptr<platform::Application> app;
    platform::Window *window = nullptr;
    platform::ViewController *root = nullptr;
    platform::NavigationController *navigation = nullptr;
};

} // namespace

// The controls' timer: every third of a second the time and the seek bar follow the position,
// and 16 ticks after the bars were last shown they hide; a tap shows them again and the count
// starts over. In landscape the status bar and the banner slot go with the top bar.
TEST_F(PlaybackControlTest, TimerFollowsThePositionAndHidesTheBarsAfterSixteenTicks)
{
    PlayViewController *page = openPlaying();
    KVRPlayVideoView *view = page->playView();
    EXPECT_TRUE(page->controls()->isTicking());
    EXPECT_TRUE(page->controls()->followsPosition());
    EXPECT_EQ(page->session()->durationMs(), 60000);
    EXPECT_EQ(view->totalTime()->text(), QStringLiteral("00:01:00"));

    for (const auto orientation :
         {platform::InterfaceOrientation::Portrait, platform::InterfaceOrientation::LandscapeRight}) {
        SCOPED_TRACE(orientationName(orientation).toStdString());
        if (orientation != window->orientation())
            rotate(orientation);
        const bool landscape = platform::isLandscape(orientation);
        if (view->operationView()->isHidden())
            tapPicture(page);
        ASSERT_FALSE(view->operationView()->isHidden());
        EXPECT_FALSE(view->backAndShare()->isHidden());
        EXPECT_FALSE(window->statusBarHidden());
        if (landscape) {
            EXPECT_FALSE(view->adViewBanner()->isHidden());
        }

        // Count the ticks from here: the bars hide on the 16th.
        int ticks = int(page->controls()->TimingNumber());
        while (ticks < 15) {
            platform::testing::advance(kTick);
            ++ticks;
            ASSERT_EQ(int(page->controls()->TimingNumber()), ticks);
            ASSERT_FALSE(view->operationView()->isHidden()) << "after tick " << ticks;
        }
        const qint64 position = player.getCurrentPosition();
        platform::testing::advance(kTick);
        EXPECT_TRUE(view->operationView()->isHidden());
        EXPECT_TRUE(view->backAndShare()->isHidden());
        EXPECT_EQ(page->controls()->TimingNumber(), 0);
        EXPECT_EQ(window->statusBarHidden(), landscape);
        if (landscape) {
            EXPECT_TRUE(view->adViewBanner()->isHidden());
        }
        // The tick that hid the bars also moved the time and the seek bar to the position (as
        // it was at that tick, within one tick of now).
        const qint64 now = player.getCurrentPosition();
        EXPECT_GT(now, position);
        const double shownMs = double(view->slider()->value()) * 60000.0;
        EXPECT_NEAR(shownMs, double(now), kTick);
        EXPECT_LE(shownMs, double(now) + 1);
        EXPECT_EQ(view->currentTime()->text(), PlayTitle::timeFormatted(qint64(shownMs + 0.5) / 1000));
        // Hidden bars stay hidden and count nothing.
        platform::testing::advance(10 * kTick);
        EXPECT_TRUE(view->operationView()->isHidden());
        EXPECT_EQ(page->controls()->TimingNumber(), 0);
    }
    // A tap shows them again and the count starts over; a tap on shown bars hides them.
    tapPicture(page);
    EXPECT_FALSE(view->operationView()->isHidden());
    EXPECT_LE(page->controls()->TimingNumber(), 2);
    tapPicture(page);
    EXPECT_TRUE(view->operationView()->isHidden());
    rotate(platform::InterfaceOrientation::Portrait);
    leave(page);
}

// Horizontal pans seek three seconds per event whatever the speed, within the item; the seek
// pop-up names the target and the direction, the seek bar stops following the position while
// the finger is down, and the release seeks there and fades the pop-up out over 0.1 s.
TEST_F(PlaybackControlTest, HorizontalPansSeekThreeSecondsPerEvent)
{
    struct Case
    {
        const char *what;
        qint64 durationMs;
        int playMs; // played before the pan
        qreal dx; // per move
        int events;
        double expected; // seek bar value at the end; < 0: the value before plus the steps
        int intervalMs = 20; // between moves
    };
    const Case cases[] = {
        {"forwards on a minute", 60000, 1000, 20, 9, -1},
        {"backwards on a minute", 60000, 40000, -20, 9, -1},
        {"slowly forwards", 60000, 1000, 11, 4, -1},
        {"forwards past the end", 20000, 1000, 20, 9, 1.0},
        {"backwards past the start", 60000, 3000, -20, 9, 0.0},
        // Right after the start, while the loading indicator still fades out over the picture.
        {"at once after the start", 60000, 0, 20, 2, -1},
        {"under a second: each event to an end", 600, 300, -20, 1, 0.0},
        {"no duration: to an end, and nowhere to seek", 0, 300, 20, 3, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        player.preparesWith(100, c.durationMs);
        PlayViewController *page = openPlaying();
        KVRPlayVideoView *view = page->playView();
        platform::testing::advance(c.playMs);
        const float before = view->slider()->value();
        const bool forwards = c.dx > 0;
        const double step = c.durationMs >= 1000 ? 3.0 / double(c.durationMs / 1000) : 1.0;
        const double expected
            = c.expected >= 0 ? c.expected : std::clamp(before + (forwards ? 1 : -1) * c.events * step, 0.0, 1.0);

        Pan pan = press(page, QPointF(c.dx > 0 ? 40 : 335, 100));
        pan.move(QPointF(c.dx, 0), 1 + c.events, c.intervalMs);
        EXPECT_FALSE(page->controls()->followsPosition());
        EXPECT_NEAR(view->slider()->value(), expected, 1e-5);
        const QString target = PlayTitle::timeFormatted(qint64(double(view->slider()->value()) * c.durationMs / 1000));
        EXPECT_EQ(view->currentTime()->text(), target);
        ASSERT_EQ(popups(page).size(), 1);
        PanValuePopup *popup = popups(page).first();
        EXPECT_EQ(popup->label()->text(), target);
        EXPECT_TRUE(shows(popup->imageView()->image(),
                          forwards ? QStringLiteral("全屏播放-快进") : QStringLiteral("全屏播放-快退")));
        // Ticks while the finger is down leave the bar where the pan put it.
        platform::testing::advance(3 * kTick);
        EXPECT_NEAR(view->slider()->value(), expected, 1e-5);

        pan.release();
        EXPECT_TRUE(page->controls()->followsPosition());
        EXPECT_EQ(lastSeek(), QStringLiteral("seekTo %1").arg(qint64(double(view->slider()->value()) * c.durationMs)));
        platform::testing::advance(100 + platform::Animation::FrameIntervalMs);
        EXPECT_TRUE(popups(page).isEmpty());
        // The bar follows the position again from the next tick (a duration of 0 shows 0).
        platform::testing::advance(kTick);
        const qint64 position = player.getCurrentPosition();
        EXPECT_NEAR(view->slider()->value(), c.durationMs > 0 ? double(position) / c.durationMs : 0.0,
                    double(kTick) / std::max<qint64>(c.durationMs, 1));
        leave(page);
    }
}

// The seek bar: while the finger drags the thumb the time label shows the target and playback
// is left alone (the bar stops following the position); the release seeks to the target.
TEST_F(PlaybackControlTest, TheSeekBarSeeksWhereItIsReleased)
{
    PlayViewController *page = openPlaying();
    KVRPlayVideoView *view = page->playView();
    showBars(page);
    platform::Slider *slider = view->slider();
    const qint64 seeksBefore = player.calls().filter(QStringLiteral("seekTo")).size();
    const QPointF thumb = slider->thumbRect().center();
    const qreal width = slider->width();
    platform::testing::press(slider, thumb);
    EXPECT_FALSE(page->controls()->followsPosition());
    QPointF at = thumb;
    for (int i = 0; i < 5; ++i) {
        at += QPointF(width / 10, 0);
        platform::testing::moveTo(slider, at, 40);
        EXPECT_EQ(player.calls().filter(QStringLiteral("seekTo")).size(), seeksBefore) << "move " << i;
        EXPECT_EQ(view->currentTime()->text(),
                  PlayTitle::timeFormatted(qint64(slider->value() * float(page->session()->durationMs()) / 1000.0f)));
    }
    const float target = slider->value();
    EXPECT_GT(target, 0.4);
    EXPECT_LT(target, 0.8);
    // Ticks while the finger is down leave the bar and the label at the target.
    platform::testing::advance(3 * kTick);
    EXPECT_EQ(slider->value(), target);
    EXPECT_EQ(view->currentTime()->text(), PlayTitle::timeFormatted(qint64(target * 60000.0f / 1000.0f)));

    platform::testing::release(slider, at);
    EXPECT_TRUE(page->controls()->followsPosition());
    EXPECT_EQ(player.calls().filter(QStringLiteral("seekTo")).size(), seeksBefore + 1);
    EXPECT_EQ(lastSeek(), QStringLiteral("seekTo %1").arg(qint64(double(target) * 60000.0)));
    leave(page);
}

// A thumb held still: the bars stay while it is held, however long, and only its release
// seeks, once, to where it was let go. A touch that ends otherwise (let go away from the bar, or
// taken away as the bar hides under it) seeks nowhere and shows the position again.
TEST_F(PlaybackControlTest, AHeldSeekBarSeeksOnlyAtItsRelease)
{
    PlayViewController *page = openPlaying();
    KVRPlayVideoView *view = page->playView();
    platform::Slider *slider = view->slider();
    showBars(page);
    player.clearCalls();
    QPointF at = slider->thumbRect().center();
    platform::testing::press(slider, at);
    at += QPointF(slider->width() / 4, 0);
    platform::testing::moveTo(slider, at, 40);
    const float target = slider->value();
    platform::testing::advance(8000);
    EXPECT_FALSE(view->operationView()->isHidden());
    EXPECT_EQ(player.count("seekTo"), 0);
    EXPECT_EQ(slider->value(), target);
    platform::testing::release(slider, at);
    EXPECT_EQ(player.count("seekTo"), 1);
    EXPECT_EQ(lastSeek(), QStringLiteral("seekTo %1").arg(qint64(double(target) * 60000.0)));
    EXPECT_TRUE(page->controls()->followsPosition());
    // The bars count towards hiding from the release.
    platform::testing::advance((PlayerControlRules::kHideTicks - 1) * kTick);
    EXPECT_FALSE(view->operationView()->isHidden());
    platform::testing::advance(kTick);
    EXPECT_TRUE(view->operationView()->isHidden());

    for (const bool letGoAway : {true, false}) {
        SCOPED_TRACE(letGoAway ? "let go away from the bar" : "the bar hides under the thumb");
        showBars(page);
        player.clearCalls();
        at = slider->thumbRect().center();
        platform::testing::press(slider, at);
        at += QPointF(slider->width() / 4, 0);
        platform::testing::moveTo(slider, at, 40);
        ASSERT_FALSE(page->controls()->followsPosition());
        if (letGoAway) {
            at += QPointF(0, 400);
            platform::testing::moveTo(slider, at, 40);
        } else {
            // As anything that hides the bar would (a turn of the screen, a new title).
            view->operationView()->setHidden(true);
        }
        platform::testing::release(slider, at);
        EXPECT_EQ(player.count("seekTo"), 0);
        EXPECT_TRUE(page->controls()->followsPosition());
        const qint64 position = player.getCurrentPosition();
        EXPECT_EQ(view->currentTime()->text(), PlayTitle::timeFormatted(position / 1000));
        EXPECT_FLOAT_EQ(slider->value(), float(PlayerControlRules::sliderValue(position, 60000)));
        platform::testing::advance(kTick);
        EXPECT_EQ(player.count("seekTo"), 0);
    }
    leave(page);
}

// A title opened from the watch history lists the page of its episode with that episode
// marked. A stored number past the end of a shorter list plays nothing and says so: the
// episode error, and the page bar's own alert when its page does not exist either; a page the
// list has stays listed (the first one then).
TEST_F(PlaybackControlTest, OpenedFromTheHistoryListsTheEpisodesPage)
{
    struct Case
    {
        const char *what;
        const char *id;
        int episodes;
        qint64 recentIndex;
        int pageListed;
        int firstListed; // the index of the first episode listed
        int listedCount;
        int marked; // position on the page listed, -1: none
        bool pageBarAlert;
    };
    const Case cases[] = {
        {"24 of 45", "1001", 45, 23, 1, 20, 20, 3, false},
        {"50 of 45", "1001", 45, 49, 2, 40, 5, -1, false},
        {"24 of 21", "1002", 21, 23, 1, 20, 1, -1, false},
        {"50 of 21", "1002", 21, 49, 0, 0, 20, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto model = series45();
        if (c.episodes != 45) {
            model = std::make_shared<KVRVideoInfoModel>();
            QJsonObject dict {{"Id", c.id}, {"Name", "都市微光"}, {"ThirdType", "0"}};
            dict.insert(
                "VideoType",
                QJsonDocument::fromJson(R"({"Id":"202","Name":"都市","Parent":{"Id":"2","Name":"电视剧"}})").object());
            model->setDataVideo(dict);
        }
        QPointer<PlayViewController> page = new PlayViewController;
        page->setModel(model);
        page->setIsFromRecent(true);
        page->setCurrentRecentNumber(c.recentIndex);
        player.clearCalls();
        navigation->pushViewController(page, false);
        ASSERT_TRUE(settle([&] { return page->session()->episodes().size() == c.episodes; }));
        const bool plays = c.recentIndex < c.episodes;
        if (plays) {
            ASSERT_TRUE(settle([&] { return player.count("prepareAsync") > 0; }));
        }
        platform::testing::advance(100);

        EXPECT_EQ(page->session()->historyRecord(), QString::number(c.recentIndex + 1));
        EXPECT_EQ(page->session()->cursor().selectIndex, c.pageListed);
        const auto listed = page->session()->episodesOnPage();
        ASSERT_EQ(listed.size(), c.listedCount);
        EXPECT_EQ(listed.first(), page->session()->episodes().at(c.firstListed));
        EXPECT_EQ(page->infoPanel()->tableView()->numberOfRows(0), (c.listedCount + 4) / 5);
        EXPECT_EQ(page->session()->cursor().highlightedPosition(), c.marked);
        const QList<platform::Button *> pages = page->infoPanel()->pageBar()->array4Btn();
        for (int i = 0; i < pages.size(); ++i)
            EXPECT_EQ(pages.at(i)->isSelected(), i == c.pageListed) << "page " << i;

        bool pageBarAlert = false;
        for (auto *alert : window->findChildren<platform::AlertView *>()) {
            pageBarAlert = pageBarAlert || (alert->isShown() && alert->message() == QStringLiteral("index 超出范围"));
            delete alert;
        }
        EXPECT_EQ(pageBarAlert, c.pageBarAlert);
        platform::ProgressDisplay *message = platform::ProgressDisplay::currentMessage();
        EXPECT_EQ(message ? message->text() : QString(),
                  plays ? QString() : QStringLiteral("记录出错，请重新选择集数!"));
        EXPECT_EQ(player.isPlaying(), plays);
        platform::testing::advance(5000);
        leave(page);
    }
}

// Vertical pans on the title page (the pan machine itself is tested in the player kit's tests):
// the right half of the picture sets the system volume the player plays at, the left half the
// brightness with the page's pop-up; the seek bar keeps following the position; the mute shows
// on the full-screen button only in landscape.
TEST_F(PlaybackControlTest, VerticalPansChangeVolumeOnTheRightAndBrightnessOnTheLeft)
{
    enum Target { Volume, Brightness };
    struct Case
    {
        const char *what;
        platform::InterfaceOrientation orientation;
        bool rightHalf;
        qreal dy;
        int events;
        double startVolume;
        Target changes;
        double expected;
        const char *fullScreenImage; // nothing: not changed
        int intervalMs = 20; // between moves
    };
    using O = platform::InterfaceOrientation;
    const Case cases[] = {
        {"right half down", O::Portrait, true, 20, 5, 0.5, Volume, 0.45, nullptr},
        {"right half up: no mute shown in portrait", O::Portrait, true, -20, 5, 0.5, Volume, 0.55, nullptr},
        {"right half down to nothing, portrait", O::Portrait, true, 20, 5, 0.03, Volume, 0.0, nullptr},
        {"left half up", O::Portrait, false, -20, 5, 0.5, Brightness, 0.55, nullptr},
        {"landscape: down to nothing", O::LandscapeRight, true, 20, 5, 0.03, Volume, 0.0, "全屏播放-静音"},
        {"landscape: up from nothing", O::LandscapeRight, true, -20, 2, 0.0, Volume, 0.02, "全屏播放-有声"},
        {"landscape: left half", O::LandscapeRight, false, 20, 3, 0.5, Brightness, 0.47, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlayViewController *page = openPlaying();
        KVRPlayVideoView *view = page->playView();
        if (platform::isLandscape(c.orientation))
            rotate(c.orientation);
        platform::SystemVolume::shared()->setVolume(c.startVolume);
        platform::Device::current()->setBrightness(0.5);
        const QPixmap fullScreenBefore = view->btnFullScreen()->imageForState(platform::StateNormal);
        const float sliderBefore = view->slider()->value();
        const QRectF picture = view->VideoView()->rect();
        const QPointF from(c.rightHalf ? picture.width() * 0.75 : picture.width() * 0.25, picture.height() / 2);

        Pan pan = press(page, from);
        pan.move(QPointF(0, c.dy), 1 + c.events, c.intervalMs);
        const double volume = platform::SystemVolume::shared()->volume();
        const double brightness = platform::Device::current()->brightness();
        EXPECT_NEAR(c.changes == Volume ? volume : brightness, c.expected, 1e-6);
        EXPECT_NEAR(c.changes == Volume ? brightness : volume, c.changes == Volume ? 0.5 : c.startVolume, 1e-9);
        EXPECT_TRUE(
            page->controls()->followsPosition()); // a vertical pan never stops the seek bar: it follows the position
        EXPECT_GE(view->slider()->value(), sliderBefore);
        EXPECT_NEAR(view->slider()->value(), double(player.getCurrentPosition()) / 60000.0, double(kTick) / 60000.0);
        EXPECT_EQ(player.volume(), volume); // the player plays at the system volume
        if (c.changes == Volume) {
            EXPECT_TRUE(popups(page).isEmpty());
        } else {
            ASSERT_EQ(popups(page).size(), 1);
            PanValuePopup *popup = popups(page).first();
            EXPECT_TRUE(shows(popup->imageView()->image(), QStringLiteral("更多-屏幕亮度-大")));
            // The label shows the brightness before the last step, less 0.01, as a percentage + 1.
            const double lastBefore = c.expected + (c.dy > 0 ? 0.01 : -0.01);
            EXPECT_EQ(popup->label()->text(), QString::asprintf("%.f％", (lastBefore - 0.01) * 100 + 1));
        }
        if (c.fullScreenImage) {
            EXPECT_TRUE(shows(view->btnFullScreen()->imageForState(platform::StateNormal),
                              QString::fromUtf8(c.fullScreenImage)));
        } else {
            EXPECT_EQ(view->btnFullScreen()->imageForState(platform::StateNormal).toImage(),
                      fullScreenBefore.toImage());
        }
        pan.release();
        EXPECT_TRUE(player.calls().filter(QStringLiteral("seekTo")).size() <= 1); // no seek by the pan
        platform::testing::advance(500 + platform::Animation::FrameIntervalMs);
        EXPECT_TRUE(popups(page).isEmpty());
        if (platform::isLandscape(c.orientation))
            rotate(O::Portrait);
        leave(page);
    }
}

// The full-screen button turns to landscape; there it is the mute button: it remembers the
// volume and sets 0, then gives the remembered volume back; with nothing remembered it does
// nothing.
TEST_F(PlaybackControlTest, FullScreenButtonTurnsToLandscapeAndThenMutes)
{
    PlayViewController *page = openPlaying();
    KVRPlayVideoView *view = page->playView();
    auto *volume = platform::SystemVolume::shared();
    volume->setVolume(0.6);
    platform::testing::tap(view->btnFullScreen());
    platform::testing::advance(500);
    ASSERT_TRUE(platform::isLandscape(window->orientation()));
    EXPECT_EQ(view->frame(), QRectF(0, 0, 667, 375));
    EXPECT_DOUBLE_EQ(volume->volume(), 0.6);
    EXPECT_TRUE(shows(view->btnFullScreen()->imageForState(platform::StateNormal), QStringLiteral("全屏播放-有声")));

    // Mute remembers 0.6 and sets 0; the second tap gives 0.6 back.
    const std::pair<double, const char *> taps[] = {{0.0, "全屏播放-静音"}, {0.6, "全屏播放-有声"}};
    for (const auto &[after, image] : taps) {
        SCOPED_TRACE(image);
        platform::testing::tap(view->btnFullScreen());
        EXPECT_DOUBLE_EQ(volume->volume(), after);
        EXPECT_EQ(player.volume(), after);
        EXPECT_TRUE(shows(view->btnFullScreen()->imageForState(platform::StateNormal), QString::fromUtf8(image)));
    }
    // A volume pan down to 0 forgets the remembered volume: the button then does nothing.
    Pan pan = press(page, QPointF(500, 180));
    volume->setVolume(0.02);
    pan.move(QPointF(0, 20), 4);
    pan.release();
    EXPECT_DOUBLE_EQ(volume->volume(), 0.0);
    EXPECT_TRUE(shows(view->btnFullScreen()->imageForState(platform::StateNormal), QStringLiteral("全屏播放-静音")));
    platform::testing::tap(view->btnFullScreen());
    EXPECT_DOUBLE_EQ(volume->volume(), 0.0);
    EXPECT_TRUE(shows(view->btnFullScreen()->imageForState(platform::StateNormal), QStringLiteral("全屏播放-静音")));
    EXPECT_TRUE(platform::isLandscape(window->orientation()));

    rotate(platform::InterfaceOrientation::Portrait);
    EXPECT_TRUE(shows(view->btnFullScreen()->imageForState(platform::StateNormal), QStringLiteral("影片-全屏播放")));
    leave(page);
}

// Buffering: the start pauses and shows the ring over the player, each update moves the ring's
// percentage, the end starts again and takes the ring and the loading indicator away; the
// position stands still in between.
TEST_F(PlaybackControlTest, BufferingPausesWithTheRingAndGoesOn)
{
    PlayViewController *page = openPlaying();
    KVRPlayVideoView *view = page->playView();
    platform::testing::advance(2000);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        player.clearCalls();
        player.bufferingStartAfter(0);
        platform::testing::advance(0);
        EXPECT_FALSE(player.isPlaying());
        EXPECT_TRUE(player.calls().contains(QStringLiteral("pause")));
        BufferingRingPopup *ring = BufferingRingPopup::current();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->originalView(), view);
        EXPECT_TRUE(ring->isVisible());
        const qint64 stalledAt = player.getCurrentPosition();

        const std::pair<int, const char *> updates[] = {{5, " 5%"}, {42, "42%"}, {100, "100%"}};
        for (const auto &[percent, shown] : updates) {
            player.bufferingUpdateAfter(percent, 300);
            platform::testing::advance(300);
            ASSERT_EQ(BufferingRingPopup::current(), ring);
            EXPECT_EQ(ring->label()->text(), QString::fromUtf8(shown));
        }
        EXPECT_EQ(player.getCurrentPosition(), stalledAt);

        player.bufferingEndAfter(0);
        platform::testing::advance(0);
        EXPECT_TRUE(player.isPlaying());
        EXPECT_TRUE(player.calls().contains(QStringLiteral("start")));
        EXPECT_EQ(BufferingRingPopup::current(), nullptr);
        platform::testing::advance(1000);
        EXPECT_TRUE(view->findChildren<BufferingRingPopup *>().isEmpty());
        EXPECT_EQ(platform::ProgressDisplay::spinnerOf(view->VideoView()), nullptr);
        EXPECT_EQ(player.getCurrentPosition(), stalledAt + 1000);
    }
    leave(page);
}

// An error moves to the episode's next source without a word; past the last source the alert
// "视频无法播放" with the service's notice, both indexes back to 0 and nothing playing.
TEST_F(PlaybackControlTest, ErrorsWalkThroughTheSourcesToTheAlert)
{
    const QString notice = QStringLiteral("该视频暂时无法播放，请稍后再试或切换其他来源。");
    AppSettings::setText(SettingsKey::NoticeContent, notice);
    // Episode 1 has three sources (the first names a missing file), episode 2 two.
    const QStringList firstSources {"/media/v09-missing.mp4", "/media/v01.mp4", "/media/v02.mp4"};
    const QStringList secondSources {"/media/v03.mp4", "/media/v01.mp4"};
    struct Case
    {
        const char *what;
        int episode; // 1-based, from the history file
        int failures; // preparations that fail before one succeeds
        bool failsWhilePlaying; // the source that played then fails
    };
    // A failure while playing comes after a prepared notice, which put the source index back to
    // 0: it moves to the second source whichever was playing.
    const Case cases[] = {
        {"first source plays", 1, 0, false},
        {"second source plays", 1, 1, false},
        {"third source plays", 1, 2, false},
        {"all three fail", 1, 3, false},
        {"both sources of episode 2 fail", 2, 2, false},
        {"the first source fails while playing: the second", 1, 0, true},
        {"the third source fails while playing: the second", 1, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList &sources = c.episode == 1 ? firstSources : secondSources;
        QVariantMap record {{"movieId", "1001"}, {"whichNum", QString::number(c.episode)}, {"CurrentTime", 0}};
        ASSERT_TRUE(HistoryWriter::writeRecord(record, HistoryWriter::historyPath()));
        for (int i = 0; i < c.failures; ++i)
            player.failsWith(QStringLiteral("not found"), 100);
        PlayViewController *page = open();
        KVRPlayVideoView *view = page->playView();
        platform::testing::advance(100 * (c.failures + 1));
        QStringList expected;
        for (int i = 0; i <= c.failures && i < sources.size(); ++i)
            expected << sources[i];
        if (c.failsWhilePlaying) {
            ASSERT_TRUE(player.isPlaying());
            platform::testing::advance(2000);
            player.failAfter(QStringLiteral("connection reset"));
            platform::testing::advance(100);
            expected << sources[1];
        }
        const bool alert = c.failures >= sources.size();

        QStringList tried;
        for (const QString &call : player.calls().filter(QStringLiteral("setDataSource ")))
            tried << call.mid(QStringLiteral("setDataSource ").size());
        for (QString &source : expected)
            source = expectedSource(source);
        EXPECT_EQ(tried, expected);
        EXPECT_EQ(page->session()->currentEpisodeIndex(), alert ? 0 : c.episode - 1);
        EXPECT_EQ(page->session()->sourceIndex(), 0);
        EXPECT_EQ(page->session()->currentEpisode()->Id(),
                  QStringLiteral("1001%1").arg(c.episode, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(expectedSource(page->session()->currentAddress().value_or(QString())), expected.last());
        EXPECT_EQ(player.isPlaying(), !alert);
        EXPECT_EQ(page->session()->lastAttemptFailed(), alert);
        EXPECT_EQ(platform::ProgressDisplay::spinnerOf(view->VideoView()), nullptr);
        EXPECT_TRUE(view->prompt()->isHidden());

        QList<platform::AlertView *> alerts;
        for (auto *shown : window->findChildren<platform::AlertView *>()) {
            if (shown->isShown())
                alerts << shown;
        }
        ASSERT_EQ(alerts.size(), alert ? 1 : 0);
        if (alert) {
            EXPECT_EQ(alerts.first()->title(), QStringLiteral("视频无法播放"));
            EXPECT_EQ(alerts.first()->message(), notice);
            ASSERT_EQ(alerts.first()->numberOfButtons(), 1);
            EXPECT_EQ(alerts.first()->buttonTitleAtIndex(0), QStringLiteral("确定"));
            // The alert is destroyed once dismissed: watch it through a guarded pointer.
            QPointer<platform::AlertView> shownAlert(alerts.first());
            platform::testing::tap(shownAlert, shownAlert->buttonRect(0).center());
            platform::testing::advance(500);
            EXPECT_FALSE(shownAlert && shownAlert->isShown());
        }
        leave(page);
    }
}

// A source that prepares and then fails at once (a file whose index opens but whose data cannot
// be read) is not started again: the walk tries each source once and ends in the alert.
TEST_F(PlaybackControlTest, SourcesThatFailOnceTheyPlayAreEachTriedOnce)
{
    const QStringList sources {"/media/v09-missing.mp4", "/media/v01.mp4", "/media/v02.mp4"};
    QVariantMap record {{"movieId", "1001"}, {"whichNum", "1"}, {"CurrentTime", 0}};
    ASSERT_TRUE(HistoryWriter::writeRecord(record, HistoryWriter::historyPath()));
    PlayViewController *page = open();
    for (int i = 0; i < 6; ++i) {
        platform::testing::advance(100);
        if (!player.isPlaying())
            break;
        player.failAfter(QStringLiteral("no picture could be read"));
    }
    QStringList tried;
    for (const QString &call : player.calls().filter(QStringLiteral("setDataSource ")))
        tried << call.mid(QStringLiteral("setDataSource ").size());
    QStringList expected;
    for (const QString &source : sources)
        expected << expectedSource(source);
    EXPECT_EQ(tried, expected);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(page->session()->lastAttemptFailed());
    int alerts = 0;
    for (auto *shown : window->findChildren<platform::AlertView *>()) {
        if (shown->isShown()) {
            ++alerts;
            EXPECT_EQ(shown->title(), QStringLiteral("视频无法播放"));
            platform::testing::tap(shown, shown->buttonRect(0).center());
        }
    }
    EXPECT_EQ(alerts, 1);
    platform::testing::advance(500);
    leave(page);
}

// The end of an episode (and the next button) starts the one after it, turning the page bar
// when it starts a new page; a page the user only looked at stays shown; the end of the last
// episode stops. Only the first preparation resumes at the stored position.
TEST_F(PlaybackControlTest, TheEndOfAnEpisodeStartsTheNextAcrossPages)
{
    struct Case
    {
        const char *what;
        int episode; // 1-based, from the history file
        int lookAtPage; // the page bar turned by the user while it plays; -1 none
        bool nextButton; // the next button instead of the end of the item
        int nextEpisode; // 1-based; 0: nothing starts
        int pageShown; // selected on the page bar afterwards
    };
    const Case cases[] = {
        {"end of 20 turns the page", 20, -1, false, 21, 1},
        {"end of 3 while page 2 is looked at", 3, 1, false, 4, 1},
        {"end of 21", 21, -1, false, 22, 1},
        {"end of 40 turns to the last page", 40, -1, false, 41, 2},
        {"end of the last stops", 45, -1, false, 0, 0},
        {"next button on 1", 1, -1, true, 2, 0},
        {"next button on 20", 20, -1, true, 21, 1},
        {"next button on the last", 45, -1, true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap record {{"movieId", "1001"}, {"whichNum", QString::number(c.episode)}, {"CurrentTime", 125000}};
        ASSERT_TRUE(HistoryWriter::writeRecord(record, HistoryWriter::historyPath()));
        PlayViewController *page = openPlaying();
        KVRPlayVideoView *view = page->playView();
        // The first preparation resumes where the record left off.
        EXPECT_TRUE(player.calls().contains(QStringLiteral("seekTo 125000")));
        const int startPage = (c.episode - 1) / 20;
        EXPECT_EQ(page->session()->cursor().selectIndex, startPage);
        EXPECT_TRUE(page->infoPanel()->pageBar()->array4Btn().value(startPage)->isSelected());
        if (c.lookAtPage >= 0) {
            platform::testing::tap(page->infoPanel()->pageBar()->array4Btn().value(c.lookAtPage));
            platform::testing::advance(500);
            EXPECT_EQ(page->session()->cursor().selectIndex, c.lookAtPage);
        }
        platform::testing::advance(3000);
        player.clearCalls();
        if (c.nextButton) {
            ASSERT_NE(view->btnNext(), nullptr);
            showBars(page);
            platform::testing::tap(view->btnNext());
        } else {
            player.completeAfter(0);
        }
        platform::testing::advance(0);

        if (c.nextEpisode == 0) {
            EXPECT_EQ(player.count("prepareAsync"), 0);
            EXPECT_FALSE(player.isPlaying());
            EXPECT_EQ(page->session()->cursor().playInSegment, 0);
            EXPECT_EQ(page->session()->cursor().rowInSegment, 0);
            EXPECT_EQ(page->session()->cursor().selectIndex, 0);
            EXPECT_EQ(page->session()->historyRecord(), QString::number(c.episode));
            // The list and its page bar go back to the first page with the indexes.
            EXPECT_TRUE(page->infoPanel()->pageBar()->array4Btn().value(0)->isSelected());
            EXPECT_FALSE(page->infoPanel()->pageBar()->array4Btn().value(2)->isSelected());
            EXPECT_EQ(page->session()->episodesOnPage().value(0)->Id(), QStringLiteral("100101"));
            EXPECT_EQ(page->infoPanel()->tableView()->numberOfRows(0), 4);
        } else {
            const QString id = QStringLiteral("1001%1").arg(c.nextEpisode, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(page->session()->historyRecord(), QString::number(c.nextEpisode));
            ASSERT_NE(page->session()->currentEpisode(), nullptr);
            EXPECT_EQ(page->session()->currentEpisode()->Id(), id);
            EXPECT_EQ(page->session()->cursor().current(), c.nextEpisode - 1);
            EXPECT_EQ(page->session()->cursor().selectIndex, c.pageShown);
            EXPECT_TRUE(page->infoPanel()->pageBar()->array4Btn().value(c.pageShown)->isSelected());
            EXPECT_EQ(page->session()->episodesOnPage().value(0)->Id(),
                      QStringLiteral("1001%1").arg(c.pageShown * 20 + 1, 2, 10, QLatin1Char('0')));
            ASSERT_EQ(player.count("setDataSource"), 1);
            EXPECT_EQ(player.dataSource().toString(),
                      expectedSource(QStringLiteral("/media/v0%1.mp4").arg(c.nextEpisode % 3 + 1)));
            // The next episode starts from its beginning.
            platform::testing::advance(100);
            EXPECT_TRUE(player.isPlaying());
            EXPECT_EQ(player.count("seekTo"), 0);
        }
        leave(page);
    }
}

// Play and pause by a double tap and by the play button; the application going to the
// background pauses and keeps a record, coming back starts again even after a pause by hand;
// back in landscape only turns to portrait, back in portrait writes the record and leaves.
TEST_F(PlaybackControlTest, PauseBackgroundAndBack)
{
    QPointer<PlayViewController> page = openPlaying();
    KVRPlayVideoView *view = page->playView();
    platform::testing::advance(4000);

    platform::testing::doubleTap(view->VideoView());
    platform::testing::advance(platform::TapGestureRecognizer::MaxTapIntervalMs);
    EXPECT_FALSE(player.isPlaying());
    showBars(page);
    platform::testing::tap(view->btnPlay());
    EXPECT_TRUE(player.isPlaying());
    platform::testing::tap(view->btnPlay());
    EXPECT_FALSE(player.isPlaying());
    platform::testing::tap(view->btnPlay());
    EXPECT_TRUE(player.isPlaying());

    platform::testing::advance(1000);
    page->OutApplication();
    EXPECT_FALSE(player.isPlaying());
    const qint64 left = player.getCurrentPosition();
    HistoryWriter::shared().waitUntilIdle();
    QVariantList last = FileManager::findTheLast(QStringLiteral("1001"), HistoryWriter::historyPath());
    EXPECT_EQ(last.value(0).toString(), QStringLiteral("1"));
    EXPECT_EQ(qint64(last.value(1).toDouble()), left);
    page->backApplication();
    EXPECT_TRUE(player.isPlaying());
    showBars(page);
    platform::testing::tap(view->btnPlay());
    EXPECT_FALSE(player.isPlaying());
    page->OutApplication();
    page->backApplication();
    EXPECT_TRUE(player.isPlaying());
    // The position kept for the background is spent once the application is back: the next
    // episode starts from its beginning, not where the application was left.
    player.completeAfter(0);
    platform::testing::advance(100);
    ASSERT_EQ(page->session()->historyRecord(), QStringLiteral("2"));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_LT(player.getCurrentPosition(), 1000);

    rotate(platform::InterfaceOrientation::LandscapeRight);
    // Back stays untouchable for 3.3 s after the last pause asked for an interstitial.
    platform::testing::advance(Interstitial::kBackLockMs);
    showBars(page);
    platform::testing::tap(view->btnBack());
    platform::testing::advance(500);
    EXPECT_EQ(window->orientation(), platform::InterfaceOrientation::Portrait);
    EXPECT_EQ(navigation->topViewController(), page.data());
    EXPECT_TRUE(player.isPlaying());

    platform::testing::advance(2000);
    player.clearCalls();
    showBars(page);
    const qint64 position = player.getCurrentPosition();
    platform::testing::tap(view->btnBack());
    platform::testing::advance(1000);
    EXPECT_TRUE(page.isNull());
    // Back leaves stopping the item to the player's teardown: no reset on the way.
    EXPECT_TRUE(player.calls().contains(QStringLiteral("unSetupPlayer")));
    EXPECT_FALSE(player.calls().contains(QStringLiteral("reset")));
    EXPECT_FALSE(player.isSetUp());
    // The record holds the position the player reported when back was tapped.
    HistoryWriter::shared().waitUntilIdle();
    last = FileManager::findTheLast(QStringLiteral("1001"), HistoryWriter::historyPath());
    EXPECT_EQ(qint64(last.value(1).toDouble()), position);
}

// A pick in the related-titles grid opens that title in the same page: the new layout shows as
// a user sees it (bottom bar with its buttons, the episode list with the grid below it,
// scrollable), and playback starts at the first episode from its first source.
TEST_F(PlaybackControlTest, ARelatedTitlePickShowsTheNewTitleWhole)
{
    AppSettings::setText(SettingsKey::IOSDownLoad, QStringLiteral("1"));
    // The picked title was watched before, at its fifth episode: the pick still starts its first
    // episode from the beginning, not at the fifth one's position.
    QVariantMap record {{"movieId", "1003"}, {"whichNum", "5"}, {"CurrentTime", 90000}, {"Id", "100305"}};
    ASSERT_TRUE(HistoryWriter::writeRecord(record, HistoryWriter::historyPath()));
    PlayViewController *page = openPlaying();
    ASSERT_TRUE(settle([&] {
        return page->infoPanel()->guessLikeView()->collectionView1() && page->session()->relatedTitles().size() == 6;
    }));
    platform::testing::advance(3000); // the first title plays on, its bars counting towards hiding
    ASSERT_GT(page->controls()->TimingNumber(), 5);
    player.clearCalls();
    page->infoPanel()->guessLikeView()->collectionView1()->tapItem(
        platform::IndexPath(0, 1)); // 星光周末秀, a variety title
    ASSERT_TRUE(settle([&] { return page->session()->episodes().size() == 30 && player.count("prepareAsync") > 0; }));
    platform::testing::advance(100);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(page->session()->currentEpisode()->Id(), QStringLiteral("100301"));
    EXPECT_EQ(page->session()->historyRecord(), QStringLiteral("1"));
    EXPECT_EQ(player.count("seekTo"), 0);
    // The new title's bars count from the pick: they hide 16 ticks after the new start.
    EXPECT_FALSE(page->playView()->operationView()->isHidden());
    platform::testing::advance(15 * kTick);
    EXPECT_FALSE(page->playView()->operationView()->isHidden());
    platform::testing::advance(kTick);
    EXPECT_TRUE(page->playView()->operationView()->isHidden());
    tapPicture(page);
    EXPECT_TRUE(page->session()->isVariety());
    EXPECT_EQ(page->playView()->name()->text(), QStringLiteral("星光周末秀"));

    for (QWidget *shown : std::initializer_list<QWidget *> {
             page->playView(), page->playView()->operationView(), page->infoPanel()->sectionBar(),
             page->infoPanel()->changeView(), page->infoPanel()->tableView(), page->infoPanel()->threeBtnView(),
             page->infoPanel()->collectionBtn(), page->infoPanel()->sourceBtn(),
             page->infoPanel()->sourceBtnImageView()})
        EXPECT_TRUE(shown && shown->isVisible()) << (shown ? shown->metaObject()->className() : "(none)");
    EXPECT_EQ(platform::testing::findViewWithText(page->infoPanel()->threeBtnView(), QStringLiteral("收藏")),
              page->infoPanel()->collectionBtn());
    EXPECT_NE(platform::testing::findViewWithText(page->infoPanel()->threeBtnView(), QStringLiteral("来源")), nullptr);

    // The list scrolls down to the grid of related titles below the 30 rows.
    platform::TableView *list = page->infoPanel()->tableView();
    EXPECT_EQ(list->numberOfRows(0), 30);
    ASSERT_EQ(list->tableFooterView(), page->infoPanel()->guessLikeView());
    for (int i = 0; i < 8; ++i) {
        platform::testing::pan(list, QPointF(187, list->height() - 20), QPointF(187, 20), 100, 10);
        platform::testing::advance(2000);
    }
    EXPECT_GT(list->contentOffset().y(), 30 * 44 - list->height());
    EXPECT_TRUE(page->infoPanel()->guessLikeView()->isVisible());
    EXPECT_TRUE(page->infoPanel()->guessLikeView()->collectionView1()->isVisible());
    AppSettings::setText(SettingsKey::IOSDownLoad, std::nullopt);
    leave(page);
}

// In landscape the list button hides the bars and opens the episode panel with the playing
// episode marked; a pick plays that episode as a pick in the list below does (page bar, record
// number, the watch-history index on a page opened from the history) and leaves the panel
// open; turning back to portrait closes it.
TEST_F(PlaybackControlTest, TheListButtonOpensTheEpisodePanelInLandscape)
{
    for (const bool fromHistory : {false, true}) {
        SCOPED_TRACE(fromHistory ? "opened from the watch history" : "opened from a list");
        PlayViewController *page = open([&](PlayViewController *p) {
            p->setIsFromRecent(fromHistory);
            p->setCurrentRecentNumber(fromHistory ? 2 : 0);
        });
        platform::testing::advance(100);
        KVRPlayVideoView *view = page->playView();
        rotate(platform::InterfaceOrientation::LandscapeRight);
        showBars(page);
        platform::testing::tap(view->btnList());
        platform::testing::advance(KVRListVideoView::kAnimationMs);

        QPointer<KVRListVideoView> panel = page->list();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->parentWidget(), window->overlayParent());
        EXPECT_EQ(panel->markedIndex(), page->session()->cursor().current());
        EXPECT_EQ(panel->content().count(), 45);
        EXPECT_TRUE(view->operationView()->isHidden());
        EXPECT_TRUE(view->backAndShare()->isHidden());
        EXPECT_TRUE(view->adViewBanner()->isHidden());
        EXPECT_TRUE(window->statusBarHidden());

        // Episode 42: scroll the strip's grid to it and tap it.
        platform::CollectionView *grid = panel->collectionView();
        const QRectF item = grid->frameForItem({0, 41});
        grid->setContentOffset(QPointF(0, item.top() - 5));
        platform::testing::advance(0);
        player.clearCalls();
        platform::testing::tap(grid, item.center() - grid->contentOffset());
        platform::testing::advance(0);

        EXPECT_EQ(page->session()->historyRecord(), QStringLiteral("42"));
        EXPECT_EQ(page->session()->cursor().playInSegment, 2);
        EXPECT_EQ(page->session()->cursor().rowInSegment, 1);
        EXPECT_EQ(page->session()->cursor().selectIndex, 2);
        EXPECT_TRUE(page->infoPanel()->pageBar()->array4Btn().value(2)->isSelected());
        EXPECT_EQ(page->currentRecentNumber(), fromHistory ? 41 : 0);
        ASSERT_NE(page->session()->currentEpisode(), nullptr);
        EXPECT_EQ(page->session()->currentEpisode()->Id(), QStringLiteral("100142"));
        ASSERT_EQ(player.count("setDataSource"), 1);
        EXPECT_EQ(player.dataSource().toString(), expectedSource(QStringLiteral("/media/v01.mp4")));
        ASSERT_TRUE(panel);
        EXPECT_FALSE(panel->isRemoving());
        EXPECT_EQ(panel->markedIndex(), 41);

        rotate(platform::InterfaceOrientation::Portrait);
        platform::testing::advance(KVRListVideoView::kAnimationMs);
        EXPECT_TRUE(panel.isNull());
        leave(page);
    }
}

// In landscape the share button hides the bars and opens the share panel; a pick posts the
// title to the row's target by the feature switch's list, and when the post has ended the
// panel goes, "分享成功" shows and the page stays in landscape. In portrait it opens the sheet.
TEST_F(PlaybackControlTest, TheShareButtonOpensTheSharePanelInLandscape)
{
    struct Case
    {
        const char *what;
        OptionalText stored;
        const char *secondRow; // the outbox name of the second row's target
    };
    const Case cases[] = {
        {"switch off", QStringLiteral("0"), "wxsession"},
        {"switch on", QStringLiteral("1"), "qq"},
    };
    PlayViewController *page = openPlaying();
    KVRPlayVideoView *view = page->playView();
    rotate(platform::InterfaceOrientation::LandscapeRight);
    AppSettings::setText(SettingsKey::ShareUrl, QStringLiteral("http://example.invalid/app"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings::setText(SettingsKey::IOSDownLoad, c.stored);
        showBars(page);
        platform::testing::tap(view->btnShare());
        platform::testing::advance(KVRVideoShareView::kAnimationMs + platform::Animation::FrameIntervalMs);
        QPointer<KVRVideoShareView> panel = page->shareFlow()->panel();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->parentWidget(), window->overlayParent());
        EXPECT_TRUE(view->operationView()->isHidden());
        EXPECT_TRUE(view->backAndShare()->isHidden());
        EXPECT_TRUE(view->adViewBanner()->isHidden());
        EXPECT_TRUE(window->statusBarHidden());

        const QDir outbox(components::ShareKit::shared().outboxFolder());
        const QStringList before = outbox.entryList({QStringLiteral("*.json")}, QDir::Files);
        platform::CollectionView *grid = panel->collectionView();
        platform::testing::tap(grid, grid->frameForItem({0, 1}).center());
        // The poster loads from the local service before the post goes out.
        ASSERT_TRUE(settle([&] { return !panel || panel->isRemoving(); }));
        platform::testing::advance(KVRVideoShareView::kAnimationMs + 50);
        EXPECT_TRUE(panel.isNull());

        QStringList posts = outbox.entryList({QStringLiteral("*.json")}, QDir::Files);
        for (const QString &name : before)
            posts.removeOne(name);
        ASSERT_EQ(posts.size(), 1);
        QFile file(outbox.filePath(posts.first()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject post = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(post.value("target").toString(), QString::fromLatin1(c.secondRow));
        EXPECT_EQ(
            post.value("text").toString(),
            QStringLiteral("我在Corvanta看了《长河往事》影片，非常不错，大家一起看看吧!http://example.invalid/app"));
        ASSERT_NE(platform::ProgressDisplay::currentMessage(), nullptr);
        EXPECT_EQ(platform::ProgressDisplay::currentMessage()->text(), QStringLiteral("分享成功"));
        EXPECT_EQ(window->orientation(), platform::InterfaceOrientation::LandscapeRight);
        platform::testing::advance(3000);
    }
    AppSettings::setText(SettingsKey::IOSDownLoad, std::nullopt);
    rotate(platform::InterfaceOrientation::Portrait);

    // In portrait the same button brings the share kit's sheet once the poster has loaded.
    showBars(page);
    platform::testing::tap(view->btnShare());
    ASSERT_TRUE(settle([] { return components::ShareKit::shared().shareSheet() != nullptr; }));
    EXPECT_EQ(page->shareFlow()->panel(), nullptr);
    components::ShareKit::shared().dismissShareSheet();
    platform::testing::advance(500);
    EXPECT_EQ(window->orientation(), platform::InterfaceOrientation::Portrait);
    leave(page);
}

// Covered by another screen, the page fetches nothing: the player stops and nothing is
// prepared while the page is covered; shown again, it plays the same source, from where it was
// when it had been playing, from the start when it was still opening.
TEST_F(PlaybackControlTest, ACoveredPageFetchesNothingAndResumesWhereItWas)
{
    for (const bool wasPlaying : {true, false}) {
        SCOPED_TRACE(wasPlaying ? "playing" : "opening");
        PlayViewController *page = wasPlaying ? openPlaying() : open();
        if (wasPlaying)
            platform::testing::advance(5000);
        const QUrl source = player.dataSource();
        const qint64 position = player.getCurrentPosition();

        player.clearCalls();
        navigation->pushViewController(new platform::ViewController, false);
        platform::testing::advance(1000);
        EXPECT_TRUE(player.calls().contains(QStringLiteral("reset")));
        EXPECT_FALSE(player.isPrepared());
        platform::testing::advance(10000);
        EXPECT_EQ(player.count("setDataSource"), 0);
        EXPECT_EQ(player.count("prepareAsync"), 0);

        navigation->popViewController(false);
        platform::testing::advance(0);
        EXPECT_EQ(player.count("prepareAsync"), 1);
        EXPECT_EQ(player.dataSource(), source);
        platform::testing::advance(100);
        EXPECT_TRUE(player.isPlaying());
        EXPECT_EQ(lastSeek(), wasPlaying ? QStringLiteral("seekTo %1").arg(position) : QString());
        EXPECT_EQ(page->session()->currentEpisodeIndex(), 0);
        EXPECT_TRUE(page->controls()->isTicking());
        leave(page);
    }
}

// The player's module may still load when a title is tapped: the page sends its requests, shows
// its lists and the ring at once, and takes the player when it comes. What was asked meanwhile
// follows: the episode and position to start from, the sound as the system has it; a toggle
// with nothing to play is dropped.
TEST_F(PlaybackControlTest, APageSetUpBeforeThePlayerIsReadyPlaysWhenItComes)
{
    components::MediaPlayer::setSharedInstancePending();
    player.clearCalls();
    QPointer<PlayViewController> page = new PlayViewController;
    page->setModel(series45());
    page->setIsFromRecent(true);
    page->setCurrentRecentNumber(2);
    page->setRecentTimeNumber(30000);
    navigation->pushViewController(page, false);
    ASSERT_TRUE(settle(
        [&] { return page->session()->relatedTitles().size() == 6 && page->session()->episodes().size() == 45; }));
    KVRPlayVideoView *view = page->playView();
    EXPECT_EQ(page->infoPanel()->pageBar()->array4Btn().size(), 3);
    EXPECT_EQ(page->infoPanel()->tableView()->numberOfRows(0), 4);
    EXPECT_EQ(view->myMedia(), nullptr);
    EXPECT_TRUE(player.calls().isEmpty());
    EXPECT_NE(platform::ProgressDisplay::spinnerOf(view->VideoView()), nullptr);
    platform::SystemVolume::shared()->setVolume(0);
    showBars(page);
    platform::testing::tap(view->btnPlay());
    platform::testing::advance(1000);
    // The application goes to the background and back meanwhile: there is nothing to pause.
    page->OutApplication();
    page->backApplication();

    player.install();
    ASSERT_TRUE(settle([&] { return player.count("prepareAsync") > 0; }));
    EXPECT_EQ(view->myMedia(), &player);
    EXPECT_EQ(player.carrierView(), view->VideoView());
    EXPECT_EQ(player.volume(), 0.0);
    EXPECT_EQ(player.count("setupPlayer"), 1);
    EXPECT_EQ(player.count("setDataSource"), 1);
    EXPECT_EQ(page->session()->historyRecord(), QStringLiteral("3"));
    EXPECT_EQ(player.dataSource().toString(), expectedSource(page->session()->currentAddress().value_or(QString())));
    platform::testing::advance(100);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(lastSeek(), QStringLiteral("seekTo 30000"));
    EXPECT_EQ(platform::ProgressDisplay::spinnerOf(view->VideoView()), nullptr);
    leave(page);
}

// A page left, or covered by another screen, before its player comes: the player is not set up
// for the page that is gone, and nothing plays under the screen on top until the page shows.
TEST_F(PlaybackControlTest, APageLeftOrCoveredBeforeThePlayerComes)
{
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "left");
        components::MediaPlayer::setSharedInstancePending();
        player.clearCalls();
        QPointer<PlayViewController> page = new PlayViewController;
        page->setModel(series45());
        navigation->pushViewController(page, false);
        ASSERT_TRUE(settle([&] { return page->session()->episodes().size() == 45; }));
        if (covered)
            navigation->pushViewController(new platform::ViewController, false);
        else
            page->playView()->btnBack()->sendActionsForControlEvents(platform::TouchUpInside);
        platform::testing::advance(1000);
        EXPECT_EQ(page.isNull(), !covered);

        player.install();
        QCoreApplication::processEvents(); // the announcement that the player is there
        platform::testing::advance(10000);
        EXPECT_EQ(player.count("prepareAsync"), 0);
        EXPECT_EQ(player.count("setupPlayer"), covered ? 1 : 0);
        if (!covered) {
            EXPECT_FALSE(player.isSetUp());
            HistoryWriter::shared().waitUntilIdle();
            QFile::remove(HistoryWriter::historyPath());
            continue;
        }
        navigation->popViewController(false);
        platform::testing::advance(0);
        EXPECT_EQ(player.count("prepareAsync"), 1);
        platform::testing::advance(100);
        EXPECT_TRUE(player.isPlaying());
        leave(page);
    }
}

// A title page opened over another (from a message, say) takes the shared player; once it is
// left, the page below sets the player up on its own picture again and resumes there.
TEST_F(PlaybackControlTest, ThePageBelowAnotherTitlePageTakesThePlayerBack)
{
    // The player may not be ready to be set up again when the page above is left (its next
    // instance is still on its way): the page below waits for it without a call to it, then
    // resumes the same.
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "ready" : "not ready at once");
        PlayViewController *below = openPlaying();
        platform::testing::advance(3000);
        const QUrl source = player.dataSource();
        const qint64 position = player.getCurrentPosition();
        PlayViewController *above = open();
        EXPECT_EQ(player.carrierView(), above->playView()->VideoView());
        platform::testing::advance(100);
        if (!ready)
            components::MediaPlayer::setSharedInstancePending();
        leave(above);
        if (!ready) {
            EXPECT_EQ(below->playView()->myMedia(), nullptr);
            player.clearCalls();
            platform::testing::advance(1000);
            EXPECT_TRUE(player.calls().isEmpty()) << player.calls().join(',').toStdString();
            player.install();
            ASSERT_TRUE(settle([&] { return player.count("prepareAsync") > 0; }));
        }
        EXPECT_EQ(player.carrierView(), below->playView()->VideoView());
        EXPECT_EQ(player.dataSource(), source);
        platform::testing::advance(100);
        EXPECT_TRUE(player.isPlaying());
        // Where the last tick before the page above opened found it.
        ASSERT_TRUE(lastSeek().startsWith(QStringLiteral("seekTo ")));
        EXPECT_NEAR(lastSeek().mid(7).toLongLong(), position, kTick);
        leave(below);
    }
}
