/*
 * Tests the service client against a local CatalogueServer that can inject faults per method. The
 * tests cover whether each request kind reaches its endpoint with its fields, how faults turn into
 * completion values, title-list delivery, timeouts, cancellation and connection closing. They also
 * cover which content types page fetches accept and how the lazily loaded network module behaves.
 * The ServiceNetwork fixture starts a server on a free port for each test and points the service
 * address at it through the CORVANTA_SERVICE environment variable. Outcome and Completions record
 * what completions are handed, and tests wait for asynchronous results with waitUntil. Tests that
 * change environment variables unset them again, because later tests read the same variables.
 */
#include "tests/service/RequestKinds.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TitleRecordText.h"

#include "components/http/HttpClient.h"
#include "components/http/NetworkModule.h"
#include "components/http/TransportErrorText.h"
#include "server/CatalogueServer.h"
#include "service/KVRNetInterface.h"
#include "service/ServiceConfig.h"
#include "service/TextUtilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using corvanta::server::CatalogueServer;
using corvanta::server::Fault;
using corvanta::server::FaultKind;
using testsupport::waitUntil;

namespace {

// Records one completion's arguments. calls lets a test check for exactly one delivery.
// onMainThread stays true only if every delivery ran on the application's thread.
struct Outcome
{
    int calls = 0;
    bool ok = false;
    QJsonObject reply;
    OptionalText message;
    bool onMainThread = true;

    // The lambda captures this, so the Outcome must stay at the same address until the request has
    // finished.
    ReplyCompletion completion()
    {
        return [this](bool success, const QJsonObject &r, const OptionalText &m) {
            ++calls;
            ok = success;
            reply = r;
            message = m;
            // The value is ANDed with the previous one, so a single call from another thread makes
            // the flag false for good.
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
};

class ServiceNetwork : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 asks for any free port; start returns the port it bound, which must be greater
        // than zero.
        ASSERT_GT(server.start(0), 0) << server.lastError();
        // The service address comes from this variable. RefusedConnectionIsATransportFailure
        // changes it after the client exists and expects the new address to be used.
        qputenv("CORVANTA_SERVICE", QByteArray::fromStdString(server.baseUrl()));
        client = KVRNetInterface::startInterface();
    }
    // Cleared so that tests without the fixture do not pick up the address of a server that has
    // stopped.
    void TearDown() override { qunsetenv("CORVANTA_SERVICE"); }

    // Sends getNotice and waits for its completion.
    Outcome notice()
    {
        Outcome outcome;
        client->getNoticeWithUid(QStringLiteral("U1"), QStringLiteral("1"),
                                 requestkinds::objectOf<NoticeReply>(outcome.completion()));
        // Uses EXPECT rather than ASSERT because this helper returns a value. On timeout the
        // Outcome comes back with calls at 0, and the caller's checks fail.
        EXPECT_TRUE(waitUntil([&] { return outcome.calls > 0; }));
        return outcome;
    }

