/*
 * Tests the playback view on its own, without a page around it. Each test gets a fixture that
 * points a home variable at a fresh temporary folder, sends the media player's sound to the "null"
 * output, and places a 375×211 view at the top of a shown 375×667 window. Tests read frames
 * through platform::frameOf and drive the controls by sending control events or touches. They
 * watch the view's signals through Recorder, which logs a chosen name for each emission in order.
 * Tap recognition and fades are stepped with platform::testing::advance, while preparing real
 * media files is waited for with waitUntil.
 */
#include "playback/KVRPlayVideoView.h"
#include "tests/playback/PlayerTestSupport.h"

#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"
#include "platform/ui/ViewController.h"
#include "resources/Images.h"
#include "shell/PlayerPopups.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using playertest::mediaPath;
using playertest::waitUntil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Compares pixel data rather than pixmap identity; the null check keeps two null images from
// counting as a match, so a state with no image always fails.
bool sameImage(const QPixmap &shown, const QString &name)
{
    return !shown.isNull() && shown.toImage() == resources::image(name).toImage();
}

// Records the signals of a view it is connected to, by name.
struct Recorder
{
    // The names of the recorded signals in the order they fired; tests clear it between cases so
    // each expectation sees only its own event.
    QStringList calls;
    // Kept so disconnectAll cuts exactly the links this recorder made and leaves any other
    // connection on the view in place.
    QList<QMetaObject::Connection> connections;

    // The lambda takes the signal's arguments and drops them, so one template serves signals of
    // any signature. The view is the connection's context, and returning *this lets calls chain.
    template <typename... Args>
    Recorder &on(KVRPlayVideoView *view, void (KVRPlayVideoView::*signal)(Args...), const QString &name)
    {
        connections << QObject::connect(view, signal, view, [this, name](Args...) { calls << name; });
        return *this;
    }
    // Only disconnects; the handles and any names already in calls are left as they are.
    void disconnectAll()
    {
        for (const auto &c : connections)
            QObject::disconnect(c);
    }
};

// Fixture shared by every test: a window, a view in it, a scratch home folder and a virtual clock.
class PlayVideoViewTest : public ::testing::Test
{
protected:
    // The home folder is checked and exported before any view exists. The flush after show lets
    // pending show and layout work run, so frames read by the tests are final.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("CORVANTA_HOME", home.path().toUtf8());
        components::MediaPlayer::sharedInstance()->setAudioOutput(QStringLiteral("null"));
        // Portrait phone size; the view's 375×211 frame is where w and h in the layout test come
        // from.
        window.resize(375, 667);
        view = new KVRPlayVideoView(QRectF(0, 0, 375, 211), &window);
        window.show();
        platform::testing::flush();
    }
    // Deletes the view before flushing so events and deferred deletions it leaves behind run
    // before the next test's fixture starts.
    void TearDown() override
    {
        delete view;
        platform::testing::flush();
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir home;
    platform::VirtualClock clock;
    QWidget window;
    // Parented to window but deleted explicitly in TearDown, while the window still exists.
    KVRPlayVideoView *view = nullptr;
};

