// The title page's decisions: pages of episodes, start choice, next episode, how an episode
// starts, and which source comes after an error.

#include "playback/PlayTitleState.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PlayTitle;

namespace {

// Builds `count` episodes with ids "ep1" onward and one-based tags, each with `sources` addresses
// "/media/v0.mp4", "/media/v1.mp4" and so on; a non-empty `marked` replaces only the first address
// of every episode, so source 1 stays plain.
QList<std::shared_ptr<KVRVideoDetailListSingleModel>> episodes(int count, int sources = 2,
                                                               const QString &marked = QString())
{
    QList<std::shared_ptr<KVRVideoDetailListSingleModel>> list;
    for (int n = 1; n <= count; ++n) {
        QJsonArray urls;
        for (int s = 0; s < sources; ++s)
            urls.append(
                QJsonObject {{"Url", s == 0 && !marked.isEmpty() ? marked : QStringLiteral("/media/v%1.mp4").arg(s)}});
        list << KVRVideoDetailListSingleModel::initWithSingleDict(
            QJsonObject {{"Id", QStringLiteral("ep%1").arg(n)}, {"Tag", QString::number(n)}, {"Urls", urls}});
    }
    return list;
}

} // namespace

// Seconds become hours, minutes and seconds, and hours are not capped at two digits: 360000 s is
// 100 hours, giving "100:00:00".
TEST(PlayTitleState, TimeFormatted)
{
    EXPECT_EQ(timeFormatted(0), "00:00:00");
    EXPECT_EQ(timeFormatted(3661), "01:01:01");
    EXPECT_EQ(timeFormatted(360000), "100:00:00");
}

