/*
 * Tests how the history writer turns a played page's snapshot into one record of an XML
 * property-list history file. They cover which snapshots leave no record, where the poster bytes
 * come from, how a new record merges with the stored ones, and the download-list look-ups. The
 * fixture points the home environment variable at a fresh temporary directory, and it installs a
 * poster fetcher that logs each URL and can be made to fail. write() queues a record and blocks
 * until the writer is idle, so each check reads a finished file. Two separate tests drive the real
 * queues with many writes, and fork a child writer that is killed mid-write.
 */
#include "playback/HistoryWriter.h"

#include "platform/foundation/PropertyList.h"
#include "platform/ui/Scheduler.h"
#include "service/FileManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds a minimal stored record for the merge tests, which compare records by Id. The name is
// derived from the id so records built from different ids stay distinguishable.
QVariantMap historyRecord(const QString &id, const QString &movieId = QStringLiteral("m"))
{
    return {{QStringLiteral("Id"), id},
            {QStringLiteral("movieId"), movieId},
            {QStringLiteral("Name"), QStringLiteral("片") + id}};
}

// Gives the Id of each record in list order, a compact form for comparing orderings; a record
// without an Id contributes an empty string.
QStringList idsOf(const QVariantList &list)
{
    QStringList ids;
    for (const QVariant &record : list)
        ids << record.toMap().value(QStringLiteral("Id")).toString();
    return ids;
}

// Inclusive at both ends: (1, 10) gives ten records with ids "1" to "10", and position 0 counts as
// the newest.
QVariantList recordsWithIds(int from, int to)
{
    QVariantList list;
    for (int i = from; i <= to; ++i)
        list << historyRecord(QString::number(i));
    return list;
}

std::shared_ptr<KVRVideoDetailListSingleModel> episode(const QJsonObject &dict)
{
    return KVRVideoDetailListSingleModel::initWithSingleDict(dict);
}

// One playback address in the episode's JSON form. The cases show that an address whose Invalid is
// "1" cannot be played, and an address whose Invalid is "0" can.
QJsonObject address(const QString &url, const QString &invalid)
{
    return {{"Url", url}, {"Invalid", invalid}};
}

// A page that has played episode 3 of title 1001 for 65 seconds.
HistorySnapshot playedPage()
{
    HistorySnapshot page;
    // The title carries a sub-category with a Parent, and the record is expected to copy that
    // chain as VideoType, without adding an Icon key.
    page.Model = KVRVideoInfoModel::initWithDict(QJsonObject {
        {"Id", "1001"},
        {"Name", "长河"},
        {"ThirdType", "0"},
        {"CanSave", "1"},
        {"VideoType",
         QJsonObject {{"Id", "12"}, {"Name", "古装"}, {"Parent", QJsonObject {{"Id", "1"}, {"Name", "电视剧"}}}}}});
    page.detail = KVRVideoDetailModel::initWithDetailDict(QJsonObject {{"VideoType", QJsonObject {{"Name", "古装"}}}});
    // The first address is valid and equals currentAddress; the second is marked invalid, so the
    // episode still has one playable address.
    page.currentEpisode = episode(QJsonObject {
        {"Id", "5003"}, {"Tag", "第3集"}, {"Urls", QJsonArray {address("/media/a.mp4", "0"), address("/b", "1")}}});
    page.episodeCount = 45;
    page.currentAddress = QStringLiteral("/media/a.mp4");
    page.durationMs = 1200000;
    page.resumePositionMs = 65000;
    // Becomes whichNum in the record, and is what findTheLast returns alongside CurrentTime.
    page.historyRecord = QStringLiteral("3");
    return page;
}

