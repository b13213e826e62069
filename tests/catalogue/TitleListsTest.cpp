#include "ScreenFixture.h"

#include "catalogue/ClassDetailsViewController.h"
#include "catalogue/MoreAndMoreViewController.h"
#include "catalogue/TitlePager.h"
#include "catalogue/VideoCollectionViewController.h"
#include "playback/PlayViewController.h"
#include "service/AppSettings.h"

#include "platform/lists/PullToRefresh.h"
#include "platform/ui/Button.h"

#include <QApplication>
#include <QJsonDocument>
#include <QWheelEvent>

namespace t = platform::testing;

namespace {

TitleList pageOf(int first, int count)
{
    QJsonArray data;
    for (int i = 0; i < count; ++i)
        data.append(QJsonObject {{"Id", QString::number(first + i)}, {"Name", QStringLiteral("片%1").arg(first + i)}});
    return TitleList::fromReply(QJsonObject {{"Data", QJsonObject {{"data", data}}}});
}

QStringList idsOf(const TitleRecords &items)
{
    QStringList ids;
    for (const auto &item : items)
        ids << item->movieId().value_or(QString());
    return ids;
}

} // namespace

// The paging rule, step by step: what is asked for, what the list and counter become and which
// control stops.
TEST(TitlePaging, TheRuleAsATable)
{
    struct Step
    {
        const char *action; // "new" / "more"
        const char *page; // page asked for
        int answer; // items in the answer; -1 a failure
        int listAfter;
        qint64 counterAfter;
        bool stopHeader, stopFooter;
    };
    const Step steps[] = {
        {"new", "1", 12, 12, 2, true, false}, // first page
        {"more", "2", 12, 24, 3, false, true}, // next page appended
        {"more", "3", 0, 24, 4, false, true}, // empty page: list unchanged, counter grows
        {"more", "4", -1, 24, 4, true, true}, // failure keeps list and counter
        {"more", "4", 5, 29, 5, false, true}, // the next pull-up asks the same page again
        // The first page fails, then succeeds through the footer: the counter is still 1, so
        // the answer replaces the list; the footer that asked stops with the header, and the
        // next pull-up asks for page 2.
        {"new", "1", -1, 29, 1, true, true}, // page 1 fails: the list stays
        {"more", "1", 3, 3, 2, true, true},
        {"more", "2", 2, 5, 3, false, true},
        // The first page fails, then a pull-down brings it; paging goes on from there.
        {"new", "1", -1, 5, 1, true, true},
        {"new", "1", 4, 4, 2, true, false},
        {"more", "2", 1, 5, 3, false, true},
    };
    TitlePager pager;
    int next = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.action) + " page " + step.page);
        const auto request = std::string(step.action) == "new" ? pager.loadNewData() : pager.loadMoreData();
        EXPECT_EQ(request.page, QString::fromLatin1(step.page));
        const bool ok = step.answer >= 0;
        const auto outcome = pager.onReply(request, ok, ok ? pageOf(next, step.answer) : TitleList(),
                                           ok ? std::nullopt : std::optional<QString>(QStringLiteral("请求超时")));
        if (ok)
            next += step.answer;
        EXPECT_TRUE(outcome.applied);
        EXPECT_EQ(int(pager.items().size()), step.listAfter);
        EXPECT_EQ(pager.pageNumber(), step.counterAfter);
        EXPECT_EQ(outcome.stopHeader, step.stopHeader);
        EXPECT_EQ(outcome.stopFooter, step.stopFooter);
        EXPECT_EQ(outcome.error.has_value(), !ok);
        if (!ok) {
            EXPECT_EQ(*outcome.error, QStringLiteral("请求超时"));
        }
    }
}

TEST(TitlePaging, AnswersForAnEarlierChoiceAreDropped)
{
    TitlePager pager;
    const auto old = pager.loadNewData();
    pager.changeChoice();
    const auto current = pager.loadNewData();
    EXPECT_TRUE(pager.onReply(current, true, pageOf(100, 2), std::nullopt).applied);
    const auto late = pager.onReply(old, true, pageOf(0, 5), std::nullopt);
    EXPECT_FALSE(late.applied);
    EXPECT_FALSE(late.stopHeader || late.stopFooter);
    EXPECT_EQ(idsOf(pager.items()), (QStringList {"100", "101"}));
    EXPECT_FALSE(pager.onReply(old, false, {}, QStringLiteral("x")).applied);
}

