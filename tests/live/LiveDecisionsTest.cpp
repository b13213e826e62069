// The live screens' decisions, as tables: rows of two, the channel-detail reply, the programme
// the title names, the addresses that may be played and the share text.

#include "live/LiveDecisions.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Each entry's Id is its own index as text, so row r can be checked for Ids 2r and 2r+1.
Live::Entries named(int count)
{
    Live::Entries entries;
    for (int i = 0; i < count; ++i)
        entries.append(LiveChannelModel::initWithDict({{"Id", QString::number(i)}}));
    return entries;
}

// A guide as the service sends it, read into its records.
QList<LiveProgrammeModel> guideOf(const QJsonArray &guide)
{
    // Wraps the guide as a channel-detail reply carries it, under Data and ZhiboProgram, and
    // returns just the parsed programme list.
    return ReplyRecords::liveChannelDetail({{"Data", QJsonObject {{"ZhiboProgram", guide}}}}).records.ZhiboProgram();
}

LiveChannelModel channelOf(const QJsonObject &dict)
{
    // Dereferences the pointer initWithDict returns, so shareText gets a plain channel value.
    return *LiveChannelModel::initWithDict(dict);
}

TEST(LiveDecisions, EntriesGoTwoPerRow)
{
    // One table row: the entry count, the rows it should fill and whether the last row has a
    // second entry.
    struct Case
    {
        int entries;
        int rows;
        bool lastRowFull;
    };
    // Five entries, for example, fill three rows, the third holding only Id 4; no entries give no
    // rows at all.
    for (const Case c :
         {Case {0, 0, false}, Case {1, 1, false}, Case {2, 1, true}, Case {5, 3, false}, Case {6, 3, true}}) {
        SCOPED_TRACE(c.entries);
        const Live::Entries entries = named(c.entries);
        ASSERT_EQ(Live::rowCount(entries.size()), c.rows);
        for (int row = 0; row < c.rows; ++row) {
            const Live::RowEntries shown = Live::rowEntries(entries, row);
            ASSERT_NE(shown.first, nullptr);
            EXPECT_EQ(shown.first->Id(), QString::number(2 * row));
            // Every row but the last is full; the last is full only for an even entry count.
            const bool full = row < c.rows - 1 || c.lastRowFull;
            ASSERT_EQ(shown.second != nullptr, full);
            if (full) {
                EXPECT_EQ(shown.second->Id(), QString::number(2 * row + 1));
            }
        }
        // Asking for the row just past the end gives an empty pair, both pointers null.
        EXPECT_EQ(Live::rowEntries(entries, c.rows), Live::RowEntries {});
    }
}

