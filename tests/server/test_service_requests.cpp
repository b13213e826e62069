// The service endpoints over real HTTP: every request kind, signatures, the encrypted envelope,
// paging, favourites, start-up settings, the fault switches and the test control.

#include "tests/server/ServiceTestSupport.h"

#include "server/GuardedHttp.h"
#include "service/RequestKinds.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace corvanta::server::test {
namespace {

// Returns true only when every listed key is present in the object. An empty key list gives true.
// Values are never looked at, so a key holding null or an empty string still counts as present.
bool hasKeys(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (!object.contains(QLatin1String(key)))
            return false;
    return true;
}

// An empty array fails, so each check built on this also proves that the reply carried at least
// one item. An item that is not an object reads as an empty object and fails unless the key list
// is empty.
bool everyItemHas(const QJsonArray &items, std::initializer_list<const char *> keys)
{
    if (items.isEmpty())
        return false;
    for (const QJsonValue &item : items)
        if (!hasKeys(item.toObject(), keys))
            return false;
    return true;
}

// True only for a non-empty array whose elements are all JSON strings: ["a", "b"] passes, ["a", 1]
// fails, and [] fails.
bool allTexts(const QJsonArray &items)
{
    return !items.isEmpty()
        && std::all_of(items.begin(), items.end(), [](const QJsonValue &v) { return v.isString(); });
}

// One row of the kind table: a trace label, the endpoint and Method value handed to client->call,
// the extra fields the request carries, and a predicate over the decoded reply.
struct KindCase
{
    // Several rows share a method, such as the three getVideoList rows and the two getClass rows,
    // so failure traces tell them apart by this label.
    const char *name;
    const char *endpoint;
    // Compared, position by position, with requestKinds()[i].method, so the rows must stay in the
    // order of the request-kind table.
    const char *method;
    Fields fields;
    // Receives the whole Answer: most rows read data() or list(), and a few only read isPost() or
    // error() because the expected reply is a refusal.
    std::function<bool(const Answer &)> readsWhatCallersRead;
};

// Each kind with the fields its builder sends and a check of the reply parts its callers read.
const std::vector<KindCase> &kindCases()
{
    // Built once on first use and shared by every later call. Row order matters twice: the first
    // test matches it index by index against requestKinds(), and it indexes the recorded requests
    // with a RequestKind value.
    static const std::vector<KindCase> cases = {
        {"getUid",
         "user",
         "getUid",
         {},
         [](const Answer &a) {
             // Only the presence of the start-up settings is checked here; their values are tested
             // separately, including the case of an empty value.
             return hasKeys(
                 a.data(),
                 {"Uid", "ShareUrl", "ShareContent", "CommentUrl", "NoticeContent", "TuiGuang", "IOSDownLoad"});
         }},
        {"getUserBanner",
         "user",
         "getUserBanner",
         {},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Picture", "Url"});
         }},
        {"getAdList",
         "recommend",
         "getAdList",
         {},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Picture", "Url"});
         }},
        {"suggestSearch",
         "user",
         "suggestSearch",
         {{"Key", "星河"}, {"Page", "1"}},
         [](const Answer &a) {
             // Every suggestion must be a string beginning with the key that was sent. An empty
             // suggestion list fails, because allTexts needs at least one item.
             return allTexts(a.list()) && std::all_of(a.list().begin(), a.list().end(), [](const QJsonValue &v) {
                        return v.toString().startsWith("星河");
                    });
         }},
        {"search",
         "user",
         "search",
         {{"Key", "长河"}, {"Type", "0"}, {"VideoType", "0"}, {"Page", "1"}},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Id", "Name", "Picture", "VideoType"});
         }},
        {"getHotSearch", "user", "getHotSearch", {}, [](const Answer &a) { return allTexts(a.list()); }},
        {"guessLike",
         "user",
         "guessLike",
         {{"VideoId", ""}},
         [](const Answer &a) {
             // An empty VideoId must still produce a non-empty list of guesses, not an error.
             return everyItemHas(a.list(), {"Id", "Name", "Picture"});
         }},
        {"getCollectedVideo",
         "user",
         "getCollectedVideo",
         {{"Page", "1"}},
         [](const Answer &a) { return a.data().value("data").isArray(); }},
        {"getWatchHistory",
         "user",
         "getWatchHistory",
         {{"Page", "1"}},
         [](const Answer &a) { return a.data().value("data").isArray(); }},
        {"getScoreCollect",
         "user",
         "getScoreCollect",
         {{"VideoId", "1001"}, {"ThirdType", "0"}, {"Type", "1"}},
         [](const Answer &a) { return a.isPost(); }},
        {"isCollect",
         "recommend",
         "isCollect",
         {{"Id", "1002"}, {"ThirdType", "0"}},
         [](const Answer &a) { return !a.isPost() && !a.error().empty(); }},
        {"getHomeAd",
         "recommend",
         "getHomeAd",
         {},
         [](const Answer &a) {
             // The home advertisements are checked for their link fields, not for Url as the other
             // advertisement lists are.
             return everyItemHas(a.list(), {"Picture", "LinkType", "Params"});
         }},
        {"getHomeType",
         "recommend",
         "getHomeType",
         {},
         [](const Answer &a) {
             return everyItemHas(a.list(),
                                 {"Name", "Id", "HasMore", "Columns", "HomeVideoList", "IosControl", "Params"});
         }},
        {"getMoreVideo",
         "recommend",
         "getMoreVideo",
         {{"Type", "1"}, {"Page", "1"}},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Id", "Name", "Picture"});
         }},
        {"getHomeMoreVideo",
         "recommend",
         "getHomeMoreVideo",
         {{"Page", "1"}},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Id", "Name"});
         }},
        {"getVideoDetail",
         "recommend",
         "getVideoDetail",
         {{"Id", "1001"}, {"Type", "0"}},
         [](const Answer &a) {
             // Reads three places: the Data object, an Extra array that sits next to Data in the
             // envelope rather than inside it, and every episode entry. An empty VideoDetailList
             // fails because everyItemHas rejects empty arrays.
             return hasKeys(a.data(), {"Id", "Name", "Introduction", "VideoType", "VideoDetailList"})
                 && a.envelope.value("Extra").isArray()
                 && everyItemHas(a.data().value("VideoDetailList").toArray(), {"Id", "Name", "Tag", "Urls"});
         }},
        {"getFirstChildType",
         "class",
         "getFirstChildType",
         {{"ParentId", "1"}},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Name", "Id"});
         }},
        {"getHotType",
         "class",
         "getHotType",
         {},
         [](const Answer &a) {
             // Only the first item's Type.Parent object is checked for Name and Id. at(0) runs
             // only after everyItemHas has rejected an empty list, because && stops at the first
             // false.
             return everyItemHas(a.list(), {"Type"})
                 && hasKeys(a.list().at(0).toObject().value("Type").toObject().value("Parent").toObject(),
                            {"Name", "Id"});
         }},
        {"getVideoList by order",
         "class",
         "getVideoList",
         {{"Page", "1"}, {"VideoType", "201"}, {"Order", "2"}},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Id", "Name"});
         }},
        {"getClass",
         "class",
         "getClass",
         {},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Icon", "Name", "Id"});
         }},
        {"getVideoList by type",
         "class",
         "getVideoList",
         {{"VideoType", "2"}, {"Page", "1"}},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Id", "Name"});
         }},
        {"getHotStars",
         "class",
         "getHotStars",
         {{"Page", "1"}},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Id", "Name"});
         }},
        {"getVideoList by star",
         "class",
         "getVideoList",
         {{"StarId", "1"}, {"Page", "1"}},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Id", "Name"});
         }},
        {"advice", "other", "advice", {{"Content", "播放很流畅"}}, [](const Answer &a) { return a.isPost(); }},
        {"getNotice",
         "other",
         "getNotice",
         {},
         [](const Answer &a) {
             // getNotice answers with one object rather than a list, so this row reads data().
             return hasKeys(a.data(), {"Content", "Url"});
         }},
        {"getThirdVideoRequest",
         "other",
         "getThirdVideoRequest",
         {{"Id", "100501"}, {"Url", "/outside/qiyun/v/880101.html"}, {"Step", ""}, {"Data", ""}},
         [](const Answer &a) { return a.data().value("Url").isString() && a.data().value("Step").toString() == "1"; }},
        {"parseVideoUrl",
         "other",
         "parseVideoUrl",
         {{"Id", "100501"}, {"Url", "/outside/qiyun/v/880101.html"}, {"Data", "wrong page"}},
         [](const Answer &a) { return !a.isPost() && !a.error().empty(); }},
        {"getClass on zhibo",
         "zhibo",
         "getClass",
         {},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Icon", "Name", "Id"});
         }},
        {"getZhiBoList",
         "zhibo",
         "getZhiBoList",
         {{"Id", "1"}},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Name", "Id", "NowProgram", "Picture"});
         }},
        {"getZhiBoDetail",
         "zhibo",
         "getZhiBoDetail",
         {{"Id", "11"}},
         [](const Answer &a) {
             // Beyond the three keys, the first ZhiboUrl entry must carry its address as a string.
             return hasKeys(a.data(), {"ZhiboUrl", "ZhiboProgram", "NowProgram"})
                 && a.data().value("ZhiboUrl").toArray().at(0).toObject().value("Url").isString();
         }},
        {"getIntersection",
         "other",
         "getIntersection",
         {{"Id", "1"}},
         [](const Answer &a) {
             return everyItemHas(a.list(), {"Id", "Name", "Picture"});
         }},
    };
    // The same static vector is returned by reference to every caller.
    return cases;
}

