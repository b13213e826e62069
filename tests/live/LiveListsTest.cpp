// The class list and the channel lists against the local service: rows of two for odd and even
// counts, pull-to-refresh with success, an empty list and a failure, and the taps that open a
// class's channels and present the live player.

#include "tests/live/LiveFixture.h"
#include "tests/support/ScriptedMediaPlayer.h"

#include "live/LiveListViewController.h"
#include "live/LivePlayViewController.h"
#include "live/TVLiveViewController.h"

#include "components/imageloader/ImageViewLoading.h"
#include "service/KVRNetInterface.h"

#include <QNetworkReply>

namespace {

using corvanta::server::Fault;
using corvanta::server::FaultKind;
using platform::RefreshState;

// Channel taps reach the scripted player installed here, so the tests can read the address a tap
// hands over without playing anything.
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
        // The result tells whether loading ended before the wait gave up; callers assert it.
        return waitUntil([model] { return !model->isLoading(); });
    }
    LiveListViewController *channelList(const char *id, const char *name)
    {
        // The class given here is what the screen loads, and its name is the title shown until the
        // channels arrive.
        auto *screen = new LiveListViewController;
        screen->setLiveClass(*LiveChannelModel::initWithDict({{"Id", id}, {"Name", name}}));
        show(screen);
        return screen;
    }

    testsupport::ScriptedMediaPlayer player;
};

TEST_F(LiveLists, ClassesGoTwoPerRowAndATapOpensTheClassChannels)
{
    auto *classes = new TVLiveViewController;
    show(classes);
    // Showing the screen starts the load at once, so the header is already refreshing before any
    // answer.
    EXPECT_EQ(classes->refreshHeader()->state(), RefreshState::Refreshing);
    ASSERT_TRUE(loaded(classes->model()));
    EXPECT_EQ(classes->refreshHeader()->state(), RefreshState::Idle);
    ASSERT_EQ(classes->dataSource().size(), 3);
    // Rows hold two classes each, so three classes take two rows: one full and one with only its
    // first half.
    ASSERT_EQ(classes->tableView()->numberOfRows(0), 2);

    auto *full = qobject_cast<TVLiveClassTableViewCell *>(classes->tableView()->cellForRow({0, 0}));
    auto *odd = qobject_cast<TVLiveClassTableViewCell *>(classes->tableView()->cellForRow({0, 1}));
    ASSERT_TRUE(full && odd);
    EXPECT_EQ(full->nameLabel1()->text(), "央视频道");
    EXPECT_EQ(full->nameLabel2()->text(), "卫视频道");
    EXPECT_EQ(components::imageURLOf(full->imageView2()).toString(), base() + "/TundraStage/upload/icon/l02.png");
    EXPECT_EQ(odd->nameLabel1()->text(), "地方频道");
    // With an odd count the last row's second half is hidden and has no entry behind it.
    EXPECT_TRUE(odd->view2()->isHidden());
    EXPECT_EQ(odd->entry2(), nullptr);

    platform::testing::tap(full->view2());
    auto *channels = qobject_cast<LiveListViewController *>(stack->topViewController());
    ASSERT_NE(channels, nullptr);
    // The title is the class's name before its channels arrive.
    EXPECT_EQ(channels->title(), "卫视频道");
    EXPECT_TRUE(channels->listDataSource().isEmpty());
    // Lets 400 ms of virtual time pass before waiting for the class's channels.
    platform::testing::advance(400);
    ASSERT_TRUE(loaded(channels->model()));
    ASSERT_EQ(channels->listDataSource().size(), 4);
    // Four channels fill exactly two rows.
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
    // Stands in for the cell's delegate and records each class whose channels a tap asks to enter.
    struct Recorder : TVLiveClassTableViewCellDelegate
    {
        QList<LiveChannelModel> entered;
        void enterTheChannels(const LiveChannelModel &c) override { entered << c; }
    } recorder;
    const Live::Entries classes {LiveChannelModel::initWithDict({{"Id", "1"}, {"Name", "A"}}),
                                 LiveChannelModel::initWithDict({{"Id", "2"}, {"Name", "B"}}),
                                 LiveChannelModel::initWithDict({{"Id", "3"}, {"Name", "C"}})};
    TVLiveClassTableViewCell cell;
    cell.setDelegate(&recorder);
    // Row 1 of three classes holds only "C", so its second half is hidden and tapping it must
    // report nothing.
    cell.show(Live::rowEntries(classes, 1));
    EXPECT_TRUE(cell.view2()->isHidden());
    cell.handleSingleTapFrom2();
    EXPECT_TRUE(recorder.entered.isEmpty());
    // The same cell reused for row 0 ("A", "B") must show its second half again, and the tap now
    // reports "B".
    cell.show(Live::rowEntries(classes, 0));
    EXPECT_FALSE(cell.view2()->isHidden());
    EXPECT_EQ(cell.nameLabel2()->text(), "B");
    cell.handleSingleTapFrom2();
    ASSERT_EQ(recorder.entered.size(), 1);
    EXPECT_EQ(recorder.entered.at(0).Name(), "B");
}

