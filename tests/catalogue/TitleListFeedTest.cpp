/*
 * Tests the title feeds against the fixture's server through their signals alone. ListLog turns
 * each signal into a string, so a step's notices compare as one list in emit order. The first test
 * walks a section through its pages, a failing page and a late answer that is held at the server
 * and then released after changeChoice. The second test loads a category's children first, then
 * checks which child is opened, the video type and order taken, and the fields each request
 * carries.
 */
#include "tests/catalogue/ScreenFixture.h"

#include "catalogue/CategoryTitlesFeed.h"
#include "catalogue/TitleListFeed.h"

#include <QDeadlineTimer>

using corvanta::server::Fault;
using corvanta::server::FaultKind;

namespace {

// Every notice of a title feed, in order: "header", "footer", "replaced", "appended:<first>+<n>",
// "answered", "failed:<message>".
struct ListLog
{
    // The lambdas capture this, so the log has to stay alive for as long as the feed can emit.
    explicit ListLog(TitleListFeed &feed)
    {
        QObject::connect(&feed, &TitleListFeed::headerEnded, [this] { notices << "header"; });
        QObject::connect(&feed, &TitleListFeed::footerEnded, [this] { notices << "footer"; });
        QObject::connect(&feed, &TitleListFeed::replaced, [this] { notices << "replaced"; });
        QObject::connect(&feed, &TitleListFeed::answered, [this] { notices << "answered"; });
        QObject::connect(&feed, &TitleListFeed::appended,
                         [this](int first, int n) { notices << QStringLiteral("appended:%1+%2").arg(first).arg(n); });
        QObject::connect(&feed, &TitleListFeed::failed, [this](const QString &m) { notices << "failed:" + m; });
    }
    // Hands back the notices gathered so far and empties the log, so each step compares only its
    // own notices.
    QStringList take() { return std::exchange(notices, {}); }
    QStringList notices;
};

using TitleListFeedTest = ScreenFixture;

} // namespace

// A section of 34 titles, 12 to a page, through the feed's notices: pages answered, a page
// that fails, and a page of an earlier choice that comes late.
TEST_F(TitleListFeedTest, SectionPagesAnsweredFailedAndLate)
{
    std::unique_ptr<TitleListFeed> feed(TitleListFeed::sectionTitles(QStringLiteral("1")));
    ListLog log(*feed);
    struct Step
    {
        const char *what;
        std::function<void()> act;
        QStringList notices;
        int titles;
    };
    // With 34 titles at 12 to a page: page 1 gives 12, page 2 is appended at index 12 to make 24,
    // and page 3 holds the remaining 10, appended at 24 to make 34. The failing step stops both
    // controls, reports the service's message and keeps 24.
    const Step steps[] = {
        {"page 1", [&] { feed->loadNewData(); }, {"header", "replaced", "answered"}, 12},
        {"page 2", [&] { feed->loadMoreData(); }, {"footer", "appended:12+12", "answered"}, 24},
        {"page 3 fails",
         [&] {
             server.setFault("getMoreVideo", Fault {FaultKind::IsPostFalse});
             feed->loadMoreData();
         },
         {"header", "footer", "failed:服务繁忙，请稍后再试"},
         24},
        {"page 3",
         [&] {
             server.clearFaults();
             feed->loadMoreData();
         },
         {"footer", "appended:24+10", "answered"},
         34},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Waits for at least as many notices as expected; any extra notice then shows up in the
        // equality below.
        ASSERT_TRUE(waitUntil([&] { return log.notices.size() >= step.notices.size(); }));
        EXPECT_EQ(log.take(), step.notices);
        EXPECT_EQ(int(feed->items().size()), step.titles);
    }

    // A pull-down held back, then a new choice asks again: only the new answer counts.
    server.setFault("getMoreVideo", Fault {FaultKind::Held});
    feed->loadNewData();
    // Five requests so far: pages 1 and 2, the failed page 3, page 3 again, and this held
    // pull-down.
    ASSERT_TRUE(waitUntil([&] { return received("getMoreVideo").size() == 5; }));
    server.clearFaults();
    // The choice changes before the new pull-down, so the held request belongs to the earlier
    // choice and its answer must be dropped.
    feed->changeChoice();
    feed->loadNewData();
    ASSERT_TRUE(waitUntil([&] { return log.notices.size() >= 3; }));
    EXPECT_EQ(log.take(), QStringList({"header", "replaced", "answered"}));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return received("getMoreVideo").size() == 6; }));
    // Once released, the late answer has to change nothing: no notices, and the 12 items and
    // counter of 2 stay as the new pull-down's page 1 left them.
    QDeadlineTimer settle(300); // lets the held answer arrive
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    EXPECT_TRUE(log.notices.isEmpty()) << log.notices.join(',').toStdString();
    EXPECT_EQ(int(feed->items().size()), 12);
    EXPECT_EQ(feed->pageNumber(), 2);
}

// A category: its children first (the opener's child chosen among them), nothing asked for
// without a video type, and the chosen type and order in each request.
TEST_F(TitleListFeedTest, CategoryChildrenThenTitles)
{
    struct Case
    {
        std::optional<QString> openOn;
        bool childrenFail;
        int opened;
        std::optional<QString> type;
    };
    // No opener takes the first child, 101, with opened at -1. Opener 103 is found at index 2.
    // Opener 999 is not a child, so opened stays -1 but 999 is still the type. Failing children
    // leave no video type.
    const Case cases[] = {
        {std::nullopt, false, -1, QStringLiteral("101")},
        {QStringLiteral("103"), false, 2, QStringLiteral("103")},
        {QStringLiteral("999"), false, -1, QStringLiteral("999")},
        {std::nullopt, true, -1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.openOn.value_or(c.childrenFail ? "failing" : "none").toStdString());
        server.clearFaults();
        server.clearRequests();
        if (c.childrenFail)
            server.setFault("getFirstChildType", Fault {FaultKind::IsPostFalse});
        CategoryTitlesFeed feed(QStringLiteral("1"), c.openOn);
        ListLog log(feed);
        bool loaded = false;
        QObject::connect(&feed, &CategoryTitlesFeed::childrenLoaded, [&] { loaded = true; });
        feed.loadChildren();
        ASSERT_TRUE(waitUntil([&] { return loaded || !log.notices.isEmpty(); }));
        EXPECT_EQ(loaded, !c.childrenFail);
        EXPECT_EQ(feed.openedChild(), c.opened);
        EXPECT_EQ(feed.videoType(), c.type);
        EXPECT_EQ(feed.order(), QStringLiteral("2"));
        if (c.childrenFail) {
            EXPECT_EQ(log.take(), QStringList {"failed:服务繁忙，请稍后再试"});
            // With no video type there is nothing to request, so both stop notices come
            // synchronously and no wait is needed.
            feed.loadNewData(); // nothing to ask: both controls stop at once
            EXPECT_EQ(log.take(), QStringList({"header", "footer"}));
            continue;
        }
        // With four children, index 4 is out of range and refused; index 1 selects type 102.
        EXPECT_EQ(feed.children().size(), 4);
        EXPECT_FALSE(feed.selectChild(4));
        ASSERT_TRUE(feed.selectChild(1));
        // Order 1 replaces the default "2" checked above, so the request must carry "1".
        feed.selectOrder(1);
        feed.loadNewData();
        ASSERT_TRUE(waitUntil([&] { return log.notices.contains("answered"); }));
        const auto lists = received("getVideoList");
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].at("VideoType"), "102");
        EXPECT_EQ(lists[0].at("Order"), "1");
    }
}