namespace {

class TitleListsTest : public ScreenFixture
{
protected:
    template <typename Screen> Screen *open(Screen *screen)
    {
        show(screen);
        return screen;
    }
    bool settled(TitleListViewController *list)
    {
        return !list->refreshHeader()->isRefreshing()
            && !(list->loadMoreFooter() && list->loadMoreFooter()->isRefreshing());
    }
    void pullUp(TitleListViewController *list)
    {
        list->loadMoreFooter()->beginRefreshing();
        ASSERT_TRUE(waitUntil([&] { return settled(list); }));
    }
    // Turns the mouse wheel down over the grid, a notch at a time, until the list pulls up.
    void wheelPastTheEnd(TitleListViewController *list)
    {
        platform::CollectionView *grid = list->collectionview();
        for (int notch = 0; notch < 200 && !list->loadMoreFooter()->isRefreshing(); ++notch) {
            const QPointF at(187, 300);
            QWheelEvent wheel(at, grid->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid, &wheel);
        }
        ASSERT_TRUE(list->loadMoreFooter()->isRefreshing());
        ASSERT_TRUE(waitUntil([&] { return settled(list); }));
        t::advance(400);
    }
};

} // namespace

TEST_F(TitleListsTest, SectionListPagesThroughTheSectionAndKeepsAskingAfterTheEnd)
{
    auto *list = new MoreAndMoreViewController;
    list->setTitleStr(QStringLiteral("热播电影"));
    list->setTypeV(QStringLiteral("1")); // 34 titles, 12 to a page
    open(list);
    EXPECT_EQ(list->title(), QStringLiteral("热播电影"));
    ASSERT_TRUE(waitUntil([&] { return settled(list); }));
    EXPECT_EQ(int(list->feed()->items().size()), 12);
    EXPECT_EQ(list->collectionview()->numberOfItems(0), 12);
    pullUp(list);
    pullUp(list);
    EXPECT_EQ(int(list->feed()->items().size()), 34);
    pullUp(list); // empty page 4
    EXPECT_EQ(int(list->feed()->items().size()), 34);
    EXPECT_EQ(list->feed()->pageNumber(), 5);
    std::vector<std::string> pages;
    for (const auto &fields : received("getMoreVideo")) {
        pages.push_back(fields.at("Page"));
        EXPECT_EQ(fields.at("Type"), "1");
    }
    EXPECT_EQ(pages, (std::vector<std::string> {"1", "2", "3", "4"}));

    // A failure shows the service's message and keeps what is shown.
    server.setFault("getMoreVideo", {corvanta::server::FaultKind::IsPostFalse});
    pullUp(list);
    EXPECT_EQ(int(list->feed()->items().size()), 34);
    EXPECT_EQ(list->feed()->pageNumber(), 5);
    EXPECT_EQ(errorPopup(), QStringLiteral("服务繁忙，请稍后再试"));
}

// A mouse user pages with the wheel; a first page that failed does not stop the paging.
TEST_F(TitleListsTest, TheWheelPagesASectionAlsoAfterTheFirstPageFailed)
{
    server.setFault("getMoreVideo", {corvanta::server::FaultKind::IsPostFalse});
    auto *list = new MoreAndMoreViewController;
    list->setTitleStr(QStringLiteral("热播电影"));
    list->setTypeV(QStringLiteral("1")); // 34 titles, 12 to a page
    open(list);
    ASSERT_TRUE(waitUntil([&] { return settled(list); }));
    EXPECT_TRUE(list->feed()->items().empty());
    server.clearFaults();

    wheelPastTheEnd(list); // page 1 again, asked by the footer
    EXPECT_EQ(int(list->feed()->items().size()), 12);
    EXPECT_FALSE(list->loadMoreFooter()->isSpinning());
    wheelPastTheEnd(list);
    wheelPastTheEnd(list);
    EXPECT_EQ(int(list->feed()->items().size()), 34);
    std::vector<std::string> pages;
    for (const auto &fields : received("getMoreVideo"))
        pages.push_back(fields.at("Page"));
    EXPECT_EQ(pages, (std::vector<std::string> {"1", "1", "2", "3"}));
    EXPECT_EQ(list->collectionview()->numberOfItems(0), 34);
}

