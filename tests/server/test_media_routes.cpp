// What the service serves besides the endpoints, and the sample catalogue behind the screens:
// the stepwise address exchange, video ranges, the live loop, pictures and information pages.

#include "tests/server/ServiceTestSupport.h"

#include <QFile>
#include <QSet>

#include <functional>
#include <map>

namespace corvanta::server::test {
namespace {

class MediaRoutes : public ServiceTest
{
protected:
    std::string videoFile(const char *name) const
    {
        QFile file(QString::fromStdString(bundledMediaDir() + "/video/" + name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    }

    // Runs the exchange as the application does; returns the playable address, or nothing when a
    // step fails. Counts the page fetches.
    std::optional<QString> resolve(const QString &markedUrl, int &pagesFetched)
    {
        const std::string url = markedUrl.toStdString();
        std::string step;
        std::string data;
        pagesFetched = 0;
        for (int guard = 0; guard < 10; ++guard) {
            const Answer answer = client->call("other", "getThirdVideoRequest",
                                               {{"Id", "e1"}, {"Url", url}, {"Step", step}, {"Data", data}});
            if (!answer.isPost())
                return std::nullopt;
            const int count = answer.data().value("Step").toString().toInt();
            auto page = client->get(pathOf(answer.data().value("Url").toString()));
            if (!page || page->status != 200)
                return std::nullopt;
            ++pagesFetched;
            data = page->body;
            if (count < 2) {
                const Answer parsed
                    = client->call("other", "parseVideoUrl", {{"Id", "e1"}, {"Url", url}, {"Data", data}});
                if (!parsed.isPost())
                    return std::nullopt;
                return parsed.data().value("Url").toString();
            }
            step = std::to_string(count - 1);
        }
        return std::nullopt;
    }

    // Every marked address of the detail of a title.
    QStringList markedAddresses(const char *titleId)
    {
        const Answer detail = client->call("recommend", "getVideoDetail", {{"Id", titleId}, {"Type", "0"}});
        QStringList marked;
        for (const QJsonValue &episode : detail.data().value("VideoDetailList").toArray())
            for (const QJsonValue &address : episode.toObject().value("Urls").toArray()) {
                const QString url = address.toObject().value("Url").toString();
                for (const QJsonValue &fragment : detail.envelope.value("Extra").toArray())
                    if (url.contains(fragment.toString()))
                        marked << url;
            }
        return marked;
    }
};

TEST_F(MediaRoutes, StepwiseExchangeTakesOneOrThreePasses)
{
    struct Case
    {
        const char *title;
        int passes;
    };
    for (const Case &c : {Case {"1005", 1}, Case {"1006", 3}}) {
        SCOPED_TRACE(c.title);
        const QStringList marked = markedAddresses(c.title);
        ASSERT_EQ(marked.size(), 1);
        server->clearRequests();
        int pages = 0;
        const auto playable = resolve(marked.front(), pages);
        ASSERT_TRUE(playable);
        EXPECT_EQ(pages, c.passes);
        auto video = client->get(pathOf(*playable));
        ASSERT_TRUE(video);
        EXPECT_EQ(video->status, 200);
        EXPECT_EQ(video->get_header_value("Content-Type"), "video/mp4");
        // Every request of the exchange carried the same Id and Url.
        for (const ReceivedRequest &request : server->requests()) {
            EXPECT_EQ(request.fields.at("Url"), marked.front().toStdString());
            EXPECT_EQ(request.fields.at("Id"), "e1");
        }
        EXPECT_EQ(server->requests().size(), static_cast<size_t>(c.passes + 1));

        // The address completed the way a relative address is completed runs the same exchange.
        const QString completed = QString::fromStdString(server->baseUrl()) + "/TundraStage" + marked.front();
        EXPECT_EQ(resolve(completed, pages), playable);
        EXPECT_EQ(pages, c.passes);
    }
}

TEST_F(MediaRoutes, ExchangeRefusesPagesThatWereNotFetched)
{
    const std::string url = markedAddresses("1006").front().toStdString();
    const Answer first
        = client->call("other", "getThirdVideoRequest", {{"Id", "e"}, {"Url", url}, {"Step", ""}, {"Data", ""}});
    ASSERT_EQ(first.data().value("Step").toString(), "3");
    const std::string page1 = client->get(pathOf(first.data().value("Url").toString()))->body;

    struct Case
    {
        const char *name;
        const char *method;
        Fields fields;
    };
    const std::vector<Case> cases = {
        {"altered page text", "getThirdVideoRequest", {{"Step", "2"}, {"Data", page1 + " "}}},
        {"skipping a step", "getThirdVideoRequest", {{"Step", "1"}, {"Data", page1}}},
        {"step beyond the count", "getThirdVideoRequest", {{"Step", "3"}, {"Data", page1}}},
        {"step not a number", "getThirdVideoRequest", {{"Step", "two"}, {"Data", page1}}},
        {"page text without a step", "getThirdVideoRequest", {{"Step", ""}, {"Data", page1}}},
        {"parsing after the first page only", "parseVideoUrl", {{"Data", page1}}},
        {"an address without an exchange", "parseVideoUrl", {{"Url", "/media/v01.mp4"}, {"Data", page1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fields fields = c.fields;
        fields.emplace("Id", "e");
        fields.emplace("Url", url);
        const Answer answer = client->call("other", c.method, fields);
        EXPECT_EQ(answer.envelope.value("IsPost"), QJsonValue(false));
        EXPECT_FALSE(answer.error().empty());
    }
    // The right text moves on.
    EXPECT_EQ(client->call("other", "getThirdVideoRequest", {{"Id", "e"}, {"Url", url}, {"Step", "2"}, {"Data", page1}})
                  .data()
                  .value("Step")
                  .toString(),
              "2");
}

TEST_F(MediaRoutes, VideoFilesAnswerRangeRequests)
{
    const std::string whole = videoFile("v01.mp4");
    ASSERT_GT(whole.size(), 10000u);
    struct Case
    {
        std::string range;
        size_t from;
        size_t length;
    };
    const std::vector<Case> cases = {
        {"bytes=0-99", 0, 100},
        {"bytes=5000-5999", 5000, 1000},
        {"bytes=" + std::to_string(whole.size() - 10) + "-", whole.size() - 10, 10},
        {"bytes=-16", whole.size() - 16, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range);
        auto result = client->get("/TundraStage/media/v01.mp4", {{"Range", c.range}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 206);
        EXPECT_EQ(result->body, whole.substr(c.from, c.length));
        EXPECT_EQ(result->get_header_value("Content-Range"),
                  "bytes " + std::to_string(c.from) + "-" + std::to_string(c.from + c.length - 1) + "/"
                      + std::to_string(whole.size()));
    }
    auto full = client->get("/TundraStage/media/v01.mp4");
    EXPECT_EQ(full->status, 200);
    EXPECT_EQ(full->body, whole);
    // Throttled sending delivers the same bytes, ranges included.
    auto slow = client->get("/TundraStage/media/v01.mp4?throttle=40000", {{"Range", "bytes=100-8099"}});
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->status, 206);
    EXPECT_EQ(slow->body, whole.substr(100, 8000));

    for (const char *path : {"/TundraStage/media/v09-missing.mp4", "/TundraStage/media/..%2Fdata%2Fcatalogue.json",
                             "/TundraStage/upload/poster/../../video/v01.mp4"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(client->get(path)->status, 404);
    }
}

TEST_F(MediaRoutes, LivePlaylistAdvancesWithTheClock)
{
    auto playlist = [&] { return client->get("/TundraStage/live/11/index.m3u8"); };
    auto sequenceOf = [](const std::string &text) {
        const auto at = text.find("#EXT-X-MEDIA-SEQUENCE:");
        return std::stoll(text.substr(at + 22));
    };
    nowSeconds = 1'800'000'000; // a multiple of 4 and of 12
    auto first = playlist();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("Content-Type"), "application/vnd.apple.mpegurl");
    EXPECT_EQ(first->body.rfind("#EXTM3U", 0), 0u);
    EXPECT_EQ(first->body.find("#EXT-X-ENDLIST"), std::string::npos);
    const long long sequence = sequenceOf(first->body);
    EXPECT_EQ(sequence, 1'800'000'000 / 4 - 2);

    nowSeconds += 3; // inside the same segment
    EXPECT_EQ(sequenceOf(playlist()->body), sequence);
    nowSeconds += 1;
    EXPECT_EQ(sequenceOf(playlist()->body), sequence + 1);
    nowSeconds += 36;
    const std::string later = playlist()->body;
    EXPECT_EQ(sequenceOf(later), sequence + 10);
    // Every listed segment is served; the window spans the point where the loop of three segments
    // starts again, and time and packet counters run on across it.
    std::string stream;
    for (long long s = sequence + 10; s < sequence + 13; ++s) {
        auto segment = client->get("/TundraStage/live/11/" + std::to_string(s) + ".ts");
        ASSERT_TRUE(segment);
        EXPECT_EQ(segment->status, 200);
        EXPECT_EQ(segment->get_header_value("Content-Type"), "video/mp2t");
        stream += segment->body;
    }
    ASSERT_EQ(stream.size() % 188, 0u);
    long long lastVideoTime = -1;
    int videoUnits = 0;
    std::map<int, int> counters;
    for (size_t at = 0; at < stream.size(); at += 188) {
        const auto *p = reinterpret_cast<const unsigned char *>(stream.data() + at);
        ASSERT_EQ(p[0], 0x47);
        const int pid = (p[1] & 0x1f) << 8 | p[2];
        if (p[3] & 0x10) { // payload: the counter goes up by one per packet of a stream
            const int counter = p[3] & 0x0f;
            if (counters.contains(pid)) {
                EXPECT_EQ(counter, (counters[pid] + 1) % 16) << "stream " << pid << " at byte " << at;
            }
            counters[pid] = counter;
        }
        const size_t payload = (p[3] & 0x20) ? 5 + p[4] : 4;
        const unsigned char *pes = p + payload;
        if ((p[1] & 0x40) && payload + 19 <= 188 && pes[0] == 0 && pes[1] == 0 && pes[2] == 1 && pes[3] == 0xe0) {
            const unsigned char *t = pes + ((pes[7] >> 6) == 3 ? 14 : 9); // DTS when present, else PTS
            using Ticks = long long;
            const Ticks time = (Ticks(t[0] >> 1) & 7) << 30 | Ticks(t[1]) << 22 | Ticks(t[2] >> 1) << 15
                | Ticks(t[3]) << 7 | Ticks(t[4] >> 1);
            EXPECT_GT(time, lastVideoTime) << "video unit " << videoUnits;
            lastVideoTime = time;
            ++videoUnits;
        }
    }
    EXPECT_EQ(videoUnits, 3 * 4 * 25);
    EXPECT_EQ(client->get("/TundraStage/live/99/index.m3u8")->status, 404);
}

TEST_F(MediaRoutes, ProgrammeGuideFollowsTheClock)
{
    nowSeconds = 1'800'000'000 + 10 * 60; // ten minutes into a half-hour slot
    const Answer detail = client->call("zhibo", "getZhiBoDetail", {{"Id", "12"}});
    const qint64 nowMs = nowSeconds * 1000;
    int onAir = 0;
    QString onAirName;
    for (const QJsonValue &entry : detail.data().value("ZhiboProgram").toArray()) {
        const QJsonObject programme = entry.toObject();
        ASSERT_TRUE(programme.value("Starttime").isDouble());
        if (programme.value("Starttime").toInteger() <= nowMs && nowMs <= programme.value("Endtime").toInteger()) {
            ++onAir;
            onAirName = programme.value("Name").toString();
        }
    }
    EXPECT_EQ(onAir, 1);
    EXPECT_EQ(detail.data().value("NowProgram").toString(), onAirName);
    // The channel list names the same programme.
    for (const QJsonValue &channel : client->call("zhibo", "getZhiBoList", {{"Id", "1"}}).list())
        if (channel.toObject().value("Id").toString() == "12") {
            EXPECT_EQ(channel.toObject().value("NowProgram").toString(), onAirName);
        }
    // Half an hour later another programme is on.
    nowSeconds += 30 * 60;
    EXPECT_NE(client->call("zhibo", "getZhiBoDetail", {{"Id", "12"}}).data().value("NowProgram").toString(), onAirName);
}

TEST_F(MediaRoutes, InformationAndStorePagesAreServed)
{
    for (const char *page : {"api_question_ios.jsp", "api_about_us_ios.jsp", "api_disclaimer_ios.jsp"}) {
        SCOPED_TRACE(page);
        auto result = client->get(std::string("/TundraStage/") + page + "?package=com.velto.zorplex%3Cb%3E");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(result->body.find("com.velto.zorplex&lt;b&gt;"), std::string::npos); // escaped, not markup
        EXPECT_EQ(result->body.find("<b>"), std::string::npos);
    }
    const QJsonObject settings = client->call("user", "getUid").data();
    for (const char *key : {"CommentUrl", "ShareUrl", "TuiGuang"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(client->get(pathOf(settings.value(key).toString()))->status, 200);
    }
}

// Walks every text of a JSON value.
void forEachText(const QJsonValue &value, const std::function<void(const QString &key, const QString &)> &visit,
                 const QString &key = {})
{
    if (value.isString())
        visit(key, value.toString());
    else if (value.isArray())
        for (const QJsonValue &item : value.toArray())
            forEachText(item, visit, key);
    else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            forEachText(it.value(), visit, it.key());
    }
}

TEST_F(MediaRoutes, EveryPictureAndPlayAddressOfTheCatalogueIsServed)
{
    QSet<QString> pictures;
    QSet<QString> plays;
    auto collect = [&](const QJsonValue &data) {
        forEachText(data, [&](const QString &key, const QString &text) {
            if (key == "Picture" || key == "Icon")
                pictures.insert(text);
            if (key == "Url" && text.endsWith(".mp4"))
                plays.insert(text);
        });
    };
    for (const char *method : {"getHomeAd", "getHomeType", "getAdList"})
        collect(client->call("recommend", method).data());
    collect(client->call("user", "getUserBanner").data());
    collect(client->call("class", "getClass").data());
    collect(client->call("zhibo", "getClass").data());
    collect(client->call("zhibo", "getZhiBoList", {{"Id", "1"}}).data());
    for (int page = 1; page <= 3; ++page)
        collect(client->call("recommend", "getMoreVideo", {{"Type", "1"}, {"Page", std::to_string(page)}}).data());
    for (const char *title : {"1001", "1002", "1003", "1004", "1005", "1006", "2001", "2002", "2003"})
        collect(client->call("recommend", "getVideoDetail", {{"Id", title}, {"Type", "0"}}).data());

    bool relative = false;
    bool absolute = false;
    for (const QString &picture : pictures) {
        if (picture.isEmpty())
            continue;
        SCOPED_TRACE(picture.toStdString());
        (picture.startsWith("http") ? absolute : relative) = true;
        auto result = client->get(pathOf(picture));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type").rfind("image/", 0), 0u);
    }
    EXPECT_TRUE(relative);
    EXPECT_TRUE(absolute);
    int missing = 0;
    for (const QString &play : plays) {
        SCOPED_TRACE(play.toStdString());
        EXPECT_TRUE(play.startsWith("/media/")); // stored play addresses are relative to the service
        missing += client->get(pathOf(play))->status == 404;
    }
    EXPECT_EQ(missing, 1); // exactly one source names a missing file
}

TEST_F(MediaRoutes, SampleCatalogueHasWhatTheScreensShow)
{
    const QJsonArray ads = client->call("recommend", "getHomeAd").list();
    QSet<int> linkTypes;
    for (const QJsonValue &ad : ads)
        linkTypes.insert(ad.toObject().value("LinkType").toInt());
    EXPECT_EQ(linkTypes, (QSet<int> {1, 2, 3}));
    // Params are escaped JSON text that parses once the backslashes before quotes are gone.
    const QString params = ads.at(2).toObject().value("Params").toString();
    EXPECT_TRUE(params.contains("\\\""));
    EXPECT_TRUE(QJsonDocument::fromJson(QString(params).replace("\\\"", "\"").toUtf8()).object().contains("id"));

    QSet<int> columns;
    QSet<bool> hasMore;
    QSet<QString> controls;
    bool welfare = false;
    for (const QJsonValue &value : client->call("recommend", "getHomeType").list()) {
        const QJsonObject section = value.toObject();
        columns.insert(section.value("Columns").toInt());
        hasMore.insert(section.value("HasMore").toBool());
        controls.insert(section.value("IosControl").toString());
        welfare |= section.value("Name").toString() == "内部福利";
        if (section.value("Name").toString() == "内部福利") {
            const std::string id = section.value("Id").toString().toStdString();
            EXPECT_FALSE(client->call("recommend", "getMoreVideo", {{"Type", id}, {"Page", "1"}}).list().isEmpty());
        }
    }
    EXPECT_EQ(columns, (QSet<int> {2, 3}));
    EXPECT_EQ(hasMore, (QSet<bool> {true, false}));
    EXPECT_TRUE(controls.contains("MoreAndMoreViewController"));
    EXPECT_TRUE(controls.contains("ClassDetailsViewController"));
    EXPECT_TRUE(welfare);

    QSet<QString> shares;
    for (int page = 1; page <= 3; ++page)
        for (const QJsonValue &title :
             client->call("recommend", "getMoreVideo", {{"Type", "1"}, {"Page", std::to_string(page)}}).list())
            shares.insert(title.toObject().contains("Share") ? title.toObject().value("Share").toString() : "absent");
    EXPECT_EQ(shares, (QSet<QString> {"absent", "0", "1", "2"}));

    struct TitleCase
    {
        const char *id;
        int episodes;
        const char *rootCategory;
    };
    for (const TitleCase &c : {TitleCase {"1001", 45, "电视剧"}, TitleCase {"1002", 21, "电视剧"},
                               TitleCase {"1003", 30, "综艺"}, TitleCase {"1004", 1, "电影"}}) {
        SCOPED_TRACE(c.id);
        const QJsonObject detail = client->call("recommend", "getVideoDetail", {{"Id", c.id}, {"Type", "0"}}).data();
        EXPECT_EQ(detail.value("VideoDetailList").toArray().size(), c.episodes);
        EXPECT_EQ(detail.value("VideoType").toObject().value("Parent").toObject().value("Name").toString(),
                  c.rootCategory);
    }
    QSet<int> sourceCounts;
    bool invalid = false;
    for (const char *id : {"1001", "1002", "2001", "2002", "2003"})
        for (const QJsonValue &episode : client->call("recommend", "getVideoDetail", {{"Id", id}, {"Type", "0"}})
                                             .data()
                                             .value("VideoDetailList")
                                             .toArray()) {
            const QJsonArray urls = episode.toObject().value("Urls").toArray();
            sourceCounts.insert(urls.size());
            for (const QJsonValue &url : urls)
                invalid |= url.toObject().value("Invalid").toString() == "1";
        }
    EXPECT_EQ(sourceCounts, (QSet<int> {1, 2, 3}));
    EXPECT_TRUE(invalid);

    // Categories: child categories and hot types point into the tree, topics list titles.
    const QJsonArray children = client->call("class", "getFirstChildType", {{"ParentId", "3"}}).list();
    ASSERT_FALSE(children.isEmpty());
    EXPECT_TRUE(children.at(0).toObject().value("Id").isDouble());
    const QString child = QString::number(children.at(0).toObject().value("Id").toInt());
    EXPECT_FALSE(
        client->call("class", "getVideoList", {{"Page", "1"}, {"VideoType", child.toStdString()}, {"Order", "1"}})
            .list()
            .isEmpty());
    EXPECT_FALSE(client->call("other", "getIntersection", {{"Id", "2"}}).list().isEmpty());
}

} // namespace
} // namespace corvanta::server::test
