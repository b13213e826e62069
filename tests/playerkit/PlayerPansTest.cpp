// The pans on a player's picture as both player screens set them up: volume on the right half,
// brightness (with its pop-up) on the left, seeking sideways where the screen seeks, the mute on
// the screen's button. Pans go through the window on the virtual clock.

#include "playerkit/PlayerPans.h"
#include "tests/platform/Fixture.h"

#include "shell/PlayerPopups.h"

#include "resources/Images.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QStringList>

#include <memory>

namespace {

bool shows(const QPixmap &image, const char *name)
{
    return image.toImage() == resources::image(QString::fromUtf8(name)).toImage();
}

// A seek bar that records what the pans ask of it.
struct RecordedSeeking : PlayerPans::Seeking
{
    void panSeekBegan() override { calls << QStringLiteral("began"); }
    QString panSeekStep(bool forwards) override
    {
        calls << (forwards ? QStringLiteral("forwards") : QStringLiteral("back"));
        return QStringLiteral("target %1").arg(calls.size());
    }
    void panSeekEnded(bool seek) override { calls << (seek ? QStringLiteral("seek") : QStringLiteral("no seek")); }
    QStringList calls;
};

class PlayerPansTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        launch(new platform::ViewController);
        platform::View *root = app->keyWindow()->rootViewController()->view();
        player = new platform::View(QRectF(0, 0, 375, 211));
        root->addSubview(player);
        // The picture stands 75 points into the player: the two screens' right halves begin at
        // different places.
        picture = new platform::View(QRectF(75, 0, 300, 211));
        player->addSubview(picture);
        muteButton = new platform::Button(QRectF(0, 0, 30, 30));
        player->addSubview(muteButton);
        platform::testing::advance(0);
        platform::SystemVolume::shared()->setVolume(0.5);
        platform::Device::current()->setBrightness(0.5);
    }

    // The pans as a screen sets them up, on the picture, measured in the player.
    void setUp(PlayerPans::Setup setup)
    {
        pans = std::make_unique<PlayerPans>(std::move(setup));
        delete recognizer;
        recognizer = new platform::PanGestureRecognizer(picture, [this](platform::GestureRecognizer *pan) {
            pans->handle(static_cast<platform::PanGestureRecognizer *>(pan), player);
        });
    }
    // The title page's: the right half from the picture's middle, its brightness picture,
    // sideways seeking, the mute on its button.
    PlayerPans::Setup titleSetup()
    {
        PlayerPans::Setup setup;
        setup.rightHalfFrom = [this](platform::PanGestureRecognizer *) { return picture->frame().center().x(); };
        setup.brightnessPicture = QStringLiteral("更多-屏幕亮度-大");
        setup.seeking = &seeking;
        setup.muteButton = [this] { return muteButton; };
        return setup;
    }
    // The live page's: the right half from half the surface's width, no picture, no seeking.
    PlayerPans::Setup liveSetup()
    {
        PlayerPans::Setup setup;
        setup.rightHalfFrom = [](platform::PanGestureRecognizer *pan) { return pan->view()->width() / 2.0; };
        setup.brightnessFromScreen = true;
        setup.muteButton = [this] { return muteButton; };
        return setup;
    }

    // Press at `from` (in the picture), then 1 + `events` moves of `step` `intervalMs` apart
    // (20 ms: a brisk drag; 150 ms: a slow one, whose velocity has decayed to nothing at every
    // move). The first move begins the pan; each further one is one event.
    QPointF drag(QPointF from, QPointF step, int events, int intervalMs = 20)
    {
        platform::testing::press(picture, from);
        for (int i = 0; i <= events; ++i) {
            from += step;
            platform::testing::moveTo(picture, from, intervalMs);
        }
        return from;
    }
    QList<PanValuePopup *> popups() const { return player->findChildren<PanValuePopup *>(); }

    platform::View *player = nullptr;
    platform::View *picture = nullptr;
    platform::Button *muteButton = nullptr;
    QPointer<platform::PanGestureRecognizer> recognizer;
    RecordedSeeking seeking;
    std::unique_ptr<PlayerPans> pans;
};

} // namespace