class HistoryWriterTest : public ::testing::Test
{
protected:
    // The home variable is redirected before anything asks for historyPath(), so every file lands
    // in the temporary directory; the old value is kept for TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        previousHome = qgetenv("CORVANTA_HOME");
        qputenv("CORVANTA_HOME", home.path().toUtf8());
        clock = std::make_unique<platform::VirtualClock>();
        // The fetcher returns "poster:" followed by the URL, so a test can tell which URL's bytes
        // reached the record; while posterFails is set, it returns nothing.
        HistoryWriter::shared().setPosterFetcher([this](const QString &url) -> std::optional<QByteArray> {
            fetched << url;
            if (posterFails)
                return std::nullopt;
            return QByteArray("poster:") + url.toUtf8();
        });
    }
    void TearDown() override
    {
        // Pending writes must finish before the fetcher is removed and the home variable is
        // restored. A queued write could still call the lambda that captures this fixture, or
        // write into another directory.
        HistoryWriter::shared().waitUntilIdle();
        HistoryWriter::shared().setPosterFetcher({});
        clock.reset();
        qputenv("CORVANTA_HOME", previousHome);
    }

    // The cases that delete the file and expect zero records rely on an absent file reading back
    // as an empty list.
    QVariantList stored() const { return FileManager::readPlistFile(HistoryWriter::historyPath()); }
    // Blocks until the queued write is done, so the caller can read the file straight away.
    void write(const HistorySnapshot &page)
    {
        HistoryWriter::shared().recordHistoryToFile(page);
        HistoryWriter::shared().waitUntilIdle();
    }

    // The per-test home directory, which is removed together with the fixture.
    QTemporaryDir home;
    QByteArray previousHome;
    std::unique_ptr<platform::VirtualClock> clock;
    // Each URL the fetcher was asked for, in order; the poster test counts these to prove that no
    // fetch happened.
    QStringList fetched;
    bool posterFails = false;
};

} // namespace

// The title's Id becomes movieId while the episode's Id becomes Id. CanSave "1" is stored as a
// boolean, and the times stay in milliseconds.
TEST_F(HistoryWriterTest, RecordHoldsTheFormatKeyByKey)
{
    write(playedPage());
    const QVariantList list = stored();
    ASSERT_EQ(list.size(), 1);
    const QVariantMap record = list.first().toMap();
    const QVariantMap category = record.value("VideoType").toMap();
    EXPECT_EQ(record.value("VideoTypeName"), "古装");
    EXPECT_EQ(record.value("TotalNum").toLongLong(), 45);
    EXPECT_EQ(category.value("Id"), "12");
    EXPECT_EQ(category.value("Name"), "古装");
    EXPECT_EQ(category.value("Parent").toMap().value("Name"), "电视剧");
    EXPECT_FALSE(category.contains("Icon"));
    EXPECT_EQ(record.value("Name"), "长河");
    EXPECT_EQ(record.value("CanSave"), true);
    EXPECT_EQ(record.value("Id"), "5003");
    EXPECT_EQ(record.value("ComplexFlag"), false);
    EXPECT_EQ(record.value("movieId"), "1001");
    EXPECT_EQ(record.value("thirdType"), "0");
    EXPECT_EQ(record.value("URLString"), "/media/a.mp4");
    EXPECT_EQ(record.value("TotalTime").toLongLong(), 1200000);
    EXPECT_EQ(record.value("CurrentTime").toLongLong(), 65000);
    EXPECT_EQ(record.value("whichNum"), "3");
    EXPECT_EQ(record.value("Tag"), "第3集");
    // False because the fresh home has no download list.
    EXPECT_EQ(record.value("IsDownLoad"), false);
    // A record without a Picture key is written rather than one holding empty bytes.
    EXPECT_FALSE(record.contains("Picture")); // the title has no poster, the page no bytes
    // The file is the platform's XML property list.
    QFile file(HistoryWriter::historyPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("<?xml"));
    // The title page's look-up finds it.
    EXPECT_EQ(FileManager::findTheLast("1001", HistoryWriter::historyPath()),
              QVariantList({QStringLiteral("3"), qint64(65000)}));
}

