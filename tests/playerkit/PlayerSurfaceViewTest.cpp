// The player surface both player views extend, on the scripted player and the virtual clock: its
// gestures, the play button's image, each control and player notice as its own signal, the
// player it holds, and the loading pop-ups.

#include "playerkit/PlayerSurfaceView.h"

#include "tests/support/ScriptedMediaPlayer.h"

#include "shell/PlayerPopups.h"

#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"
#include "resources/Images.h"

#include <gtest/gtest.h>

namespace {

// A player view with every shared control: a top bar with back, title, share and list, and a
// bottom bar with play.
class SurfaceView : public PlayerSurfaceView
{
public:
    // Builds the controls in the same order the tests rely on. In a 375 by 211 frame, the share
    // button sits at x 285 and the list button at x 325, both measured from the right edge.
    explicit SurfaceView(const QRectF &frame, QWidget *parent = nullptr)
        : PlayerSurfaceView(frame, parent)
    {
        // The top bar spans the full width and is 60 tall. The back button, name, share button and
        // list button are all laid out inside it.
        auto *top = new platform::View(QRectF(0, 0, frame.width(), 60), this);
        makeBackButton(top)->setFrame(QRectF(10, 10, 40, 40));
        makeName(top, QStringLiteral("名字"))->setFrame(QRectF(60, 10, 100, 40));
        makeShareButton(top)->setFrame(QRectF(frame.width() - 90, 10, 30, 40));
        makeListButton(top)->setFrame(QRectF(frame.width() - 50, 10, 30, 40));
        // The operation bar is pinned to the bottom edge. With a height of 211 it starts at y 171
        // and is 40 tall, and the play button is placed inside it.
        makeOperationView()->setFrame(QRectF(0, frame.height() - 40, frame.width(), 40));
        makePlayButton(operationView())->setFrame(QRectF(0, 0, 40, 40));
        // The banner takes the middle third of the width: x 125 and width 125 for a 375-wide
        // frame.
        makeAdViewBanner()->setFrame(QRectF(frame.width() / 3, 50, frame.width() / 3, 45));
        // This is called last, yet the first test expects the video view to be the view's first
        // child.
        addVideoPlay();
    }
};

// Compares pixel data rather than pixmap objects, so two separately loaded copies of the same
// drawing still match.
bool shows(platform::Button *button, const char *image)
{
    return button->currentImage().toImage() == resources::image(QString::fromUtf8(image)).toImage();
}

class PlayerSurfaceViewTest : public ::testing::Test
{
protected:
    // The scripted player is installed before the view is built. The first test expects the new
    // view to have handed its video view and itself to this player.
    void SetUp() override
    {
        player.install();
        window.resize(375, 667);
        view = new SurfaceView(QRectF(0, 0, 375, 211), &window);
        window.show();
        // Runs work already scheduled at time zero without moving the clock forward.
        platform::testing::advance(0);
    }
    // The view is deleted before the window's destructor runs. Qt removes a deleted child from its
    // parent, so the window does not delete it a second time.
    void TearDown() override
    {
        delete view;
        platform::testing::flush();
    }
    // Works for a signal with any argument list and ignores the arguments. Using the view as the
    // context ends the connection when the view is deleted.
    template <typename... Args> void record(void (PlayerSurfaceView::*signal)(Args...), const QString &name)
    {
        QObject::connect(view, signal, view, [this, name](Args...) { reports << name; });
    }

    // Declared first, so it is constructed before, and destroyed after, the player and the window.
    platform::VirtualClock clock;
    testsupport::ScriptedMediaPlayer player;
    QWidget window;
    SurfaceView *view = nullptr;
    QStringList reports;
};

} // namespace

TEST_F(PlayerSurfaceViewTest, TheSurfaceComesFirstAndCarriesThePlayer)
{
    EXPECT_EQ(view->children().value(0), view->VideoView());
    EXPECT_EQ(view->VideoView()->frame(), QRectF(0, 0, 375, 211));
    EXPECT_EQ(view->VideoView()->backgroundColor(), QColor(Qt::black));
    // An alpha of 179 out of 255 leaves the bar about 0.7 opaque.
    EXPECT_EQ(view->operationView()->backgroundColor(), QColor(0, 0, 0, 179));
    EXPECT_DOUBLE_EQ(view->adViewBanner()->alpha(), 0.3);
    EXPECT_TRUE(shows(view->btnPlay(), "全屏播放-播放"));
    EXPECT_EQ(player.carrierView(), view->VideoView());
    EXPECT_EQ(player.currentDelegate(), view);
    EXPECT_EQ(player.bufferSize(), 0x80000);
    // The player's volume follows the system volume.
    platform::SystemVolume::shared()->setVolume(0.25);
    EXPECT_DOUBLE_EQ(player.volume(), 0.25);
    platform::SystemVolume::shared()->setVolume(0);
    EXPECT_DOUBLE_EQ(player.volume(), 0);
}

