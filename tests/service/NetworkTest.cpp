#include "tests/service/RequestKinds.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TitleRecordText.h"

#include "components/http/HttpClient.h"
#include "components/http/TransportErrorText.h"
#include "server/CatalogueServer.h"
#include "service/KVRNetInterface.h"
#include "service/ServiceConfig.h"
#include "service/TextUtilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <memory>
#include <thread>

using corvanta::server::CatalogueServer;
using corvanta::server::Fault;
using corvanta::server::FaultKind;
using testsupport::waitUntil;

namespace {

struct Outcome
{
    int calls = 0;
    bool ok = false;
    QJsonObject reply;
    OptionalText message;
    bool onMainThread = true;

    KVRCompletion completion()
    {
        return [this](bool success, const QJsonObject &r, const OptionalText &m) {
            ++calls;
            ok = success;
            reply = r;
            message = m;
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
};

class ServiceNetwork : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(server.start(0), 0) << server.lastError();
        qputenv("CORVANTA_SERVICE", QByteArray::fromStdString(server.baseUrl()));
        client = KVRNetInterface::startInterface();
    }
    void TearDown() override { qunsetenv("CORVANTA_SERVICE"); }

    // Sends getNotice and waits for its completion.
    Outcome notice()
    {
        Outcome outcome;
        client->getNoticeWithUid(QStringLiteral("U1"), QStringLiteral("1"),
                                 requestkinds::objectOf<KVRNotice>(outcome.completion()));
        EXPECT_TRUE(waitUntil([&] { return outcome.calls > 0; }));
        return outcome;
    }

    CatalogueServer server;
    KVRNetInterface *client = nullptr;
};

std::map<std::string, std::string> asStd(const KVRParameters &parameters)
{
    std::map<std::string, std::string> fields;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        fields[it.key().toStdString()] = it.value().toStdString();
    return fields;
}

TEST_F(ServiceNetwork, EveryRequestKindReachesItsEndpointWithItsFields)
{
    const auto &kinds = requestkinds::all();
    std::vector<Outcome> outcomes(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        server.clearRequests();
        requestkinds::Args args;
        for (size_t a = 0; a < kinds[i].argumentFields.size(); ++a)
            args << QStringLiteral("%1 中&=+/?%2").arg(a).arg(i);
        kinds[i].request(client, args, outcomes[i].completion());
        ASSERT_TRUE(waitUntil([&] { return outcomes[i].calls > 0; })) << kinds[i].method;
        const auto received = server.requests();
        ASSERT_EQ(received.size(), 1u) << kinds[i].method;
        EXPECT_EQ(received[0].endpoint, kinds[i].endpoint) << kinds[i].method;
        EXPECT_EQ(received[0].fields, asStd(kinds[i].build(args))) << kinds[i].method;
        EXPECT_EQ(received[0].fields.at("Method"), kinds[i].method);
    }
    QCoreApplication::processEvents();
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(outcomes[i].calls, 1) << kinds[i].method;
        EXPECT_TRUE(outcomes[i].onMainThread) << kinds[i].method;
    }
}

TEST_F(ServiceNetwork, SignedRequestsAreAnswered)
{
    const OptionalText device = TextUtilities::DeviceIdentifier();
    Outcome uid;
    client->getUserWithDevice(device.value_or(QString()), QStringLiteral("1"), uid.completion());
    ASSERT_TRUE(waitUntil([&] { return uid.calls > 0; }));
    ASSERT_TRUE(uid.ok);
    EXPECT_EQ(uid.message, std::nullopt); // no message on success
    EXPECT_TRUE(uid.reply.value(QStringLiteral("Data")).toObject().contains(QStringLiteral("Uid")));
}

