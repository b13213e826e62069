#include "tests/user/UserFixture.h"

#include "user/MineCollectController.h"
#include "user/MineCollectModel.h"

#include "playback/PlayViewController.h"
#include "service/KVRNetInterface.h"
#include "service/KVRsharedManger.h"

#include "platform/lists/TableView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace t = platform::testing;

namespace {

QJsonObject title(const QString &id, const QString &thirdType)
{
    return {{"Id", id}, {"ThirdType", thirdType}, {"Name", QStringLiteral("片") + id}};
}

QJsonObject pageReply(const QJsonArray &items)
{
    return {{"IsPost", true}, {"Data", QJsonObject {{"data", items}}}};
}

} // namespace

TEST(MineCollectModel, RemovalTextsAndSelectionTitles)
{
    MineCollectModel model;
    model.loadNewData();
    model.onPage(true, pageReply({title("12", "1"), title("34", "2"), title("56", "0")}), std::nullopt);
    model.setEditing(true);
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("删除"));
    EXPECT_FALSE(model.removal());

    struct Case
    {
        std::vector<int> rows;
        const char *ids, *types, *title;
    };
    const Case cases[] = {
        {{0, 1}, "12,34", "1,2", "删除(2)"},
        {{1, 0}, "34,12", "2,1", "删除(2)"},
        {{1}, "34", "2", "删除(1)"},
        {{0, 1, 2}, "12,34,56", "1,2,0", "删除(3)"},
    };
    for (const Case &c : cases) {
        model.setEditing(true);
        for (int row : c.rows)
            model.select(row);
        const auto removal = model.removal();
        ASSERT_TRUE(removal);
        EXPECT_EQ(removal->videoIds, QString::fromUtf8(c.ids));
        EXPECT_EQ(removal->thirdTypes, QString::fromUtf8(c.types));
        EXPECT_EQ(model.deleteTitle(), QString::fromUtf8(c.title));
    }
    // Deselecting every selected row, and select all pressed twice.
    for (int row : {0, 1, 2})
        model.deselect(row);
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("删除"));
    model.selectAll();
    model.selectAll();
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("删除(3)"));
}

TEST(MineCollectModel, PagingReplacesAppendsAndKeepsCounting)
{
    MineCollectModel model;
    EXPECT_EQ(model.page(), 0);
    struct Step
    {
        const char *action; // "new" or "more"
        const char *sent;
        bool success;
        int items; // in the answer
        int count; // listed afterwards
        bool header, footer;
    };
    const Step steps[] = {
        {"new", "1", true, 3, 3, true, false},  {"more", "2", true, 2, 5, false, true},
        {"more", "3", true, 0, 5, false, true}, {"more", "4", false, 0, 5, true, true},
        {"more", "4", true, 1, 6, false, true}, {"new", "1", true, 2, 2, true, false},
    };
    int next = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.sent);
        const QString sent = std::string(s.action) == "new" ? model.loadNewData() : model.loadMoreData();
        EXPECT_EQ(sent, QString::fromUtf8(s.sent));
        QJsonArray items;
        for (int i = 0; i < s.items; ++i)
            items.append(title(QString::number(next++), "0"));
        model.setEditing(true);
        const auto outcome = model.onPage(s.success, s.success ? pageReply(items) : QJsonObject(),
                                          s.success ? std::nullopt : OptionalText(QStringLiteral("坏了")));
        EXPECT_EQ(model.count(), s.count);
        EXPECT_EQ(outcome.stopHeader, s.header);
        EXPECT_EQ(outcome.stopFooter, s.footer);
        EXPECT_EQ(outcome.error.has_value(), !s.success);
        EXPECT_EQ(model.isEditing(), !s.success); // a page ends edit mode, a failure does not
    }
}