// Each case changes a fresh played page and states whether exactly one record or none must appear.
TEST_F(HistoryWriterTest, WhenNoRecordIsWritten)
{
    struct Case
    {
        const char *name;
        std::function<void(HistorySnapshot &)> change;
        bool written;
    };
    // An episode with no Urls key is still written, but one whose addresses are all invalid is
    // not. One invalid address on its own counts as all invalid.
    const Case cases[] = {
        {"as played", [](HistorySnapshot &) {}, true},
        {"playback error", [](HistorySnapshot &p) { p.lastAttemptFailed = true; }, false},
        {"every address invalid",
         [](HistorySnapshot &p) {
             p.currentEpisode = episode({{"Id", "9"}, {"Urls", QJsonArray {address("/a", "1"), address("/b", "1")}}});
         },
         false},
        {"single address invalid",
         [](HistorySnapshot &p) {
             p.currentEpisode = episode({{"Id", "9"}, {"Urls", QJsonArray {address("/a", "1")}}});
         },
         false},
        {"episode without addresses",
         [](HistorySnapshot &p) {
             p.currentEpisode = episode({{"Id", "9"}});
         },
         true},
        {"title without name", [](HistorySnapshot &p) { p.Model->setName(std::nullopt); }, false},
        {"nothing started", [](HistorySnapshot &p) { p.currentAddress.reset(); }, false},
        {"poster fetched",
         [](HistorySnapshot &p) { p.Model->setPicture(QStringLiteral("http://pictures.test/p.jpg")); }, true},
        // The position is worth more than the picture: the record goes without one.
        {"poster not obtained",
         [this](HistorySnapshot &p) {
             p.Model->setPicture(QStringLiteral("http://pictures.test/p.jpg"));
             posterFails = true;
         },
         true},
        {"from the history without bytes", [](HistorySnapshot &p) { p.isFromRecent = true; }, true},
        {"from the history with bytes",
         [](HistorySnapshot &p) {
             p.isFromRecent = true;
             p.imageData = QByteArray("old poster");
         },
         true},
    };
    // Each case starts from a deleted file and a working fetcher, so a record or poster failure
    // from one case cannot carry into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileManager::deleteFile(HistoryWriter::historyPath());
        posterFails = false;
        HistorySnapshot page = playedPage();
        c.change(page);
        write(page);
        EXPECT_EQ(stored().size(), c.written ? 1 : 0);
    }
}

TEST_F(HistoryWriterTest, PosterComesFromTheTitlesPictureOrThePagesBytes)
{
    HistorySnapshot page = playedPage();
    // When the title has a picture, it is fetched, and the page's own bytes are ignored.
    page.Model->setPicture(QStringLiteral("/upload/poster/1001.jpg"));
    page.imageData = QByteArray("ignored");
    write(page);
    // A relative picture is completed as every other picture of the service is.
    ASSERT_EQ(fetched.size(), 1);
    // Only the ending is checked, since the base that completes the relative path comes from the
    // service settings.
    EXPECT_TRUE(fetched.first().endsWith("/TundraStage/upload/poster/1001.jpg")) << fetched.first().toStdString();
    EXPECT_EQ(stored().first().toMap().value("Picture").toByteArray(), "poster:" + fetched.first().toUtf8());

    // Without a title picture, the page's bytes are used, and the fetched count staying at one
    // shows that no fetch was made.
    page = playedPage();
    page.imageData = QByteArray("bytes of the page");
    write(page);
    EXPECT_EQ(fetched.size(), 1);
    EXPECT_EQ(stored().first().toMap().value("Picture").toByteArray(), "bytes of the page");

    // A poster that cannot be fetched now: the record keeps the one stored for the title, and
    // a title with none stored gets a record without a picture.
    posterFails = true;
    page = playedPage();
    page.Model->setPicture(QStringLiteral("http://pictures.test/p.jpg"));
    // The new position proves the record for the same episode was replaced and not skipped.
    page.resumePositionMs = 99000;
    write(page);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().toMap().value("CurrentTime").toLongLong(), 99000);
    // The failed fetch falls back to the picture already stored for episode 5003, which is "bytes
    // of the page" from the write before.
    EXPECT_EQ(stored().first().toMap().value("Picture").toByteArray(), "bytes of the page");
    // A title 2002 with episode 7001 has nothing stored, so its failed fetch leaves the newest
    // record (first in the list) without a Picture.
    page.Model = page.Model->copy();
    page.Model->setMovieId(QStringLiteral("2002"));
    page.currentEpisode = episode(QJsonObject {{"Id", "7001"}});
    write(page);
    ASSERT_EQ(stored().size(), 2);
    EXPECT_FALSE(stored().first().toMap().contains("Picture"));
}

