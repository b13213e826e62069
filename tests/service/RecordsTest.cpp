/*
 * Fills title, home tile and title detail records from JSON objects and checks how each field is
 * read. Strings are kept as they are and numbers become their decimal text, while lists and null
 * read as absent and an empty string stays distinct from absent. A second fill replaces plain
 * fields but keeps the nested record made by the first fill. Episodes and addresses are appended
 * rather than replaced. Missing or malformed nested values still give a nested record, or an empty
 * list.
 */
#include "service/KVRHomeVideoModel.h"
#include "service/KVRVideoDetailModel.h"
#include "service/KVRVideoInfoModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Unparsable text or a non-object top level gives an empty object, so every case still reaches the
// fill.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(TitleRecord, FillsTextsAndKeepsTheFirstCategory)
{
    auto title = KVRVideoInfoModel::initWithDict(json(R"({"Id":"7","movieId":"x","Name":"A","Score":8.5,
        "Year":2019,"Tag":["list"],"Share":"","Picture":null,"CanSave":"1",
        "VideoType":{"Id":"3","Name":"电影","Parent":{"Id":"1","Name":"全部"}}})"));
    // The id comes from the Id key; the input's own movieId key, x, is not what this returns.
    EXPECT_EQ(title->movieId(), OptionalText(QStringLiteral("7")));
    EXPECT_EQ(title->Name(), OptionalText(QStringLiteral("A")));
    EXPECT_EQ(title->Score(), OptionalText(QStringLiteral("8.5"))); // number read as its decimal text
    EXPECT_EQ(title->Year(), OptionalText(QStringLiteral("2019")));
    EXPECT_EQ(title->Tag(), std::nullopt); // a list is not a text
    EXPECT_EQ(title->Share(), OptionalText(QString())); // empty stays distinct from absent
    EXPECT_EQ(title->Picture(), std::nullopt); // null is absent
    EXPECT_TRUE(title->CanSave());
    ASSERT_TRUE(title->VideoType());
    EXPECT_EQ(title->VideoType()->Name(), OptionalText(QStringLiteral("电影")));
    ASSERT_TRUE(title->VideoType()->Parent().has_value());
    EXPECT_EQ(title->VideoType()->Parent()->value(QStringLiteral("Name")).toString(), QStringLiteral("全部"));

    const auto category = title->VideoType();
    title->setDataVideo(json(R"({"Id":"8","VideoType":{"Id":"9","Name":"剧集"},"CanSave":"0"})"));
    EXPECT_EQ(title->movieId(), OptionalText(QStringLiteral("8")));
    EXPECT_EQ(title->Name(), std::nullopt); // a second fill without Name makes it absent
    EXPECT_FALSE(title->CanSave());
    // Same shared record: the second fill's VideoType, with Id 9, is ignored, and the Id stays 3.
    EXPECT_EQ(title->VideoType(), category);
    EXPECT_EQ(title->VideoType()->Id(), OptionalText(QStringLiteral("3")));
}

TEST(TitleRecord, MissingOrMalformedNestedValuesGiveEmptyRecords)
{
    // No VideoType, a text VideoType and a list VideoType all still give a category record.
    for (const char *text : {R"({})", R"({"VideoType":"电影"})", R"({"VideoType":[1,2]})"}) {
        auto title = KVRVideoInfoModel::initWithDict(json(text));
        ASSERT_TRUE(title->VideoType()) << text;
        EXPECT_EQ(title->VideoType()->Id(), std::nullopt) << text;
        EXPECT_EQ(title->VideoType()->Parent(), std::nullopt) << text;
        EXPECT_EQ(title->movieId(), std::nullopt) << text;
        EXPECT_FALSE(title->CanSave()) << text;
    }
}