using ServiceRequests = ServiceTest;

// Sends every kind once, in table order, then checks both the replies and what the server
// recorded.
TEST_F(ServiceRequests, EveryKindAnswersWhatItsCallersRead)
{
    // One case per kind, in the order of the table of request kinds.
    ASSERT_EQ(kindCases().size(), kRequestKindCount);
    // A kind added to requestKinds() without a row here already fails the size assertion above. A
    // row put in the wrong place fails at this comparison.
    for (std::size_t i = 0; i < kRequestKindCount; ++i)
        EXPECT_STREQ(kindCases()[i].method, requestKinds()[i].method) << kindCases()[i].name;
    for (const KindCase &kind : kindCases()) {
        SCOPED_TRACE(kind.name);
        // call() builds the signed request for the method and posts it to the endpoint. The
        // requests therefore reach the server in table order.
        const Answer answer = client->call(kind.endpoint, kind.method, kind.fields);
        EXPECT_EQ(answer.status, 200);
        // Every reply, including the two expected refusals, is served as plain text, because the
        // body is the encrypted envelope and not raw JSON.
        EXPECT_EQ(answer.contentType, "text/plain; charset=utf-8");
        ASSERT_FALSE(answer.envelope.isEmpty()) << "reply does not decrypt to a JSON object";
        // On failure, the reply's Data is printed so the missing part shows up in the log.
        EXPECT_TRUE(kind.readsWhatCallersRead(answer))
            << answer.envelope.value("Data").toVariant().toString().toStdString();
    }
    // The server saw every request, in order, with its endpoint and fields.
    const auto received = server->requests();
    // Equal counts hold only if the fixture sent no recorded request of its own before this test;
    // each call above adds exactly one entry.
    ASSERT_EQ(received.size(), kindCases().size());
    // A RequestKind value indexes the recorded list. Because rows follow the kind order, this
    // entry must be the one sent by the "getVideoList by star" row: endpoint class and StarId 1.
    const auto &starTitles = received[static_cast<std::size_t>(RequestKind::HotStarsVideo)];
    EXPECT_EQ(starTitles.endpoint, "class");
    EXPECT_EQ(starTitles.fields.at("StarId"), "1");
}