// Each case gives the stored list and a new record's Id, and lists the ids expected after the
// merge, newest first.
TEST_F(HistoryWriterTest, MergeKeepsNewestFirstAtMostTenOnePerEpisode)
{
    struct Case
    {
        const char *name;
        QVariantList stored;
        QString newId;
        QStringList expected;
    };
    // The expected lists show that the stored list is cut to nine before the duplicate is removed.
    // With 1..10 and a new "4", the cut gives 1..9, and removing "4" leaves eight. The merged list
    // therefore holds only nine, and "10" is gone.
    const Case cases[] = {
        {"no file yet", {}, "1", {"1"}},
        {"same episode again", {historyRecord("1"), historyRecord("2")}, "1", {"1", "2"}},
        {"same episode, not first", {historyRecord("2"), historyRecord("1"), historyRecord("3")}, "1", {"1", "2", "3"}},
        {"ten others", recordsWithIds(1, 10), "11", {"11", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"ten with the same episode", recordsWithIds(1, 10), "4", {"4", "1", "2", "3", "5", "6", "7", "8", "9"}},
        {"ten with the same episode last",
         recordsWithIds(1, 10),
         "10",
         {"10", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"more than ten stored", recordsWithIds(1, 12), "13", {"13", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(HistoryWriter::mergedHistory(c.stored, historyRecord(c.newId))), c.expected);
    }
    // A record without an episode id replaces nothing.
    QVariantMap noId = historyRecord("x");
    noId.remove("Id");
    EXPECT_EQ(HistoryWriter::mergedHistory({historyRecord("1")}, noId).size(), 2);
}

// A second episode of the same title is a separate record placed first. The title look-up then
// answers with that episode's number and position.
TEST_F(HistoryWriterTest, TwoEpisodesOfOneTitleAndTheNewestWins)
{
    HistorySnapshot first = playedPage();
    write(first);
    HistorySnapshot second = playedPage();
    second.currentEpisode = episode({{"Id", "5007"}, {"Tag", "第7集"}});
    second.historyRecord = QStringLiteral("7");
    second.resumePositionMs = 1000;
    write(second);
    EXPECT_EQ(idsOf(stored()), QStringList({"5007", "5003"}));
    EXPECT_EQ(FileManager::findTheLast("1001", HistoryWriter::historyPath()),
              QVariantList({QStringLiteral("7"), qint64(1000)}));
}

// Bytes that do not parse as a property list are treated as an empty history, so only the new
// record remains.
TEST_F(HistoryWriterTest, UnreadableFileCountsAsEmpty)
{
    QFile file(HistoryWriter::historyPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a property list");
    file.close();
    write(playedPage());
    EXPECT_EQ(idsOf(stored()), QStringList({"5003"}));
}

// Leaving the page and the application going to the background ask one after the other,
// before either write has run: both records land, in the order they were asked for.
TEST_F(HistoryWriterTest, WritesInQuickSuccessionAreAllKeptInOrder)
{
    // The title gets a picture so that each write also fetches a poster before it is stored.
    HistorySnapshot page = playedPage();
    page.Model->setPicture(QStringLiteral("http://pictures.test/p.jpg"));
    HistoryWriter &writer = HistoryWriter::shared();
    writer.recordHistoryToFile(page);
    page.currentEpisode = episode({{"Id", "5004"}});
    // Both requests are made before either has run, mirroring leaving the page and then going to
    // the background.
    writer.recordHistoryToFile(page);
    // The page's fields were read when asked: a later change does not leak into the records.
    page.resumePositionMs = 999;
    // Not idle yet, which shows the requests were queued and not run inline.
    EXPECT_FALSE(writer.isIdle());
    EXPECT_TRUE(stored().isEmpty()); // nothing on the caller's thread
    writer.waitUntilIdle();
    const QVariantList list = stored();
    EXPECT_EQ(idsOf(list), QStringList({"5004", "5003"}));
    // The newest record keeps 65000 and not 999, so the snapshot was copied at request time.
    EXPECT_EQ(list.first().toMap().value("CurrentTime").toLongLong(), 65000);
}

// The same with the production queues: many writes asked for from the main thread run on
// background threads one at a time and none is lost.
TEST(HistoryWriterThreads, ManyWritesOnRealQueuesKeepTheNewestTen)
{
    // No fixture here, so there is no fetcher and no virtual clock. The page's title has no
    // picture, so no fetch is needed.
    QTemporaryDir home;
    const QByteArray previous = qgetenv("CORVANTA_HOME");
    qputenv("CORVANTA_HOME", home.path().toUtf8());
    HistoryWriter &writer = HistoryWriter::shared();
    // Twenty-five distinct episodes of one title: the file must end with ids 25 down to 16, so no
    // write was lost or reordered.
    for (int i = 1; i <= 25; ++i) {
        HistorySnapshot page = playedPage();
        page.currentEpisode = episode({{"Id", QString::number(i)}});
        writer.recordHistoryToFile(page);
    }
    writer.waitUntilIdle();
    EXPECT_EQ(idsOf(FileManager::readPlistFile(HistoryWriter::historyPath())),
              QStringList({"25", "24", "23", "22", "21", "20", "19", "18", "17", "16"}));
    qputenv("CORVANTA_HOME", previous);
}

TEST_F(HistoryWriterTest, DownloadListLookUps)
{
    // Before any download list exists, every look-up is negative or empty.
    EXPECT_FALSE(HistoryWriter::ifIsInLoadList(QStringLiteral("1")));
    EXPECT_TRUE(HistoryWriter::readCacheFileFromId(QStringLiteral("1001")).isEmpty());
    // Ids are stored as integers while callers pass strings; episode 5003 appears twice with
    // different IsFinish values.
    const QVariantList list = {
        QVariantMap {{"Id", qint64(5003)}, {"movieId", "1001"}, {"IsFinish", false}},
        QVariantMap {{"Id", qint64(7001)}, {"movieId", "1002"}, {"IsFinish", true}},
        QVariantMap {{"Id", qint64(5003)}, {"movieId", "1001"}, {"IsFinish", true}},
        QVariantMap {{"Id", qint64(5009)}, {"movieId", "1001"}, {"IsFinish", true}},
    };
    ASSERT_TRUE(platform::PropertyList::write(FileManager::cachesPath("locationMovie.plist"), list));
    // Gives all episode ids of title 1001 in file order, duplicates included.
    EXPECT_EQ(HistoryWriter::readCacheFileFromId(QStringLiteral("1001")), QStringList({"5003", "5003", "5009"}));
    EXPECT_TRUE(HistoryWriter::ifIsInLoadList(QStringLiteral("7001")));
    // "700" does not match 7001, so the look-up compares whole ids and not prefixes.
    EXPECT_FALSE(HistoryWriter::ifIsInLoadList(QStringLiteral("700")));
    EXPECT_FALSE(HistoryWriter::checkIsDownLoadFinish(QStringLiteral("5003"))); // the first record counts
    EXPECT_TRUE(HistoryWriter::checkIsDownLoadFinish(QStringLiteral("5009")));
    EXPECT_TRUE(HistoryWriter::isInArray({"a", "b"}, "b"));
    EXPECT_FALSE(HistoryWriter::isInArray({"a", "b"}, "c"));
    // The record tells whether its episode is in the list.
    write(playedPage());
    EXPECT_EQ(stored().first().toMap().value("IsDownLoad"), true);
}

// ---- Reliability: a writer killed at random moments never leaves a torn file. ----

namespace {

// A record of about 32 KiB, so that a write takes long enough to be cut in the middle.
QVariantMap bulkyRecord(qint64 sequence)
{
    QVariantMap record = historyRecord(QString::number(sequence));
    // The filler letter is 'a' plus sequence mod 26, so the contents can be recomputed from the
    // id; for example, sequence 27 gives 'b'.
    record.insert(QStringLiteral("Picture"), QByteArray(32 * 1024, char('a' + sequence % 26)));
    return record;
}

qint64 newestSequence(const QVariantList &list)
{
    // An empty list counts as sequence 0, so a child starting on an empty file writes 1 first.
    return list.isEmpty() ? 0 : list.first().toMap().value(QStringLiteral("Id")).toLongLong();
}

// The child: writes records with rising ids in a loop until it is killed, reporting each
// finished write on the pipe.
[[noreturn]] void writeInALoop(const QString &path, int report)
{
    // Resumes from the newest id in the file, so ids keep rising by one across kills.
    qint64 sequence = newestSequence(FileManager::readPlistFile(path));
    for (;;) {
        ++sequence;
        // Writes synchronously with no queue; exit codes 3 and 4 mark the two ways the child can
        // stop on its own.
        if (!HistoryWriter::writeRecord(bulkyRecord(sequence), path))
            _exit(3);
        // Reported only after writeRecord returns, so a reported id is known to be complete on
        // disk.
        if (::write(report, &sequence, sizeof sequence) != sizeof sequence)
            _exit(4);
    }
}

// The next report of the child, or nothing when it sent none within the bound.
std::optional<qint64> nextReport(int fd, int timeoutMs)
{
    pollfd poller {fd, POLLIN, 0};
    // A zero or negative poll result means a timeout or an error, and both count as no report.
    if (::poll(&poller, 1, timeoutMs) <= 0)
        return std::nullopt;
    qint64 sequence = 0;
    // A short read counts as no report.
    if (::read(fd, &sequence, sizeof sequence) != sizeof sequence)
        return std::nullopt;
    return sequence;
}

} // namespace

TEST(HistoryReliability, KilledWriterLeavesTheOldOrTheNewList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("historyMovie.plist"));
    // Thirty seconds bounds the whole loop, which stops at 36 kills.
    QDeadlineTimer deadline(30000);
    auto *random = QRandomGenerator::global();
    int kills = 0;
    for (; kills < 36 && !deadline.hasExpired(); ++kills) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never returns from writeInALoop, so it never runs the parent's code below.
        if (child == 0) {
            ::close(pipeEnds[0]);
            writeInALoop(path, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        // Let it finish a random number of writes, then kill it wherever the next one is.
        qint64 reported = 0;
        // bounded(1, 5) gives 1 to 4 reports to wait for; each wait is at most ten seconds.
        for (int writes = random->bounded(1, 5); writes > 0; --writes) {
            const std::optional<qint64> report = nextReport(pipeEnds[0], 10000);
            if (!report)
                break;
            reported = *report;
        }
        // Spins for a random stretch, so the kill falls at a random point inside the next write.
        for (int spin = random->bounded(400000); spin > 0; --spin)
            random->generate();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Drains reports the child sent before it died, without waiting.
        while (const std::optional<qint64> report = nextReport(pipeEnds[0], 0))
            reported = *report;
        ::close(pipeEnds[0]);
        ASSERT_GT(reported, 0) << "the writer reported nothing";
        // The child must have died from the signal; an exit of its own would show 3 or 4.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

        const std::optional<QVariantList> list = platform::PropertyList::readList(path);
        ASSERT_TRUE(list.has_value()) << "torn file after kill " << kills;
        const qint64 newest = newestSequence(*list);
        // The last reported write is in the file, and at most the one after it.
        ASSERT_TRUE(newest == reported || newest == reported + 1) << newest << " vs " << reported;
        // Every id from 1 upward was written once to this file, so the count is the newest id,
        // capped. For example, a newest id of 7 needs 7 records if the cap allows.
        ASSERT_EQ(list->size(), std::min<qint64>(newest, HistoryWriter::kMaximumRecords));
        for (qsizetype i = 0; i < list->size(); ++i) {
            const QVariantMap record = list->at(i).toMap();
            // Ids must descend by one from the newest, and each picture must match the one that id
            // generates.
            ASSERT_EQ(record.value("Id").toLongLong(), newest - i);
            ASSERT_EQ(record.value("Picture").toByteArray(), bulkyRecord(newest - i).value("Picture").toByteArray());
        }
    }
    // At least twelve kills within the deadline.
    EXPECT_GE(kills, 12);
}