TEST_F(TitleListsTest, TapsOpenTitlesThroughTheRateGateOrAtOnceOnTopics)
{
    auto *list = new MoreAndMoreViewController;
    list->setTypeV(QStringLiteral("1"));
    open(list);
    ASSERT_TRUE(waitUntil([&] { return settled(list); }));
    // The first title has no share value: its page opens.
    list->collectionview()->tapItem(platform::IndexPath::forItem(0, 0));
    t::advance(platform::NavigationController::TransitionMs + 50);
    auto *page = qobject_cast<PlayViewController *>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Model()->movieId(), list->feed()->items().at(0)->movieId());
    // The page gets a record of its own to fill: the list's record and category stay apart.
    EXPECT_NE(page->Model(), list->feed()->items().at(0));
    EXPECT_NE(page->Model()->VideoType(), list->feed()->items().at(0)->VideoType());
    stack->popToRootViewController(false);
    t::advance(0);
    // A title shared as "2" opens nothing.
    int two = -1;
    for (int i = 0; i < int(list->feed()->items().size()); ++i)
        if (list->feed()->items().at(size_t(i))->Share() == QStringLiteral("2"))
            two = i;
    ASSERT_GE(two, 0);
    list->collectionview()->tapItem(platform::IndexPath::forItem(two, 0));
    t::advance(platform::NavigationController::TransitionMs + 50);
    EXPECT_EQ(stack->topViewController(), list);

    auto *topic = new VideoCollectionViewController;
    topic->setTitleStr(QStringLiteral("专题"));
    topic->setTypeV(QStringLiteral("2"));
    stack->pushViewController(topic, false);
    t::advance(0);
    ASSERT_TRUE(waitUntil([&] { return !topic->refreshHeader()->isRefreshing(); }));
    EXPECT_EQ(int(topic->feed()->items().size()), 3);
    EXPECT_EQ(topic->loadMoreFooter(), nullptr);
    // A second pull-down leaves each title once.
    topic->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(waitUntil([&] { return !topic->refreshHeader()->isRefreshing(); }));
    EXPECT_EQ(int(topic->feed()->items().size()), 3);
    EXPECT_EQ(received("getIntersection").back().at("Id"), "2");
    // Topic titles open at once: a title shared as "1" skips the rate-the-app screen.
    AppSettings::setText(SettingsKey::CommentUrl, QStringLiteral("http://127.0.0.1/store"));
    topic->collectionview()->tapItem(platform::IndexPath::forItem(2, 0));
    t::advance(platform::NavigationController::TransitionMs + 50);
    EXPECT_NE(qobject_cast<PlayViewController *>(stack->topViewController()), nullptr);
}

namespace {

int selectedSegment(KVRSegmentedControl *bar)
{
    const auto buttons = bar->array4Btn();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isSelected())
            return i;
    return -1;
}

} // namespace