// getVideoList is one method, so the server has to choose between list kinds by looking at which
// fields are present.
TEST_F(ServiceRequests, ThreeVideoListKindsAreToldApartByTheirFields)
{
    // Order present: the category list in that order; no Order: newest first; StarId: the star's titles.
    const Answer hottest = client->call("class", "getVideoList", {{"Page", "1"}, {"VideoType", "2"}, {"Order", "1"}});
    const Answer newest = client->call("class", "getVideoList", {{"Page", "1"}, {"VideoType", "2"}, {"Order", "2"}});
    const Answer byType = client->call("class", "getVideoList", {{"VideoType", "2"}, {"Page", "1"}});
    const Answer byStar = client->call("class", "getVideoList", {{"StarId", "2"}, {"Page", "1"}});
    // Order 1 puts the most watched title first, Id 1001.
    EXPECT_EQ(hottest.list().at(0).toObject().value("Id").toString(), "1001"); // the most watched series
    // Order 1 and Order 2 must give different lists for the same category and page.
    EXPECT_NE(hottest.list(), newest.list());
    // Leaving out Order gives exactly the Order 2 list, so Order 2 is the newest-first ordering.
    EXPECT_EQ(byType.list(), newest.list());
    // Star 2 has exactly two titles, and the second one is 2004.
    ASSERT_EQ(byStar.list().size(), 2);
    EXPECT_EQ(byStar.list().at(1).toObject().value("Id").toString(), "2004");
}