    CatalogueServer server;
    KVRNetInterface *client = nullptr;
};

// Turns the request parameters into the same std::map form as the fields the server recorded, so
// the two can be compared directly.
std::map<std::string, std::string> asStd(const RequestParameters &parameters)
{
    std::map<std::string, std::string> fields;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        fields[it.key().toStdString()] = it.value().toStdString();
    return fields;
}

// For each request kind, the server must receive exactly one request, at the kind's endpoint, with
// the fields that kind's build gives for the same arguments, including Method. Every completion
// must run exactly once and on the main thread.
TEST_F(ServiceNetwork, EveryRequestKindReachesItsEndpointWithItsFields)
{
    const auto &kinds = requestkinds::all();
    // Sized once and never resized, so the Outcome addresses captured by the completions stay
    // valid.
    std::vector<Outcome> outcomes(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        // Cleared for each kind, so received[0] is the request of this kind alone.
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
    // Runs pending events so that a late second delivery would show up before each count is
    // checked to be 1.
    QCoreApplication::processEvents();
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(outcomes[i].calls, 1) << kinds[i].method;
        EXPECT_TRUE(outcomes[i].onMainThread) << kinds[i].method;
    }
}

TEST_F(ServiceNetwork, SignedRequestsAreAnswered)
{
    // The identifier may be absent, in which case an empty string is sent.
    const OptionalText device = TextUtilities::DeviceIdentifier();
    Outcome uid;
    client->getUserWithDevice(device.value_or(QString()), QStringLiteral("1"), uid.completion());
    ASSERT_TRUE(waitUntil([&] { return uid.calls > 0; }));
    ASSERT_TRUE(uid.ok);
    EXPECT_EQ(uid.message, std::nullopt); // no message on success
    // A successful reply carries Data.Uid.
    EXPECT_TRUE(uid.reply.value(QStringLiteral("Data")).toObject().contains(QStringLiteral("Uid")));
}

// Each case injects one fault into getNotice and gives the expected success flag and message. A
// case with anyMessage set only requires some non-empty message, without fixing its text.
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
    // Mixed case and a charset parameter must still be accepted as plain text, so the content-type
    // check ignores case and parameters.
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
        // Clears the previous case's fault before this one is set.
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
        // On success the completion gets the whole reply; on failure it gets an empty object.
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
    using Send = std::function<void(KVRNetInterface *, const TitlesCompletion &, const ReplyCompletion &)>;
    // These two values are sent as the uid and the same field in every operation below.
    const QString u = QStringLiteral("U1"), s = QStringLiteral("1");
    // Each operation sends the same request twice: once with the titles completion and once with a
    // plain ReplyCompletion, joined by the comma operator. The records can then be compared with
    // TitleList::fromReply of the plain reply. guessLike reaches both forms through overloads of
    // the same method.
    const std::pair<const char *, Send> operations[] = {
        {"search",
         [&](auto *c, auto t, auto j) {
             c->getSearchWithUid(u, "电", "0", "0", s, "1", t),
                 requestkinds::plainRequest(c, RequestKind::Search, {u, "电", "0", "0", s, "1"}, j);
         }},
        {"guessLike",
         [&](auto *c, auto t, auto j) { c->getGuessLikeWithUid(u, "", s, t), c->getGuessLikeWithUid(u, "", s, j); }},
        {"getCollectedVideo",
         [&](auto *c, auto t, auto j) {
             c->getCollectedVideoWithUid(u, s, "1", t),
                 requestkinds::plainRequest(c, RequestKind::CollectedVideo, {u, s, "1"}, j);
         }},
        {"getMoreVideo",
         [&](auto *c, auto t, auto j) {
             c->getMoreVideoWithUid(u, "1", s, "1", t),
                 requestkinds::plainRequest(c, RequestKind::MoreVideo, {u, "1", s, "1"}, j);
         }},
        {"getVideoList",
         [&](auto *c, auto t, auto j) {
             c->getVideoListWithUid(u, "1", "201", "2", s, t),
                 requestkinds::plainRequest(c, RequestKind::VideoList, {u, "1", "201", "2", s}, j);
         }},
        {"getVideoList",
         [&](auto *c, auto t, auto j) {
             c->getClassVideoWithUid(u, "201", s, "1", t),
                 requestkinds::plainRequest(c, RequestKind::ClassVideo, {u, "201", s, "1"}, j);
         }},
        {"getVideoList",
         [&](auto *c, auto t, auto j) {
             c->getHotStarsVideoWithUid(u, "1", s, "1", t),
                 requestkinds::plainRequest(c, RequestKind::HotStarsVideo, {u, "1", s, "1"}, j);
         }},
        {"getIntersection",
         [&](auto *c, auto t, auto j) {
             c->getIntersectionWithUid(u, "2", s, t),
                 requestkinds::plainRequest(c, RequestKind::Intersection, {u, "2", s}, j);
         }},
    };
    // Sent and finished before the list requests, so all of them run against the server state it
    // leaves.
    Outcome favourite;
    client->getScoreCollectWithUid(u, "1001", "0", "1", s, favourite.completion());
    ASSERT_TRUE(waitUntil([&] { return favourite.calls > 0; }));
    for (const auto &[method, send] : operations) {
        int calls = 0;
        bool ok = false, onMain = true;
        TitleList titles;
        // Starts non-empty, so the later check for nullopt shows that the completion really set
        // it.
        OptionalText message {QStringLiteral("unset")};
        Outcome plain;
        send(
            client,
            [&](bool success, const TitleList &list, const OptionalText &m) {
                ++calls;
                ok = success;
                titles = list;
                message = m;
                onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
            },
            plain.completion());
        // Zero right after send shows that the completion never runs inside the call.
        EXPECT_EQ(calls, 0) << method;
        ASSERT_TRUE(waitUntil([&] { return calls > 0 && plain.calls > 0; })) << method;
        // Runs pending events so that a second delivery would be counted before checking for
        // exactly 1.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1) << method;
        EXPECT_TRUE(onMain) << method;
        ASSERT_TRUE(ok && plain.ok) << method;
        EXPECT_EQ(message, std::nullopt) << method;
        // Must not be empty; otherwise the record comparison below would pass trivially.
        const TitleList expected = TitleList::fromReply(plain.reply);
        EXPECT_FALSE(expected.titles.empty()) << method;
        EXPECT_EQ(testsupport::titleTexts(titles.titles), testsupport::titleTexts(expected.titles)) << method;
        EXPECT_EQ(titles.reply, expected.reply) << method;
        // The reply handed with the titles has the list removed, so Data has no "data" key.
        EXPECT_FALSE(titles.reply.value("Data").toObject().contains("data")) << method;
    }

