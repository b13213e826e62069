#include "catalogue/KVRCacheArchive.h"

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
    void SetUp() override { qputenv("CORVANTA_HOME", home.path().toUtf8()); }
};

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
    ASSERT_TRUE(KVRCacheArchive::write("HOTSEARCH.plist", tree));

    QFile file(KVRCacheArchive::pathFor("HOTSEARCH.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8).startsWith("bplist00"));
    EXPECT_TRUE(KVRCacheArchive::pathFor("HOTSEARCH.plist").startsWith(home.path()));

    const std::optional<QJsonArray> back = KVRCacheArchive::readArray("HOTSEARCH.plist");
    ASSERT_TRUE(back.has_value());
    QJsonArray expected = tree;
    QJsonObject first = expected[0].toObject();
    first.remove("Gone"); // property lists have no null
    expected[0] = first;
    EXPECT_EQ(*back, expected);
    EXPECT_TRUE((*back)[0].toObject()["Id"].isDouble());
    EXPECT_EQ((*back)[0].toObject()["Id"].toInteger(), 7);
}

TEST_F(CacheArchiveTest, AbsentUnreadableOrForeignFilesReadAsNothing)
{
    EXPECT_FALSE(KVRCacheArchive::read("channelFile.plist").has_value());

    QFile broken(KVRCacheArchive::pathFor("channelFile.plist"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("bplist00 truncated");
    broken.close();
    EXPECT_FALSE(KVRCacheArchive::read("channelFile.plist").has_value());

    ASSERT_TRUE(KVRCacheArchive::write("hotStartsFile.plist", QJsonObject {{"a", 1}}));
    EXPECT_TRUE(KVRCacheArchive::read("hotStartsFile.plist").has_value());
    EXPECT_FALSE(KVRCacheArchive::readArray("hotStartsFile.plist").has_value());

    // Names are plain file names inside the caches directory.
    EXPECT_FALSE(KVRCacheArchive::write("../escape.plist", QJsonArray {}));
    EXPECT_FALSE(KVRCacheArchive::write("", QJsonArray {}));
}

TEST_F(CacheArchiveTest, ARewriteReplacesTheWholeList)
{
    ASSERT_TRUE(KVRCacheArchive::write("channelFile.plist", sampleReply()));
    ASSERT_TRUE(KVRCacheArchive::write("channelFile.plist", QJsonArray {}));
    EXPECT_EQ(KVRCacheArchive::readArray("channelFile.plist"), QJsonArray {});
}

// Background writes of one file land in order: the newest list is what stays, also when many
// writes overlap on the thread pool; a write asked for later never loses to an earlier one.
TEST_F(CacheArchiveTest, BackgroundWritesOfOneFileKeepTheNewest)
{
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i <= 20; ++i)
            KVRCacheArchive::writeInBackground("HomeType.plist", QJsonArray {round, i});
        KVRCacheArchive::writeInBackground("advertise.plist", QJsonArray {round});
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        EXPECT_EQ(KVRCacheArchive::readArray("HomeType.plist"), QJsonArray({round, 20}));
        EXPECT_EQ(KVRCacheArchive::readArray("advertise.plist"), QJsonArray({round}));
    }
    // A refused name writes nothing.
    KVRCacheArchive::writeInBackground("../HomeType.plist", QJsonArray {1});
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    EXPECT_FALSE(QFile::exists(home.path() + "/Library/HomeType.plist"));
}