// Up-or-down pans: the volume on the right half, the brightness on the left with its pop-up,
// 0.01 per event whatever the speed; a volume pan that reaches 0 shows the mute on the button
// and one that leaves 0 the sound. The brightness pop-up fades out over 0.5 s after the release.
TEST_F(PlayerPansTest, VerticalPansChangeVolumeOnTheRightAndBrightnessOnTheLeft)
{
    enum Target { Volume, Brightness };
    struct Case
    {
        const char *what;
        bool rightHalf;
        qreal dy;
        int events;
        double startVolume;
        Target changes;
        double expected;
        const char *buttonImage; // nothing: not changed
        int intervalMs = 20;
    };
    const Case cases[] = {
        {"right half down", true, 20, 5, 0.5, Volume, 0.45, nullptr},
        {"right half up", true, -20, 5, 0.5, Volume, 0.55, "全屏播放-有声"},
        {"right half, a slow drag down", true, 11, 5, 0.5, Volume, 0.45, nullptr, 150},
        {"right half, a slow drag up", true, -11, 5, 0.5, Volume, 0.55, "全屏播放-有声", 150},
        {"down to nothing", true, 20, 5, 0.03, Volume, 0.0, "全屏播放-静音"},
        {"up from nothing", true, -20, 2, 0.0, Volume, 0.02, "全屏播放-有声"},
        {"left half down", false, 20, 5, 0.5, Brightness, 0.45, nullptr},
        {"left half up", false, -20, 5, 0.5, Brightness, 0.55, nullptr},
        {"left half, a slow drag down", false, 11, 5, 0.5, Brightness, 0.45, nullptr, 150},
        {"left half, a slow drag up", false, -11, 5, 0.5, Brightness, 0.55, nullptr, 150},
    };
    for (const char *screen : {"title", "live"}) {
        setUp(QByteArray(screen) == "title" ? titleSetup() : liveSetup());
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(screen) + ": " + c.what);
            platform::SystemVolume::shared()->setVolume(c.startVolume);
            platform::Device::current()->setBrightness(0.5);
            muteButton->setImage(QPixmap());
            seeking.calls.clear();

            const QPointF at = drag(QPointF(c.rightHalf ? 225 : 40, 100), QPointF(0, c.dy), c.events, c.intervalMs);
            const double volume = platform::SystemVolume::shared()->volume();
            const double brightness = platform::Device::current()->brightness();
            EXPECT_NEAR(c.changes == Volume ? volume : brightness, c.expected, 1e-6);
            EXPECT_NEAR(c.changes == Volume ? brightness : volume, c.changes == Volume ? 0.5 : c.startVolume, 1e-9);
            if (c.changes == Volume) {
                EXPECT_TRUE(popups().isEmpty());
            } else {
                ASSERT_EQ(popups().size(), 1);
                PanValuePopup *popup = popups().first();
                EXPECT_EQ(pans->popup(), popup);
                EXPECT_TRUE(shows(popup->imageView()->image(), "更多-屏幕亮度-大"));
                // The label shows the brightness before the last step, less 0.01, as a
                // percentage + 1.
                const double lastBefore = c.expected + (c.dy > 0 ? 0.01 : -0.01);
                EXPECT_EQ(popup->label()->text(), QString::asprintf("%.f％", (lastBefore - 0.01) * 100 + 1));
            }
            if (c.buttonImage)
                EXPECT_TRUE(shows(muteButton->currentImage(), c.buttonImage));
            else
                EXPECT_TRUE(muteButton->currentImage().isNull());

            platform::testing::release(picture, at);
            EXPECT_TRUE(seeking.calls.isEmpty()); // an up-or-down pan never seeks
            platform::testing::advance(PlayerPans::kBrightnessFadeMs + platform::Animation::FrameIntervalMs);
            EXPECT_TRUE(popups().isEmpty());
        }
    }
}