    // IsPost false gives the fixed busy message, and an undecodable body gives no message. Both
    // must hand over no titles and an empty reply.
    const std::pair<Fault, OptionalText> failures[] = {
        {Fault {FaultKind::IsPostFalse}, QStringLiteral("服务繁忙，请稍后再试")},
        {Fault {FaultKind::Undecodable}, std::nullopt},
    };
    for (const auto &[fault, expected] : failures) {
        server.clearFaults();
        server.setFault("getMoreVideo", fault);
        int calls = 0;
        // Starts true, so the check for false shows that the completion wrote it.
        bool ok = true;
        TitleList titles;
        OptionalText message;
        client->getMoreVideoWithUid(u, "1", s, "1", [&](bool success, const TitleList &list, const OptionalText &m) {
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

// The generic sender reports "请求成功" on success, whereas typed requests such as getUserWithDevice
// report no message.
TEST_F(ServiceNetwork, SendersReportTheirOwnSuccessMessage)
{
    Outcome outcome;
    client->postOtherRequestDataWith(
        KVRNetdata::parametersOf(RequestKind::Notice, {QStringLiteral("U"), QStringLiteral("1")}),
        outcome.completion());
    ASSERT_TRUE(waitUntil([&] { return outcome.calls > 0; }));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, OptionalText(QStringLiteral("请求成功")));
}

TEST_F(ServiceNetwork, RefusedConnectionIsATransportFailure)
{
    // A second server is started and stopped at once, leaving a port that nothing listens on, so
    // connecting to it is refused.
    CatalogueServer closed;
    const int port = closed.start(0);
    ASSERT_GT(port, 0);
    closed.stop();
    qputenv("CORVANTA_SERVICE", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    const Outcome outcome = notice();
    EXPECT_FALSE(outcome.ok);
    // A refused connection must produce the Chinese refused-connection text, with no success.
    EXPECT_EQ(outcome.message, OptionalText(QStringLiteral("未能连接到服务器。")));
}

// Transport failures are described in the user's language, as the phone's network layer does.
TEST(TransportErrors, DescribedInChinese)
{
    // Each case pairs a Qt network error with the text the user must see.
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
    // The HTTP client's own timeout text is the same as the text for TimeoutError.
    EXPECT_EQ(components::HttpClient::timeoutDescription(), QStringLiteral("请求超时。"));
    // Statuses without their own text are described by range: 599 is a server error and 418 a
    // client error, each with the code in brackets.
    EXPECT_EQ(components::httpStatusErrorText(404), QStringLiteral("请求失败：未找到 (404)"));
    EXPECT_EQ(components::httpStatusErrorText(599), QStringLiteral("请求失败：服务器错误 (599)"));
    EXPECT_EQ(components::httpStatusErrorText(418), QStringLiteral("请求失败：客户端错误 (418)"));
}

// The server holds getNotice for 5 seconds. cancelAll must end the request well within the
// 3-second wait, as a failure with a message.
TEST_F(ServiceNetwork, CancelAllEndsRunningRequests)
{
    Fault slow {FaultKind::Slow};
    slow.delay = std::chrono::milliseconds(5000);
    server.setFault("getNotice", slow);
    Outcome outcome;
    client->getNoticeWithUid(QStringLiteral("U"), QStringLiteral("1"),
                             requestkinds::objectOf<NoticeReply>(outcome.completion()));
    // Waits until the server has the request, so cancelAll ends a running request rather than one
    // not yet sent.
    ASSERT_TRUE(waitUntil([&] { return !server.requests().empty(); }));
    client->cancelAll();
    ASSERT_TRUE(waitUntil([&] { return outcome.calls > 0; }, std::chrono::milliseconds(3000)));
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.has_value());
}

// The variable is accepted only as a whole number from 1 to 600000. Anything else gives 10000,
// including 600001, zero, negative values, fractions, words and the empty string.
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
    // Unset so later tests get the 10-second default.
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
    // Sixty seconds is far past both the deadline and the upper bound checked below.
    slow.delay = std::chrono::seconds(60);
    Fault trickle {FaultKind::Trickle};
    trickle.delay = std::chrono::milliseconds(200);
    // Both faults go through the same client, one after the other.
    for (const Fault &fault : {slow, trickle}) {
        server.setFault("getNotice", fault);
        QElapsedTimer clock;
        clock.start();
        Outcome outcome;
        client->getNoticeWithUid(QStringLiteral("U"), QStringLiteral("1"),
                                 requestkinds::objectOf<NoticeReply>(outcome.completion()));
        ASSERT_TRUE(waitUntil([&] { return outcome.calls > 0; }, std::chrono::seconds(30)));
        // The deadline's timer may fire up to 5% early.
        EXPECT_GE(clock.elapsed(), 900) << int(fault.kind);
        // Well below the 60-second delay, while leaving room for a loaded machine.
        EXPECT_LT(clock.elapsed(), 6000) << int(fault.kind);
        EXPECT_FALSE(outcome.ok);
        // Both fault kinds must end with the client's timeout text, not some other transport
        // error.
        EXPECT_EQ(outcome.message, OptionalText(components::HttpClient::timeoutDescription())) << int(fault.kind);
    }
    qunsetenv("CORVANTA_REQUEST_TIMEOUT_MS");
}

// However a request ends before its answer is in, its connection is closed at once: the client
// opens at most six connections to a host, so six trickling answers held open would keep every
// later request from being sent.
TEST_F(ServiceNetwork, RequestsThatEndEarlyCloseTheirConnections)
{
    using std::chrono::milliseconds;
    // Posts straight through HttpClient, without KVRNetInterface, so the test can set each timeout
    // option per request.
    const QUrl endpoint(QString::fromStdString(server.baseUrl() + "/TundraStage/API/other"));
    const QMap<QString, QString> fields {{QStringLiteral("Method"), QStringLiteral("getNotice")}};
    // One request per connection the client may open to a host.
    const int atOnce = 6;
    // The cases are a deadline of 1 second against a byte every 200 ms, and a silence limit of 300
    // ms against a byte every 1.5 s. They also include a cancelAll and deleting the client, both
    // while the service trickles all six answers.
    const struct
    {
        const char *what;
        milliseconds timeout;
        milliseconds silenceTimeout;
        milliseconds byteEvery; // how the service trickles its answer
        bool cancel; // ended by cancelAll() once the service has them all
        bool deleteClient; // ended by deleting the client once the service has them all
    } cases[] = {
        {"past the deadline", milliseconds(1000), milliseconds(0), milliseconds(200), false, false},
        {"silent too long", milliseconds(0), milliseconds(300), milliseconds(1500), false, false},
        {"cancelled", milliseconds(0), milliseconds(0), milliseconds(200), true, false},
        {"its client deleted", milliseconds(0), milliseconds(0), milliseconds(200), false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        server.clearRequests();
        Fault trickle {FaultKind::Trickle};
        trickle.delay = c.byteEvery;
        server.setFault("getNotice", trickle);
        auto client = std::make_unique<components::HttpClient>();
        components::HttpClient::Options options;
        options.timeout = c.timeout;
        options.silenceTimeout = c.silenceTimeout;
        std::vector<components::HttpResponse> ended;
        for (int i = 0; i < atOnce; ++i)
            client->postForm(endpoint, fields, options, [&](const components::HttpResponse &r) { ended.push_back(r); });
        if (c.cancel || c.deleteClient) {
            // Waits until the server has all six, so every connection is held open at the moment
            // the requests are ended.
            ASSERT_TRUE(waitUntil([&] { return server.requests().size() == size_t(atOnce); }));
            if (c.cancel)
                client->cancelAll();
            else
                client.reset();
        }
        // After the client is deleted no completions are checked, only the connections.
        if (!c.deleteClient) {
            ASSERT_TRUE(waitUntil([&] { return ended.size() == size_t(atOnce); }, std::chrono::seconds(30)));
            for (const components::HttpResponse &r : ended) {
                EXPECT_FALSE(r.ok);
                // Both timeout cases must set timedOut; a cancelled request must not.
                EXPECT_EQ(r.timedOut, !c.cancel);
            }
        }
        // The service sees each connection closed at its next byte.
        EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, std::chrono::seconds(10)))
            << server.openConnections() << " still open";

        // The same client's next request is sent and answered.
        server.clearFaults();
        // A deleted client is replaced, since the remaining check needs a client.
        if (!client)
            client = std::make_unique<components::HttpClient>();
        std::optional<components::HttpResponse> next;
        components::HttpClient::Options patient;
        patient.timeout = std::chrono::seconds(10);
        // This seventh request can only be sent if the earlier connections were given up.
        // Otherwise it would stay queued behind six held connections.
        client->postForm(endpoint, fields, patient, [&](const components::HttpResponse &r) { next = r; });
        ASSERT_TRUE(waitUntil([&] { return next.has_value(); }, std::chrono::seconds(20)));
        EXPECT_TRUE(next->ok) << next->errorString.toStdString();
    }
}

// A small page server of our own: /page?type=<content type> answers a fixed body with
// that content type; /missing answers 404.
class PageServer
{
public:
    // Only /page has a handler, which answers the same JSON text with the content type named in
    // its type query parameter. Any other path or method gets the server's not-found answer.
    PageServer()
    {
        m_server.Get("/page", [](const httplib::Request &request, httplib::Response &response) {
            response.set_content("{\"page\":\"中文\"}", request.get_param_value("type").c_str());
        });
        m_server.set_keep_alive_max_count(1); // close after each answer, so stop() need not wait
        // Binds a free port on the loopback address and returns it, before the listening thread
        // starts.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Spins until the listen loop is running, so the first request is not refused.
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~PageServer()
    {
        // Stops the listen loop first so that the join can return.
        m_server.stop();
        m_thread.join();
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

// Every listed text type is accepted, a parameter after the type is ignored, and image, binary and
// script types are refused. An accepted page is handed back as raw text with "请求成功"; a refused one
// gives no page and a non-empty message.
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
        // The type is percent-encoded so that its "/", ";" and space reach the server inside the
        // single query parameter.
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

    // /missing has no handler, so its 404 must end the fetch as a failure.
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
    // A blocking fetch on a worker thread must return the page body.
    std::thread worker([&] { onWorker = components::HttpClient::fetchBlocking(url, {}); });
    worker.join();
    EXPECT_TRUE(onWorker.ok) << onWorker.errorString.toStdString();
    EXPECT_EQ(onWorker.body, QByteArray("{\"page\":\"中文\"}"));
#ifdef QT_NO_DEBUG
    // Only checked when QT_NO_DEBUG is defined. There, a blocking fetch on the main thread must
    // fail instead of returning the page.
    const components::HttpResponse onMain = components::HttpClient::fetchBlocking(url, {});
    EXPECT_FALSE(onMain.ok);
#endif
}

// The network module, whose load waits until the test lets it run.
struct HeldModule
{
    // Every load the module asks for is stored here instead of run. The vector is declared before
    // module, so it exists when module is built with a callback that writes to it.
    std::vector<std::function<void()>> held;
    components::NetworkModule module {components::NetworkModule::defaultCandidates(),
                                      [this](std::function<void()> work) { held.push_back(std::move(work)); }};
    void load()
    {
        // std::exchange empties the list before running the stored work, so any work queued while
        // it runs stays for the next load.
        for (auto &work : std::exchange(held, {}))
            work();
    }
};

// Records what a request's completion is handed, and that it is not called from inside the
// call that made the request.
struct Completions
{
    QList<components::HttpResponse> responses;
    // True only while make runs a request, so a completion that fires synchronously inside the
    // call fails its check.
    bool making = false;
    components::HttpCompletion completion()
    {
        return [this](const components::HttpResponse &response) {
            EXPECT_FALSE(making) << "completion called from inside the request";
            responses << response;
        };
    }
    void make(const std::function<void()> &request)
    {
        making = true;
        request();
        making = false;
    }
};

// Two requests made before the module has loaded must queue a single load and complete only after
// it has run. The second part checks that, once loaded, another client's request starts with no
// further load.
TEST(NetworkModule, RequestsMadeBeforeTheModuleIsLoadedRunOnceItIs)
{
    PageServer pages;
    HeldModule held;
    components::HttpClient client(&held.module);
    components::HttpClient::Options options;
    options.timeout = std::chrono::seconds(30);
    const QUrl url(pages.url(QStringLiteral("/page?type=text/plain")));
    Completions done;
    done.make([&] {
        client.get(url, options, done.completion());
        client.postForm(url, {{QStringLiteral("a"), QStringLiteral("1")}}, options, done.completion());
    });
    QCoreApplication::processEvents();
    // Running events alone must not complete anything while the load is held.
    EXPECT_TRUE(done.responses.isEmpty());
    ASSERT_EQ(held.held.size(), 1u); // one load for every request

    held.load();
    ASSERT_TRUE(waitUntil([&] { return done.responses.size() == 2; }));
    // In either order: the page, and the page server's refusal of a post.
    const auto page = std::find_if(done.responses.begin(), done.responses.end(),
                                   [](const components::HttpResponse &response) { return response.ok; });
    ASSERT_NE(page, done.responses.end());
    EXPECT_EQ(page->body, QByteArray("{\"page\":\"中文\"}"));
    // The GET gets 200 and the POST gets 404, because /page has only a GET handler. The sum holds
    // whichever order they finished in.
    EXPECT_EQ(done.responses[0].status + done.responses[1].status, 200 + 404);

    // Once the module is there, a request of another client starts at once.
    components::HttpClient later(&held.module);
    done.make([&] { later.get(url, options, done.completion()); });
    ASSERT_TRUE(waitUntil([&] { return done.responses.size() == 3; }));
    EXPECT_TRUE(done.responses[2].ok);
    // No load was queued for the later client.
    EXPECT_TRUE(held.held.empty());
}

// Nothing listens on port 9, but these requests never leave the queue because the module is never
// loaded before they end.
TEST(NetworkModule, RequestsWaitingForTheModuleEndAsRunningOnesDo)
{
    HeldModule held;
    auto client = std::make_unique<components::HttpClient>(&held.module);
    const QUrl url(QStringLiteral("http://127.0.0.1:9/page"));

    // Cancelled: each completion once, with the cancelled failure.
    Completions cancelled;
    cancelled.make([&] {
        client->get(url, {}, cancelled.completion());
        client->get(url, {}, cancelled.completion());
    });
    client->cancelAll();
    // Checked right after cancelAll with no waiting, so queued requests are completed inside
    // cancelAll itself.
    ASSERT_EQ(cancelled.responses.size(), 2);
    for (const components::HttpResponse &response : cancelled.responses) {
        EXPECT_FALSE(response.ok);
        EXPECT_FALSE(response.timedOut);
        EXPECT_EQ(response.errorString, components::HttpClient::cancelledDescription());
    }

    // The timeout counts from the request, also while it waits.
    Completions late;
    components::HttpClient::Options quick;
    quick.timeout = std::chrono::milliseconds(50);
    // With 50 ms and no load, only a timer counting from the moment of the request can end it.
    late.make([&] { client->get(url, quick, late.completion()); });
    ASSERT_TRUE(waitUntil([&] { return late.responses.size() == 1; }));
    EXPECT_TRUE(late.responses[0].timedOut);
    EXPECT_EQ(late.responses[0].errorString, components::HttpClient::timeoutDescription());

    // The client goes after the module has loaded but before it has heard so: nothing is called.
    Completions dropped;
    dropped.make([&] { client->get(url, {}, dropped.completion()); });
    held.load();
    // Deleted after the load but before any event has run, so the module's news never reaches this
    // client.
    client.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dropped.responses.isEmpty());
    // The requests that have already ended are not completed a second time.
    EXPECT_EQ(cancelled.responses.size(), 2);
    EXPECT_EQ(late.responses.size(), 1);
}

// While held, asking whenSettled must not start the load. Two releases must start exactly one
// load, and each ask must be answered once the load has run.
TEST(NetworkModule, AHeldModuleBeginsItsLoadWhenReleasedAndOnlyIfAsked)
{
    QObject receiver;
    int settled = 0;
    // Each ask registers one callback tied to receiver and adds one to settled when the module
    // settles.
    const auto ask = [&](HeldModule &held) { held.module.whenSettled(&receiver, [&] { ++settled; }); };

    HeldModule asked;
    asked.module.hold();
    ask(asked);
    ask(asked);
    EXPECT_TRUE(asked.held.empty()) << "a held module began to load";
    asked.module.release();
    asked.module.release();
    ASSERT_EQ(asked.held.size(), 1u); // one load, begun by the first release
    asked.load();
    ASSERT_TRUE(waitUntil([&] { return settled == 2; }));

    // Released before anything asked: the first request begins the load as usual.
    HeldModule unasked;
    unasked.module.hold();
    unasked.module.release();
    // A release with nothing asking starts no load; the first ask afterwards does.
    EXPECT_TRUE(unasked.held.empty());
    ask(unasked);
    EXPECT_EQ(unasked.held.size(), 1u);

    // Held once loaded: later requests are answered at once.
    asked.module.hold();
    ask(asked);
    // The third answer must come without a new load being queued.
    ASSERT_TRUE(waitUntil([&] { return settled == 3; }));
    EXPECT_TRUE(asked.held.empty());
}

// What the network module's load says when it fails.
QStringList g_warnings;
// recordWarning and the checks after each request share this lock, so messages are added and read
// under it.
std::mutex g_warningsLock;
// Records every message whatever its type, so the check below must filter for the module's own
// warning.
void recordWarning(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const std::lock_guard<std::mutex> guard(g_warningsLock);
    g_warnings << message;
}

// Two paths that cannot load: one that does not exist and one whose file holds plain text. Each
// request must fail with status 0 and the refused-connection text, later requests must fail the
// same way, and a warning that mentions "network module" must name the path.
TEST(NetworkModule, AModuleThatCannotBeLoadedFailsEveryRequestAsARefusedConnection)
{
    QTemporaryDir folder;
    const QString notALibrary = folder.filePath(QStringLiteral("corvanta-network.so"));
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    const QString cases[] = {folder.filePath(QStringLiteral("missing/corvanta-network.so")), notALibrary};
    for (const QString &path : cases) {
        g_warnings.clear();
        // The previous handler is put back before the ASSERT, because a failing ASSERT returns at
        // once and would leave recordWarning installed.
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        components::NetworkModule module({path});
        components::HttpClient client(&module);
        Completions done;
        done.make([&] {
            client.get(QUrl(QStringLiteral("http://127.0.0.1:9/a")), {}, done.completion());
            client.postForm(QUrl(QStringLiteral("http://127.0.0.1:9/b")), {}, {}, done.completion());
        });
        // The wait result is stored rather than asserted here, so the handler is always restored
        // first.
        const bool ended = waitUntil([&] { return done.responses.size() == 2; });
        // Later requests fail the same way, without another try.
        done.make([&] { client.get(QUrl(QStringLiteral("http://127.0.0.1:9/c")), {}, done.completion()); });
        const bool laterEnded = waitUntil([&] { return done.responses.size() == 3; });
        qInstallMessageHandler(previous);
        ASSERT_TRUE(ended && laterEnded) << path.toStdString();
        for (const components::HttpResponse &response : done.responses) {
            EXPECT_FALSE(response.ok);
            EXPECT_EQ(response.status, 0);
            EXPECT_EQ(response.errorString, QStringLiteral("未能连接到服务器。")) << path.toStdString();
        }
        const std::lock_guard<std::mutex> guard(g_warningsLock);
        EXPECT_TRUE(g_warnings.filter(QStringLiteral("network module")).join(QLatin1Char('\n')).contains(path))
            << g_warnings.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
