// The title page against the local catalogue service and the real player: the load chain, the
// lists, the error walk over sources, leaving with a history record, and the service's faults.

#include "playback/HistoryWriter.h"
#include "playback/PlayViewController.h"
#include "server/CatalogueServer.h"
#include "tests/playback/PlayerTestSupport.h"

#include "service/AppSettings.h"
#include "service/FileManager.h"
#include "service/KVRNetInterface.h"
#include "service/KVRVideoInfoModel.h"

#include "components/player/MediaPlayer.h"
#include "components/player/MpvMediaPlayer.h"
#include "platform/overlays/AlertView.h"
#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TestSupport.h"

#include <QApplication>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <typeinfo>

using corvanta::server::Fault;
using corvanta::server::FaultKind;
using playertest::waitUntil;

namespace {

std::shared_ptr<KVRVideoInfoModel> title(const QString &id, const QString &name, const char *categoryJson)
{
    auto model = std::make_shared<KVRVideoInfoModel>();
    QJsonObject dict {{"Id", id}, {"Name", name}, {"ThirdType", "0"}, {"Picture", "/upload/poster/p01.jpg"}};
    dict.insert("VideoType", QJsonDocument::fromJson(categoryJson).object());
    model->setDataVideo(dict);
    return model;
}

std::shared_ptr<KVRVideoInfoModel> series45()
{
    return title("1001", "长河往事", R"({"Id":"201","Name":"古装","Parent":{"Id":"2","Name":"电视剧"}})");
}

class TitlePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("CORVANTA_HOME", home.path().toUtf8());
        ASSERT_GT(server.start(0), 0) << server.lastError();
        qputenv("CORVANTA_SERVICE", QByteArray::fromStdString(server.baseUrl()));
        static int argc = 1;
        static char name[] = "test_playback";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<platform::Application>(argc, argv);
        components::MediaPlayer::sharedInstance()->setAudioOutput(QStringLiteral("null"));
        app->launch();
        window = app->keyWindow();
        root = new platform::ViewController;
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        platform::testing::flush();
    }
    void TearDown() override
    {
        HistoryWriter::shared().waitUntilIdle();
        app.reset();
        server.stop();
        qunsetenv("CORVANTA_SERVICE");
    }

    PlayViewController *open(std::shared_ptr<KVRVideoInfoModel> model)
    {
        auto *page = new PlayViewController;
        page->setModel(std::move(model));
        navigation->pushViewController(page, false);
        platform::testing::flush();
        return page;
    }
    int requestsOf(const std::string &method) const
    {
        int n = 0;
        for (const auto &request : server.requests())
            n += request.fields.count("Method") && request.fields.at("Method") == method;
        return n;
    }
    static components::MediaPlayer *player(PlayViewController *page) { return page->playView()->myMedia(); }

    QTemporaryDir home;
    corvanta::server::CatalogueServer server;
    std::unique_ptr<platform::Application> app;
    platform::Window *window = nullptr;
    platform::ViewController *root = nullptr;
    platform::NavigationController *navigation = nullptr;
};

} // namespace

// The main road: the missing first source fails over to the second, a frame is drawn, and back
// leaves a history record that the next opening reads.
TEST_F(TitlePageTest, OpensPlaysFailsOverAndBackWritesHistory)
{
    QPointer<PlayViewController> page = open(series45());
    EXPECT_TRUE(app->idleTimerDisabled());
    EXPECT_TRUE(navigation->isNavigationBarHidden());

    ASSERT_TRUE(waitUntil([&] { return page->session()->episodes().size() == 45; }, 8000));
    // The chain asks for related titles (with an empty id) before the detail.
    ASSERT_GE(requestsOf("guessLike"), 1);
    for (const auto &request : server.requests()) {
        if (request.fields.at("Method") == "guessLike") {
            EXPECT_EQ(request.fields.at("VideoId"), "");
        }
    }
    EXPECT_EQ(page->session()->relatedTitles().size(), 6);
    EXPECT_EQ(page->infoPanel()->pageBar()->array4Btn().size(), 3);
    EXPECT_EQ(page->infoPanel()->tableView()->numberOfRows(0), 4);

    ASSERT_TRUE(waitUntil([&] { return player(page) && player(page)->isPlaying(); }, 10000));
    EXPECT_EQ(page->session()->currentEpisodeIndex(), 0);
    EXPECT_TRUE(page->session()->lastAttemptFailed() == false);
    EXPECT_EQ(page->session()->currentAddress(), QStringLiteral("/media/v01.mp4")); // the second source
    EXPECT_TRUE(page->controls()->isTicking());
    auto *mpv = dynamic_cast<components::MpvMediaPlayer *>(player(page));
    ASSERT_NE(mpv, nullptr);
    QPointer<components::VideoSurface> surface = mpv->surface();
    ASSERT_TRUE(waitUntil([&] { return surface && surface->frameCount() > 0; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return player(page)->getCurrentPosition() > 300; }, 5000));

    page->playView()->btnBack()->sendActionsForControlEvents(platform::TouchUpInside);
    HistoryWriter::shared().waitUntilIdle();
    platform::testing::flush();
    EXPECT_FALSE(app->idleTimerDisabled());
    const QVariantList last = FileManager::findTheLast("1001", HistoryWriter::historyPath());
    EXPECT_EQ(last.value(0).toString(), "1");
    EXPECT_GT(last.value(1).toDouble(), 0);
    const QVariantMap record = FileManager::readPlistFile(HistoryWriter::historyPath()).value(0).toMap();
    EXPECT_EQ(record.value("URLString").toString(), "/media/v01.mp4");
    EXPECT_EQ(record.value("Id").toString(), "100101");
}