TEST_F(LiveLists, PullToRefreshKeepsTheRowsOnAFailureAndShowsAnEmptyList)
{
    auto *channels = channelList("1", "央视频道");
    ASSERT_TRUE(loaded(channels->model()));
    ASSERT_EQ(channels->listDataSource().size(), 3);
    EXPECT_EQ(channels->tableview()->numberOfRows(0), 2);
    EXPECT_EQ(channels->tableview()->separatorColor(), QColor(Qt::transparent));

    // A refusal in the answer and a 500 error page are both failures: the three rows stay, the
    // header goes back to idle and no error popup appears.
    for (FaultKind kind : {FaultKind::IsPostFalse, FaultKind::ErrorPage500}) {
        server->setFault("getZhiBoList", Fault {kind});
        channels->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(loaded(channels->model()));
        EXPECT_EQ(channels->refreshHeader()->state(), RefreshState::Idle);
        EXPECT_EQ(channels->listDataSource().size(), 3);
        EXPECT_EQ(channels->tableview()->numberOfRows(0), 2);
        EXPECT_EQ(popup(platform::ProgressDisplay::Mode::Error), std::nullopt);
    }
    // Cleared so that the empty class below loads normally.
    server->clearFaults();

    // Class "3" answers with no channels: zero rows, and the header still ends idle.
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
    // Of three channels, row 1 holds only the third, Id "13", in its first half.
    auto *last = qobject_cast<LiveListTableViewCell *>(channels->tableview()->cellForRow({0, 1}));
    ASSERT_NE(last, nullptr);
    platform::testing::tap(last->view1());
    auto *live = qobject_cast<LivePlayViewController *>(app->keyWindow()->topViewController());
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->session()->channel().Id(), "13");
    // The player gets the whole list so that its side list can switch channels.
    EXPECT_EQ(live->session()->channels(), channels->listDataSource());
    platform::testing::advance(400);
    EXPECT_EQ(app->keyWindow()->orientation(), platform::InterfaceOrientation::LandscapeRight);
    // The address goes to the scripted player once; the wait covers the time before the player is
    // handed it.
    ASSERT_TRUE(waitUntil([&] { return player.count("setDataSource") == 1; }));
    EXPECT_EQ(player.dataSource().toString(), base() + "/TundraStage/live/13/index.m3u8");
}

// The list model alone, heard through loadFinished: an answer replaces the entries, a failure
// keeps them; of two loads only the later one's answer counts, whichever comes first; and an
// answer after the model has gone reaches no one.
TEST_F(LiveLists, ModelAppliesOnlyTheLatestAnswer)
{
    // Class "2" answers with four channels, the count checked in each case below.
    auto model = std::unique_ptr<LiveListModel>(LiveListModel::channels("2"));
    QList<bool> heard;
    // Using the model as the context ends the connection with the model, which the last part
    // relies on when the model is reset.
    QObject::connect(model.get(), &LiveListModel::loadFinished, model.get(), [&](bool success) { heard << success; });

    struct Case
    {
        const char *name;
        std::optional<FaultKind> fault;
        bool success;
    };
    // The cases run in order, so the failed load starts from the four entries the first one
    // brought.
    for (const Case &c : {Case {"answered", std::nullopt, true}, Case {"failed", FaultKind::IsPostFalse, false}}) {
        SCOPED_TRACE(c.name);
        heard.clear();
        server->clearFaults();
        if (c.fault)
            server->setFault("getZhiBoList", Fault {*c.fault});
        model->load();
        ASSERT_TRUE(loaded(model.get()));
        EXPECT_EQ(heard, QList<bool> {c.success});
        EXPECT_EQ(model->entries().size(), 4); // the failure keeps what the answer brought
    }

    // Out of order: the first load is held and answered after the second (a failure): only
    // the second is told, and the late entries are not taken.
    heard.clear();
    // A held answer is kept by the server until releaseHeld.
    server->setFault("getZhiBoList", Fault {FaultKind::Held});
    auto first = LiveListModel::channels("1", model.get());
    QList<bool> firstHeard;
    QObject::connect(first, &LiveListModel::loadFinished, first, [&](bool success) { firstHeard << success; });
    first->load();
    // Three requests: the two loads of the cases above plus this held one.
    ASSERT_TRUE(waitUntil([&] { return received("getZhiBoList") == 3; }));
    server->setFault("getZhiBoList", Fault {FaultKind::IsPostFalse});
    // The second load fails at once, and its false is the only thing the first model reports.
    first->load();
    ASSERT_TRUE(waitUntil([&] { return firstHeard.size() == 1; }));
    server->releaseHeld();
    ASSERT_TRUE(loaded(first));
    EXPECT_EQ(firstHeard, QList<bool> {false});
    // The held answer, released after the second load, is not taken: entries stay empty.
    EXPECT_TRUE(first->entries().isEmpty());

    // Late: the model is gone before its answer.
    server->setFault("getZhiBoList", Fault {FaultKind::Held});
    model->load();
    // Five requests: the four before plus this held load of the old model.
    ASSERT_TRUE(waitUntil([&] { return received("getZhiBoList") == 5; }));
    model.reset();
    server->releaseHeld();
    // Waiting until no network reply is left under the interface means the released answer has
    // been handled before the check that no one heard it.
    ASSERT_TRUE(waitUntil([] { return KVRNetInterface::startInterface()->findChildren<QNetworkReply *>().isEmpty(); }));
    EXPECT_TRUE(heard.isEmpty());
}

} // namespace
