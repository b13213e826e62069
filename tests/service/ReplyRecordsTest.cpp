// Every reply kind read straight into its records against the same reply parsed by QJsonDocument
// and filled from the document: the same acceptance, the same records, the same rest of the
// reply. Every reader runs on every reply of the table, so each meets the others' shapes too.
#include "tests/support/ReplyRecordText.h"

#include "service/ReplyRecords.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One reply kind under test, with its reader wrapped so every kind can run on every case and be
// compared as text.
struct Kind
{
    const char *name;
    // The reply read straight from the text (absent when refused) and through the document.
    std::function<std::optional<std::string>(QByteArrayView)> read;
    // Fills the same kind from an already parsed object; its text is the expected result.
    std::function<std::string(const QJsonObject &)> throughDocument;
    // The reply's list (Data → data) parsed from where the reading says it stands; none for the
    // kinds without a list.
    std::function<std::optional<QJsonArray>(const QByteArray &)> list;
};

// Wraps one kind's direct reader and object fill into a Kind. With hasList false the list check
// returns nothing, as for notice and title detail.
template <class Reply>
Kind kind(const char *name, std::optional<Reply> (*read)(QByteArrayView), Reply (*fromReply)(QJsonObject),
          bool hasList = true)
{
    return {name,
            [read](QByteArrayView json) -> std::optional<std::string> {
                // Only an accepted reply is turned into text; a refusal stays std::nullopt, so
                // acceptance can be compared too.
                if (const std::optional<Reply> reply = read(json))
                    return testsupport::replyText(*reply);
                return std::nullopt;
            },
            [fromReply](const QJsonObject &reply) { return testsupport::replyText(fromReply(reply)); },
            [read, hasList](const QByteArray &json) -> std::optional<QJsonArray> {
                // Reads again, since the list is parsed afresh from the raw text at the place this
                // reading records.
                std::optional<Reply> reply = read(json);
                if (!reply || !hasList)
                    return std::nullopt;
                // The list is parsed from this text, so it must be the very text that was read,
                // set before parsed() runs.
                reply->list.reply = json;
                return reply->list.parsed();
            }};
}

const std::vector<Kind> &kinds()
{
    using namespace ReplyRecords;
    // Built once on first use, with nine entries. Categories and hot types share one reply type
    // but use their own readers.
    static const std::vector<Kind> all = {
        kind<HomeSectionsReply>("home sections", homeSections, homeSections),
        kind<HomeAdsReply>("home ads", homeAds, homeAds),
        kind<LinkItemsReply>("link items", linkItems, linkItems),
        kind<CategoriesReply>("categories", categories, categories),
        kind<CategoriesReply>("hot types", hotTypes, hotTypes),
        kind<WordsReply>("words", words, words),
        kind<LiveChannelsReply>("live channels", liveChannels, liveChannels),
        kind<NoticeReply>("notice", notice, notice, false),
        kind<TitleDetailReply>("title detail", titleDetail, titleDetail, false),
    };
    return all;
}

QByteArray reply(const QByteArray &data)
{
    // A success envelope: IsPost true, an empty Error, and the given Data.
    return "{\"IsPost\":true,\"Error\":\"\",\"Data\":" + data + "}";
}

QByteArray list(const QByteArray &items)
{
    // Puts the items in the data list of a Data object with page 1, the shape the list kinds read.
    return reply("{\"page\":1,\"data\":[" + items + "]}");
}

QByteArray nested(int depth)
{
    // depth opening brackets, then as many closing ones: nested(2) is [[]], which adds depth
    // containers.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

QByteArray bom(const char *key)
{
    // The key as a JSON text starting with the UTF-8 byte order mark bytes, so it differs from the
    // plain key and must not be taken for it.
    return "\"\xEF\xBB\xBF" + QByteArray(key) + "\"";
}

struct Case
{
    const char *what;
    QByteArray json;
    // Whether QJsonDocument takes the text as an object; the test checks it against the parser
    // itself.
    bool accepted;
};

} // namespace