TEST_F(ServiceRequests, BadRequestsGetAnErrorReplyNeverACrash)
{
    // No predicate is needed here: every case expects the same shape of refusal.
    struct Case
    {
        const char *name;
        const char *endpoint;
        Fields fields;
    };
    // Sign is replaced with the md5() of a different string, so it has the normal form but does
    // not match the request.
    Fields badSign = signedRequest("getHomeAd", {});
    badSign["Sign"] = md5("getHomeAdu-test2");
    Fields upperSign = signedRequest("getHomeAd", {});
    // The same signature in capital letters must be refused, which shows that the signature
    // comparison is not case-insensitive.
    std::transform(upperSign["Sign"].begin(), upperSign["Sign"].end(), upperSign["Sign"].begin(), ::toupper);
    Fields noSign = signedRequest("getHomeAd", {});
    noSign.erase("Sign");
    // The adjacent literals join into one string made of the method and a user id. getUid must
    // refuse a signature built that way.
    Fields uidSignedGetUid = signedRequest("getUid", {});
    uidSignedGetUid["Sign"] = md5("getUid"
                                  "u-test"
                                  "1");
    // Uid is covered by the signature, so changing it after signing invalidates the request.
    Fields changedUid = signedRequest("getNotice", {});
    changedUid["Uid"] = "someone-else";
    Fields noUid = signedRequest("getNotice", {});
    noUid.erase("Uid");
    // The cases cover the signature, the user id, the method and its endpoint, missing kind
    // fields, unknown ids, bad page values, search and favourite types, and a body with no fields
    // at all.
    const std::vector<Case> cases = {
        {"wrong signature", "recommend", badSign},
        {"upper-case signature", "recommend", upperSign},
        {"missing signature", "recommend", noSign},
        {"getUid signed with a user id", "user", uidSignedGetUid},
        {"user id changed after signing", "other", changedUid},
        {"missing user id", "other", noUid},
        {"unknown method", "other", signedRequest("getEverything", {})},
        {"missing method", "other",
         [] {
             // Without Method, the server cannot tell which kind is being asked for.
             Fields f = signedRequest("getNotice", {});
             f.erase("Method");
             return f;
         }()},
        {"method on the wrong endpoint", "user", signedRequest("getHomeAd", {})},
        {"getClass on the user endpoint", "user", signedRequest("getClass", {})},
        {"missing kind field", "recommend", signedRequest("getVideoDetail", {{"Id", "1001"}})},
        {"getVideoList with only a page", "class", signedRequest("getVideoList", {{"Page", "1"}})},
        {"unknown title", "recommend", signedRequest("getVideoDetail", {{"Id", "999999"}, {"Type", "0"}})},
        {"page zero", "recommend", signedRequest("getMoreVideo", {{"Type", "1"}, {"Page", "0"}})},
        {"page not a number", "recommend", signedRequest("getMoreVideo", {{"Type", "1"}, {"Page", "2x"}})},
        {"negative page", "user", signedRequest("getCollectedVideo", {{"Page", "-1"}})},
        {"unknown search type", "user",
         signedRequest("search", {{"Key", "a"}, {"Type", "7"}, {"VideoType", "7"}, {"Page", "1"}})},
        {"favourite of an unknown title", "user",
         signedRequest("getScoreCollect", {{"VideoId", "1001,nope"}, {"ThirdType", "0,0"}, {"Type", "1"}})},
        {"favourite with an unknown type", "user",
         signedRequest("getScoreCollect", {{"VideoId", "1001"}, {"ThirdType", "0"}, {"Type", "2"}})},
        {"unknown channel", "zhibo", signedRequest("getZhiBoDetail", {{"Id", "99"}})},
        {"empty body", "other", {}},
    };
    // Each case posts fields that were built beforehand, so the damaged signatures and missing
    // fields reach the server as prepared.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = client->post(c.endpoint, c.fields);
        // Refusals still come back as HTTP 200. The failure is carried inside the envelope.
        EXPECT_EQ(answer.status, 200);
        ASSERT_FALSE(answer.envelope.isEmpty());
        // IsPost is compared as the JSON boolean false, which differs from the text "0" produced
        // by one of the fault switches.
        EXPECT_EQ(answer.envelope.value("IsPost"), QJsonValue(false));
        EXPECT_FALSE(answer.error().empty());
    }
    // A failed favourite change changed nothing.
    EXPECT_FALSE(client->call("recommend", "isCollect", {{"Id", "1001"}, {"ThirdType", "0"}}).isPost());
    // A GET on an endpoint is refused the same way, and the service still answers afterwards.
    auto get = client->get("/TundraStage/API/user");
    // An empty result means no HTTP reply came back at all.
    ASSERT_TRUE(get);
    // value_or("") turns a decryption failure into empty text, which parses to an empty object.
    // Its IsPost is then undefined rather than false, so the check still fails.
    EXPECT_EQ(
        QJsonDocument::fromJson(QByteArray::fromStdString(desDecrypt(get->body).value_or(""))).object().value("IsPost"),
        QJsonValue(false));
    // The refusals above must not leave the service unable to answer a valid request.
    EXPECT_TRUE(client->call("other", "getNotice").isPost());
}

// Only the method, the user id and the system field are signed. Any other field can be changed
// after signing.
TEST_F(ServiceRequests, SignatureCoversOnlyMethodUserAndSystem)
{
    // Changing any other field after signing keeps the request valid.
    Fields fields = signedRequest("getMoreVideo", {{"Type", "1"}, {"Page", "1"}});
    // Page and Package are changed after signing, and the request is still accepted.
    fields["Page"] = "2";
    fields["Package"] = "other.package";
    EXPECT_TRUE(client->post("recommend", fields).isPost());
    // Percent-encoded Chinese text and reserved characters arrive intact.
    client->call("other", "advice", {{"Content", "画面卡顿 & 声音=无？100%"}});
    // requests().back() is the last request the server recorded, which is the advice call just
    // made.
    EXPECT_EQ(server->requests().back().fields.at("Content"), "画面卡顿 & 声音=无？100%");
}