TEST_F(TitlePageTest, StartsAtTheStoredEpisodeAndWalksToTheAlert)
{
    // A history record of episode 22 picks page 1, position 1.
    QVariantMap record {{"movieId", "1001"}, {"whichNum", "22"}, {"CurrentTime", 0}, {"Id", "100122"}};
    ASSERT_TRUE(HistoryWriter::writeRecord(record, HistoryWriter::historyPath()));
    QPointer<PlayViewController> page = open(series45());
    ASSERT_TRUE(waitUntil([&] { return page->session()->currentEpisode() != nullptr; }, 8000));
    EXPECT_EQ(page->session()->historyRecord(), "22");
    EXPECT_EQ(page->session()->cursor().selectIndex, 1);
    EXPECT_EQ(page->session()->cursor().rowInSegment, 1);
    EXPECT_EQ(page->session()->currentEpisodeIndex(), 21);

    // Past the last source: the alert, both indexes back to 0, the episode already current.
    page->session()->start(3, 2);
    platform::testing::flush();
    const auto alerts = window->findChildren<platform::AlertView *>();
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts.last()->title(), QStringLiteral("视频无法播放"));
    EXPECT_EQ(page->session()->currentEpisodeIndex(), 0);
    EXPECT_EQ(page->session()->sourceIndex(), 0);
    EXPECT_EQ(page->session()->currentEpisode()->Id(), QStringLiteral("100104"));
}

TEST_F(TitlePageTest, VarietyAndSingleEpisodeLayouts)
{
    QPointer<PlayViewController> variety
        = open(title("1003", "星光周末秀", R"({"Id":"301","Name":"真人秀","Parent":{"Id":"3","Name":"综艺"}})"));
    ASSERT_TRUE(waitUntil([&] { return variety->session()->episodes().size() == 30; }, 8000));
    EXPECT_TRUE(variety->session()->isVariety());
    EXPECT_EQ(variety->infoPanel()->tableView()->numberOfRows(0), 30);
    // No introduction: the upper bar has two segments and index 1 shows the comments.
    EXPECT_EQ(variety->infoPanel()->sectionBar()->array4Btn().size(), 2);
    variety->infoPanel()->hySegmentedControlSelectAtIndex(1, variety->infoPanel()->sectionBar());
    EXPECT_FALSE(variety->infoPanel()->commentLabel()->isHidden());
    EXPECT_TRUE(variety->infoPanel()->tableView()->isHidden());
    // Row 25 picked: page 1, position 5; the end of that episode moves to the 27th.
    variety->infoPanel()->tableView()->tapRow(platform::IndexPath(0, 25));
    EXPECT_EQ(variety->session()->historyRecord(), "26");
    EXPECT_EQ(variety->session()->cursor().playInSegment, 1);
    EXPECT_EQ(variety->session()->cursor().rowInSegment, 5);
    variety->playView()->btnNext()->sendActionsForControlEvents(platform::TouchUpInside);
    EXPECT_EQ(variety->session()->historyRecord(), "27");
    EXPECT_EQ(variety->session()->currentEpisode()->Id(), QStringLiteral("100327"));

    navigation->popViewController(false);
    platform::testing::flush();
    QPointer<PlayViewController> film
        = open(title("1004", "雪域迷踪", R"({"Id":"101","Name":"动作","Parent":{"Id":"1","Name":"电影"}})"));
    ASSERT_TRUE(waitUntil([&] { return film->session()->episodes().size() == 1; }, 8000));
    ASSERT_NE(film->infoPanel()->singleEpisodeButton(), nullptr);
    EXPECT_EQ(film->infoPanel()->singleEpisodeButton()->currentTitle(), QStringLiteral("雪域迷踪"));
    EXPECT_EQ(film->infoPanel()->tableView()->numberOfRows(0), 0);
    EXPECT_EQ(film->infoPanel()->sectionBar()->array4Btn().size(), 3); // with an introduction
}