TEST_F(PlayerSurfaceViewTest, GesturesOnTheSurface)
{
    record(&PlayerSurfaceView::surfaceTapped, "single");
    record(&PlayerSurfaceView::surfaceDoubleTapped, "double");
    record(&PlayerSurfaceView::panned, "pan");
    const QPointF middle(187, 100);

    // A single tap waits until a second tap can no longer come.
    platform::testing::tap(view->VideoView(), middle);
    // Nothing is reported straight after the tap. The report arrives only once 400 ms have passed
    // on the clock.
    EXPECT_TRUE(reports.isEmpty());
    platform::testing::advance(400);
    EXPECT_EQ(reports, QStringList {"single"});

    // A double tap is never also a single tap.
    reports.clear();
    platform::testing::doubleTap(view->VideoView(), middle);
    // Moving well past the single-tap wait means a stray single report would show up here.
    platform::testing::advance(1000);
    EXPECT_EQ(reports, QStringList {"double"});

    // A pan reports each of its steps, with its recogniser.
    reports.clear();
    platform::PanGestureRecognizer *seen = nullptr;
    // Runs alongside the recording connection, so each step produces a report and also records the
    // recogniser.
    QObject::connect(view, &PlayerSurfaceView::panned, view, [&](platform::PanGestureRecognizer *pan) { seen = pan; });
    platform::testing::pan(view->VideoView(), middle, middle + QPointF(80, 0));
    platform::testing::advance(1000);
    // At least two reports show the pan is reported more than once. The next check shows no tap
    // was reported along with it.
    ASSERT_GE(reports.size(), 2);
    EXPECT_EQ(reports.count("pan"), reports.size());
    EXPECT_EQ(seen, view->pan());
}

// The play button and a double tap show what a tap does next before they are reported: the
// pause image while paused, the play image while playing.
TEST_F(PlayerSurfaceViewTest, ThePlayImageShowsWhatATapDoesNext)
{
    // Each slot reads the button image when its signal fires, which captures the image the view
    // set before emitting.
    auto recordImage = [this](const char *what) {
        return [this, what] {
            reports
                << QStringLiteral("%1 shows %2").arg(what, shows(view->btnPlay(), "全屏播放-播放") ? "play" : "pause");
        };
    };
    QObject::connect(view, &PlayerSurfaceView::playRequested, view, recordImage("button"));
    QObject::connect(view, &PlayerSurfaceView::surfaceDoubleTapped, view, recordImage("double"));
    record(&PlayerSurfaceView::prepared, "prepared");

    view->setDataUrl(QStringLiteral("http://127.0.0.1/a.m3u8"));
    platform::testing::advance(0);
    // After a URL is set and before the player starts, the button already shows the pause image.
    EXPECT_TRUE(shows(view->btnPlay(), "全屏播放-暂停"));
    player.start();
    platform::testing::tap(view->btnPlay());
    player.pause();
    platform::testing::tap(view->btnPlay());
    player.start();
    platform::testing::doubleTap(view->VideoView(), QPointF(187, 100));
    platform::testing::advance(1000);
    player.pause();
    platform::testing::doubleTap(view->VideoView(), QPointF(187, 100));
    platform::testing::advance(1000);
    // "prepared" appears once, at the start, before any of the image reports.
    EXPECT_EQ(reports,
              (QStringList {"prepared", "button shows play", "button shows pause", "double shows play",
                            "double shows pause"}));
}

TEST_F(PlayerSurfaceViewTest, EachControlAndNoticeIsItsOwnSignal)
{
    using V = PlayerSurfaceView;
    struct Control
    {
        platform::Button *button;
        void (V::*signal)();
        const char *name;
    };
    // Each row pairs a button with the signal it must raise and the name it is recorded under.
    const Control controls[] = {
        {view->btnBack(), &V::backRequested, "back"},
        {view->btnShare(), &V::shareRequested, "share"},
        {view->btnList(), &V::listRequested, "list"},
        {view->btnPlay(), &V::playRequested, "play"},
    };
    for (const Control &c : controls)
        record(c.signal, QString::fromUtf8(c.name));
    for (const Control &c : controls) {
        reports.clear();
        // Touch down alone raises nothing. The signal comes only on touch up inside.
        c.button->sendActionsForControlEvents(platform::TouchDown);
        EXPECT_TRUE(reports.isEmpty()) << c.name;
        c.button->sendActionsForControlEvents(platform::TouchUpInside);
        EXPECT_EQ(reports, QStringList {QString::fromUtf8(c.name)});
    }

    reports.clear();
    record(&V::playerSetUp, "set up");
    record(&V::prepared, "prepared");
    record(&V::seekCompleted, "seek");
    record(&V::ended, "ended");
    record(&V::bufferingStarted, "buffering");
    record(&V::bufferingEnded, "buffered");
    QObject::connect(view, &V::bufferingProgress, view, [this](int percent) { reports << QString::number(percent); });
    QObject::connect(view, &V::failed, view, [this](const QString &message) { reports << "failed " + message; });
    // No address, no preparation and no notice.
    player.clearCalls();
    // Both a missing address and an empty string are ignored. The check below shows the player is
    // not called at all.
    view->setDataUrl(std::nullopt);
    view->setDataUrl(QString());
    platform::testing::advance(100);
    EXPECT_TRUE(player.calls().isEmpty());
    EXPECT_TRUE(reports.isEmpty());

    view->setDataUrl(QStringLiteral("http://127.0.0.1/a.m3u8"));
    platform::testing::advance(0);
    player.start();
    player.seekTo(1000);
    // The notices are staged 10 ms apart so they arrive in a fixed order, and the 100 ms advance
    // covers all of them.
    player.bufferingStartAfter(10);
    player.bufferingUpdateAfter(42, 20);
    player.bufferingEndAfter(30);
    player.completeAfter(40);
    platform::testing::advance(100);
    // A new URL sets the player up and prepares it again, which is why "set up" and "prepared"
    // appear a second time in the reports.
    view->setDataUrl(QStringLiteral("http://127.0.0.1/b.m3u8"));
    player.failAfter(QStringLiteral("gone"), 10);
    platform::testing::advance(100);
    EXPECT_EQ(reports,
              (QStringList {"set up", "prepared", "seek", "buffering", "42", "buffered", "ended", "set up", "prepared",
                            "failed gone"}));
}

