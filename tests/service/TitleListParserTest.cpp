// The list reply read straight into records against the same reply parsed by QJsonDocument and
// filled by initWithDict: the same acceptance, the same records, the same rest of the reply.
#include "tests/support/TitleRecordText.h"

#include "service/TitleList.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <gtest/gtest.h>

namespace {

std::optional<TitleList> throughDocument(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return TitleList::fromReply(document.object());
}

QByteArray titles(const QByteArray &items)
{
    return "{\"IsPost\":true,\"Error\":\"\",\"Data\":{\"page\":1,\"data\":[" + items + "]}}";
}

QByteArray title(const QByteArray &members)
{
    return titles("{\"Id\":\"7\"," + members + "}");
}

QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

struct Case
{
    const char *what;
    QByteArray json;
    bool accepted;
};

} // namespace

TEST(TitleListParser, MatchesTheDocumentParseAndTheRecordFill)
{
    const Case cases[] = {
        // Whole titles, categories and the rest of the reply.
        {"full title",
         titles(R"({"Id":"1","Picture":"/p/1.jpg","Name":"长河往事","Introduction":"简介","Duration":"01:45:00",
                   "MainActor":"甲 / 乙","Year":2024,"Qulity":"HD","Createtime":"2025-06-10 09:00:00","Score":"8.5",
                   "Tag":"更新至3集","WatchCount":120,"ThirdType":"0","Share":"1","Beizhu":"","Finish":"1",
                   "CanSave":"1","Other":[1,{"x":null}],
                   "VideoType":{"Id":"201","Name":"古装","Createtime":"t","Icon":"","Extra":[],
                                "Parent":{"Id":"2","Name":"电视剧","Deep":{"a":[true,false,null,1.5]}}}})"),
         true},
        {"several titles, non-objects left out", titles(R"({"Id":"1"},3,"x",null,[{"Id":"9"}],{"Id":"2"},{})"), true},
        {"empty list", titles(""), true},
        {"no Data", R"({"IsPost":true})", true},
        {"Data not an object", R"({"IsPost":true,"Data":"none"})", true},
        {"data not a list", R"({"IsPost":true,"Data":{"data":{"Id":"1"},"more":2}})", true},
        {"failure reply", R"({"IsPost":false,"Error":"服务繁忙","Data":null})", true},
        {"empty object", "{}", true},
        {"white space and a byte order mark", "\xEF\xBB\xBF \r\n\t{ \"Data\" : { \"data\" : [ { \"Id\" : 1 } ] } } \n",
         true},
        // Field readings.
        {"numbers as texts", title(R"("Year":-0,"Score":1.0,"Tag":1.5,"Share":1e2,"Beizhu":12345678901234567890,
                  "Finish":9007199254740993,"Qulity":-9223372036854775808,"WatchCount":.5,"Duration":1.,
                  "MainActor":0.e1,"Createtime":-.25,"ThirdType":1E-7)"),
         true},
        {"literals and containers as texts",
         title(R"("Name":true,"Picture":null,"Introduction":[],"Duration":{},"Year":false)"), true},
        {"CanSave \"1\"", title(R"("CanSave":"1")"), true},
        {"CanSave \"true\"", title(R"("CanSave":"true")"), true},
        {"CanSave padded", title(R"("CanSave":"  +007")"), true},
        {"CanSave true", title(R"("CanSave":true)"), true},
        {"CanSave 0.0", title(R"("CanSave":0.0)"), true},
        {"CanSave 2", title(R"("CanSave":2)"), true},
        {"CanSave \"0\"", title(R"("CanSave":"0")"), true},
        {"CanSave null", title(R"("CanSave":null)"), true},
        {"CanSave object", title(R"("CanSave":{"a":1})"), true},
        {"only movieId", titles(R"({"movieId":"5"})"), true},
        // Strings.
        {"escapes", title(R"("Name":"\"\\\/\b\f\n\r\t","Tag":"\u4e2d\u6587","Share":"a\u0000b")"), true},
        {"surrogate pair", title(R"("Name":"\ud83d\ude00")"), true},
        {"lone surrogates", title(R"("Name":"\ud800","Tag":"\uDC00x","Share":"\ude00\ud83d")"), true},
        {"unknown escape", title(R"("Name":"\a\q\'")"), true},
        {"escaped lead byte",
         title("\"Name\":\"\\\xC3"
               "a\""),
         true},
        {"short \\u", title(R"("Name":"\u12")"), false},
        {"bad hex", title(R"("Name":"\uZZZZ")"), false},
        {"four-byte UTF-8", title("\"Name\":\"\xF0\x9F\x98\x80 ok\""), true},
        {"byte order mark in a value", title("\"Name\":\"\xEF\xBB\xBFx\",\"Tag\":\"\\n\xEF\xBB\xBF\""), true},
        {"noncharacter", title("\"Name\":\"\xEF\xBF\xBF\""), true},
        {"raw control characters", title("\"Name\":\"a\x01\x1f\tb\",\"Tag\":\"" + QByteArray(1, '\0') + "\""), true},
        {"cut UTF-8 sequence", title("\"Name\":\"\xC3\""), false},
        {"cut UTF-8 before an escape", title("\"Name\":\"\xE4\xB8\\n\""), false},
        {"bad continuation", title("\"Name\":\"\xC3\x28\""), false},
        {"overlong", title("\"Name\":\"\xC0\xAF\""), false},
        {"encoded surrogate", title("\"Name\":\"\xED\xA0\x80\""), false},
        {"beyond U+10FFFF", title("\"Name\":\"\xF4\x90\x80\x80\""), false},
        {"invalid UTF-8 in a skipped value", title("\"Unknown\":[\"\xFF\"]"), false},
        {"byte order mark starting a key",
         "{\"Data\":{\"\xEF\xBB\xBF"
         "data\":[{\"Id\":\"1\"}]}}",
         true},
        {"marked key after the plain one", title("\"Name\":\"a\",\"\xEF\xBB\xBFName\":\"b\""), true},
        {"marked key before the plain one",
         title("\"\xEF\xBB\xBFName\":\"b\",\"Name\":\"a\",\"\xEF\xBB\xBF"
               "CanSave\":1,\"CanSave\":0"),
         true},
        {"marked category and Parent keys",
         title("\"VideoType\":{\"\xEF\xBB\xBFParent\":{\"\xEF\xBB\xBFId\":1},\"Parent\":2,\"\xEF\xBB\xBFId\":\"x\"}"),
         true},
        {"marked Parent that is not an object, after the plain one",
         title("\"VideoType\":{\"Parent\":{\"Id\":\"1\"},\"\xEF\xBB\xBFParent\":2}"), true},
        {"escaped mark", title(R"("\ufeffName":"b","Name":"a")"), true},
        {"marked reply keys",
         "{\"\xEF\xBB\xBFIsPost\":true,\"\xEF\xBB\xBF"
         "Data\":{\"data\":[{}]}}",
         true},
        {"non-ASCII and escaped keys", title(R"("N\u0061me":"n","名字":"x","V\u0069deoType":{"N\u0061me":"c"})"), true},
        // Duplicate keys: the last one counts.
        {"text twice", title(R"("Name":"a","Name":"b","Tag":"t","Tag":{})"), true},
        {"category then not", title(R"("VideoType":{"Id":"1"},"VideoType":"x")"), true},
        {"not then category", title(R"("VideoType":5,"VideoType":{"Id":"2"})"), true},
        {"Parent then not", title(R"("VideoType":{"Parent":{"Id":"1"},"Parent":7})"), true},
        {"CanSave twice", title(R"("CanSave":"1","CanSave":null)"), true},
        {"Data twice", R"({"Data":{"data":[{"Id":"1"}]},"Data":{"data":[{"Id":"2"}],"x":1}})", true},
        {"Data then not", R"({"Data":{"data":[{"Id":"1"}]},"Data":[1]})", true},
        {"data twice", R"({"Data":{"data":[{"Id":"1"}],"data":"gone"}})", true},
        {"IsPost twice", R"({"IsPost":false,"IsPost":true,"Data":{}})", true},
        // Numbers the document parser refuses.
        {"exponent without digits", title(R"("Year":1e)"), false},
        {"lone minus", title(R"("Year":-)"), false},
        {"lone dot", title(R"("Year":.)"), false},
        {"out of range", title(R"("Year":1E400)"), false},
        {"leading zero", title(R"("Year":01)"), false},
        {"plus sign", title(R"("Year":+1)"), false},
        {"NaN", title(R"("Year":NaN)"), false},
        // Structure.
        {"trailing comma in an object", title(R"("Name":"a",)"), false},
        {"trailing comma in the list", titles(R"({"Id":"1"},)"), false},
        {"missing colon", title(R"("Name" "a")"), false},
        {"missing comma", title(R"("Name":"a" "Tag":"b")"), false},
        {"bad literal", title(R"("Name":nul)"), false},
        {"key not a string", title(R"(Name:"a")"), false},
        {"unterminated string", R"({"Data":"abc)", false},
        {"unterminated object", R"({"Data":{"data":[])", false},
        {"garbage at the end", R"({"IsPost":true} x)", false},
        {"two objects", R"({}{})", false},
        {"top-level list", R"([{"Id":"1"}])", false},
        {"empty text", "", false},
        {"only white space", " \n ", false},
        {"number at the end of the text", "{\"a\":1", false},
        {"NUL between tokens", QByteArray("{\"a\":1\0}", 8), false},
        // Nesting: 1,024 containers are the most the document parser takes.
        {"deepest allowed in a title", title("\"Deep\":" + nested(1024 - 4)), true},
        {"too deep in a title", title("\"Deep\":" + nested(1024 - 3)), false},
        {"deepest allowed beside the list", "{\"Data\":{\"x\":" + nested(1022) + "}}", true},
        {"too deep beside the list", "{\"Data\":{\"x\":" + nested(1023) + "}}", false},
        {"too deep in a Parent", title("\"VideoType\":{\"Parent\":" + nested(1024 - 4) + "}"), false},
        {"deepest allowed in a Parent", title("\"VideoType\":{\"Parent\":{\"a\":" + nested(1024 - 6) + "}}"), true},
        {"very deep", "{\"a\":" + nested(200000) + "}", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TitleList> expected = throughDocument(c.json);
        const std::optional<TitleList> read = TitleList::fromJson(c.json);
        EXPECT_EQ(expected.has_value(), c.accepted) << "the case's own expectation";
        ASSERT_EQ(read.has_value(), expected.has_value());
        if (!read)
            continue;
        EXPECT_EQ(testsupport::titleTexts(read->titles), testsupport::titleTexts(expected->titles));
        EXPECT_EQ(testsupport::jsonText(read->reply), testsupport::jsonText(expected->reply));
    }
}

// A title read from the list is a record of its own each time, with a category record even when
// the object names none.
TEST(TitleListParser, EveryTitleGetsItsOwnRecordAndCategory)
{
    const auto list = TitleList::fromJson(titles(R"({"Id":"1"},{"Id":"1"})"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->titles.size(), 2u);
    EXPECT_NE(list->titles[0], list->titles[1]);
    ASSERT_TRUE(list->titles[0]->VideoType() && list->titles[1]->VideoType());
    EXPECT_NE(list->titles[0]->VideoType(), list->titles[1]->VideoType());
    EXPECT_EQ(list->titles[0]->VideoType()->Id(), std::nullopt);
}