// The title page is built at the window's size while the navigation bar still shows; with the
// bar hidden it has the whole window, and what it shows stays inside.
TEST_F(TitlePageTest, LaidOutInTheVisibleArea)
{
    QPointer<PlayViewController> page = open(series45());
    ASSERT_TRUE(waitUntil([&] { return !page->session()->episodes().isEmpty(); }, 8000));
    platform::testing::advance(1000);
    EXPECT_EQ(page->view()->frame(), QRectF(QPointF(0, 0), QSizeF(window->size())));
    // The bottom bar starts one point below the information area, which leaves the screen's
    // height less 45 points above it: its last point lies past the window's edge.
    const QStringList outside = platform::testing::subviewsOutside(page->view(), 1);
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QStringLiteral("; ")).toStdString();
}

TEST_F(TitlePageTest, MarkedAddressPlaysAfterTheExchange)
{
    QPointer<PlayViewController> page
        = open(title("1006", "暗河回声", R"({"Id":"203","Name":"悬疑","Parent":{"Id":"2","Name":"电视剧"}})"));
    ASSERT_TRUE(waitUntil([&] { return page->session()->currentAddress().has_value(); }, 10000));
    EXPECT_TRUE(page->session()->addressNeedsExchange());
    EXPECT_EQ(page->session()->currentAddress(), QStringLiteral("/outside/huaxia/play/77310.html"));
    EXPECT_EQ(requestsOf("getThirdVideoRequest"), 3);
    EXPECT_EQ(requestsOf("parseVideoUrl"), 1);
    ASSERT_TRUE(waitUntil([&] { return player(page) && player(page)->isPlaying(); }, 10000));
}

TEST_F(TitlePageTest, FavouriteOneStateForBothButtons)
{
    QPointer<PlayViewController> page = open(series45());
    // A tap before the isCollect answer asks to add.
    page->CollectClick();
    ASSERT_TRUE(waitUntil([&] { return requestsOf("getScoreCollect") == 1; }, 5000));
    ASSERT_TRUE(waitUntil(
        [&] { return page->infoPanel()->collectionBtn()->tag() == PlayViewController::kCollectedTag; }, 5000));
    for (const auto &request : server.requests()) {
        if (request.fields.at("Method") == "getScoreCollect") {
            EXPECT_EQ(request.fields.at("Type"), "1");
        }
    }
    // The player's button toggles the same state.
    page->playView()->btnCollect()->sendActionsForControlEvents(platform::TouchUpInside);
    ASSERT_TRUE(waitUntil(
        [&] { return page->infoPanel()->collectionBtn()->tag() == PlayViewController::kNotCollectedTag; }, 5000));
}