// Checks every element's frame in the portrait layout, the stacking order and the state right
// after construction.
TEST_F(PlayVideoViewTest, LaysOutThePortraitLook)
{
    // Frames are in each widget's parent's coordinates. For example, the slider starts at 89 and
    // is w-179 = 196 wide, so it ends at 285. totalTime then starts at w-88 = 287, and full screen
    // spans 334 to 374. name is w*0.5-45 = 142.5 wide.
    const qreal w = 375, h = 211;
    struct Case
    {
        const char *element;
        QWidget *widget;
        QRectF frame;
    };
    const std::vector<Case> cases = {
        {"VideoView", view->VideoView(), {0, 0, w, h}},
        {"backandshare", view->backAndShare(), {0, 0, w, 60}},
        {"adViewBanner", view->adViewBanner(), {w / 3, 50, w / 3, 45}},
        {"btnBack", view->btnBack(), {10, 20, 30, 40}},
        {"name", view->name(), {45, 20, w * 0.5 - 45, 40}},
        {"btnShare", view->btnShare(), {w - 40, 20, 30, 40}},
        {"btnList", view->btnList(), {w - 80, 20, 30, 40}},
        {"btnCollect", view->btnCollect(), {w - 120, 20, 30, 40}},
        {"operationView", view->operationView(), {0, h - 40, w, 40}},
        {"btnPlay", view->btnPlay(), {0, 0, 40, 40}},
        {"currentTime", view->currentTime(), {45, 5, 42, 30}},
        {"slider", view->slider(), {89, 5, w - 179, 30}},
        {"totalTime", view->totalTime(), {w - 88, 5, 42, 30}},
        {"btnFullScreen", view->btnFullScreen(), {w - 41, 0, 40, 40}},
        {"prompt", view->prompt(), {0, h * 0.5 + 40, w, 20}},
    };
    // Streams the element's name so a failing row can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(platform::frameOf(c.widget), c.frame) << c.element;

    // From the bottom up: surface, control bar, top bar, banner container.
    QList<QWidget *> order;
    // A widget's children list follows stacking order, so filtering it gives the order from bottom
    // to top; non-widget children fail qobject_cast and are skipped.
    for (QObject *child : view->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            order << w;
    // ElementsAre also fails if the view has any other direct child widget.
    EXPECT_THAT(order,
                ElementsAre(view->VideoView(), view->operationView(), view->backAndShare(), view->adViewBanner()));
    // The prompt lies inside the video surface, so its y of h*0.5+40 = 145.5 is in the surface's
    // coordinates.
    EXPECT_EQ(view->prompt()->parentWidget(), view->VideoView());

    // What shows at creation.
    EXPECT_EQ(view->btnNext(), nullptr);
    EXPECT_TRUE(view->name()->isHidden());
    EXPECT_TRUE(view->btnList()->isHidden());
    EXPECT_TRUE(view->btnCollect()->isHidden());
    EXPECT_TRUE(view->adViewBanner()->isHidden());
    EXPECT_FALSE(view->prompt()->isHidden());
    EXPECT_EQ(view->prompt()->text(), QStringLiteral("正在拼命加载中..."));
    EXPECT_EQ(view->name()->text(), QStringLiteral("默认名字"));
    EXPECT_EQ(view->currentTime()->text(), QStringLiteral("00:00:00"));
    // The top bar is fully transparent in portrait; the landscape test expects alpha 77 instead.
    EXPECT_EQ(view->backAndShare()->backgroundColor().alpha(), 0);
    // 179 of 255 is about 70 percent opaque.
    EXPECT_EQ(view->operationView()->backgroundColor(), QColor(0, 0, 0, 179));
    // The banner has this alpha even while it is hidden.
    EXPECT_DOUBLE_EQ(view->adViewBanner()->alpha(), 0.3);
    EXPECT_TRUE(sameImage(view->btnPlay()->imageForState(platform::StateNormal), QStringLiteral("全屏播放-播放")));
    EXPECT_EQ(view->slider()->minimumTrackTintColor(), QColor(66, 212, 46));
}

// The next button exists only for a multi-part title, is made once and then kept.
TEST_F(PlayVideoViewTest, NextButtonMovesTheControlsOnce)
{
    view->setIsMultiset(false);
    EXPECT_EQ(view->btnNext(), nullptr);
    view->setIsMultiset(true);
    ASSERT_NE(view->btnNext(), nullptr);
    platform::Button *next = view->btnNext();
    // Next sits right of play (0–40). currentTime moves from 45 to 87 and the slider from 89 to
    // 131, and the slider shrinks by 42 to 154, so it still ends at 285 and full screen still ends
    // at 374.
    EXPECT_EQ(platform::frameOf(next), QRectF(42, 0, 40, 40));
    EXPECT_EQ(platform::frameOf(view->currentTime()), QRectF(87, 5, 42, 30));
    EXPECT_EQ(platform::frameOf(view->slider()), QRectF(131, 5, 375 - 221, 30));
    EXPECT_EQ(platform::frameOf(view->btnFullScreen()).right(), 374);
    EXPECT_TRUE(sameImage(next->imageForState(platform::StateNormal), QStringLiteral("全屏播放-下一曲")));
    // Turning multi-part on again and then off reuses the same button and shifts nothing a second
    // time or back: currentTime stays at 87, neither 129 nor 45.
    view->setIsMultiset(true);
    view->setIsMultiset(false);
    EXPECT_EQ(view->btnNext(), next);
    EXPECT_EQ(platform::frameOf(view->currentTime()), QRectF(87, 5, 42, 30));
}

TEST_F(PlayVideoViewTest, LandscapeAndPortraitLooks)
{
    // The frame is set before HorizontalView because the landscape positions are derived from the
    // view's width of 667.
    view->setFrame(QRectF(0, 0, 667, 375));
    view->HorizontalView();
    platform::testing::flush();
    EXPECT_FALSE(view->name()->isHidden());
    EXPECT_FALSE(view->btnList()->isHidden());
    EXPECT_FALSE(view->btnCollect()->isHidden());
    EXPECT_FALSE(view->adViewBanner()->isHidden());
    EXPECT_EQ(view->backAndShare()->backgroundColor(), QColor(0, 0, 0, 77));
    // The list button is rightmost, share left of it, favourite left of share.
    EXPECT_EQ(platform::frameOf(view->btnList()), QRectF(627, 20, 30, 40));
    EXPECT_EQ(platform::frameOf(view->btnShare()), QRectF(587, 20, 30, 40));
    EXPECT_EQ(platform::frameOf(view->btnCollect()), QRectF(547, 20, 30, 40));
    EXPECT_EQ(platform::frameOf(view->name()), QRectF(45, 20, 667 * 0.5 - 45, 40));
    EXPECT_EQ(platform::frameOf(view->operationView()), QRectF(0, 335, 667, 40));

    view->setFrame(QRectF(0, 0, 375, 211));
    view->PortraitView();
    platform::testing::flush();
    EXPECT_TRUE(view->name()->isHidden());
    EXPECT_TRUE(view->btnList()->isHidden());
    EXPECT_TRUE(view->btnCollect()->isHidden());
    EXPECT_TRUE(view->adViewBanner()->isHidden());
    EXPECT_EQ(view->backAndShare()->backgroundColor().alpha(), 0);
    // Back in portrait, share returns to the rightmost slot, w-40 = 335.
    EXPECT_EQ(platform::frameOf(view->btnShare()), QRectF(335, 20, 30, 40));
}

// Maps each control event to the signal it must emit, or to none.
TEST_F(PlayVideoViewTest, ControlsAskForTheirIntents)
{
    view->setIsMultiset(true);
    Recorder r;
    using V = KVRPlayVideoView;
    r.on(view, &V::backRequested, "back")
        .on(view, &V::shareRequested, "share")
        .on(view, &V::listRequested, "list")
        .on(view, &V::collectRequested, "collect")
        .on(view, &V::toggleRequested, "play")
        .on(view, &V::nextRequested, "next")
        .on(view, &V::fullScreenRequested, "fullScreen")
        .on(view, &V::seekMoved, "sliderChanged")
        .on(view, &V::seekReleased, "sliderUp")
        .on(view, &V::seekCancelled, "sliderCancelled")
        .on(view, &V::seekPressed, "sliderDown");

    struct Case
    {
        platform::Control *control;
        // A control-event flag, passed through as is to sendActionsForControlEvents.
        unsigned event;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {view->btnBack(), platform::TouchUpInside, {"back"}},
        {view->btnShare(), platform::TouchUpInside, {"share"}},
        {view->btnList(), platform::TouchUpInside, {"list"}},
        {view->btnCollect(), platform::TouchUpInside, {"collect"}},
        {view->btnPlay(), platform::TouchUpInside, {"play"}},
        {view->btnNext(), platform::TouchUpInside, {"next"}},
        {view->btnFullScreen(), platform::TouchUpInside, {"fullScreen"}},
        {view->btnBack(), platform::TouchDown, {}},
        {view->slider(), platform::ValueChanged, {"sliderChanged"}},
        {view->slider(), platform::TouchUpInside, {"sliderUp"}},
        {view->slider(), platform::TouchCancel, {"sliderCancelled"}},
        {view->slider(), platform::TouchDown, {"sliderDown"}},
        // Letting go of the thumb away from the bar is not a release.
        {view->slider(), platform::TouchUpOutside, {"sliderCancelled"}},
    };
    // Calls are cleared per case; the message names the control's class and the numeric event.
    for (const Case &c : cases) {
        r.calls.clear();
        c.control->sendActionsForControlEvents(c.event);
        EXPECT_EQ(r.calls, c.expected) << c.control->metaObject()->className() << " " << c.event;
    }

    // The seek bar's signals carry the thumb's value.
    float moved = -1, released = -1;
    // These extra connections read the value each seek signal carries, which is the slider's value
    // at emission, here 0.25.
    QObject::connect(view, &V::seekMoved, view, [&](float v) { moved = v; });
    QObject::connect(view, &V::seekReleased, view, [&](float v) { released = v; });
    view->slider()->setValue(0.25f);
    view->slider()->sendActionsForControlEvents(platform::ValueChanged);
    view->slider()->sendActionsForControlEvents(platform::TouchUpInside);
    EXPECT_FLOAT_EQ(moved, 0.25f);
    EXPECT_FLOAT_EQ(released, 0.25f);

    // A real drag of the thumb: let go far below the bar, it ends without a release.
    r.calls.clear();
    platform::Slider *slider = view->slider();
    // The thumb's centre in slider coordinates; 400 px down lies outside the bar, so the release
    // is not a release inside it.
    const QPointF thumb = slider->thumbRect().center();
    platform::testing::press(slider, thumb);
    platform::testing::moveTo(slider, thumb + QPointF(30, 0));
    platform::testing::moveTo(slider, thumb + QPointF(30, 400));
    platform::testing::release(slider, thumb + QPointF(30, 400));
    // value(0) gives an empty string on an empty list, so the check fails cleanly if nothing was
    // recorded.
    EXPECT_EQ(r.calls.value(0), "sliderDown");
    EXPECT_TRUE(r.calls.contains("sliderChanged"));
    EXPECT_FALSE(r.calls.contains("sliderUp"));
    EXPECT_EQ(r.calls.last(), "sliderCancelled");

    // Nothing is reported to a listener that let go.
    r.calls.clear();
    // The view still emits, but the recorder no longer hears it.
    r.disconnectAll();
    view->btnBack()->sendActionsForControlEvents(platform::TouchUpInside);
    EXPECT_THAT(r.calls, IsEmpty());
}

TEST_F(PlayVideoViewTest, GesturesOnTheSurfaceAndTheTitle)
{
    Recorder r;
    using V = KVRPlayVideoView;
    r.on(view, &V::surfaceTapped, "single")
        .on(view, &V::toggleRequested, "double")
        .on(view, &V::panned, "pan")
        .on(view, &V::backRequested, "back");
    // Roughly the centre of the 375×211 surface.
    const QPointF middle(187, 100);

    // A single tap waits until a second tap can no longer come.
    platform::testing::tap(view->VideoView(), middle);
    EXPECT_THAT(r.calls, IsEmpty());
    // 400 ms outlasts the wait for a second tap, so the single tap is only reported now.
    platform::testing::advance(400);
    EXPECT_EQ(r.calls, QStringList {"single"});

    // A double tap is never also a single tap.
    r.calls.clear();
    platform::testing::doubleTap(view->VideoView(), middle);
    // A full second passes so a late single tap would have shown up.
    platform::testing::advance(1000);
    EXPECT_EQ(r.calls, QStringList {"double"});

    // A pan reports each of its steps.
    r.calls.clear();
    platform::testing::pan(view->VideoView(), middle, middle + QPointF(80, 0));
    platform::testing::advance(1000);
    ASSERT_GE(r.calls.size(), 2);
    // Every recorded call is a pan, so no tap signal was mixed into the drag.
    EXPECT_EQ(r.calls.count("pan"), r.calls.size());

    // In landscape a tap on the title goes back.
    r.calls.clear();
    // Only the landscape look shows the title, so the tap on it can reach it.
    view->HorizontalView();
    platform::testing::flush();
    platform::testing::tap(view->name());
    platform::testing::advance(400);
    EXPECT_EQ(r.calls, QStringList {"back"});
}

// Checks that the play button's image changes before toggleRequested is emitted.
TEST_F(PlayVideoViewTest, PlayButtonImageFollowsThePlayer)
{
    Recorder r;
    components::MediaPlayer *player = view->myMedia();
    QString imageWhenForwarded;
    // The handler notes which image was shown at emission, then toggles the player as a page
    // would.
    QObject::connect(view, &KVRPlayVideoView::toggleRequested, view, [&] {
        imageWhenForwarded
            = sameImage(view->btnPlay()->imageForState(platform::StateNormal), "全屏播放-播放") ? "play" : "pause";
        if (player->isPlaying())
            player->pause();
        else
            player->start();
    });
    r.on(view, &KVRPlayVideoView::prepared, "prepared");

    // A real file, so preparation is waited for in real time.
    view->setDataUrl(QUrl::fromLocalFile(mediaPath("clip3s.mp4")).toString());
    ASSERT_TRUE(waitUntil([&] { return r.calls.contains("prepared"); }));
    // Once prepared and not yet playing, the button shows the other image.
    EXPECT_TRUE(sameImage(view->btnPlay()->imageForState(platform::StateNormal), "全屏播放-暂停"));

    // Not playing: the tap is about to start, so the pause image shows first.
    view->btnPlay()->sendActionsForControlEvents(platform::TouchUpInside);
    EXPECT_EQ(imageWhenForwarded, "pause");
    EXPECT_TRUE(player->isPlaying());
    // Playing: the tap is about to pause.
    platform::testing::doubleTap(view->VideoView(), QPointF(187, 100));
    platform::testing::advance(1000);
    EXPECT_EQ(imageWhenForwarded, "play");
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(PlayVideoViewTest, ForwardsThePlayersNotices)
{
    Recorder r;
    using V = KVRPlayVideoView;
    r.on(view, &V::prepared, "prepared")
        .on(view, &V::failed, "error")
        .on(view, &V::ended, "complete")
        .on(view, &V::seekCompleted, "seek");
    int preferences = 0;
    // Counts playerSetUp emissions separately from the recorded notices.
    QObject::connect(view, &V::playerSetUp, view, [&] { ++preferences; });
    components::MediaPlayer *player = view->myMedia();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->carrierView(), view->VideoView());
    // The view sets the player's buffer size to 524288 and carries the picture on its own surface.
    EXPECT_EQ(player->bufferSize(), 0x80000);

    // No address, no preparation and no notice.
    view->setDataUrl(std::nullopt);
    view->setDataUrl(QString());
    view->setDataUrl(QStringLiteral(""));
    platform::testing::flush();
    EXPECT_THAT(r.calls, IsEmpty());
    EXPECT_EQ(preferences, 0);

    // A missing file produces only the error notice and exactly one set-up.
    view->setDataUrl(QUrl::fromLocalFile(mediaPath("missing.mp4")).toString());
    ASSERT_TRUE(waitUntil([&] { return !r.calls.isEmpty(); }));
    EXPECT_EQ(r.calls, QStringList {"error"});
    EXPECT_EQ(preferences, 1);

    r.calls.clear();
    // The player is reset after the failure before it is given another source.
    player->reset();
    view->setDataUrl(QUrl::fromLocalFile(mediaPath("clip2s.mp4")).toString());
    ASSERT_TRUE(waitUntil([&] { return r.calls.contains("prepared"); }));
    // 1800 is near the end of the 2-second clip, so completion comes within the 4000 ms limit. The
    // order is prepared, seek, complete.
    player->seekTo(1800);
    player->start();
    ASSERT_TRUE(waitUntil([&] { return r.calls.contains("complete"); }, 4000));
    EXPECT_EQ(r.calls, (QStringList {"prepared", "seek", "complete"}));

    // After release the view plays nothing.
    view->setRelease();
    EXPECT_EQ(view->myMedia(), nullptr);
    EXPECT_FALSE(player->isSetUp());
    view->setDataUrl(QUrl::fromLocalFile(mediaPath("clip2s.mp4")).toString());
    EXPECT_FALSE(player->isSetUp());
}

TEST_F(PlayVideoViewTest, ReleaseLeavesAnotherViewsPlayerAlone)
{
    // A stack view destroyed at the end of the test, before TearDown deletes the fixture's view.
    KVRPlayVideoView second(QRectF(0, 0, 375, 211), &window);
    components::MediaPlayer *player = second.myMedia();
    EXPECT_EQ(player->carrierView(), second.VideoView());
    view->setRelease();
    // Releasing the first view leaves the second view's player set up on its own surface.
    EXPECT_TRUE(player->isSetUp());
    EXPECT_EQ(player->carrierView(), second.VideoView());
}

TEST_F(PlayVideoViewTest, VolumeFollowsTheSystemVolume)
{
    // The player's volume follows each change at once, including down to 0.
    platform::SystemVolume::shared()->setVolume(0.25);
    EXPECT_DOUBLE_EQ(view->myMedia()->volume(), 0.25);
    platform::SystemVolume::shared()->setVolume(0);
    EXPECT_DOUBLE_EQ(view->myMedia()->volume(), 0);
}

TEST_F(PlayVideoViewTest, LoadingPopUps)
{
    view->showLoadingVideo();
    EXPECT_NE(platform::ProgressDisplay::spinnerOf(view->VideoView()), nullptr);
    // The spinner fades, so it is only gone after the clock advances.
    view->stopLoadingVideo();
    platform::testing::advance(1000);
    EXPECT_EQ(platform::ProgressDisplay::spinnerOf(view->VideoView()), nullptr);

    view->stopLoadingPrompt();
    EXPECT_TRUE(view->prompt()->isHidden());
    view->showLoadingPrompt();
    EXPECT_FALSE(view->prompt()->isHidden());

    // The buffering ring: percentages as the label shows them.
    view->setprogressf(0.5); // nothing shown: nothing happens
    view->stopLoadingProVideoView();
    view->showLoadingProVideoView();
    BufferingRingPopup *ring = BufferingRingPopup::current();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->parentWidget(), view->VideoView());
    // A 90×90 border centred on the surface: x = 187.5-45 = 142.5 and y = 105.5-40 = 65.5.
    EXPECT_EQ(platform::frameOf(ring->borderView()), QRectF(375 * 0.5 - 45, 211 * 0.5 - 40, 90, 90));
    EXPECT_EQ(ring->label()->text(), QString());
    // Values are padded to three characters: 0.05 gives " 5%" and 1.0 gives "100%".
    for (const auto &[fraction, text] :
         std::vector<std::pair<double, QString>> {{0.05, " 5%"}, {0.42, "42%"}, {1.0, "100%"}, {0.0, " 0%"}}) {
        view->setprogressf(fraction);
        EXPECT_EQ(ring->label()->text(), text) << fraction;
    }
    // A second ring replaces the first, which fades away; the new one stays.
    view->showLoadingProVideoView();
    BufferingRingPopup *newer = BufferingRingPopup::current();
    EXPECT_NE(newer, ring);
    // After the old ring's fade, current still returns the newer one.
    platform::testing::advance(1000);
    EXPECT_EQ(BufferingRingPopup::current(), newer);
    view->stopLoadingProVideoView();
    EXPECT_EQ(BufferingRingPopup::current(), nullptr);
    // A second stop runs with no ring current.
    view->stopLoadingProVideoView();
}

} // namespace