TEST_F(TitleListsTest, CategoryPageBarsChooseTypeAndOrder)
{
    struct Case
    {
        std::optional<QString> contentsId;
        int childSelected;
        const char *videoType;
    };
    const Case cases[] = {
        {std::nullopt, 0, "101"},
        {QStringLiteral("103"), 2, "103"}, // the third child
        {QStringLiteral("999"), 0, "999"}, // no such child: the first stays selected
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.videoType);
        server.clearRequests();
        auto *page = new ClassDetailsViewController;
        page->setClassEnum(0);
        page->setCategoryTitle(QStringLiteral("电影"));
        page->setId(QStringLiteral("1"));
        page->setContentsId(c.contentsId);
        open(page);
        EXPECT_EQ(page->title(), QStringLiteral("电影"));
        ASSERT_TRUE(waitUntil([&] { return page->Segmented1() && settled(page); }));
        EXPECT_EQ(received("getFirstChildType").at(0).at("ParentId"), "1");
        EXPECT_EQ(page->Segmented1()->array4Btn().size(), 4);
        EXPECT_EQ(selectedSegment(page->Segmented1()), c.childSelected);
        EXPECT_EQ(selectedSegment(page->Segmented2()), 0);
        const auto lists = received("getVideoList");
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].at("VideoType"), c.videoType);
        EXPECT_EQ(lists[0].at("Order"), "2");
        EXPECT_EQ(lists[0].at("Page"), "1");
    }

    // The order bar, then the child bar, which resets the order to "最新".
    auto *page = qobject_cast<ClassDetailsViewController *>(stack->topViewController());
    page->Segmented2()->changeSegmentedControlWithIndex(1);
    ASSERT_TRUE(waitUntil([&] { return settled(page); }));
    EXPECT_EQ(received("getVideoList").back().at("Order"), "1");
    page->Segmented1()->changeSegmentedControlWithIndex(1);
    ASSERT_TRUE(waitUntil([&] { return settled(page); }));
    EXPECT_EQ(selectedSegment(page->Segmented2()), 0);
    const auto lists = received("getVideoList");
    ASSERT_EQ(lists.size(), 3u); // one request per change
    EXPECT_EQ(lists.back().at("VideoType"), "102");
    EXPECT_EQ(lists.back().at("Order"), "2");
}

TEST_F(TitleListsTest, ABarChangeWhileAPageIsLoadingFillsTheListWithTheNewChoiceOnly)
{
    auto *page = new ClassDetailsViewController;
    page->setCategoryTitle(QStringLiteral("电影"));
    page->setId(QStringLiteral("1"));
    // The child categories arrive and page 1 of the first child waits at the service; the user
    // switches the child meanwhile, and the first child's page comes after the new child's.
    server.setFault("getVideoList", {corvanta::server::FaultKind::Held});
    open(page);
    ASSERT_TRUE(waitUntil([&] { return page->Segmented1() != nullptr && received("getVideoList").size() == 1; }));
    ASSERT_TRUE(page->refreshHeader()->isRefreshing());
    server.clearFaults();
    page->Segmented1()->changeSegmentedControlWithIndex(3);
    ASSERT_TRUE(waitForAnswers("getVideoList", 2, [&] { return settled(page); }));
    server.releaseHeld();
    t::advance(0);
    const QStringList shown = idsOf(page->feed()->items());

    // The same again while a pull-up of the old choice is loading.
    page->loadMoreFooter()->beginRefreshing();
    page->Segmented2()->changeSegmentedControlWithIndex(1);
    ASSERT_TRUE(waitForAnswers("getVideoList", 4, [&] { return settled(page); }));
    const QStringList hottest = idsOf(page->feed()->items());

    // Each equals a fresh page 1 of its choice.
    page->Segmented2()->changeSegmentedControlWithIndex(0);
    ASSERT_TRUE(waitForAnswers("getVideoList", 5, [&] { return settled(page); }));
    EXPECT_EQ(idsOf(page->feed()->items()), shown);
    EXPECT_FALSE(shown.isEmpty());
    page->Segmented2()->changeSegmentedControlWithIndex(1);
    ASSERT_TRUE(waitForAnswers("getVideoList", 6, [&] { return settled(page); }));
    EXPECT_EQ(idsOf(page->feed()->items()), hottest);
    // Requests of one moment may reach the service in either order.
    const auto lists = received("getVideoList");
    EXPECT_TRUE(lists[0].at("VideoType") == "104" || lists[1].at("VideoType") == "104");
    EXPECT_TRUE(lists[2].at("Order") == "1" || lists[3].at("Order") == "1");
}

TEST_F(TitleListsTest, ACategoryPageWhoseChildrenFailedStaysEmptyAndAsksNothing)
{
    server.setFault("getFirstChildType", {corvanta::server::FaultKind::IsPostFalse});
    auto *page = new ClassDetailsViewController;
    page->setId(QStringLiteral("1"));
    open(page);
    ASSERT_TRUE(waitUntil([&] { return errorPopup() == QStringLiteral("服务繁忙，请稍后再试"); }));
    EXPECT_EQ(page->Segmented1(), nullptr);
    page->refreshHeader()->beginRefreshing(); // a pull-down: nothing to ask for
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());
    t::advance(100);
    EXPECT_TRUE(received("getVideoList").empty());
}