TEST_F(ServiceNetwork, CompletionValuesFollowTheReply)
{
    struct Case
    {
        const char *what;
        Fault fault;
        bool ok;
        OptionalText message;
        bool anyMessage;
    };
    Fault plainWithCharset {FaultKind::WrongContentType};
    plainWithCharset.contentType = "Text/Plain; charset=GBK";
    Fault json {FaultKind::WrongContentType};
    json.contentType = "application/json";
    const Case cases[] = {
        {"healthy", Fault {}, true, std::nullopt, false},
        {"content type with parameters", plainWithCharset, true, std::nullopt, false},
        {"IsPost false", Fault {FaultKind::IsPostFalse}, false, QStringLiteral("服务繁忙，请稍后再试"), false},
        {"IsPost \"0\"", Fault {FaultKind::IsPostZeroText}, false, QStringLiteral("服务繁忙，请稍后再试"), false},
        {"undecodable body", Fault {FaultKind::Undecodable}, false, std::nullopt, false},
        {"error page", Fault {FaultKind::ErrorPage500}, false, QStringLiteral("请求失败：内部服务器错误 (500)"), false},
        {"text/html", Fault {FaultKind::WrongContentType}, false,
         QStringLiteral("请求失败：不可接受的内容类型：text/html"), false},
        {"application/json", json, false, std::nullopt, true},
    };
    for (const Case &c : cases) {
        server.clearFaults();
        server.setFault("getNotice", c.fault);
        const Outcome outcome = notice();
        EXPECT_EQ(outcome.calls, 1) << c.what;
        EXPECT_EQ(outcome.ok, c.ok) << c.what;
        if (c.anyMessage) {
            EXPECT_FALSE(outcome.message.value_or(QString()).isEmpty()) << c.what;
        } else {
            EXPECT_EQ(outcome.message, c.message) << c.what;
        }
        if (c.ok) {
            EXPECT_TRUE(outcome.reply.contains(QStringLiteral("IsPost"))) << c.what; // the rest of the reply
        } else {
            EXPECT_TRUE(outcome.reply.isEmpty()) << c.what;
        }
    }
}

