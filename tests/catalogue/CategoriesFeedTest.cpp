/*
 * Tests the categories feed's refresh against the fixture's local service with injected faults. A
 * log connected to every feed signal keeps each notice in order. settle then pumps events for a
 * fixed time, so that notices which should not come have a chance to show up. The cases check
 * which of channels, hot types and hot words change when one request fails, that the pull-down
 * ends exactly once, and that answered parts are restored by a fresh feed. A late answer to an
 * earlier pull-down must change nothing.
 */
#include "tests/catalogue/ScreenFixture.h"

#include "catalogue/CacheArchive.h"
#include "catalogue/CategoriesFeed.h"

#include <QDeadlineTimer>
#include <QThreadPool>

using corvanta::server::Fault;
using corvanta::server::FaultKind;

namespace {

// Every notice of the feed, in order.
struct CategoriesLog
{
    // The log is connected before refresh so no notice is missed; a failure keeps its message in
    // the entry so a test can match the exact text.
    explicit CategoriesLog(CategoriesFeed &feed)
    {
        QObject::connect(&feed, &CategoriesFeed::channelsChanged, [this] { notices << "channels"; });
        QObject::connect(&feed, &CategoriesFeed::hotTypesChanged, [this] { notices << "hotTypes"; });
        QObject::connect(&feed, &CategoriesFeed::hotWordsChanged, [this] { notices << "words"; });
        QObject::connect(&feed, &CategoriesFeed::refreshEnded, [this] { notices << "ended"; });
        QObject::connect(&feed, &CategoriesFeed::failed, [this](const QString &m) { notices << "failed:" + m; });
    }
    QStringList notices;
};

// Runs for the full 300 ms whatever arrives, waiting at most 20 ms per pass; it is used after a
// wait succeeds, to catch extra notices.
void settle()
{
    QDeadlineTimer deadline(300);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

using CategoriesFeedTest = ScreenFixture;

} // namespace

// Each of the three requests answered or failing: a failure keeps what was there and says why;
// the pull-down ends with the hot types either way; what came is cached for the next start.
TEST_F(CategoriesFeedTest, AnsweredOrFailed)
{
    struct Case
    {
        const char *failing;
        QStringList changes;
    };
    // Each row names the method made to fail (none when all are answered) and the change notices
    // expected; for example, getClass failing leaves only hotTypes and words.
    const Case cases[] = {
        {nullptr, {"channels", "hotTypes", "words"}},
        {"getClass", {"hotTypes", "words"}},
        {"getHotType", {"channels", "words"}},
        {"getHotSearch", {"channels", "hotTypes"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing ? c.failing : "answered");
        server.clearFaults();
        // Removing both cache files first stops a previous case's archive from satisfying the
        // restore checks below.
        for (const char *file : {CategoriesFeed::kChannelFile, CategoriesFeed::kHotTypeFile})
            QFile::remove(CacheArchive::pathFor(QString::fromLatin1(file)));
        if (c.failing)
            server.setFault(c.failing, Fault {FaultKind::IsPostFalse});
        CategoriesFeed feed;
        CategoriesLog log(feed);
        feed.refresh();
        // Counts the changes, plus one for the end and one for a failure: getHotType failing
        // expects channels, words, ended and failed, four notices in all.
        const qsizetype expected = c.changes.size() + 1 + (c.failing ? 1 : 0);
        ASSERT_TRUE(waitUntil([&] { return log.notices.size() >= expected; })) << log.notices.join(',').toStdString();
        settle();
        EXPECT_EQ(log.notices.size(), expected) << log.notices.join(',').toStdString();
        EXPECT_EQ(log.notices.count("ended"), 1);
        EXPECT_EQ(log.notices.count("failed:服务繁忙，请稍后再试"), c.failing ? 1 : 0);
        for (const char *change : {"channels", "hotTypes", "words"})
            EXPECT_EQ(log.notices.count(change), c.changes.contains(change) ? 1 : 0) << change;
        EXPECT_EQ(feed.channels().has_value(), c.changes.contains("channels"));
        EXPECT_EQ(feed.hotTypes().has_value(), c.changes.contains("hotTypes"));
        EXPECT_EQ(feed.hotWords().has_value(), c.changes.contains("words"));

        // Archive writes run on the global thread pool, so they must finish before a fresh feed
        // restores from them.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)); // the archive writes
        CategoriesFeed next;
        next.restore();
        EXPECT_EQ(next.channels().has_value(), c.changes.contains("channels"));
        EXPECT_EQ(next.hotTypes().has_value(), c.changes.contains("hotTypes"));
        // Restored hot types are compared by size and by the first entry's Id and Parent, and only
        // when both feeds have them.
        if (feed.hotTypes() && next.hotTypes()) {
            ASSERT_EQ(next.hotTypes()->size(), feed.hotTypes()->size());
            EXPECT_EQ(next.hotTypes()->first()->Id(), feed.hotTypes()->first()->Id());
            EXPECT_EQ(next.hotTypes()->first()->Parent(), feed.hotTypes()->first()->Parent());
        }
    }
}

// A pull-down while the one before still waits for its hot types: the late answer changes
// nothing, and the newer one ends the pull-down.
TEST_F(CategoriesFeedTest, ALateAnswerOfAnEarlierPullDownChangesNothing)
{
    // Holding getHotType keeps the first pull-down from ending, so the second refresh starts while
    // the first is still waiting.
    server.setFault("getHotType", Fault {FaultKind::Held});
    CategoriesFeed feed;
    CategoriesLog log(feed);
    feed.refresh();
    // The wait confirms the held request reached the service before the faults are cleared, so the
    // hold applies to the first pull-down only.
    ASSERT_TRUE(waitUntil([&] { return received("getHotType").size() == 1; }));
    server.clearFaults();
    feed.refresh();
    ASSERT_TRUE(waitUntil([&] { return log.notices.contains("ended"); }));
    settle();
    const QStringList before = log.notices;
    EXPECT_EQ(before.count("hotTypes"), 1);
    // Releasing the hold delivers the first pull-down's answer late; the log must match the
    // earlier snapshot, with no second hotTypes or ended.
    server.releaseHeld();
    settle();
    EXPECT_EQ(log.notices, before);
}