TEST(ReplyRecords, EveryKindMatchesTheDocumentParseAndTheRecordFill)
{
    // Well-formed parts mixed with an episode that is a text, an address that is a number, and an
    // episode whose Urls is an object.
    const QByteArray detail = R"({"Id":"9","Name":"长河","CanSave":"1","Year":2024,"Score":8.5,"Share":"1","Beizhu":"b",
        "VideoType":{"Id":"2","Name":"剧","Parent":{"Id":"1"}},
        "VideoDetailList":[{"Id":"e1","Name":"第1集","Tag":"t","Introduction":null,
            "Urls":[{"Url":"http://a/1.m3u8","Invalid":0,"Createtime":"c","Resource":{"Id":"r","Name":"源","Picture":"/p"}},
                    3,{"Url":"x"}]},
            "skip",{"Id":"e2","Urls":{"Url":"not a list"}}]})";
    // Depth counts every container. In a list element, the reply object, Data, the data list and
    // the element make 4, so 4 + 1020 = 1024 is accepted and 1021 is not. A tile's title and a
    // resource sit at depth 7, so 7 + 1017 = 1024. Duplicate keys, marked keys and wrong shapes
    // check that each reader settles them as the document does.
    const Case cases[] = {
        // Each kind's own shape.
        {"home sections",
         list(R"({"Id":"1","Name":"热播","HasMore":"1","Columns":"3","IosControl":"MoreAndMoreViewController",
                  "Params":"{\"Name\":\"热播\",\"Id\":\"5\"}",
                  "HomeVideoList":[{"Id":"t1","Picture":"/a.jpg","Video":{"Id":"v1","Name":"甲","CanSave":true}},
                                   7,{"Id":"t2"},{"Video":"none"},{"Video":{"Id":"a"},"Video":5}]},
                 {"HasMore":true,"Columns":2.9,"HomeVideoList":{"a":1}},{"HasMore":"no","Columns":[3]},[],null)"),
         true},
        {"home ads", list(R"({"Picture":"/ad.jpg","LinkType":"1","Video":{"Id":"7","VideoType":{"Id":"3"}}},
                 {"LinkType":true,"Params":{"url":"x"}},{"LinkType":2.9,"Params":"{\"url\":\"http://x\"}"},
                 {"LinkType":"3abc","Picture":12})"),
         true},
        {"link items and channels",
         list(R"({"Picture":"/s.jpg","Url":"http://s","Id":4,"Name":"台","NowProgram":"新闻","Icon":"/i"},
                 {"Picture":null,"Url":["x"],"NowProgram":1.5},{})"),
         true},
        {"categories and hot types",
         list(R"({"Id":"1","Name":"电影","Icon":"/i.png","Createtime":"c","Parent":{"Id":"0","Name":"全部"},
                  "Type":{"Id":"11","Name":"动作","Parent":{"Name":"电影","Id":"1"}}},
                 {"Type":"x"},{"Type":{"Id":"1"},"Type":{"Name":"second"}},{"Parent":{"Id":"1"},"Parent":7})"),
         true},
        {"marked Parent and Type keys",
         list("{\"Parent\":{\"Id\":\"plain\"}," + bom("Parent") + ":3," + bom("Type") + ":{\"Id\":\"m\"}},{"
              + bom("Parent") + ":{\"Id\":\"marked\"},\"Parent\":{\"Id\":\"plain\"}},{\"Parent\":5," + bom("Parent")
              + ":{\"Id\":\"m\"}}"),
         true},
        {"words", list(R"("甲","",12,1.5,null,true,{"w":"x"},["y"],"\u4e59")"), true},
        {"notice", reply(R"({"Content":"维护通知","Url":"http://n","data":[]})"), true},
        {"notice not an object", reply(R"(["Content"])"), true},
        {"title detail", "{\"IsPost\":true,\"Extra\":[\"sohu\",3,\"iqiyi\",null],\"Data\":" + detail + "}", true},
        {"title detail without Extra", reply(detail), true},
        {"title detail, Extra not a list", R"({"IsPost":true,"Extra":"sohu","Data":{"Id":"1"}})", true},
        {"title detail, marked keys",
         reply("{\"Name\":\"plain\"," + bom("Name") + ":\"marked\"," + bom("VideoDetailList")
               + ":[{\"Id\":\"hidden\"}],\"VideoDetailList\":[{" + bom("Urls") + ":[{}]}]}"),
         true},
        {"title detail, lists twice",
         reply(R"({"VideoDetailList":[{"Id":"1"}],"VideoDetailList":[{"Id":"2","Urls":[{"Url":"a"}],"Urls":[],
                   "Resource":{}}],"CanSave":1,"CanSave":"0"})"),
         true},
        {"address with its resource twice",
         reply(R"({"VideoDetailList":[{"Urls":[{"Resource":{"Id":"1"},"Resource":"x"},
                   {"Resource":5,"Resource":{"Name":"n"}}]}]})"),
         true},
        // Replies without the payload, or with it in another shape.
        {"no Data", R"({"IsPost":true})", true},
        {"Data null", reply("null"), true},
        {"Data a list", reply(R"([{"Id":"1"}])"), true},
        {"data not a list", reply(R"({"data":{"Id":"1"},"more":2})"), true},
        {"failure reply", R"({"IsPost":false,"Error":"服务繁忙","Data":null})", true},
        {"empty object", "{}", true},
        {"Data twice", R"({"Data":{"data":[{"Id":"1"}]},"Data":{"data":[{"Id":"2"}],"Content":"c"}})", true},
        {"Data then not", R"({"Data":{"data":["w"],"Content":"c"},"Data":[1]})", true},
        {"data twice", reply(R"({"data":[{"Id":"1"},"w"],"data":"gone"})"), true},
        {"marked Data key", "{" + bom("Data") + ":{\"data\":[\"w\",{\"Id\":\"1\"}],\"Content\":\"c\"}}", true},
        {"white space and a byte order mark", "\xEF\xBB\xBF \r\n\t{ \"Data\" : { \"data\" : [ \"w\" , { } ] } } \n",
         true},
        // Values.
        {"escaped quotes and unicode escapes",
         list(R"({"Name":"\"引\"号\\","Id":"\u4e2d\ud83d\ude00","Picture":"\/p","Url":"\ud800"},"\"w\"")"), true},
        {"numbers as texts",
         list(R"({"Id":-0,"Name":1.0,"Picture":1e2,"Url":12345678901234567890,"NowProgram":-9223372036854775808,
                  "Icon":.5,"Createtime":1E-7,"Columns":1e300,"LinkType":-2.5,"HasMore":0.0},1e2,-0)"),
         true},
        {"nulls and missing keys", list(R"({"Id":null,"Name":null,"Video":null,"Type":null,"HomeVideoList":null},{})"),
         true},
        {"non-ASCII and escaped keys", list(R"({"N\u0061me":"n","名字":"x","\u0049d":"i"})"), true},
        {"raw control characters", list("{\"Name\":\"a\x01\tb\"},\"\x1f\""), true},
        // Nesting: 1,024 containers are the most the document parser takes.
        {"deepest allowed in a list element", list("{\"Deep\":" + nested(1020) + "}"), true},
        {"too deep in a list element", list("{\"Deep\":" + nested(1021) + "}"), false},
        {"deepest allowed in a tile's title", list("{\"HomeVideoList\":[{\"Video\":{\"Deep\":" + nested(1017) + "}}]}"),
         true},
        {"too deep in a tile's title", list("{\"HomeVideoList\":[{\"Video\":{\"Deep\":" + nested(1018) + "}}]}"),
         false},
        {"deepest allowed in a resource",
         reply("{\"VideoDetailList\":[{\"Urls\":[{\"Resource\":{\"x\":" + nested(1017) + "}}]}]}"), true},
        {"too deep in a resource",
         reply("{\"VideoDetailList\":[{\"Urls\":[{\"Resource\":{\"x\":" + nested(1018) + "}}]}]}"), false},
        {"very deep", list(nested(200000)), false},
        // Texts the document parser refuses.
        {"truncated", list(R"({"Id":"1"},{"Na)"), false},
        {"cut after the reply's last value", R"({"Data":{"data":[]})", false},
        {"invalid UTF-8 in a skipped value", list("{\"Unknown\":[\"\xFF\"]}"), false},
        {"bad escape", list(R"("\uZZZZ")"), false},
        {"trailing comma", list(R"("a",)"), false},
        {"missing colon", reply(R"({"Content" "c"})"), false},
        {"bad literal", list("tru"), false},
        {"leading zero", list("01"), false},
        {"garbage at the end", R"({"IsPost":true} x)", false},
        {"top-level list", R"([{"Data":{}}])", false},
        {"empty text", "", false},
    };
    for (const Case &c : cases) {
        // Names the case in any failure below.
        SCOPED_TRACE(c.what);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(c.json, &error);
        // Valid JSON with a list at the top counts as refused, since every reader expects an
        // object.
        const bool accepted = error.error == QJsonParseError::NoError && document.isObject();
        // A wrong accepted flag in the table shows up here, apart from any reader.
        EXPECT_EQ(accepted, c.accepted) << "the case's own expectation";
        for (const Kind &k : kinds()) {
            SCOPED_TRACE(k.name);
            const std::optional<std::string> read = k.read(c.json);
            // Each reader must accept exactly the texts the document parser accepts. A mismatch
            // ends the test, since the comparisons below assume it.
            ASSERT_EQ(read.has_value(), accepted);
            if (read) {
                // The records and the rest of the reply, as text, must equal the fill from the
                // parsed object.
                EXPECT_EQ(*read, k.throughDocument(document.object()));
                // The list as sent, for the archives: the list the document holds.
                if (const std::optional<QJsonArray> list = k.list(c.json)) {
                    // Kinds without a list return nothing above and skip this check.
                    EXPECT_EQ(*list, ReplyValue::listAt(ReplyValue::objectAt(document.object(), "Data"), "data"));
                }
            }
        }
    }
}