TEST_F(ServiceRequests, RepliesDecryptWithTheKeyAndIvSettings)
{
    // The default pair is checked by every other test; here the settings override it.
    server.reset();
    const char *key = "c2V0dGluZzE="; // "setting1"
    const char *iv = "aXZpdml2aXY="; // "iviviviv"
    ::setenv("CORVANTA_DES_KEY", key, 1);
    ::setenv("CORVANTA_DES_IV", iv, 1);
    startService({});
    // Even a refused GET sends back an encrypted envelope, which gives this test a body to
    // decrypt.
    auto result = client->get("/TundraStage/API/other");
    ::unsetenv("CORVANTA_DES_KEY");
    ::unsetenv("CORVANTA_DES_IV");
    ASSERT_TRUE(result);
    // Once the settings are in force, the default key and IV no longer produce a JSON object.
    EXPECT_FALSE(QJsonDocument::fromJson(QByteArray::fromStdString(desDecrypt(result->body).value_or(""))).isObject());
    // The three-argument form decrypts with the base64 key and IV that were given to the server.
    const auto plain = desDecrypt(result->body, key, iv);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(*plain)).isObject());

    // A malformed setting stops the start and names the setting, never its value.
    ::setenv("CORVANTA_DES_KEY", "c2hvcnQ=", 1);
    // Built after the malformed key was set, so its start reads that key.
    CatalogueServer broken;
    // start() returns -1 on failure; on success it returns the port, as the restart in a later
    // test relies on.
    EXPECT_EQ(broken.start(), -1);
    ::unsetenv("CORVANTA_DES_KEY");
    // The error message names the variable but never repeats its value.
    EXPECT_NE(broken.lastError().find("CORVANTA_DES_KEY"), std::string::npos);
    EXPECT_EQ(broken.lastError().find("c2hvcnQ="), std::string::npos);
}

// Paging is checked on the first home section, whose size is stated in the comment below.
TEST_F(ServiceRequests, PagesHoldTwelveItemsAndAPagePastTheEndIsEmpty)
{
    struct Case
    {
        const char *page;
        int items;
    };
    // The first home section lists all 34 titles.
    for (const Case &c : {Case {"1", 12}, Case {"3", 10}, Case {"4", 0}, Case {"99999999999999999999", 0}}) {
        SCOPED_TRACE(c.page);
        const Answer answer = client->call("recommend", "getMoreVideo", {{"Type", "1"}, {"Page", c.page}});
        EXPECT_TRUE(answer.isPost());
        EXPECT_EQ(answer.list().size(), c.items);
    }
    // Pages do not overlap.
    const QJsonArray first = client->call("recommend", "getMoreVideo", {{"Type", "1"}, {"Page", "1"}}).list();
    const QJsonArray second = client->call("recommend", "getMoreVideo", {{"Type", "1"}, {"Page", "2"}}).list();
    for (const QJsonValue &item : second)
        EXPECT_FALSE(first.contains(item));
}

TEST_F(ServiceRequests, SearchTypesLookInDifferentPlacesAndPage)
{
    struct Case
    {
        const char *key;
        const char *type;
        const char *page;
        int items;
    };
    // Type and VideoType get the same value. Type 0 searches names and category names, 1 searches
    // main actors, and 2 searches descriptions. The actor search returns 12, 12 and 4 items over
    // three pages, 28 in all. An unknown title or an empty key still succeeds, with an empty list.
    const std::vector<Case> cases = {
        {"星河", "0", "1", 6}, // names
        {"综艺", "0", "1", 5}, // category names: the variety titles
        {"演员", "1", "1", 12}, // main actors, over three pages
        {"演员", "1", "3", 4},           {"坚持", "2", "1", 12}, // descriptions
        {"没有这样的片子", "0", "1", 0}, {"", "0", "1", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " type " + c.type + " page " + c.page);
        const Answer answer = client->call("user", "search",
                                           {{"Key", c.key}, {"Type", c.type}, {"VideoType", c.type}, {"Page", c.page}});
        EXPECT_TRUE(answer.isPost());
        EXPECT_EQ(answer.list().size(), c.items);
    }
    // Suggestions match by prefix: both titles that begin with "长" are listed, and "都市微光", which
    // does not, is left out.
    const QJsonArray suggestions = client->call("user", "suggestSearch", {{"Key", "长"}, {"Page", "1"}}).list();
    EXPECT_TRUE(suggestions.contains(QJsonValue("长河往事")));
    EXPECT_TRUE(suggestions.contains(QJsonValue("长街烟火")));
    EXPECT_FALSE(suggestions.contains(QJsonValue("都市微光")));
}