// Sideways pans: where the screen seeks, the seek bar is held from the first move, each event
// steps it in the pan's direction (a slow drag's too), the seek pop-up names the target and the
// direction, and the release seeks and fades the pop-up out over 0.1 s. Where it does not, a
// sideways pan does nothing at all.
TEST_F(PlayerPansTest, SidewaysPansSeekWhereTheScreenSeeks)
{
    struct Case
    {
        const char *what;
        qreal dx;
        int events;
        int intervalMs;
        const char *steps; // what each event asks of the seek bar
    };
    const Case cases[] = {
        {"forwards", 20, 3, 20, "forwards"},
        {"back", -20, 3, 20, "back"},
        {"a slow drag forwards", 11, 3, 150, "forwards"},
        {"a slow drag back", -11, 3, 150, "back"},
    };
    for (const bool seeks : {true, false}) {
        setUp(seeks ? titleSetup() : liveSetup());
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(seeks ? "seeking: " : "not seeking: ") + c.what);
            seeking.calls.clear();
            const QPointF at = drag(QPointF(c.dx > 0 ? 40 : 260, 100), QPointF(c.dx, 0), c.events, c.intervalMs);
            const double volume = platform::SystemVolume::shared()->volume();
            const double brightness = platform::Device::current()->brightness();
            if (seeks) {
                QStringList expected {QStringLiteral("began")};
                for (int i = 0; i < c.events; ++i)
                    expected << QString::fromUtf8(c.steps);
                EXPECT_EQ(seeking.calls, expected);
                ASSERT_EQ(popups().size(), 1);
                PanValuePopup *popup = popups().first();
                EXPECT_EQ(popup->label()->text(), QStringLiteral("target %1").arg(expected.size()));
                EXPECT_TRUE(shows(popup->imageView()->image(), c.dx > 0 ? "全屏播放-快进" : "全屏播放-快退"));
            } else {
                EXPECT_TRUE(seeking.calls.isEmpty());
                EXPECT_TRUE(popups().isEmpty());
            }
            platform::testing::release(picture, at);
            EXPECT_EQ(seeking.calls.value(seeks ? c.events + 1 : 0), seeks ? QStringLiteral("seek") : QString());
            EXPECT_EQ(platform::SystemVolume::shared()->volume(), volume);
            EXPECT_EQ(platform::Device::current()->brightness(), brightness);
            platform::testing::advance(PlayerPans::kSeekFadeMs + platform::Animation::FrameIntervalMs);
            EXPECT_TRUE(popups().isEmpty());
        }
    }
}

// The right half begins where the screen measures it: the title page at the picture's middle in
// the player, the live page at half the surface's width.
TEST_F(PlayerPansTest, TheRightHalfBeginsWhereTheScreenMeasuresIt)
{
    struct Case
    {
        const char *what;
        bool title;
        qreal x; // in the picture
        bool volume;
    };
    // The picture spans 75..375 in the player: its middle is at 225 there (150 in the picture);
    // half its width is 150, which the live page compares with the player's 75 + x.
    const Case cases[] = {
        {"title: just left of the middle", true, 149, false},
        {"title: at the middle", true, 150, true},
        {"live: just left of half the width", false, 74, false},
        {"live: at half the width", false, 75, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setUp(c.title ? titleSetup() : liveSetup());
        platform::SystemVolume::shared()->setVolume(0.5);
        platform::Device::current()->setBrightness(0.5);
        // The pan begins once it has moved 10 points; its first move is not a step.
        const QPointF at = drag(QPointF(c.x, 100), QPointF(0, 20), 1);
        EXPECT_NEAR(platform::SystemVolume::shared()->volume(), c.volume ? 0.49 : 0.5, 1e-9);
        EXPECT_NEAR(platform::Device::current()->brightness(), c.volume ? 0.5 : 0.49, 1e-9);
        platform::testing::release(picture, at);
        platform::testing::advance(PlayerPans::kBrightnessFadeMs + platform::Animation::FrameIntervalMs);
    }
}

// The mute button remembers the volume and sets 0, then gives the remembered volume back; a
// volume pan down to 0 forgets the remembered volume, so that the button then does nothing.
TEST_F(PlayerPansTest, TheMuteButtonAndVolumePansShareTheRememberedVolume)
{
    setUp(liveSetup());
    auto *volume = platform::SystemVolume::shared();
    volume->setVolume(0.6);
    const std::pair<double, const char *> taps[] = {{0.0, "全屏播放-静音"}, {0.6, "全屏播放-有声"}};
    for (const auto &[after, image] : taps) {
        SCOPED_TRACE(image);
        pans->toggleMute();
        EXPECT_DOUBLE_EQ(volume->volume(), after);
        EXPECT_DOUBLE_EQ(pans->volumeBeforeMute(), 0.6);
        EXPECT_TRUE(shows(muteButton->currentImage(), image));
    }

    volume->setVolume(0.02);
    platform::testing::release(picture, drag(QPointF(250, 100), QPointF(0, 20), 4));
    EXPECT_DOUBLE_EQ(volume->volume(), 0.0);
    EXPECT_DOUBLE_EQ(pans->volumeBeforeMute(), 0.0);
    EXPECT_TRUE(shows(muteButton->currentImage(), "全屏播放-静音"));
    pans->toggleMute();
    EXPECT_DOUBLE_EQ(volume->volume(), 0.0);
    EXPECT_TRUE(shows(muteButton->currentImage(), "全屏播放-静音"));
}
