// The live player view on the scripted player: its layout, the fill mode it gives a prepared
// channel, and the reports of its own buttons (what every player view shares is tested with the
// player kit).

#include "tests/live/LiveFixture.h"
#include "tests/support/ScriptedMediaPlayer.h"

#include "live/LivePlayView.h"

#include "resources/Images.h"

#include "platform/ui/Device.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

// Compares the pixels of the button's current image with the named resource image.
bool shows(platform::Button *button, const char *image)
{
    return button->currentImage().toImage() == resources::image(QString::fromUtf8(image)).toImage();
}

// Each test gets the scripted player and a 667 by 375 view placed in a shown root controller.
class LivePlayViewTest : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        player.install();
        auto *root = new platform::ViewController;
        show(root);
        view = new LivePlayView(QRectF(0, 0, 667, 375), root->view());
        view->show();
        // Running the zero-delay work lets the view finish laying out before the tests read its
        // frames.
        platform::testing::advance(0);
    }
    // Keeps the names in the order the signals arrive, so the tests can check order as well as
    // count.
    void record(const char *name) { reports << QString::fromUtf8(name); }

    testsupport::ScriptedMediaPlayer player;
    LivePlayView *view = nullptr;
    QStringList reports;
};

TEST_F(LivePlayViewTest, LaysItselfOutOverItsSurface)
{
    const qreal W = 667, H = 375;
    EXPECT_EQ(view->VideoView()->frame(), QRectF(0, 0, W, H));
    EXPECT_EQ(view->backShareListView()->frame(), QRectF(0, 0, W, 60));
    EXPECT_EQ(view->operationView()->frame(), QRectF(0, H - 40, W, 40));
    EXPECT_EQ(view->adViewBanner()->frame(), QRectF(W / 3, 50, W / 3, 45));
    EXPECT_EQ(view->btnList()->frame(), QRectF(W - 60, 10, 30, 40));
    EXPECT_EQ(view->btnShare()->frame(), QRectF(W - 110, 10, 30, 40));
    // The reload button sits 110 to the left of share, at W - 220.
    EXPECT_EQ(view->btnShare()->frame().x() - view->btnReload()->frame().x(), 110);
    EXPECT_EQ(view->btnSound()->frame(), QRectF(W - 60, 5, 30, 30));
    EXPECT_EQ(view->name()->text(), "当前节目");
    // From the bottom up: the surface, the top bar, the bottom bar, the banner area.
    const QObjectList children = view->children();
    QList<QWidget *> order;
    for (QObject *child : children)
        if (auto *widget = qobject_cast<QWidget *>(child))
            order << widget;
    EXPECT_EQ(
        order,
        (QList<QWidget *> {view->VideoView(), view->backShareListView(), view->operationView(), view->adViewBanner()}));
    // The player draws its picture into the view's video surface.
    EXPECT_EQ(player.carrierView(), view->VideoView());
}

TEST_F(LivePlayViewTest, APreparedChannelFillsTheView)
{
    QObject::connect(view, &LivePlayView::prepared, view, [this] { record("prepared"); });
    // Clearing the calls made while the view was set up leaves only those caused by setDataUrl.
    player.clearCalls();
    view->setDataUrl(QStringLiteral("http://127.0.0.1/live/11/index.m3u8"));
    // The scripted player reports prepared when this zero-length advance runs; only then is the
    // fill mode set, last of the three calls.
    platform::testing::advance(0);
    EXPECT_EQ(
        player.calls(),
        (QStringList {"setDataSource http://127.0.0.1/live/11/index.m3u8", "prepareAsync", "setVideoFillMode 4"}));
    EXPECT_EQ(reports, QStringList {"prepared"});
    EXPECT_EQ(player.videoFillMode(), 4);
    // A prepared channel plays, so the play button shows its pause image.
    EXPECT_TRUE(shows(view->btnPlay(), "全屏播放-暂停"));
}

TEST_F(LivePlayViewTest, ItsOwnButtonsAndTheSharedOnesAreEachTheirSignal)
{
    using V = LivePlayView;
    for (auto [signal, name] :
         std::initializer_list<std::pair<void (V::*)(), const char *>> {{&V::backRequested, "back"},
                                                                        {&V::shareRequested, "share"},
                                                                        {&V::listRequested, "list"},
                                                                        {&V::reloadRequested, "reload"},
                                                                        {&V::playRequested, "play"},
                                                                        {&V::soundRequested, "sound"}}) {
        // The name is captured through an init-capture, since a structured binding cannot be
        // captured directly in C++17.
        QObject::connect(view, signal, view, [this, name = name] { record(name); });
    }
    for (platform::Button *button :
         {view->btnShare(), view->btnList(), view->btnReload(), view->btnPlay(), view->btnSound(), view->btnBack()})
        button->sendActionsForControlEvents(platform::TouchUpInside);
    EXPECT_EQ(reports, (QStringList {"share", "list", "reload", "play", "sound", "back"}));
}

} // namespace