TEST_F(ServiceRequests, FavouritesAreKeptPerUser)
{
    // The last argument is the user id that the request is signed and sent with.
    auto isFavourite = [&](const char *id, const char *uid) {
        return client->call("recommend", "isCollect", {{"Id", id}, {"ThirdType", "0"}}, uid).isPost();
    };
    // Type 1 adds the listed ids to the favourites and Type 0 removes them. ThirdType carries one
    // comma-separated entry per id.
    auto change = [&](const char *ids, const char *type, const char *uid) {
        return client->call("user", "getScoreCollect", {{"VideoId", ids}, {"ThirdType", "0,1,0"}, {"Type", type}}, uid)
            .isPost();
    };
    // Favourites are kept per user: an addition for alice leaves bob's list unchanged.
    ASSERT_TRUE(change("1001,2004,1003", "1", "alice"));
    EXPECT_TRUE(isFavourite("2004", "alice"));
    EXPECT_FALSE(isFavourite("2004", "bob"));
    // Removing 2004 and 1003 leaves alice with 1001 only.
    ASSERT_TRUE(change("2004,1003", "0", "alice"));
    EXPECT_FALSE(isFavourite("2004", "alice"));
    EXPECT_TRUE(isFavourite("1001", "alice"));
    // After 2001 is added and 1001 is added again, the list reads 1001 then 2001. Newest comes
    // first, and the repeated id moves to the front without appearing twice, as the size of 2
    // shows.
    ASSERT_TRUE(change("2001", "1", "alice"));
    ASSERT_TRUE(change("1001", "1", "alice")); // adding again moves it to the front, once
    const QJsonArray list = client->call("user", "getCollectedVideo", {{"Page", "1"}}, "alice").list();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).toObject().value("Id").toString(), "1001");
    EXPECT_EQ(list.at(1).toObject().value("Id").toString(), "2001");
    // bob never added anything, so his list is empty.
    EXPECT_TRUE(client->call("user", "getCollectedVideo", {{"Page", "1"}}, "bob").list().isEmpty());
}

TEST_F(ServiceRequests, FavouritesSurviveARestartWithAStateFolder)
{
    // The folder name includes the process id, so concurrent test processes do not share one state
    // folder.
    const std::string stateDir = ::testing::TempDir() + "corvanta-state-" + std::to_string(::getpid());
    std::filesystem::create_directories(stateDir);
    CatalogueServer::Options options;
    options.stateDir = stateDir;
    server.reset();
    // The first server is started with the state folder and records the favourite there.
    startService(options);
    ASSERT_TRUE(
        client->call("user", "getScoreCollect", {{"VideoId", "1004"}, {"ThirdType", "0"}, {"Type", "1"}}).isPost());
    // A second server on the same folder must read the favourite back, not start empty.
    server.reset();
    startService(options);
    EXPECT_TRUE(client->call("recommend", "isCollect", {{"Id", "1004"}, {"ThirdType", "0"}}).isPost());
    std::filesystem::remove_all(stateDir);
}

TEST_F(ServiceRequests, ALiveChannelCanNameAnotherStreamOrNone)
{
    // A catalogue whose channel 12 names an address of its own and whose channel 13 is off the air.
    const std::string dataDir = ::testing::TempDir() + "corvanta-live-data-" + std::to_string(::getpid());
    // A copy of the bundled catalogue is edited and written to a separate data folder, so the
    // bundled file is left untouched.
    std::filesystem::create_directories(dataDir);
    QFile bundled(QString::fromStdString(bundledDataDir() + "/catalogue.json"));
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(bundled.readAll()).object();
    QJsonObject live = root.value("live").toObject();
    QJsonObject channels = live.value("channels").toObject();
    // The channels of category 1 are an array; according to the comment above, entries 1 and 2 are
    // channels 12 and 13.
    QJsonArray first = channels.value("1").toArray();
    QJsonObject other = first.at(1).toObject(), off = first.at(2).toObject();
    // A non-empty Stream gives the channel its own address, and an empty Stream takes it off the
    // air.
    other.insert("Stream", "rtmp://127.0.0.1/live/12");
    off.insert("Stream", "");
    // Qt JSON containers hand out copies, so every edited level has to be written back, all the
    // way up to the root object.
    first.replace(1, other);
    first.replace(2, off);
    channels.insert("1", first);
    live.insert("channels", channels);
    root.insert("live", live);
    QFile written(QString::fromStdString(dataDir + "/catalogue.json"));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(QJsonDocument(root).toJson());
    written.close();
    CatalogueServer::Options options;
    options.dataDir = dataDir;
    server.reset();
    // The server is restarted on the edited folder so that the changed catalogue is loaded.
    startService(options);

    const auto urls = [&](const char *id) {
        return client->call("zhibo", "getZhiBoDetail", {{"Id", id}}).data().value("ZhiboUrl").toArray();
    };
    // Channel 11 has no Stream entry, so its address is built under the server's own base URL.
    EXPECT_EQ(urls("11").at(0).toObject().value("Url").toString().toStdString(),
              server->baseUrl() + "/TundraStage/live/11/index.m3u8");
    EXPECT_EQ(urls("12").at(0).toObject().value("Url").toString(), "rtmp://127.0.0.1/live/12");
    // The channel with an empty Stream yields no address at all.
    EXPECT_TRUE(urls("13").isEmpty());
    // The list shows the channels without the stream entry.
    for (const QJsonValue &channel : client->call("zhibo", "getZhiBoList", {{"Id", "1"}}).list())
        EXPECT_FALSE(channel.toObject().contains("Stream"));
    std::filesystem::remove_all(dataDir);
}