namespace {

class FavouritesScreenTest : public UserFixture
{
protected:
    void SetUp() override
    {
        UserFixture::SetUp();
        KVRsharedManger::startManger()->setUid(QStringLiteral("u-fav"));
    }
    void TearDown() override
    {
        KVRsharedManger::startManger()->setUid(std::nullopt);
        UserFixture::TearDown();
    }
    // Marks titles as favourites on the service, as the title page does.
    void addFavourites(const QStringList &ids)
    {
        bool done = false;
        KVRNetInterface::startInterface()->getScoreCollectWithUid(
            "u-fav", ids.join(','), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"),
            [&](bool success, const QJsonObject &, const OptionalText &) {
                EXPECT_TRUE(success);
                done = true;
            });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    MineCollectController *openFavourites(size_t pages = 1)
    {
        show(new platform::ViewController);
        auto *screen = new MineCollectController;
        stack->pushViewController(screen, false);
        t::advance(0);
        EXPECT_TRUE(
            waitForAnswers("getCollectedVideo", pages, [&] { return !screen->refreshHeader()->isRefreshing(); }));
        return screen;
    }
    void pullUp(MineCollectController *screen, size_t answers)
    {
        screen->loadMoreFooter()->beginRefreshing();
        ASSERT_TRUE(
            waitForAnswers("getCollectedVideo", answers, [&] { return !screen->loadMoreFooter()->isRefreshing(); }));
    }
    std::vector<std::string> pagesSent()
    {
        std::vector<std::string> pages;
        for (const auto &fields : received("getCollectedVideo"))
            pages.push_back(fields.at("Page"));
        return pages;
    }
    static QStringList titleIds(int from, int count)
    {
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids.append(QString::number(2001 + from + i));
        return ids;
    }
};

} // namespace

// Pull-down loads page 1, pull-up the next page, also after an empty one; a pull-down
// after several pages replaces the list.
TEST_F(FavouritesScreenTest, PagesThroughTheServiceFavourites)
{
    addFavourites(titleIds(0, 14));
    MineCollectController *screen = openFavourites();
    EXPECT_EQ(screen->navigationItem()->title(), QStringLiteral("我的收藏"));
    EXPECT_EQ(screen->tableview()->numberOfRows(0), 12);
    EXPECT_TRUE(screen->BackGroundView()->isHidden());
    auto *cell = qobject_cast<MineCollectCell *>(screen->tableview()->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(t::textOf(cell->name()).isEmpty());

    pullUp(screen, 2);
    EXPECT_EQ(screen->tableview()->numberOfRows(0), 14);
    pullUp(screen, 3); // empty
    pullUp(screen, 4); // empty again: the next number
    EXPECT_EQ(screen->tableview()->numberOfRows(0), 14);
    screen->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(waitForAnswers("getCollectedVideo", 5, [&] { return !screen->refreshHeader()->isRefreshing(); }));
    EXPECT_EQ(screen->tableview()->numberOfRows(0), 12);
    EXPECT_EQ(pagesSent(), (std::vector<std::string> {"1", "2", "3", "4", "1"}));
    for (const auto &fields : received("getCollectedVideo")) {
        EXPECT_EQ(fields.at("Uid"), "u-fav");
        EXPECT_EQ(fields.at("System"), "1");
    }
}

TEST_F(FavouritesScreenTest, EmptyAndFailedLoads)
{
    MineCollectController *screen = openFavourites();
    EXPECT_EQ(screen->tableview()->numberOfRows(0), 0);
    EXPECT_FALSE(screen->BackGroundView()->isHidden());

    server.setFault("getCollectedVideo", {corvanta::server::FaultKind::IsPostFalse});
    screen->loadMoreFooter()->beginRefreshing();
    ASSERT_TRUE(waitUntil([&] { return errorPopup().has_value(); }));
    EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing());
    EXPECT_FALSE(screen->refreshHeader()->isRefreshing());
    EXPECT_EQ(screen->model().page(), 2); // a failure does not count
}

// Edit mode: select, delete through the favourite toggle with type "0", and the list comes
// back from page 1; nothing selected shows a message and sends nothing; a failed removal
// stays in edit mode with its selection.
TEST_F(FavouritesScreenTest, RemovesTheSelectedTitles)
{
    addFavourites(titleIds(0, 4));
    MineCollectController *screen = openFavourites();
    ASSERT_EQ(screen->tableview()->numberOfRows(0), 4);
    const QString first = screen->model().item(0).value("Id").toString();
    const QString third = screen->model().item(2).value("Id").toString();
    const QString firstType = screen->model().item(0).value("ThirdType").toString();
    const QString thirdType = screen->model().item(2).value("ThirdType").toString();

    t::tap(screen->deleteClickBut());
    ASSERT_TRUE(screen->tableview()->isEditing());
    EXPECT_FALSE(screen->editView()->isHidden());
    EXPECT_EQ(screen->bottom(), 50);
    EXPECT_EQ(screen->refreshHeader(), nullptr);
    EXPECT_EQ(screen->loadMoreFooter(), nullptr);
    EXPECT_EQ(screen->deleteClickBut()->currentTitle(), QStringLiteral("取消"));
    EXPECT_EQ(screen->deleteBtn()->currentTitle(), QStringLiteral("删除"));

    t::tap(screen->deleteBtn());
    EXPECT_EQ(errorPopup(), QStringLiteral("请选择视频!"));
    EXPECT_TRUE(received("getScoreCollect").size() == 1); // only the seeding request

    screen->tableview()->tapRow({0, 0});
    screen->tableview()->tapRow({0, 2});
    EXPECT_EQ(screen->deleteBtn()->currentTitle(), QStringLiteral("删除(2)"));

    server.setFault("getScoreCollect", {corvanta::server::FaultKind::IsPostFalse});
    t::tap(screen->deleteBtn());
    ASSERT_TRUE(waitUntil([&] { return received("getScoreCollect").size() == 2; }));
    t::advance(100);
    EXPECT_TRUE(screen->tableview()->isEditing());
    EXPECT_EQ(screen->model().selection().size(), 2);
    EXPECT_EQ(screen->tableview()->numberOfRows(0), 4);
    server.clearFaults();

    t::tap(screen->deleteBtn());
    ASSERT_TRUE(waitForAnswers("getCollectedVideo", 2, [&] { return screen->tableview()->numberOfRows(0) == 2; }));
    const auto sent = received("getScoreCollect").back();
    EXPECT_EQ(QString::fromStdString(sent.at("VideoId")), first + "," + third);
    EXPECT_EQ(QString::fromStdString(sent.at("ThirdType")), firstType + "," + thirdType);
    EXPECT_EQ(sent.at("Type"), "0");
    EXPECT_EQ(sent.at("Uid"), "u-fav");
    EXPECT_EQ(popup(platform::ProgressDisplay::Mode::Success), QStringLiteral("删除成功!"));
    EXPECT_FALSE(screen->tableview()->isEditing());
    EXPECT_TRUE(screen->editView()->isHidden());
    EXPECT_EQ(screen->bottom(), 0);
    EXPECT_NE(screen->refreshHeader(), nullptr);
    EXPECT_NE(screen->loadMoreFooter(), nullptr);
    EXPECT_EQ(pagesSent().back(), "1");

    // Select all, then deselect everything.
    t::tap(screen->deleteClickBut());
    t::tap(screen->selectAllBtn());
    EXPECT_EQ(screen->deleteBtn()->currentTitle(), QStringLiteral("删除(2)"));
    screen->tableview()->tapRow({0, 0});
    screen->tableview()->tapRow({0, 1});
    EXPECT_EQ(screen->deleteBtn()->currentTitle(), QStringLiteral("删除"));
}

// A favourite shared as "1" opens its title page directly, without the rate gate.
TEST_F(FavouritesScreenTest, TapOpensTheTitlePage)
{
    addFavourites({"1003"});
    MineCollectController *screen = openFavourites();
    ASSERT_EQ(screen->tableview()->numberOfRows(0), 1);
    ASSERT_EQ(screen->model().item(0).value("Share").toString(), QStringLiteral("1"));
    screen->tableview()->tapRow({0, 0});
    t::advance(platform::NavigationController::TransitionMs + 50);
    auto *page = qobject_cast<PlayViewController *>(stack->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Model()->movieId(), QStringLiteral("1003"));
    EXPECT_FALSE(page->isFromRecent());
}