TEST(LiveDecisions, ChannelDetailTakesTheFirstAddress)
{
    const QJsonArray guide {QJsonObject {{"Name", "早间新闻"}, {"Starttime", 0}, {"Endtime", 10}}};
    struct Case
    {
        const char *name;
        QJsonObject data;
        std::optional<QString> address;
    };
    // Every case carries the same guide and current name, so the guide and name must parse the
    // same way whatever the address list looks like.
    const Case cases[] = {
        {"first of two",
         {{"ZhiboUrl", QJsonArray {QJsonObject {{"Url", "http://a/1.m3u8"}}, QJsonObject {{"Url", "http://b"}}}},
          {"ZhiboProgram", guide},
          {"NowProgram", "早间新闻"}},
         QStringLiteral("http://a/1.m3u8")},
        {"no list", {{"ZhiboProgram", guide}, {"NowProgram", "早间新闻"}}, std::nullopt},
        {"empty list",
         {{"ZhiboUrl", QJsonArray {}}, {"ZhiboProgram", guide}, {"NowProgram", "早间新闻"}},
         std::nullopt},
        {"first without Url",
         {{"ZhiboUrl", QJsonArray {QJsonObject {{"Name", "高清"}}}},
          {"ZhiboProgram", guide},
          {"NowProgram", "早间新闻"}},
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LiveChannelDetailModel detail
            = ReplyRecords::liveChannelDetail({{"IsPost", true}, {"Data", c.data}}).records;
        // Only the first element's Url counts: a missing list, an empty list or a first element
        // without Url all give no address.
        EXPECT_EQ(Live::firstAddress(detail), c.address);
        ASSERT_EQ(detail.ZhiboProgram().size(), 1);
        EXPECT_EQ(detail.ZhiboProgram().at(0).Name(), QStringLiteral("早间新闻"));
        EXPECT_EQ(detail.ZhiboProgram().at(0).Endtime(), 10);
        EXPECT_EQ(detail.NowProgram(), QStringLiteral("早间新闻"));
    }
    EXPECT_EQ(Live::titleFor(QStringLiteral("午间剧场")), "午间剧场");
    // An empty name and no name at all both fall back to the same fixed text.
    EXPECT_EQ(Live::titleFor(QString()), "当前节目");
    EXPECT_EQ(Live::titleFor(std::nullopt), "当前节目");
}

TEST(LiveDecisions, TheTitleNamesTheProgrammeOnTheAir)
{
    // Three programmes of 100 ms from 1000; the last one has the first one's name again.
    const auto entry = [](const char *name, double start) {
        return QJsonObject {{"Name", name}, {"Starttime", start}, {"Endtime", start + 100}};
    };
    const auto guide = guideOf({entry("早间新闻", 1000), entry("纪录片时间", 1100), entry("早间新闻", 1200)});
    struct Case
    {
        const char *name;
        OptionalText current;
        double now;
        std::optional<QString> title;
    };
    // Worked case: the named programme runs 1000 to 1100, so at 1150 it has ended and the first
    // later one still on the air, 1100 to 1200, gives the title. At exactly 1100 there is none
    // yet, so a programme still counts as on the air at its end time.
    const Case cases[] = {
        {"before the first", QStringLiteral("早间新闻"), 900, std::nullopt},
        {"inside the named one", QStringLiteral("早间新闻"), 1050, std::nullopt},
        {"at its end", QStringLiteral("早间新闻"), 1100, std::nullopt},
        {"the named one has ended", QStringLiteral("早间新闻"), 1150, QStringLiteral("纪录片时间")},
        // The first later programme still on the air may carry the same name.
        {"the name again later", QStringLiteral("早间新闻"), 1250, QStringLiteral("早间新闻")},
        {"after the last", QStringLiteral("早间新闻"), 1400, std::nullopt},
        {"named one not started", QStringLiteral("纪录片时间"), 1050, std::nullopt},
        {"last of its name ended, later on", QStringLiteral("纪录片时间"), 1250, QStringLiteral("早间新闻")},
        {"name not in the guide", QStringLiteral("深夜电影"), 1150, std::nullopt},
        {"empty name", QString(), 1150, std::nullopt},
        {"no name", std::nullopt, 1150, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Live::programmeTitle(guide, c.current, c.now), c.title);
    }
    // An empty guide gives no title, whatever the name.
    EXPECT_EQ(Live::programmeTitle({}, QStringLiteral("早间新闻"), 1150), std::nullopt);
    // Times that come as texts read as numbers.
    const auto texts
        = guideOf({QJsonObject {{"Name", "A"}, {"Starttime", "0"}, {"Endtime", "1700000000000"}},
                   QJsonObject {{"Name", "B"}, {"Starttime", "1700000000000"}, {"Endtime", "1800000000000"}}});
    // The named programme A ended at 1700000000000, and 1750000000000 falls inside B's span, so B
    // is the title; this only works if the times given as text are read as numbers.
    EXPECT_EQ(Live::programmeTitle(texts, QStringLiteral("A"), 1750000000000.0), QStringLiteral("B"));
}

TEST(LiveDecisions, OnlyHttpAddressesAndLocalFilesArePlayed)
{
    struct Case
    {
        const char *address;
        bool playable;
    };
    // The scheme is matched in any letter case, and a bare path, an empty text and an http address
    // with no host are all refused.
    for (const Case c :
         {Case {"http://127.0.0.1:8080/TundraStage/live/11/index.m3u8", true},
          Case {"https://cdn.example.com/a.mp4", true}, Case {"HTTP://HOST/A.M3U8", true},
          Case {"file:///tmp/a.ts", true}, Case {"rtmp://127.0.0.1/live/23", false}, Case {"rtsp://camera/1", false},
          Case {"ftp://host/a.ts", false}, Case {"javascript:alert(1)", false}, Case {"http://", false},
          Case {"/tmp/a.ts", false}, Case {"", false}, Case {"lavfi://testsrc", false}, Case {"edl://a;b", false}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(Live::isPlayableAddress(QString::fromUtf8(c.address)), c.playable);
    }
}

TEST(LiveDecisions, ShareTextNamesChannelAndProgramme)
{
    EXPECT_EQ(Live::shareText(channelOf({{"Name", "星河综合"}, {"NowProgram", "午间剧场"}})),
              "我正在Corvanta的星河综合直播频道观看《午间剧场》");
    // Placeholders in the names are text like any other.
    EXPECT_EQ(Live::shareText(channelOf({{"Name", "%2台"}, {"NowProgram", "%1"}})),
              "我正在Corvanta的%2台直播频道观看《%1》");
    // A default channel, with no name and no programme, still gives the whole sentence with both
    // left blank.
    EXPECT_EQ(Live::shareText({}), "我正在Corvanta的直播频道观看《》");
}

} // namespace