TEST_F(ServiceRequests, UidIsStablePerDeviceAndSettingsCanBeChanged)
{
    auto uidOf = [&](const char *device) {
        // The Device field determines the Uid: the same device gets the same id, and a different
        // device gets a different one.
        return client->call("user", "getUid", {{"Device", device}}).data().value("Uid").toString();
    };
    const QString first = uidOf("AAAA-1");
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(uidOf("AAAA-1"), first);
    EXPECT_NE(uidOf("BBBB-2"), first);

    // A getUid call without Device still returns the start-up settings.
    const QJsonObject settings = client->call("user", "getUid").data();
    EXPECT_EQ(settings.value("IOSDownLoad").toString(), "1");
    EXPECT_EQ(settings.value("CommentUrl").toString().toStdString(), server->baseUrl() + "/TundraStage/store/app.html");
    // Setting changes apply to the next request without a restart.
    server->setSetting("IOSDownLoad", "0");
    server->setSetting("CommentUrl", "");
    const QJsonObject changed = client->call("user", "getUid").data();
    EXPECT_EQ(changed.value("IOSDownLoad").toString(), "0");
    EXPECT_EQ(changed.value("CommentUrl").toString(), "");
    EXPECT_TRUE(changed.contains("CommentUrl")); // empty, not absent
    // Removing a setting drops its key from the reply, which differs from setting it to an empty
    // value.
    server->removeSetting("IOSDownLoad");
    EXPECT_FALSE(client->call("user", "getUid").data().contains("IOSDownLoad"));
}

TEST_F(ServiceRequests, FaultSwitchesChangeOnlyTheirMethod)
{
    // Each fault is keyed by method name. The second member is the duration used by the Slow fault
    // and stays empty here; the third is the content type to send.
    server->setFault("getClass", {FaultKind::WrongContentType, {}, "text/html; charset=utf-8"});
    server->setFault("getHomeAd", {FaultKind::ErrorPage500});
    server->setFault("getNotice", {FaultKind::Undecodable});
    server->setFault("getHotSearch", {FaultKind::IsPostFalse});
    server->setFault("getAdList", {FaultKind::IsPostZeroText});

    // A fault applies on every endpoint that knows the method.
    for (const char *endpoint : {"class", "zhibo"}) {
        const Answer wrongType = client->call(endpoint, "getClass");
        EXPECT_EQ(wrongType.contentType, "text/html; charset=utf-8");
        EXPECT_TRUE(wrongType.isPost()); // the body itself is a proper reply
    }
    const Answer errorPage = client->call("recommend", "getHomeAd");
    EXPECT_EQ(errorPage.status, 500);
    // rfind with position 0 can only match at the start, so this tests that the content type
    // begins with text/html.
    EXPECT_EQ(errorPage.contentType.rfind("text/html", 0), 0u);
    EXPECT_NE(errorPage.body.find("<html>"), std::string::npos);

    const Answer undecodable = client->call("other", "getNotice");
    EXPECT_EQ(undecodable.status, 200);
    EXPECT_EQ(undecodable.contentType, "text/plain; charset=utf-8");
    // The status and content type look normal, but the body does not decrypt.
    EXPECT_FALSE(desDecrypt(undecodable.body).has_value());

    const Answer refused = client->call("user", "getHotSearch");
    // A boolean false with an error message, as an ordinary refusal has.
    EXPECT_EQ(refused.envelope.value("IsPost"), QJsonValue(false));
    EXPECT_FALSE(refused.error().empty());

    const Answer zeroText = client->call("recommend", "getAdList");
    // Here IsPost is the text "0" instead of a boolean, and an error message is still present.
    EXPECT_EQ(zeroText.envelope.value("IsPost"), QJsonValue("0"));
    EXPECT_FALSE(zeroText.error().empty());

    // A method without a fault still answers normally. clearFaults then removes every switch at
    // once.
    EXPECT_TRUE(client->call("recommend", "getHomeType").isPost()); // untouched method
    server->clearFaults();
    EXPECT_TRUE(client->call("recommend", "getHomeAd").isPost());
    EXPECT_TRUE(client->call("recommend", "getAdList").isPost());
}

