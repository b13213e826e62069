// The live player view on the scripted player: its layout, what it hands the player, the play
// button's image, and its reports (a double tap is never also a single tap; an operation the
// delegate lacks is simply not reported).

#include "tests/live/LiveFixture.h"
#include "tests/support/ScriptedMediaPlayer.h"

#include "live/LivePlayView.h"

#include "resources/Images.h"

#include "platform/ui/Device.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

bool shows(platform::Button *button, const char *image)
{
    return button->currentImage().toImage() == resources::image(QString::fromUtf8(image)).toImage();
}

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
        platform::testing::advance(0);
    }
    void record(const char *name) { reports << QString::fromUtf8(name); }
    void listenToEverything()
    {
        QObject::connect(view, &LivePlayView::surfaceTapped, view, [this] { record("single"); });
        QObject::connect(view, &LivePlayView::surfaceDoubleTapped, view, [this] { record("double"); });
        QObject::connect(view, &LivePlayView::playRequested, view, [this] {
            record(shows(view->btnPlay(), "全屏播放-播放") ? "play shows play" : "play shows pause");
        });
        QObject::connect(view, &LivePlayView::prepared, view, [this] { record("prepared"); });
    }

    testsupport::ScriptedMediaPlayer player;
    LivePlayView *view = nullptr;
    QStringList reports;
};

TEST_F(LivePlayViewTest, LaysItselfOutAndSetsThePlayerUpOnItsSurface)
{
    const qreal W = 667, H = 375;
    EXPECT_EQ(view->VideoView()->frame(), QRectF(0, 0, W, H));
    EXPECT_EQ(view->backShareListView()->frame(), QRectF(0, 0, W, 60));
    EXPECT_EQ(view->operationView()->frame(), QRectF(0, H - 40, W, 40));
    EXPECT_EQ(view->adViewBanner()->frame(), QRectF(W / 3, 50, W / 3, 45));
    EXPECT_EQ(view->btnList()->frame(), QRectF(W - 60, 10, 30, 40));
    EXPECT_EQ(view->btnShare()->frame(), QRectF(W - 110, 10, 30, 40));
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

    EXPECT_EQ(player.carrierView(), view->VideoView());
    EXPECT_EQ(player.currentDelegate(), view);
    EXPECT_EQ(player.bufferSize(), 0x80000);
    // The player's volume follows the system volume.
    platform::SystemVolume::shared()->setVolume(0.3);
    EXPECT_DOUBLE_EQ(player.volume(), 0.3);

    view->setRelease();
    EXPECT_EQ(view->myMedia(), nullptr);
    EXPECT_FALSE(player.isSetUp());
}

TEST_F(LivePlayViewTest, AnEmptyAddressStartsNothingAndAPreparedItemFillsTheView)
{
    listenToEverything();
    player.clearCalls();
    view->setDataUrl(std::nullopt);
    view->setDataUrl(QString());
    platform::testing::advance(100);
    EXPECT_TRUE(player.calls().isEmpty());
    EXPECT_TRUE(reports.isEmpty());

    view->setDataUrl(QStringLiteral("http://127.0.0.1/live/11/index.m3u8"));
    platform::testing::advance(0);
    EXPECT_EQ(
        player.calls(),
        (QStringList {"setDataSource http://127.0.0.1/live/11/index.m3u8", "prepareAsync", "setVideoFillMode 4"}));
    EXPECT_EQ(reports, QStringList {"prepared"});
    EXPECT_EQ(player.videoFillMode(), 4);
    EXPECT_TRUE(shows(view->btnPlay(), "全屏播放-暂停"));
}

TEST_F(LivePlayViewTest, ThePlayButtonShowsWhatItDoesNextBeforeTheDelegateActs)
{
    listenToEverything();
    view->setDataUrl(QStringLiteral("http://127.0.0.1/a.m3u8"));
    platform::testing::advance(0);
    player.start();
    platform::testing::tap(view->btnPlay());
    player.pause();
    platform::testing::tap(view->btnPlay());
    EXPECT_EQ(reports, (QStringList {"prepared", "play shows play", "play shows pause"}));
}

TEST_F(LivePlayViewTest, ADoubleTapIsNeverAlsoASingleTap)
{
    listenToEverything();
    platform::testing::doubleTap(view->VideoView());
    platform::testing::advance(500);
    EXPECT_EQ(reports, QStringList {"double"});
    reports.clear();
    platform::testing::tap(view->VideoView());
    EXPECT_TRUE(reports.isEmpty()); // not before a second tap has become impossible
    platform::testing::advance(500);
    EXPECT_EQ(reports, QStringList {"single"});
}

TEST_F(LivePlayViewTest, EachButtonAndNoticeIsItsOwnSignal)
{
    using V = LivePlayView;
    for (auto [signal, name] :
         std::initializer_list<std::pair<void (V::*)(), const char *>> {{&V::backRequested, "back"},
                                                                        {&V::shareRequested, "share"},
                                                                        {&V::listRequested, "list"},
                                                                        {&V::reloadRequested, "reload"},
                                                                        {&V::playRequested, "play"},
                                                                        {&V::soundRequested, "sound"},
                                                                        {&V::surfaceDoubleTapped, "double"}}) {
        QObject::connect(view, signal, view, [this, name = name] { record(name); });
    }
    QObject::connect(view, &V::failed, view, [this](const QString &message) { reports << "failed " + message; });
    for (platform::Button *button :
         {view->btnShare(), view->btnList(), view->btnReload(), view->btnPlay(), view->btnSound(), view->btnBack()})
        button->sendActionsForControlEvents(platform::TouchUpInside);
    platform::testing::doubleTap(view->VideoView());
    view->setDataUrl(QStringLiteral("http://127.0.0.1/a.m3u8"));
    player.failAfter(QStringLiteral("gone"), 10);
    platform::testing::advance(500);
    EXPECT_EQ(reports, (QStringList {"share", "list", "reload", "play", "sound", "back", "double", "failed gone"}));
}

} // namespace
