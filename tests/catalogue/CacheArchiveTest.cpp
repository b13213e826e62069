/*
 * Tests the cache archive against a temporary home directory. A JSON reply tree comes back from a
 * binary property list file as it was written, except that null members are dropped. Absent,
 * truncated or non-array files read as nothing, and empty names or names with path parts are
 * refused. A rewrite replaces the whole list, and overlapping background writes of one file leave
 * the newest list.
 */
#include "catalogue/CacheArchive.h"

#include "platform/foundation/PropertyList.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

struct CacheArchiveTest : ::testing::Test
{
    QTemporaryDir home;
    // Each test points the home variable at its own temporary directory, so files from one test
    // never reach another; pathFor is checked to land under it.
    void SetUp() override { qputenv("CORVANTA_HOME", home.path().toUtf8()); }
};

// Mixes an object holding nested objects, an array, a double, a bool and a null with a bare string
// and two integers, to cover the kinds of value a reply carries.
QJsonArray sampleReply()
{
    return QJsonDocument::fromJson(R"([
        {"Id": 7, "Name": "电影", "Icon": "/pic/7.png", "Score": 8.5, "IsPost": true,
         "Type": {"Id": 12, "Parent": {"Id": 7, "Name": "电影"}}, "Tags": ["a", "b"], "Gone": null},
        "热词", 0, -3
    ])")
        .array();
}

} // namespace

TEST_F(CacheArchiveTest, AReplyTreeComesBackAsWrittenFromABinaryPropertyList)
{
    const QJsonArray tree = sampleReply();
    ASSERT_TRUE(CacheArchive::write("HOTSEARCH.plist", tree));

    QFile file(CacheArchive::pathFor("HOTSEARCH.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first eight bytes must be the binary property list header, which shows the file is
    // written in that format and not as JSON text.
    EXPECT_TRUE(file.read(8).startsWith("bplist00"));
    EXPECT_TRUE(CacheArchive::pathFor("HOTSEARCH.plist").startsWith(home.path()));

    const std::optional<QJsonArray> back = CacheArchive::readArray("HOTSEARCH.plist");
    ASSERT_TRUE(back.has_value());
    QJsonArray expected = tree;
    QJsonObject first = expected[0].toObject();
    first.remove("Gone"); // property lists have no null
    expected[0] = first;
    EXPECT_EQ(*back, expected);
    // An integer comes back as a JSON double whose integer value is still 7.
    EXPECT_TRUE((*back)[0].toObject()["Id"].isDouble());
    EXPECT_EQ((*back)[0].toObject()["Id"].toInteger(), 7);
}

TEST_F(CacheArchiveTest, AbsentUnreadableOrForeignFilesReadAsNothing)
{
    EXPECT_FALSE(CacheArchive::read("channelFile.plist").has_value());

    QFile broken(CacheArchive::pathFor("channelFile.plist"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A file with the right header but a cut-off body must fail to parse rather than yield a
    // partial tree.
    broken.write("bplist00 truncated");
    broken.close();
    EXPECT_FALSE(CacheArchive::read("channelFile.plist").has_value());

    ASSERT_TRUE(CacheArchive::write("hotStartsFile.plist", QJsonObject {{"a", 1}}));
    EXPECT_TRUE(CacheArchive::read("hotStartsFile.plist").has_value());
    // A dictionary at the top level is accepted by read but not by readArray, which only takes an
    // array.
    EXPECT_FALSE(CacheArchive::readArray("hotStartsFile.plist").has_value());

    // Names are plain file names inside the caches directory.
    EXPECT_FALSE(CacheArchive::write("../escape.plist", QJsonArray {}));
    EXPECT_FALSE(CacheArchive::write("", QJsonArray {}));
}

TEST_F(CacheArchiveTest, ARewriteReplacesTheWholeList)
{
    ASSERT_TRUE(CacheArchive::write("channelFile.plist", sampleReply()));
    ASSERT_TRUE(CacheArchive::write("channelFile.plist", QJsonArray {}));
    EXPECT_EQ(CacheArchive::readArray("channelFile.plist"), QJsonArray {});
}

// Background writes of one file land in order: the newest list is what stays, also when many
// writes overlap on the thread pool; a write asked for later never loses to an earlier one.
TEST_F(CacheArchiveTest, BackgroundWritesOfOneFileKeepTheNewest)
{
    // Each round queues 21 writes, from {round, 0} to {round, 20}, so only {round, 20} may remain
    // once the pool drains; the write to a second name in the same batch must also land.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i <= 20; ++i)
            CacheArchive::writeInBackground("HomeType.plist", QJsonArray {round, i});
        CacheArchive::writeInBackground("advertise.plist", QJsonArray {round});
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        EXPECT_EQ(CacheArchive::readArray("HomeType.plist"), QJsonArray({round, 20}));
        EXPECT_EQ(CacheArchive::readArray("advertise.plist"), QJsonArray({round}));
    }
    // A refused name writes nothing.
    CacheArchive::writeInBackground("../HomeType.plist", QJsonArray {1});
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    // "../" from the caches directory would resolve to Library itself, so no file may appear
    // there.
    EXPECT_FALSE(QFile::exists(home.path() + "/Library/HomeType.plist"));
}