TEST_F(ServiceRequests, SlowAnswerBlocksNothingElseAndEndsWhenTheServerStops)
{
    // A one-hour delay, which stop() has to cut short.
    server->setFault("getHomeAd", {FaultKind::Slow, std::chrono::hours(1)});
    const int port = server->port();
    // The slow call runs on its own thread with its own ServiceClient on the same port, so the
    // fixture's client is not shared between threads.
    auto slow = std::async(std::launch::async, [port] { return ServiceClient(port).call("recommend", "getHomeAd"); });
    // Waits until the slow request has been recorded, so the calls that follow overlap with the
    // held request.
    while (server->requests().empty())
        std::this_thread::yield();
    // Other requests go on meanwhile.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(client->call("recommend", "getHomeType").isPost());
    // After ten other answers, the slow call is still pending.
    EXPECT_EQ(slow.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    server->stop(); // returns without waiting out the hour
    // The interrupted call gets no reply, which shows up as an empty envelope.
    EXPECT_TRUE(slow.get().envelope.isEmpty());

    // A short delay answers normally once it has passed.
    ASSERT_GT(server->start(), 0);
    server->setFault("getNotice", {FaultKind::Slow, std::chrono::milliseconds(1)});
    EXPECT_TRUE(ServiceClient(server->port()).call("other", "getNotice").isPost());
}

// A client that keeps a connection open without finishing its request must not hold stop()
// until the read deadline; the connection is closed at once.
TEST_F(ServiceRequests, StopClosesConnectionsThatAreStillBeingRead)
{
    // The time is taken before the connections open, so the bound below covers the whole test.
    const auto opened = std::chrono::steady_clock::now();
    std::vector<int> connections;
    // The three stalled connections send nothing, half a request line, and full headers that
    // declare a 100-byte body of which only 7 bytes are sent.
    for (const char *sent :
         {"", "POST /TundraStage/API/recom", // nothing, half a request line
          "POST /TundraStage/API/recommend HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nMethod="}) {
        // openConnection returns a socket descriptor, and a negative value on failure.
        connections.push_back(openConnection(server->port(), sent));
        ASSERT_GE(connections.back(), 0);
    }
    // Accepted in order: an answer to a later connection means the earlier ones are open on the
    // service's side, waiting for the rest of their requests or being read.
    EXPECT_TRUE(client->call("recommend", "getHomeType").isPost());

    server->stop();
    // stop() must finish before a single read deadline has passed since the connections were
    // opened.
    EXPECT_LT(std::chrono::steady_clock::now() - opened, GuardedServer::kReadDeadline);
    for (const int fd : connections) {
        // A 10-second receive limit keeps a connection that was left open from hanging the test.
        timeval limit {10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char byte;
        EXPECT_LE(::recv(fd, &byte, 1, 0), 0) << "the connection is closed, with no answer";
        ::close(fd);
    }
}

TEST_F(ServiceRequests, StartReportsABusyPortAndAMissingCatalogue)
{
    CatalogueServer second;
    // The port is already taken by the fixture's server, so start fails with -1 and an error
    // message.
    EXPECT_EQ(second.start(server->port()), -1);
    EXPECT_FALSE(second.lastError().empty());
    CatalogueServer::Options options;
    // A data folder that does not exist makes start fail, with an error that names catalogue.json.
    options.dataDir = ::testing::TempDir() + "no-such-catalogue";
    CatalogueServer empty(options);
    EXPECT_EQ(empty.start(), -1);
    EXPECT_NE(empty.lastError().find("catalogue.json"), std::string::npos);
    EXPECT_TRUE(client->call("other", "getNotice").isPost()); // the first one is untouched
}

TEST_F(ServiceRequests, TestControlOverHttp)
{
    // Without testControl, the control routes answer 404.
    httplib::Client plain("127.0.0.1", server->port());
    EXPECT_EQ(plain.Get("/__control/requests")->status, 404); // off by default

    CatalogueServer::Options options;
    options.testControl = true;
    server.reset();
    startService(options);
    httplib::Client control("127.0.0.1", server->port());
    // Control requests are sent as URL-encoded form bodies built by formBody.
    auto form = [](const Fields &fields) { return formBody(fields); };
    const char *formType = "application/x-www-form-urlencoded";

    ASSERT_EQ(
        control.Post("/__control/fault", form({{"Method", "getNotice"}, {"Kind", "IsPostFalse"}}), formType)->status,
        200);
    // A fault kind is given by its name. An unknown name is refused with 400 and sets nothing.
    EXPECT_EQ(control.Post("/__control/fault", form({{"Method", "getNotice"}, {"Kind", "Nonsense"}}), formType)->status,
              400);
    ASSERT_EQ(control.Post("/__control/setting", form({{"Key", "IOSDownLoad"}, {"Value", "0"}}), formType)->status,
              200);
    EXPECT_FALSE(client->call("other", "getNotice").isPost());
    EXPECT_EQ(client->call("user", "getUid").data().value("IOSDownLoad").toString(), "0");

    // Only the two service calls since the restart are listed, so requests to the control routes
    // are not recorded.
    const QJsonArray seen
        = QJsonDocument::fromJson(QByteArray::fromStdString(control.Get("/__control/requests")->body)).array();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0).toObject().value("endpoint").toString(), "other");
    EXPECT_EQ(seen.at(0).toObject().value("fields").toObject().value("Method").toString(), "getNotice");

    // A setting request without Value removes the key.
    ASSERT_EQ(control.Post("/__control/setting", form({{"Key", "ShareUrl"}}), formType)->status, 200);
    EXPECT_FALSE(client->call("user", "getUid").data().contains("ShareUrl"));
    // reset clears the faults and the settings and also the recorded requests. Five service calls
    // were made since the restart, but only the two made after the reset remain.
    ASSERT_EQ(control.Post("/__control/reset", "", formType)->status, 200);
    EXPECT_TRUE(client->call("other", "getNotice").isPost());
    const QJsonObject settings = client->call("user", "getUid").data();
    EXPECT_EQ(settings.value("IOSDownLoad").toString(), "1");
    EXPECT_TRUE(settings.contains("ShareUrl"));
    EXPECT_EQ(server->requests().size(), 2u);
}

} // namespace
} // namespace corvanta::server::test
