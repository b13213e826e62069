// The class list and the channel lists against the local service: rows of two for odd and even
// counts, pull-to-refresh with success, an empty list and a failure, and the taps that open a
// class's channels and present the live player.

#include "tests/live/LiveFixture.h"
#include "tests/support/ScriptedMediaPlayer.h"

#include "live/LiveListViewController.h"
#include "live/LivePlayViewController.h"
#include "live/TVLiveViewController.h"

#include "components/imageloader/ImageViewLoading.h"

namespace {

using corvanta::server::Fault;
using corvanta::server::FaultKind;
using platform::RefreshState;

class LiveLists : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        player.install();
    }
    bool loaded(const LiveListModel *model)
    {
        return waitUntil([model] { return !model->isLoading(); });
    }
    LiveListViewController *channelList(const char *id, const char *name)
    {
        auto *screen = new LiveListViewController;
        screen->setListModel({{"Id", id}, {"Name", name}});
        show(screen);
        return screen;
    }

    testsupport::ScriptedMediaPlayer player;
};

TEST_F(LiveLists, ClassesGoTwoPerRowAndATapOpensTheClassChannels)
{
    auto *classes = new TVLiveViewController;
    show(classes);
    EXPECT_EQ(classes->refreshHeader()->state(), RefreshState::Refreshing);
    ASSERT_TRUE(loaded(classes->model()));
    EXPECT_EQ(classes->refreshHeader()->state(), RefreshState::Idle);
    ASSERT_EQ(classes->dataSource().size(), 3);
    ASSERT_EQ(classes->tableView()->numberOfRows(0), 2);

    auto *full = qobject_cast<TVLiveClassTableViewCell *>(classes->tableView()->cellForRow({0, 0}));
    auto *odd = qobject_cast<TVLiveClassTableViewCell *>(classes->tableView()->cellForRow({0, 1}));
    ASSERT_TRUE(full && odd);
    EXPECT_EQ(full->nameLabel1()->text(), "央视频道");
    EXPECT_EQ(full->nameLabel2()->text(), "卫视频道");
    EXPECT_EQ(components::imageURLOf(full->imageView2()).toString(), base() + "/TundraStage/upload/icon/l02.png");
    EXPECT_EQ(odd->nameLabel1()->text(), "地方频道");
    EXPECT_TRUE(odd->view2()->isHidden());
    EXPECT_TRUE(odd->dic2().isEmpty());

    platform::testing::tap(full->view2());
    auto *channels = qobject_cast<LiveListViewController *>(stack->topViewController());
    ASSERT_NE(channels, nullptr);
    // The title is the class's name before its channels arrive.
    EXPECT_EQ(channels->title(), "卫视频道");
    EXPECT_TRUE(channels->listDataSource().isEmpty());
    platform::testing::advance(400);
    ASSERT_TRUE(loaded(channels->model()));
    ASSERT_EQ(channels->listDataSource().size(), 4);
    ASSERT_EQ(channels->tableview()->numberOfRows(0), 2);
    auto *second = qobject_cast<LiveListTableViewCell *>(channels->tableview()->cellForRow({0, 1}));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->view2()->isHidden());
    EXPECT_EQ(second->name1()->text(), "远川卫视");
    EXPECT_EQ(second->name2()->text(), "停播频道");
    EXPECT_FALSE(second->nowProgram2()->text().isEmpty());
}

TEST_F(LiveLists, ACellReusedForAFullRowShowsBothHalvesAndAnEmptyHalfOpensNothing)
{
    struct Recorder : TVLiveClassTableViewCellDelegate
    {
        QList<QJsonObject> entered;
        void enterTheChannels(const QJsonObject &c) override { entered << c; }
    } recorder;
    const QJsonArray classes {QJsonObject {{"Id", "1"}, {"Name", "A"}}, QJsonObject {{"Id", "2"}, {"Name", "B"}},
                              QJsonObject {{"Id", "3"}, {"Name", "C"}}};
    TVLiveClassTableViewCell cell;
    cell.setDelegate(&recorder);
    cell.show(Live::rowEntries(classes, 1));
    EXPECT_TRUE(cell.view2()->isHidden());
    cell.handleSingleTapFrom2();
    EXPECT_TRUE(recorder.entered.isEmpty());
    cell.show(Live::rowEntries(classes, 0));
    EXPECT_FALSE(cell.view2()->isHidden());
    EXPECT_EQ(cell.nameLabel2()->text(), "B");
    cell.handleSingleTapFrom2();
    ASSERT_EQ(recorder.entered.size(), 1);
    EXPECT_EQ(recorder.entered.at(0).value("Name").toString(), "B");
}

TEST_F(LiveLists, PullToRefreshKeepsTheRowsOnAFailureAndShowsAnEmptyList)
{
    auto *channels = channelList("1", "央视频道");
    ASSERT_TRUE(loaded(channels->model()));
    ASSERT_EQ(channels->listDataSource().size(), 3);
    EXPECT_EQ(channels->tableview()->numberOfRows(0), 2);
    EXPECT_EQ(channels->tableview()->separatorColor(), QColor(Qt::transparent));

    for (FaultKind kind : {FaultKind::IsPostFalse, FaultKind::ErrorPage500}) {
        server->setFault("getZhiBoList", Fault {kind});
        channels->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(loaded(channels->model()));
        EXPECT_EQ(channels->refreshHeader()->state(), RefreshState::Idle);
        EXPECT_EQ(channels->listDataSource().size(), 3);
        EXPECT_EQ(channels->tableview()->numberOfRows(0), 2);
        EXPECT_EQ(popup(platform::ProgressDisplay::Mode::Error), std::nullopt);
    }
    server->clearFaults();

    auto *empty = channelList("3", "地方频道");
    ASSERT_TRUE(loaded(empty->model()));
    EXPECT_TRUE(empty->listDataSource().isEmpty());
    EXPECT_EQ(empty->tableview()->numberOfRows(0), 0);
    EXPECT_EQ(empty->refreshHeader()->state(), RefreshState::Idle);
}

TEST_F(LiveLists, AChannelTapPresentsThePlayerWithTheWholeList)
{
    auto *channels = channelList("1", "央视频道");
    ASSERT_TRUE(loaded(channels->model()));
    auto *last = qobject_cast<LiveListTableViewCell *>(channels->tableview()->cellForRow({0, 1}));
    ASSERT_NE(last, nullptr);
    platform::testing::tap(last->view1());
    auto *live = qobject_cast<LivePlayViewController *>(app->keyWindow()->topViewController());
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->modelDic().value("Id").toString(), "13");
    EXPECT_EQ(live->listArray(), channels->listDataSource());
    platform::testing::advance(400);
    EXPECT_EQ(app->keyWindow()->orientation(), platform::InterfaceOrientation::LandscapeRight);
    ASSERT_TRUE(waitUntil([&] { return player.count("setDataSource") == 1; }));
    EXPECT_EQ(player.dataSource().toString(), base() + "/TundraStage/live/13/index.m3u8");
}

} // namespace