// The requests whose reply is a list of titles deliver records: the same as the records of the
// reply that the plain completion gets, once, on the main thread, never inside the call; the rest
// of the reply comes along without the list, and failures carry no titles.
TEST_F(ServiceNetwork, TitleListRequestsDeliverRecords)
{
    using Send = std::function<void(KVRNetInterface *, const KVRTitlesCompletion &, const KVRCompletion &)>;
    const QString u = QStringLiteral("U1"), s = QStringLiteral("1");
    const std::pair<const char *, Send> operations[] = {
        {"search",
         [&](auto *c, auto t, auto j) {
             c->getSearchWithUid(u, "电", "0", "0", s, "1", t),
                 requestkinds::plainRequest(c, KVRRequestKind::Search, {u, "电", "0", "0", s, "1"}, j);
         }},
        {"guessLike",
         [&](auto *c, auto t, auto j) { c->getGuessLikeWithUid(u, "", s, t), c->getGuessLikeWithUid(u, "", s, j); }},
        {"getCollectedVideo",
         [&](auto *c, auto t, auto j) {
             c->getCollectedVideoWithUid(u, s, "1", t),
                 requestkinds::plainRequest(c, KVRRequestKind::CollectedVideo, {u, s, "1"}, j);
         }},
        {"getMoreVideo",
         [&](auto *c, auto t, auto j) {
             c->getMoreVideoWithUid(u, "1", s, "1", t),
                 requestkinds::plainRequest(c, KVRRequestKind::MoreVideo, {u, "1", s, "1"}, j);
         }},
        {"getVideoList",
         [&](auto *c, auto t, auto j) {
             c->getVideoListWithUid(u, "1", "201", "2", s, t),
                 requestkinds::plainRequest(c, KVRRequestKind::VideoList, {u, "1", "201", "2", s}, j);
         }},
        {"getVideoList",
         [&](auto *c, auto t, auto j) {
             c->getClassVideoWithUid(u, "201", s, "1", t),
                 requestkinds::plainRequest(c, KVRRequestKind::ClassVideo, {u, "201", s, "1"}, j);
         }},
        {"getVideoList",
         [&](auto *c, auto t, auto j) {
             c->getHotStarsVideoWithUid(u, "1", s, "1", t),
                 requestkinds::plainRequest(c, KVRRequestKind::HotStarsVideo, {u, "1", s, "1"}, j);
         }},
        {"getIntersection",
         [&](auto *c, auto t, auto j) {
             c->getIntersectionWithUid(u, "2", s, t),
                 requestkinds::plainRequest(c, KVRRequestKind::Intersection, {u, "2", s}, j);
         }},
    };
    Outcome favourite;
    client->getScoreCollectWithUid(u, "1001", "0", "1", s, favourite.completion());
    ASSERT_TRUE(waitUntil([&] { return favourite.calls > 0; }));
    for (const auto &[method, send] : operations) {
        int calls = 0;
        bool ok = false, onMain = true;
        KVRTitleList titles;
        OptionalText message {QStringLiteral("unset")};
        Outcome plain;
        send(
            client,
            [&](bool success, const KVRTitleList &list, const OptionalText &m) {
                ++calls;
                ok = success;
                titles = list;
                message = m;
                onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
            },
            plain.completion());
        EXPECT_EQ(calls, 0) << method;
        ASSERT_TRUE(waitUntil([&] { return calls > 0 && plain.calls > 0; })) << method;
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1) << method;
        EXPECT_TRUE(onMain) << method;
        ASSERT_TRUE(ok && plain.ok) << method;
        EXPECT_EQ(message, std::nullopt) << method;
        const KVRTitleList expected = KVRTitleList::fromReply(plain.reply);
        EXPECT_FALSE(expected.titles.empty()) << method;
        EXPECT_EQ(testsupport::titleTexts(titles.titles), testsupport::titleTexts(expected.titles)) << method;
        EXPECT_EQ(titles.reply, expected.reply) << method;
        EXPECT_FALSE(titles.reply.value("Data").toObject().contains("data")) << method;
    }

    const std::pair<Fault, OptionalText> failures[] = {
        {Fault {FaultKind::IsPostFalse}, QStringLiteral("服务繁忙，请稍后再试")},
        {Fault {FaultKind::Undecodable}, std::nullopt},
    };
    for (const auto &[fault, expected] : failures) {
        server.clearFaults();
        server.setFault("getMoreVideo", fault);
        int calls = 0;
        bool ok = true;
        KVRTitleList titles;
        OptionalText message;
        client->getMoreVideoWithUid(u, "1", s, "1", [&](bool success, const KVRTitleList &list, const OptionalText &m) {
            ++calls;
            ok = success;
            titles = list;
            message = m;
        });
        ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
        EXPECT_FALSE(ok);
        EXPECT_EQ(message, expected);
        EXPECT_TRUE(titles.titles.empty() && titles.reply.isEmpty());
    }
}

TEST_F(ServiceNetwork, SendersReportTheirOwnSuccessMessage)
{
    Outcome outcome;
    client->postOtherRequestDataWith(KVRNetdata::NoticeWithUid(QStringLiteral("U"), QStringLiteral("1")),
                                     outcome.completion());
    ASSERT_TRUE(waitUntil([&] { return outcome.calls > 0; }));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, OptionalText(QStringLiteral("请求成功")));
}

TEST_F(ServiceNetwork, RefusedConnectionIsATransportFailure)
{
    CatalogueServer closed;
    const int port = closed.start(0);
    ASSERT_GT(port, 0);
    closed.stop();
    qputenv("CORVANTA_SERVICE", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    const Outcome outcome = notice();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, OptionalText(QStringLiteral("未能连接到服务器。")));
}