// Every fault of the service on the page's four requests ends in the page's quiet result: no
// message, no crash, no frozen page or endless spinner, back still leaves. A slow answer comes
// past the client's timeout (shortened here, the service waits longer).
TEST_F(TitlePageTest, ServiceFaultsEndQuietly)
{
    qputenv("CORVANTA_REQUEST_TIMEOUT_MS", "1500");
    const FaultKind kinds[] = {FaultKind::Slow, FaultKind::ErrorPage500, FaultKind::Undecodable,
                               FaultKind::IsPostZeroText, FaultKind::WrongContentType};
    for (const FaultKind kind : kinds) {
        for (const char *method : {"guessLike", "getVideoDetail", "isCollect", "getScoreCollect"}) {
            SCOPED_TRACE(std::string(method) + " fault " + std::to_string(int(kind)));
            server.clearFaults();
            server.clearRequests();
            Fault fault {kind};
            fault.delay = std::chrono::milliseconds(3000);
            server.setFault(method, fault);
            QPointer<PlayViewController> page = open(series45());
            ASSERT_TRUE(waitUntil(
                [&] {
                    const int tag = page->infoPanel()->collectionBtn()->tag();
                    return tag == PlayViewController::kCollectedTag || tag == PlayViewController::kNotCollectedTag;
                },
                5000));
            const int tagBefore = page->infoPanel()->collectionBtn()->tag();
            page->CollectClick();
            ASSERT_TRUE(waitUntil([&] { return requestsOf("getScoreCollect") == 1; }, 5000));
            const std::string m = method;
            // The chain ends by hiding the page's spinner.
            const auto chainEnded = [&] { return platform::ProgressDisplay::spinnerOf(page->view()) == nullptr; };
            if (m == "guessLike") {
                EXPECT_TRUE(waitUntil(chainEnded, 5000));
                waitUntil([] { return false; }, 100);
                EXPECT_EQ(requestsOf("getVideoDetail"), 0);
                EXPECT_TRUE(page->session()->episodes().isEmpty());
            } else if (m == "getVideoDetail") {
                ASSERT_TRUE(waitUntil(
                    [&] { return requestsOf("getVideoDetail") == 1 && !page->session()->relatedTitles().empty(); }));
                EXPECT_TRUE(waitUntil(chainEnded, 5000));
                EXPECT_TRUE(page->session()->episodes().isEmpty());
                EXPECT_FALSE(page->session()->currentAddress().has_value());
            } else if (m == "isCollect") {
                // isCollect failed (not a favourite), so the tap asked to add, and that succeeded.
                EXPECT_EQ(tagBefore, PlayViewController::kNotCollectedTag);
                waitUntil(
                    [&] { return page->infoPanel()->collectionBtn()->tag() == PlayViewController::kCollectedTag; },
                    3000);
                EXPECT_EQ(page->infoPanel()->collectionBtn()->tag(), PlayViewController::kCollectedTag);
            } else {
                waitUntil([] { return false; }, kind == FaultKind::Slow ? 600 : 300);
                EXPECT_EQ(page->infoPanel()->collectionBtn()->tag(), tagBefore); // a failed toggle changes nothing
            }
            // No message or alert was shown for any of it.
            EXPECT_EQ(platform::ProgressDisplay::currentMessage(), nullptr);
            for (auto *alert : window->findChildren<platform::AlertView *>())
                EXPECT_FALSE(alert->isShown()) << alert->title().toStdString();
            page->goBack();
            platform::testing::flush();
            waitUntil([&] { return page.isNull(); }, 2000);
            EXPECT_EQ(navigation->topViewController(), root);
        }
    }
    qunsetenv("CORVANTA_REQUEST_TIMEOUT_MS");
}

// A slow answer that arrives after the page was left starts nothing.
TEST_F(TitlePageTest, LateAnswersAfterLeavingStartNothing)
{
    Fault slow {FaultKind::Slow};
    slow.delay = std::chrono::milliseconds(800);
    server.setFault("getVideoDetail", slow);
    QPointer<PlayViewController> page = open(series45());
    ASSERT_TRUE(waitUntil([&] { return requestsOf("getVideoDetail") == 1; }, 5000));
    page->goBack();
    waitUntil([&] { return page.isNull(); }, 2000);
    EXPECT_TRUE(page.isNull());
    waitUntil([] { return false; }, 1200);
    EXPECT_FALSE(components::MediaPlayer::sharedInstance()->isPlaying());
}

TEST_F(TitlePageTest, SourcePickAndRotation)
{
    AppSettings::setText(SettingsKey::IOSDownLoad, QStringLiteral("1"));
    QPointer<PlayViewController> page = open(series45());
    ASSERT_NE(page->infoPanel()->sourceBtn(), nullptr);
    EXPECT_EQ(page->infoPanel()->collectionBtn()->frame().width(), 375 / 2.0 - 2);
    ASSERT_TRUE(waitUntil([&] { return player(page) && player(page)->isPlaying(); }, 10000));
    EXPECT_EQ(page->session()->sourceAddresses().size(), 3);

    page->sourceClick();
    ASSERT_TRUE(waitUntil([&] { return page->SourceTableViewShown() && page->SourceTableViewShown()->table(); }));
    EXPECT_EQ(page->SourceTableViewShown()->table()->numberOfRows(0), 4);

    // Turning to landscape closes the picker and gives the player the whole screen.
    window->rotateTo(platform::InterfaceOrientation::LandscapeRight);
    platform::testing::flush();
    waitUntil([&] { return !page->SourceTableViewShown(); }, 2000);
    EXPECT_EQ(page->playView()->frame(), QRectF(0, 0, 667, 375));
    EXPECT_TRUE(page->infoPanel()->changeView()->isHidden());
    EXPECT_TRUE(page->infoPanel()->threeBtnView()->isHidden());

    // A source pick restarts the episode from that source.
    page->sendBackPicture(QString(), 2, QImage());
    EXPECT_EQ(page->session()->currentAddress(), QStringLiteral("/media/v02.mp4"));
    ASSERT_TRUE(waitUntil([&] { return player(page) && player(page)->isPlaying(); }, 10000));

    ASSERT_TRUE(platform::isLandscape(window->orientation()));
    // Back in landscape only turns to portrait.
    page->playView()->btnBack()->sendActionsForControlEvents(platform::TouchUpInside);
    platform::testing::flush();
    waitUntil([&] { return window->orientation() == platform::InterfaceOrientation::Portrait; }, 2000);
    EXPECT_EQ(navigation->topViewController(), page.data());
    EXPECT_EQ(page->playView()->frame(), QRectF(0, 0, 375, 667 * 2 / 5.0));
    EXPECT_FALSE(page->infoPanel()->changeView()->isHidden());
    AppSettings::setText(SettingsKey::IOSDownLoad, std::nullopt);
}