TEST(PlayTitleState, PagesAndPageBarByEpisodeCount)
{
    struct Case
    {
        int count;
        bool variety;
        QStringList titles;
        bool pageBar;
    };
    // Pages hold 20 episodes, and the last one may be partial: 21 episodes give "1~20" and
    // "21~21". A single episode gets no page title at all. A variety title keeps its pages but
    // never shows the bar.
    const Case cases[] = {
        {1, false, {}, false},
        {7, false, {"1~7"}, false},
        {20, false, {"1~20"}, false},
        {21, false, {"1~20", "21~21"}, true},
        {45, false, {"1~20", "21~40", "41~45"}, true},
        {45, true, {"1~20", "21~40", "41~45"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(pageTitles(c.count), c.titles);
        EXPECT_EQ(pageCount(c.count), c.titles.size());
        EXPECT_EQ(showsPageBar(c.count, c.variety), c.pageBar);
    }
}

TEST(PlayTitleState, PageRangesAndLastPage)
{
    // Ranges are half-open [first, end) zero-based indices. Page 2 of 45 is (40, 45), and a page
    // past the last comes back empty as (45, 45) rather than failing.
    EpisodeCursor cursor;
    cursor.setEpisodes(45);
    EXPECT_EQ(cursor.pageRange(0), (std::pair<qsizetype, qsizetype>(0, 20)));
    EXPECT_EQ(cursor.pageRange(2), (std::pair<qsizetype, qsizetype>(40, 45)));
    EXPECT_EQ(cursor.pageRange(3), (std::pair<qsizetype, qsizetype>(45, 45)));
    cursor.setEpisodes(40);
    EXPECT_EQ(cursor.pageRange(1), (std::pair<qsizetype, qsizetype>(20, 40)));
}

TEST(PlayTitleState, VarietyByRootCategory)
{
    auto type = [](const char *json) {
        auto model = std::make_shared<VideoTypeModel>();
        model->setDataVideoType(QJsonDocument::fromJson(json).object());
        return model;
    };
    // The Parent chain is walked to its root, and only the root's name decides. So a leaf with the
    // variety name under another root is not variety, and neither is a null model.
    EXPECT_TRUE(isVarietyCategory(type(R"({"Name":"真人秀","Parent":{"Name":"综艺"}})")));
    EXPECT_TRUE(isVarietyCategory(type(R"({"Name":"访谈","Parent":{"Name":"娱乐","Parent":{"Name":"综艺"}}})")));
    EXPECT_TRUE(isVarietyCategory(type(R"({"Name":"综艺"})")));
    EXPECT_FALSE(isVarietyCategory(type(R"({"Name":"综艺","Parent":{"Name":"电视剧"}})")));
    // A Parent that is not a dictionary ends the walk at the dictionary before it.
    EXPECT_TRUE(isVarietyCategory(type(R"({"Name":"x","Parent":{"Name":"综艺","Parent":"7"}})")));
    EXPECT_FALSE(isVarietyCategory(nullptr));
}

TEST(PlayTitleState, OnlyPlainEpisodeIdsFormALocalPath)
{
    // Only a plain id becomes "<id>.mp4". Absent or empty ids, dots, slashes, backslashes and
    // embedded NUL all yield no name, so no path can leave the cache folder.
    EXPECT_EQ(localCopyFileName(QStringLiteral("100101")), QStringLiteral("100101.mp4"));
    for (const OptionalText &id : {OptionalText(), OptionalText(QString()), OptionalText(QStringLiteral("/")),
                                   OptionalText(QStringLiteral("..")), OptionalText(QStringLiteral(".")),
                                   OptionalText(QStringLiteral("../../etc/passwd")),
                                   OptionalText(QStringLiteral("a\\b")), OptionalText(QString(QChar(0)) + "x")}) {
        EXPECT_FALSE(localCopyFileName(id).has_value()) << id.value_or("<absent>").toStdString();
    }
}

TEST(PlayTitleState, MarkedAddresses)
{
    const QStringList fragments {"abc", "xyz"};
    // Matching is a case-sensitive substring test against each fragment. An empty fragment matches
    // nothing, and absent fragments mark nothing.
    EXPECT_TRUE(isMarkedAddress("http://h/xyz/1", fragments));
    EXPECT_FALSE(isMarkedAddress("http://h/XYZ/1", fragments));
    EXPECT_FALSE(isMarkedAddress("http://h/1", QStringList {""}));
    EXPECT_FALSE(isMarkedAddress("http://h/abc", std::nullopt));
}

TEST(PlayTitleState, PlanStart)
{
    // Only "DownLoad/ep2.mp4" exists (empty is enough), so only the second episode, index 1, has a
    // local copy.
    QTemporaryDir caches;
    ASSERT_TRUE(QDir(caches.path()).mkpath("DownLoad"));
    QFile copy(caches.path() + "/DownLoad/ep2.mp4");
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();

    const auto list = episodes(3);
    // Both episodes' first address holds the "/outside/qiyun/" fragment passed below, so it counts
    // as marked; their second address stays plain.
    const auto marked = episodes(2, 2, "/outside/qiyun/v/1.html");
    using K = StartPlan::Kind;
    struct Case
    {
        const char *what;
        QList<std::shared_ptr<KVRVideoDetailListSingleModel>> list;
        qint64 episode, source;
        K kind;
        bool local;
    };
    // Bad episode indices, whether past the end or negative, give EpisodeError. A bad source index
    // still sets the episode but gives NoSource. A local copy wins over a plain address, but a
    // marked address is still resolved, with the local file attached. Only Resolve is flagged
    // complex.
    const Case cases[] = {
        {"no episodes", {}, 0, 0, K::Nothing, false},
        {"index past the list", list, 3, 0, K::EpisodeError, false},
        {"negative index (a stored 0)", list, -1, 0, K::EpisodeError, false},
        {"source past the addresses", list, 0, 2, K::NoSource, false},
        {"negative source", list, 0, -1, K::NoSource, false},
        {"plain address", list, 0, 1, K::PlayAddress, false},
        {"plain address with a local copy", list, 1, 0, K::PlayLocal, true},
        {"marked address with a local copy", marked, 1, 0, K::Resolve, true},
        {"marked list, second source plain", marked, 0, 1, K::PlayAddress, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const StartPlan plan = planStart(c.list, c.episode, c.source,
                                         QStringList {"/outside/qiyun/", "/outside/huaxia/"}, caches.path());
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_EQ(plan.localFile.has_value(), c.local);
        EXPECT_EQ(plan.complex, c.kind == K::Resolve);
        if (c.kind == K::NoSource) {
            EXPECT_EQ(plan.episode, c.list.at(c.episode)); // the episode is already current
        }
    }
}

TEST(PlayTitleState, StartChoice)
{
    struct Case
    {
        const char *what;
        bool fromRecent;
        qint64 recentIndex;
        QString stored;
        qsizetype episodes;
        qint64 start;
        int page, row;
        int listed; // the page listed
        int marked; // the position marked on it, -1: none
        QString record;
    };
    // Columns are the expected zero-based start, its page and row, the page listed, the
    // highlighted row and the one-based record. Index 23 lies on page 1, row 3 (20 + 3), recorded
    // as "24". A stored "5" starts at 4, and "0" gives -1. With 21 episodes there are only two
    // pages, so start 49 (page 2, row 9) lists page 0 instead.
    const Case cases[] = {
        {"history screen, index 23", true, 23, "5", 45, 23, 1, 3, 1, 3, "24"},
        {"history file, whichNum 5", false, 0, "5", 45, 4, 0, 4, 0, 4, "5"},
        {"no record", false, 0, "1", 45, 0, 0, 0, 0, 0, "1"},
        {"whichNum 41", false, 0, "41", 45, 40, 2, 0, 2, 0, "41"},
        {"whichNum 0", false, 0, "0", 45, -1, 0, -1, 0, -1, "0"},
        {"history screen, 50 of 45", true, 49, "", 45, 49, 2, 9, 2, -1, "50"},
        {"history screen, 24 of 21", true, 23, "", 21, 23, 1, 3, 1, -1, "24"},
        {"history screen, 50 of 21: no such page", true, 49, "", 21, 49, 2, 9, 0, -1, "50"},
        {"history file, 50 of 21: no such page", false, 0, "50", 21, 49, 2, 9, 0, -1, "50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EpisodeCursor cursor;
        cursor.isFromRecent = c.fromRecent;
        cursor.currentRecentNumber = c.recentIndex;
        if (c.fromRecent)
            cursor.openFromRecent(c.recentIndex);
        // As the detail arrives: the list is built from its first page.
        cursor.setEpisodes(c.episodes);
        // The list is first shown at page 0, which is why the listed page is reset before
        // choosing.
        cursor.selectIndex = 0;
        EXPECT_EQ(cursor.chooseStart(c.stored), c.start);
        EXPECT_EQ(cursor.playInSegment, c.page);
        EXPECT_EQ(cursor.rowInSegment, c.row);
        EXPECT_EQ(cursor.selectIndex, c.listed);
        EXPECT_EQ(cursor.highlightedPosition(), c.marked);
        EXPECT_EQ(cursor.historyRecord, c.record);
    }
}

TEST(PlayTitleState, NextEpisodeAcrossPagesAndStopAfterTheLast)
{
    struct Case
    {
        const char *what;
        int count;
        qint64 current;
        int shownPage;
        std::optional<qint64> next;
        bool movePage;
    };
    // The page moves only when the next episode begins a new page: index 19 to 20 crosses from
    // page 0 to page 1, while 2 to 3 does not, whatever page is shown. After the last episode,
    // nothing follows.
    const Case cases[] = {
        {"20th turns the page", 45, 19, 0, 20, true},
        {"3rd while page 2 is shown", 45, 2, 1, 3, false},
        {"44th on the last page", 45, 43, 2, 44, false},
        {"last stops", 45, 44, 2, std::nullopt, false},
        {"last of exactly 20", 20, 19, 0, std::nullopt, false},
        {"single episode", 1, 0, 0, std::nullopt, false},
        {"variety 26th", 30, 25, 1, 26, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EpisodeCursor cursor;
        cursor.setEpisodes(c.count);
        cursor.pickIndex(c.current, false);
        cursor.showPage(c.shownPage);
        // Set to true first, so the cases that expect false prove that next() clears it.
        bool movePage = true;
        EXPECT_EQ(cursor.next(&movePage), c.next);
        EXPECT_EQ(movePage, c.movePage);
        if (c.next) {
            EXPECT_EQ(cursor.current(), *c.next);
            EXPECT_EQ(cursor.historyRecord, QString::number(*c.next + 1));
            EXPECT_EQ(cursor.selectIndex, c.shownPage); // only the page bar moves the shown page
        } else {
            // Running off the end resets the cursor to the first episode and page 0.
            EXPECT_EQ(cursor.selectIndex, 0);
            EXPECT_EQ(cursor.current(), 0);
        }
    }
}

TEST(PlayTitleState, PicksKeepTheIndexInvariant)
{
    EpisodeCursor cursor;
    cursor.setEpisodes(45);
    cursor.showPage(2);
    // A row on the shown page maps to the index page times 20 plus row: page 2, row 0 is 40,
    // recorded as "41". The highlight shows only while that page is shown.
    EXPECT_EQ(cursor.pickSeries(0, 0), 40);
    EXPECT_EQ(cursor.historyRecord, "41");
    EXPECT_EQ(cursor.highlightedPosition(), 0);
    cursor.showPage(0);
    EXPECT_EQ(cursor.highlightedPosition(), -1);

    cursor.isFromRecent = true;
    // Index 41 lies on page 2, row 1. Coming from the history screen, the recent number follows
    // the pick.
    EXPECT_EQ(cursor.pickIndex(41, true), 2);
    EXPECT_EQ(cursor.currentRecentNumber, 41);
    EXPECT_EQ(cursor.rowInSegment, 1);
    EXPECT_EQ(cursor.historyRecord, "42");
    EXPECT_EQ(cursor.current(), 41);

    // Reset returns to index 0 with record "1" and clears the history-screen flag.
    cursor.reset();
    EXPECT_EQ(cursor.current(), 0);
    EXPECT_EQ(cursor.historyRecord, "1");
    EXPECT_FALSE(cursor.isFromRecent);
}

TEST(PlayTitleState, SourceWalkEndsAfterSourcesThatFailOnceTheyPlay)
{
    struct Error
    {
        qint64 episode, source;
        bool prepared;
        qint64 sourceIndex;
        qint64 next;
    };
    struct Case
    {
        const char *what;
        std::vector<Error> errors;
    };
    // Each error gives the next source to try. A failure to prepare steps to the following source.
    // A failure after playing restarts at source 1 and skips sources that already failed after
    // playing in this episode's walk. A source that only failed to prepare stays eligible, and a
    // new episode starts an empty walk.
    const Case cases[] = {
        {"failures to prepare walk on", {{0, 0, false, 0, 1}, {0, 1, false, 1, 2}, {0, 2, false, 2, 3}}},
        {"a failure after playing goes to the second source", {{0, 2, true, 0, 1}}},
        {"sources that fail once they play are each started once",
         {{0, 0, true, 0, 1}, {0, 1, true, 0, 2}, {0, 2, true, 0, 3}}},
        {"a failure to prepare does not bar the source", {{0, 1, false, 1, 2}, {0, 2, true, 0, 1}}},
        {"another episode starts a new walk", {{0, 1, true, 0, 2}, {1, 1, true, 0, 2}, {1, 2, true, 0, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One walk is shared by each case's errors in order, since each answer depends on the
        // failures recorded before it.
        PlayTitle::SourceWalk walk;
        for (const Error &e : c.errors)
            EXPECT_EQ(walk.next(e.episode, e.source, e.prepared, e.sourceIndex), e.next);
    }
}