// Transport failures are described in the user's language, as the phone's network layer does.
TEST(TransportErrors, DescribedInChinese)
{
    struct Case
    {
        QNetworkReply::NetworkError error;
        const char *text;
    };
    const Case cases[] = {
        {QNetworkReply::ConnectionRefusedError, "未能连接到服务器。"},
        {QNetworkReply::TimeoutError, "请求超时。"},
        {QNetworkReply::HostNotFoundError, "未能找到使用指定主机名的服务器。"},
        {QNetworkReply::UnknownNetworkError, "似乎已断开与互联网的连接。"},
        {QNetworkReply::TemporaryNetworkFailureError, "似乎已断开与互联网的连接。"},
        {QNetworkReply::RemoteHostClosedError, "网络连接已中断。"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(components::transportErrorText(c.error), QString::fromUtf8(c.text)) << int(c.error);
    EXPECT_EQ(components::HttpClient::timeoutDescription(), QStringLiteral("请求超时。"));
    EXPECT_EQ(components::httpStatusErrorText(404), QStringLiteral("请求失败：未找到 (404)"));
    EXPECT_EQ(components::httpStatusErrorText(599), QStringLiteral("请求失败：服务器错误 (599)"));
    EXPECT_EQ(components::httpStatusErrorText(418), QStringLiteral("请求失败：客户端错误 (418)"));
}

TEST_F(ServiceNetwork, CancelAllEndsRunningRequests)
{
    Fault slow {FaultKind::Slow};
    slow.delay = std::chrono::milliseconds(5000);
    server.setFault("getNotice", slow);
    Outcome outcome;
    client->getNoticeWithUid(QStringLiteral("U"), QStringLiteral("1"),
                             requestkinds::objectOf<KVRNotice>(outcome.completion()));
    ASSERT_TRUE(waitUntil([&] { return !server.requests().empty(); }));
    client->cancelAll();
    ASSERT_TRUE(waitUntil([&] { return outcome.calls > 0; }, std::chrono::milliseconds(3000)));
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.has_value());
}

TEST(ServiceSettings, RequestTimeoutIsTenSecondsUnlessSetToAWholeNumberOfMilliseconds)
{
    using std::chrono::milliseconds;
    qunsetenv("CORVANTA_REQUEST_TIMEOUT_MS");
    EXPECT_EQ(ServiceConfig::requestTimeout(), std::chrono::seconds(10));
    const struct
    {
        const char *value;
        milliseconds expected;
    } cases[] = {
        {"1500", milliseconds(1500)},    {"1", milliseconds(1)},       {"600000", milliseconds(600000)},
        {"600001", milliseconds(10000)}, {"0", milliseconds(10000)},   {"-5", milliseconds(10000)},
        {"1.5", milliseconds(10000)},    {"ten", milliseconds(10000)}, {"", milliseconds(10000)},
    };
    for (const auto &c : cases) {
        qputenv("CORVANTA_REQUEST_TIMEOUT_MS", c.value);
        EXPECT_EQ(ServiceConfig::requestTimeout(), c.expected) << c.value;
    }
    qunsetenv("CORVANTA_REQUEST_TIMEOUT_MS");
}

TEST_F(ServiceNetwork, RequestsEndAtTheTimeoutWhateverTheServiceDoes)
{
    // A one-second deadline stands in for the ten seconds of a real run.
    qputenv("CORVANTA_REQUEST_TIMEOUT_MS", "1000");
    // The service answers long after the timeout, or sends its headers and then a byte every
    // fifth of a second (never silent long enough for a transfer timeout), so only the timeout
    // as a deadline for the whole exchange can end the request. How soon after the deadline the
    // client sees it depends on how loaded the machine is.
    Fault slow {FaultKind::Slow};
    slow.delay = std::chrono::seconds(60);
    Fault trickle {FaultKind::Trickle};
    trickle.delay = std::chrono::milliseconds(200);
    for (const Fault &fault : {slow, trickle}) {
        server.setFault("getNotice", fault);
        QElapsedTimer clock;
        clock.start();
        Outcome outcome;
        client->getNoticeWithUid(QStringLiteral("U"), QStringLiteral("1"),
                                 requestkinds::objectOf<KVRNotice>(outcome.completion()));
        ASSERT_TRUE(waitUntil([&] { return outcome.calls > 0; }, std::chrono::seconds(30)));
        // The deadline's timer may fire up to 5% early.
        EXPECT_GE(clock.elapsed(), 900) << int(fault.kind);
        EXPECT_LT(clock.elapsed(), 6000) << int(fault.kind);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, OptionalText(components::HttpClient::timeoutDescription())) << int(fault.kind);
    }
    qunsetenv("CORVANTA_REQUEST_TIMEOUT_MS");
}