// A new video frame paints the picture and what lies over it, nothing more: with the bars hidden
// the picture and the status bar over it; with the bars shown the bars too, whose labels draw
// the lines they laid out before. Nothing hidden (the dimmer at full brightness) is painted.
TEST_F(TitlePageTest, AVideoFramePaintsOnlyWhatLiesOverThePicture)
{
    qputenv("CORVANTA_AD_KEY", "none"); // no interstitial over the picture
    platform::Device *device = platform::Device::current();
    const qreal brightness = device->brightness();
    device->setBrightness(1); // nothing dims the picture
    const auto restore = qScopeGuard([device, brightness] {
        qunsetenv("CORVANTA_AD_KEY");
        device->setBrightness(brightness);
    });
    QPointer<PlayViewController> page = open(series45());
    ASSERT_TRUE(waitUntil([&] { return player(page) && player(page)->isPlaying(); }, 10000));
    auto *mpv = dynamic_cast<components::MpvMediaPlayer *>(player(page));
    ASSERT_NE(mpv, nullptr);
    QPointer<components::VideoSurface> surface = mpv->surface();
    ASSERT_TRUE(waitUntil([&] { return surface && surface->frameCount() > 0; }, 5000));
    KVRPlayVideoView *view = page->playView();
    // The ring fades out once the picture comes; from then on only the frames change.
    ASSERT_TRUE(waitUntil([view] { return view->findChildren<platform::ProgressDisplay *>().isEmpty(); }, 5000));
    page->controls()->stop();
    const auto layouts = [view] { return view->currentTime()->textLayouts() + view->totalTime()->textLayouts(); };

    // Notes, as each paint comes, the widgets painted that do not lie over the picture.
    struct PaintRecorder : QObject
    {
        std::function<bool(QWidget *)> overThePicture;
        QStringList others;
        bool surfacePainted = false;
        QWidget *surface = nullptr;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() != QEvent::Paint || !watched->isWidgetType())
                return false;
            auto *widget = static_cast<QWidget *>(watched);
            surfacePainted |= widget == surface;
            if (widget != surface && !overThePicture(widget)) {
                const QPoint at = widget->mapTo(widget->window(), QPoint());
                others << QStringLiteral("%1 at %2,%3 %4x%5")
                              .arg(QString::fromLatin1(typeid(*widget).name()))
                              .arg(at.x())
                              .arg(at.y())
                              .arg(widget->width())
                              .arg(widget->height());
            }
            return false;
        }
    };
    for (const bool barsShown : {false, true}) {
        SCOPED_TRACE(barsShown ? "bars shown" : "bars hidden");
        view->operationView()->setHidden(!barsShown);
        view->backAndShare()->setHidden(!barsShown);
        const quint64 shown = surface->frameCount();
        ASSERT_TRUE(waitUntil([&] { return surface && surface->frameCount() >= shown + 2; }, 5000));
        const int laidOut = layouts();
        PaintRecorder recorder;
        recorder.surface = surface;
        recorder.overThePicture = [view, barsShown](QWidget *widget) {
            const auto within = [widget](QWidget *bar) { return bar == widget || bar->isAncestorOf(widget); };
            return dynamic_cast<platform::StatusBar *>(widget)
                || (barsShown && (within(view->operationView()) || within(view->backAndShare())));
        };
        qApp->installEventFilter(&recorder);
        const quint64 from = surface->frameCount();
        const bool played = waitUntil([&] { return surface && surface->frameCount() >= from + 10; }, 10000);
        qApp->removeEventFilter(&recorder);
        ASSERT_TRUE(played);
        EXPECT_TRUE(recorder.surfacePainted);
        EXPECT_TRUE(recorder.others.isEmpty()) << recorder.others.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(layouts(), laidOut);
    }
}
