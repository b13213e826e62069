// The catalogue's archives keep a reply's list exactly as the service sent it. The screens now
// read their replies straight into records and archive the list from where it stands in the
// reply's text; what they write must be, byte for byte, what the reply-object path wrote (files
// of earlier versions are read back, and the offline start shows them), and the records must keep
// the positions that the archive and the taps use.
#include "catalogue/CacheArchive.h"
#include "catalogue/CategoriesFeed.h"
#include "catalogue/HomeRecords.h"
#include "catalogue/TitlePager.h"

#include "server/ReplyCipher.h"
#include "service/KVRNetInterface.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

struct ReplyArchiveTest : ::testing::Test
{
    QTemporaryDir home;
    void SetUp() override { qputenv("CORVANTA_HOME", home.path().toUtf8()); }

    QByteArray bytesOf(const QString &file) const
    {
        QFile in(CacheArchive::pathFor(file));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
};

QByteArray withList(const QByteArray &items)
{
    return R"({"IsPost":true,"Error":"","Data":{"page":1,"data":[)" + items + "]}}";
}

// The body as the service sends it (DES, base64).
QByteArray sealed(const QByteArray &json)
{
    static const corvanta::server::ReplyCipher cipher;
    return QByteArray::fromStdString(cipher.encrypt(json.toStdString()));
}

// The reply's records as the completion delivers them.
template <class Reply>
std::optional<Reply> delivered(const QByteArray &json, std::optional<Reply> (*read)(QByteArrayView))
{
    std::optional<Reply> out;
    KVRNetInterface::deliverRecordBody<Reply>(sealed(json), read,
                                              [&out](bool ok, const Reply &reply, const OptionalText &) {
                                                  if (ok)
                                                      out = reply;
                                              });
    return out;
}

struct Case
{
    const char *what;
    QByteArray json;
};

QByteArray manyCategories()
{
    QByteArray items;
    for (int i = 0; i < 130; ++i)
        items += (i ? "," : "") + QByteArray(i % 7 == 3 ? "\"skip\"," : "") + "{\"Id\":\"" + QByteArray::number(i)
            + R"(","Name":"类)" + QByteArray::number(i) + R"(","Type":{"Id":")" + QByteArray::number(i) + "\"}}";
    return withList(items);
}

const Case kCases[] = {
    {"a home as the service sends it",
     withList(R"({"Id":"1","Name":"热播","HasMore":"1","Columns":3,"IosControl":"MoreAndMoreViewController",
                  "Params":"{\"Name\":\"热播\",\"Id\":\"5\"}","Picture":"/ad.jpg","LinkType":1,"Url":"http://s",
                  "HomeVideoList":[{"Id":"t1","Picture":"/a.jpg","Video":{"Id":"v1","Name":"甲","CanSave":true}},
                                   7,{"Id":"t2"},null,{"Video":{"Id":"v3"}}]},
                 {"Name":"新片","HasMore":false,"Columns":"2","HomeVideoList":[]})")},
    {"elements that are not objects",
     withList(R"({"Name":"a","Picture":"/1"},5,"热词",null,[],true,{},{"Name":"b","LinkType":"3"},-2.5)")},
    {"odd strings",
     withList("{\"Name\":\"\\\"引\\\"号\\\\\",\"Picture\":\"\\u4e2d\\ud83d\\ude00\",\"Url\":\"\\ud800\","
              "\"Params\":\"\xEF\xBB\xBF{\\\"Id\\\":1}\",\"IosControl\":\"a\x01\tb\",\"Id\":\"\\/p\\b\\f\","
              "\"N\\u0061me\":\"escaped key\",\"\xEF\xBB\xBFName\":\"marked key\",\"\":\"\"},"
              "\"\xEF\xBB\xBF词\",\"\",\"\\u0000\",\"末\"")},
    {"numbers and literals",
     withList(R"({"Id":-0,"Columns":1e300,"LinkType":12345678901234567890,"Name":9007199254740993,
                  "HasMore":-9223372036854775808,"Picture":1E-7,"Url":0.1,"Createtime":false},
                 1,-0,1.5,1e2,4503599627370497,true,false)")},
    {"keys twice",
     withList(R"({"Name":"first","Name":"second","HomeVideoList":[{"Id":"x"}],"HomeVideoList":[1,{"Id":"y"}]})")},
    {"Data twice", R"({"IsPost":true,"Data":{"data":[{"Name":"old"}]},"Data":{"data":[{"Name":"new"},3]}})"},
    {"data twice, the last not a list", R"({"IsPost":true,"Data":{"data":[{"Name":"x"}],"data":"gone"}})"},
    {"Data not an object", R"({"IsPost":true,"Data":[{"data":[1]}]})"},
    {"no Data", R"({"IsPost":true})"},
    {"a marked Data key",
     "{\"IsPost\":true,\"\xEF\xBB\xBF"
     "Data\":{\"data\":[{\"Name\":\"x\"}]}}"},
    {"white space everywhere",
     "\xEF\xBB\xBF \n{ \"IsPost\" : true , \"Data\" : { \"data\" : [ { \"Name\" : \"a\" } ,\n"
     " \"w\" , [ 1 , { \"k\" : null } ] ] } } \r\n"},
    {"deep values", withList(R"({"Name":"d","Deep":[[[[{"a":[[[{"b":{"c":[1,"2",{"d":null}]}}]]]}]]]]})")},
    {"an empty list", withList("")},
    {"more categories than the grid takes", manyCategories()},
};

// Reads the reply into records and archives its list, keeping what `keep...` keeps, as the
// screens do.
template <class Reply, std::optional<Reply> (*read)(QByteArrayView), auto... keep>
bool archiveList(const QByteArray &json, const QString &file)
{
    const auto reply = delivered(json, read);
    if (reply)
        CacheArchive::writeListInBackground(file, reply->list, keep...);
    return reply.has_value();
}

} // namespace

// Each archive written from the records' list text against the same archive written from the
// reply object, for the home's three archives and the categories tab's two.
TEST_F(ReplyArchiveTest, TheArchivesAreWrittenAsFromTheReplyObject)
{
    struct Archive
    {
        const char *file;
        // The list as the reply-object path archived it.
        QJsonArray (*before)(const QJsonObject &reply);
        // Reads the reply into records and archives its list.
        bool (*after)(const QByteArray &json, const QString &file);
    };
    auto homeList
        = [](const QJsonObject &reply) { return ReplyValue::listAt(ReplyValue::objectAt(reply, "Data"), "data"); };
    auto gridList = [](const QJsonObject &reply) { return CategoriesFeed::gridItems(TitlePager::itemsOf(reply)); };
    const Archive archives[] = {
        {"HomeType.plist", homeList, &archiveList<HomeSectionsReply, &ReplyRecords::homeSections>},
        {"advertise.plist", homeList, &archiveList<HomeAdsReply, &ReplyRecords::homeAds>},
        {"hotWords.plist", homeList, &archiveList<WordsReply, &ReplyRecords::words>},
        {"channelFile.plist", gridList,
         &archiveList<CategoriesReply, &ReplyRecords::categories, &CategoriesFeed::archivedItems>},
        {"hotStartsFile.plist", gridList,
         &archiveList<CategoriesReply, &ReplyRecords::hotTypes, &CategoriesFeed::archivedItems>},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(c.json, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << "the case itself";
        for (const Archive &archive : archives) {
            SCOPED_TRACE(archive.file);
            const QString before = QStringLiteral("before-") + archive.file;
            ASSERT_TRUE(CacheArchive::write(before, archive.before(document.object())));
            ASSERT_TRUE(archive.after(c.json, QString::fromLatin1(archive.file)));
            ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
            const QByteArray written = bytesOf(QString::fromLatin1(archive.file));
            EXPECT_FALSE(written.isEmpty());
            EXPECT_EQ(written, bytesOf(before));
            QFile::remove(CacheArchive::pathFor(QString::fromLatin1(archive.file)));
        }
    }
}

// What the home shows and taps from the records is what it showed from the reply object, entry
// for entry: an element that is not an object keeps its place (an empty row, tile, ad or picture),
// as it does in the archive the next start shows.
TEST_F(ReplyArchiveTest, TheHomeRecordsKeepTheReplyListsPositions)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        const QJsonObject reply = QJsonDocument::fromJson(c.json).object();
        const QJsonArray list = ReplyValue::listAt(ReplyValue::objectAt(reply, "Data"), "data");

        const auto sections = delivered(c.json, &ReplyRecords::homeSections);
        const auto ads = delivered(c.json, &ReplyRecords::homeAds);
        const auto promotions = delivered(c.json, &ReplyRecords::linkItems);
        const auto words = delivered(c.json, &ReplyRecords::words);
        ASSERT_TRUE(sections && ads && promotions && words);
        EXPECT_EQ(homeSectionsOf(sections->records), homeSectionsOf(list));
        EXPECT_EQ(homeAdsOf(ads->records), homeAdsOf(list));
        EXPECT_EQ(homePromotionsOf(promotions->records), homePromotionsOf(list));
        EXPECT_EQ(words->records, homeWordsOf(list));
        ASSERT_EQ(sections->records.size(), list.size());
        for (qsizetype row = 0; row < list.size(); ++row) {
            const QJsonArray tiles = ReplyValue::listAt(list[row].toObject(), "HomeVideoList");
            EXPECT_EQ(sections->records[row]->HomeVideoList().size(), tiles.size()) << row;
        }
    }
}