// A small page server of our own: /page?type=<content type> answers a fixed body with
// that content type; /missing answers 404.
class PageServer
{
public:
    PageServer()
    {
        m_server.Get("/page", [](const httplib::Request &request, httplib::Response &response) {
            response.set_content("{\"page\":\"中文\"}", request.get_param_value("type").c_str());
        });
        m_server.set_keep_alive_max_count(1); // close after each answer, so stop() need not wait
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~PageServer()
    {
        m_server.stop();
        m_thread.join();
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

TEST(PageFetch, AcceptsExactlyItsContentTypes)
{
    PageServer pages;
    KVRNetInterface *client = KVRNetInterface::startInterface();
    struct Case
    {
        const char *type;
        bool accepted;
    };
    const Case cases[] = {
        {"text/html", true},        {"application/json", true},
        {"text/plain", true},       {"text/xml", true},
        {"text/h323", true},        {"text/asa", true},
        {"text/asp", true},         {"text/css", true},
        {"text/x-ms-odc", true},    {"text/vnd.rn-realtext", true},
        {"text/x-vcard", true},     {"text/html; charset=gbk", true},
        {"image/png", false},       {"application/octet-stream", false},
        {"text/javascript", false},
    };
    for (const Case &c : cases) {
        int calls = 0;
        bool ok = false;
        OptionalText page, message;
        client->getUrlWithUrl(pages.url(QStringLiteral("/page?type="))
                                  + QString::fromLatin1(QUrl::toPercentEncoding(c.type)),
                              [&](bool success, const OptionalText &p, const OptionalText &m) {
                                  ++calls;
                                  ok = success;
                                  page = p;
                                  message = m;
                              });
        ASSERT_TRUE(waitUntil([&] { return calls > 0; })) << c.type;
        EXPECT_EQ(ok, c.accepted) << c.type;
        if (c.accepted) {
            EXPECT_EQ(page, OptionalText(QStringLiteral("{\"page\":\"中文\"}"))) << c.type; // unparsed text
            EXPECT_EQ(message, OptionalText(QStringLiteral("请求成功"))) << c.type;
        } else {
            EXPECT_EQ(page, std::nullopt) << c.type;
            EXPECT_FALSE(message.value_or(QString()).isEmpty()) << c.type;
        }
    }

    int calls = 0;
    bool ok = true;
    client->getUrlWithUrl(pages.url(QStringLiteral("/missing")),
                          [&](bool success, const OptionalText &, const OptionalText &) {
                              ++calls;
                              ok = success;
                          });
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    EXPECT_FALSE(ok);
}

TEST(PageFetch, BlockingFetchServesBackgroundWorkOnly)
{
    PageServer pages;
    const QUrl url(pages.url(QStringLiteral("/page?type=text/plain")));
    components::HttpResponse onWorker;
    std::thread worker([&] { onWorker = components::HttpClient::fetchBlocking(url, {}); });
    worker.join();
    EXPECT_TRUE(onWorker.ok) << onWorker.errorString.toStdString();
    EXPECT_EQ(onWorker.body, QByteArray("{\"page\":\"中文\"}"));
#ifdef QT_NO_DEBUG
    const components::HttpResponse onMain = components::HttpClient::fetchBlocking(url, {});
    EXPECT_FALSE(onMain.ok);
#endif
}

} // namespace
