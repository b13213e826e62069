/*
 * Drives the platform Application through the PlatformTest fixture and its simulated clock. A
 * Recorder delegate turns each life-cycle and incoming-event callback into a string, so one
 * comparison checks both which callbacks arrive and their order. The other tests cover
 * background-task expiry, the URL filter on openURL, clamping on SystemVolume and Device, the
 * vendor identifier, brightness dimming and the backing store prepared at launch. Tests that
 * change brightness set it back to 1 before they end.
 */
#include "tests/platform/Fixture.h"

#include "platform/ui/View.h"

#include <QBackingStore>
#include <QImage>
#include <QStringList>

using namespace platform;
using namespace platform::testing;

namespace {

class Recorder : public ApplicationDelegate
{
public:
    bool didFinishLaunchingWithOptions(Application *, const LaunchOptions &o) override
    {
        // Appends the launch option stored under "key", so "launch:v" shows that the options
        // passed to launch() reach the delegate.
        log << "launch:" + o.value("key").toString();
        return true;
    }
    void willResignActive(Application *) override { log << "resign"; }
    void didBecomeActive(Application *) override { log << "active"; }
    void didEnterBackground(Application *) override { log << "background"; }
    void willEnterForeground(Application *) override { log << "foreground"; }
    void willTerminate(Application *) override { log << "terminate"; }
    bool openURL(Application *, const QUrl &url, const QString &) override
    {
        log << "open:" + url.toString();
        return true;
    }
    void didReceiveRemoteNotification(Application *, const QVariantMap &info) override
    {
        log << "remote:" + info.value("type").toString();
    }
    QStringList log;
};

} // namespace

using ApplicationTest = PlatformTest;

TEST_F(ApplicationTest, LifeCycleReachesTheDelegateInOrder)
{
    Recorder delegate;
    app->setDelegate(&delegate);
    app->launch({{"key", "v"}});
    ASSERT_NE(app->keyWindow(), nullptr);
    // Launch already made the app active, so going to the background is expected to log "resign"
    // before "background".
    app->enterBackground();
    // Coming back from the background is expected to log "foreground" before "active".
    app->becomeActive();
    app->resignActive();
    app->resignActive(); // already inactive: nothing more
    app->deliverRemoteNotification({{"type", "2"}});
    app->handleIncomingURL(QUrl("wx123://pay"));
    app->terminate();
    // A second terminate adds nothing: the expected log holds one "terminate".
    app->terminate();
    EXPECT_EQ(delegate.log,
              (QStringList {"launch:v", "active", "resign", "background", "foreground", "active", "resign", "remote:2",
                            "open:wx123://pay", "terminate"}));
}

TEST_F(ApplicationTest, BackgroundTaskExpiresOnTheClockUnlessEnded)
{
    int expired = 0;
    int task = 0;
    // The handler reads task by reference because its value is set only after beginBackgroundTask
    // returns; the task is ended from inside its own expiry handler.
    task = app->beginBackgroundTask([&] {
        ++expired;
        app->endBackgroundTask(task);
    });
    EXPECT_NE(task, Application::InvalidBackgroundTask);
    const int other = app->beginBackgroundTask([&] { ++expired; });
    // Ending other at once means its handler never runs, so expired counts only task's expiry.
    app->endBackgroundTask(other);
    // One millisecond short of BackgroundTimeMs nothing has expired; the last millisecond fires
    // task's handler exactly once.
    advance(Application::BackgroundTimeMs - 1);
    EXPECT_EQ(expired, 0);
    advance(1);
    EXPECT_EQ(expired, 1);
    EXPECT_FALSE(app->isBackgroundTaskRunning(task));
}

TEST_F(ApplicationTest, OpensOnlyWebAddresses)
{
    QList<QUrl> opened;
    app->setOpenURLHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // Only the https address reaches the handler; the file scheme and text that is not an address
    // return false without calling it.
    EXPECT_TRUE(app->openURL(QUrl("https://example.com/app?id=1")));
    EXPECT_FALSE(app->openURL(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(app->openURL(QUrl("not an address")));
    EXPECT_EQ(opened, QList<QUrl> {QUrl("https://example.com/app?id=1")});
}

TEST_F(ApplicationTest, BrightnessAndVolumeClampAndSignal)
{
    int volumeSignals = 0;
    // guard ties the connection to this test, because SystemVolume::shared() outlives it.
    QObject guard;
    QObject::connect(SystemVolume::shared(), &SystemVolume::volumeChanged, &guard, [&] { ++volumeSignals; });
    SystemVolume::shared()->setVolume(0.3);
    // 1.7 is clamped to 1.0 and signals; setting 1.0 again changes nothing and sends no signal, so
    // the count is 2 (from 0.3 and 1.7).
    SystemVolume::shared()->setVolume(1.7);
    EXPECT_EQ(SystemVolume::shared()->volume(), 1.0);
    SystemVolume::shared()->setVolume(1.0);
    EXPECT_EQ(volumeSignals, 2);
    // A brightness below 0 clamps to 0.0; it is put back to 1 for later tests.
    Device::current()->setBrightness(-1);
    EXPECT_EQ(Device::current()->brightness(), 0.0);
    Device::current()->setBrightness(1);
}

TEST_F(ApplicationTest, VendorIdentifierIsStable)
{
    const QString id = Device::current()->identifierForVendor();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, Device::current()->identifierForVendor());
}

TEST_F(ApplicationTest, BrightnessDimsTheWindow)
{
    auto *screen = new ViewController;
    app->launch();
    app->keyWindow()->setRootViewController(screen);
    screen->view()->setBackgroundColor(Qt::white);
    const QPoint probe(200, 400);
    // The probe point lies inside the white root view: full brightness reads gray 255, and half
    // brightness must read below 200.
    const int bright = qGray(grab(app->keyWindow()).pixel(probe));
    Device::current()->setBrightness(0.5);
    const int dimmed = qGray(grab(app->keyWindow()).pixel(probe));
    // Brightness is restored before the checks, so the third grab can confirm that the dimming is
    // undone.
    Device::current()->setBrightness(1);
    EXPECT_EQ(bright, 255);
    EXPECT_LT(dimmed, 200);
    EXPECT_EQ(qGray(grab(app->keyWindow()).pixel(probe)), 255);
}

TEST_F(ApplicationTest, TheFirstFrameIsDrawnIntoTheBufferReadiedAtLaunch)
{
    app->launch();
    Window *window = app->keyWindow();
    QBackingStore *store = window->backingStore();
    ASSERT_NE(store, nullptr);
    // The store is sized to the window and backed by a QImage from launch on; after the first
    // repaint both the image and its pixel buffer must be unchanged, so drawing did not reallocate
    // them.
    EXPECT_EQ(store->size(), window->size());
    auto *image = dynamic_cast<QImage *>(store->paintDevice());
    ASSERT_NE(image, nullptr);
    const uchar *readied = image->constBits();
    window->repaint();
    EXPECT_EQ(store->paintDevice(), image);
    EXPECT_EQ(image->constBits(), readied);
}