// What the readings give, beyond agreeing with the fills: a few fields spelled out.
TEST(ReplyRecords, ReadTheFieldsTheScreensUse)
{
    // One section, whose tile list holds a text between two objects.
    const auto sections
        = ReplyRecords::homeSections(list(R"({"Name":"热播","HasMore":"1","Columns":"3","Params":"{\"Id\":\"5\"}",
                 "HomeVideoList":[{"Id":"t","Video":{"Id":"v","Share":"1"}},"x",{"Picture":"/p"}]})"));
    ASSERT_TRUE(sections);
    ASSERT_EQ(sections->records.size(), 1);
    const auto &section = *sections->records[0];
    EXPECT_TRUE(section.HasMore());
    // The text "3" reads as the number 3.
    EXPECT_EQ(section.Columns(), 3);
    // Params stays the raw text, not parsed into an object.
    EXPECT_EQ(section.Params(), OptionalText(QStringLiteral("{\"Id\":\"5\"}")));
    // Every tile stays in its place: "x" is a tile with every field absent.
    ASSERT_EQ(section.HomeVideoList().size(), 3);
    // The title's movieId comes from its Id key, v.
    EXPECT_EQ(section.HomeVideoList()[0]->infoVideo()->movieId(), OptionalText(QStringLiteral("v")));
    EXPECT_EQ(section.HomeVideoList()[0]->infoVideo()->Share(), OptionalText(QStringLiteral("1")));
    EXPECT_EQ(section.HomeVideoList()[1]->Id(), std::nullopt);
    EXPECT_EQ(section.HomeVideoList()[2]->Picture(), OptionalText(QStringLiteral("/p")));
    // A tile without a title still has a title record, every field absent.
    ASSERT_TRUE(section.HomeVideoList()[2]->infoVideo());
    EXPECT_EQ(section.HomeVideoList()[2]->infoVideo()->movieId(), std::nullopt);
    // The rest of the reply keeps the envelope's keys but not Data, whose content went into the
    // records.
    EXPECT_EQ(sections->reply.value(QStringLiteral("IsPost")), QJsonValue(true));
    EXPECT_FALSE(sections->reply.contains(QStringLiteral("Data")));

    const auto detail = ReplyRecords::titleDetail(QByteArray(
        R"({"IsPost":true,"Extra":["sohu",1],"Data":{"Id":"9","VideoDetailList":[{"Urls":[{"Url":"u"}]}]}})"));
    // Both the accepted reply and its detail record must be present before their fields are read.
    ASSERT_TRUE(detail && detail->records);
    EXPECT_EQ(detail->records->movieId(), OptionalText(QStringLiteral("9")));
    // Only the text items of Extra are kept; the number 1 is dropped.
    EXPECT_EQ(detail->records->VideoExtra(), std::optional<QStringList>(QStringList {QStringLiteral("sohu")}));
    ASSERT_EQ(detail->records->VideoDetailList().size(), 1);
    const auto &address = detail->records->VideoDetailList()[0]->Urls().at(0);
    EXPECT_EQ(address->VideoUrl(), OptionalText(QStringLiteral("u")));
    ASSERT_TRUE(address->Resource()); // a source record even when the address names none
    EXPECT_EQ(address->Resource()->Id(), std::nullopt);

    // A detail reply without Data still gives a record, with an empty category and no fragments.
    const auto empty = ReplyRecords::titleDetail(QByteArray(R"({"IsPost":true})"));
    ASSERT_TRUE(empty && empty->records && empty->records->VideoType());
    // VideoExtra is an empty list, rather than absent, when the reply has no Extra key.
    EXPECT_EQ(empty->records->VideoExtra(), std::optional<QStringList>(QStringList()));
}