TEST(TitleRecord, CanSaveReading)
{
    // Text "1" or "true", the literal true and a nonzero number read as true; "0", "false", null
    // and a missing key read as false.
    const std::pair<const char *, bool> cases[] = {
        {R"({"CanSave":"1"})", true},   {R"({"CanSave":"true"})", true},
        {R"({"CanSave":true})", true},  {R"({"CanSave":2})", true},
        {R"({"CanSave":"0"})", false},  {R"({"CanSave":"false"})", false},
        {R"({"CanSave":null})", false}, {R"({})", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(KVRVideoInfoModel::initWithDict(json(text))->CanSave(), expected) << text;
}

TEST(HomeTile, KeepsTheFirstTitle)
{
    auto tile
        = KVRHomeVideoModel::initWithDict(json(R"({"Id":"t1","Picture":"/p.jpg","Video":{"Id":"5","Name":"B"}})"));
    EXPECT_EQ(tile->Picture(), OptionalText(QStringLiteral("/p.jpg")));
    ASSERT_TRUE(tile->infoVideo());
    const auto first = tile->infoVideo();
    // The second fill replaces Id and clears Picture, yet keeps the first title, with movieId 5
    // rather than the new 6.
    tile->setDataHomeVideo(json(R"({"Id":"t2","Video":{"Id":"6"}})"));
    EXPECT_EQ(tile->Id(), OptionalText(QStringLiteral("t2")));
    EXPECT_EQ(tile->Picture(), std::nullopt);
    EXPECT_EQ(tile->infoVideo(), first);
    EXPECT_EQ(tile->infoVideo()->movieId(), OptionalText(QStringLiteral("5")));

    // A tile with no Video key still gets a title record, which has its own category record.
    auto bare = KVRHomeVideoModel::initWithDict(json(R"({"Id":"t3"})"));
    ASSERT_TRUE(bare->infoVideo());
    EXPECT_EQ(bare->infoVideo()->Name(), std::nullopt);
    EXPECT_FALSE(bare->infoVideo()->CanSave());
    ASSERT_TRUE(bare->infoVideo()->VideoType());
}

// Three episodes: e1 with two addresses, e2 with no Urls and e3 with Urls as a text. The first
// address has both Url and VideoUrl keys; the second has no Resource.
const char *kDetail = R"({"Id":"100","Name":"剧","Share":"1","Beizhu":"b","CanSave":1,
    "VideoDetailList":[
      {"Id":"e1","Tag":"1","Urls":[{"Url":"/a.mp4","VideoUrl":"ignored","Invalid":"0",
                                   "Resource":{"Id":"r1","Name":"源一","Picture":"/r1.png"}},
                                  {"Url":"http://x/y"}]},
      {"Id":"e2","Tag":"2"},
      {"Id":"e3","Urls":"not a list"}]})";

TEST(TitleDetail, FillsEpisodesAddressesAndSources)
{
    auto detail = std::make_shared<KVRVideoDetailModel>();
    detail->setDataVideoDetail(json(kDetail));
    EXPECT_EQ(detail->movieId(), OptionalText(QStringLiteral("100")));
    EXPECT_TRUE(detail->CanSave());
    // A fill from the object alone never sets VideoExtra.
    EXPECT_FALSE(detail->VideoExtra().has_value());
    ASSERT_EQ(detail->VideoDetailList().size(), 3);
    const auto &first = detail->VideoDetailList().at(0);
    ASSERT_EQ(first->Urls().size(), 2);
    // VideoUrl is read from the Url key; the VideoUrl key holding "ignored" is not read.
    EXPECT_EQ(first->Urls().at(0)->VideoUrl(), OptionalText(QStringLiteral("/a.mp4")));
    EXPECT_EQ(first->Urls().at(0)->Resource()->Name(), OptionalText(QStringLiteral("源一")));
    ASSERT_TRUE(first->Urls().at(1)->Resource());
    EXPECT_EQ(first->Urls().at(1)->Resource()->Id(), std::nullopt);
    EXPECT_TRUE(detail->VideoDetailList().at(1)->Urls().isEmpty());
    EXPECT_TRUE(detail->VideoDetailList().at(2)->Urls().isEmpty());

    // A second fill appends the episodes again, in order, and keeps the category.
    const auto category = detail->VideoType();
    detail->setDataVideoDetail(json(kDetail));
    // Three more are appended: 3 + 3 = 6, and the ones at 3 to 5 repeat those at 0 to 2.
    ASSERT_EQ(detail->VideoDetailList().size(), 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(detail->VideoDetailList().at(i + 3)->Id(), detail->VideoDetailList().at(i)->Id());
    EXPECT_EQ(detail->VideoType(), category);

    auto episode = detail->VideoDetailList().at(0);
    episode->setDataVideoSingle(json(R"({"Id":"e1","Urls":[{"Url":"/b.mp4"}]})"));
    // Two addresses from the first fill plus one new address: 2 + 1 = 3. Tag, missing from the new
    // object, becomes absent.
    EXPECT_EQ(episode->Urls().size(), 3);
    EXPECT_EQ(episode->Tag(), std::nullopt);
}

TEST(TitleDetail, MissingOrMalformedListsGiveEmptyLists)
{
    // A missing list, null, an object in place of the list and a list with no objects all give no
    // episodes.
    for (const char *text : {R"({})", R"({"VideoDetailList":null})", R"({"VideoDetailList":{"Id":"e"}})",
                             R"({"VideoDetailList":[1,"x",null]})"}) {
        auto detail = KVRVideoDetailModel::initWithDetailDict(json(text));
        EXPECT_TRUE(detail->VideoDetailList().isEmpty()) << text;
        ASSERT_TRUE(detail->VideoType()) << text;
    }
}

} // namespace