// Releasing tears the player down; the view plays nothing afterwards, and another view's player
// is left alone.
TEST_F(PlayerSurfaceViewTest, ReleaseLetsThePlayerGoForGood)
{
    view->setRelease();
    // After release the view no longer holds a media object.
    EXPECT_EQ(view->myMedia(), nullptr);
    EXPECT_FALSE(player.isSetUp());
    player.clearCalls();
    // Once the view is released, a new address neither sets the player up nor calls it.
    view->setDataUrl(QStringLiteral("http://127.0.0.1/a.m3u8"));
    platform::testing::advance(100);
    EXPECT_FALSE(player.isSetUp());
    EXPECT_TRUE(player.calls().isEmpty());

    // Building a second view hands it the player, so the carrier view moves to the new view.
    SurfaceView second(QRectF(0, 0, 375, 211), &window);
    EXPECT_EQ(player.carrierView(), second.VideoView());
    // Releasing the first view a second time leaves the second view's player set up and carried.
    view->setRelease();
    EXPECT_TRUE(player.isSetUp());
    EXPECT_EQ(player.carrierView(), second.VideoView());
}

TEST_F(PlayerSurfaceViewTest, LoadingPopUps)
{
    view->showLoadingVideo();
    EXPECT_NE(platform::ProgressDisplay::spinnerOf(view->VideoView()), nullptr);
    view->stopLoadingVideo();
    // The spinner is gone once a second has passed after stopping.
    platform::testing::advance(1000);
    EXPECT_EQ(platform::ProgressDisplay::spinnerOf(view->VideoView()), nullptr);

    // The buffering ring: percentages as the label shows them.
    view->setprogressf(0.5); // nothing shown: nothing happens
    view->stopLoadingProVideoView();
    view->showLoadingProVideoView();
    BufferingRingPopup *ring = BufferingRingPopup::current();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->parentWidget(), view->VideoView());
    // The 90 by 90 ring is centred horizontally: x is 187.5 minus 45, giving 142.5. Vertically its
    // top is at 105.5 minus 40, giving 65.5, so its centre sits 5 below the video's centre.
    EXPECT_EQ(platform::frameOf(ring->borderView()), QRectF(375 * 0.5 - 45, 211 * 0.5 - 40, 90, 90));
    EXPECT_EQ(ring->label()->text(), QString());
    // The percentage is padded to three characters. For example, 0.05 shows as " 5%" and 1.0 shows
    // as "100%". The last case checks the label also follows the value back down to 0.
    for (const auto &[fraction, text] :
         std::vector<std::pair<double, QString>> {{0.05, " 5%"}, {0.42, "42%"}, {1.0, "100%"}, {0.0, " 0%"}}) {
        view->setprogressf(fraction);
        EXPECT_EQ(ring->label()->text(), text) << fraction;
    }
    // A second ring replaces the first, which fades away; the new one stays.
    view->showLoadingProVideoView();
    BufferingRingPopup *newer = BufferingRingPopup::current();
    EXPECT_NE(newer, ring);
    // The first ring's fade has time to finish here, and the newer ring is still current
    // afterwards.
    platform::testing::advance(1000);
    EXPECT_EQ(BufferingRingPopup::current(), newer);
    view->stopLoadingProVideoView();
    EXPECT_EQ(BufferingRingPopup::current(), nullptr);
    // A second stop with no ring showing is called, and the test expects it to pass without
    // effect.
    view->stopLoadingProVideoView();
}
