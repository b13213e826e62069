#include "tests/support/TestSupport.h"

#include "playback/PlayAddressResolver.h"
#include "server/CatalogueServer.h"
#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

using corvanta::server::CatalogueServer;
using testsupport::waitUntil;

namespace {

struct Result
{
    int calls = 0;
    OptionalText address;
    PlayAddressResolver::Completion completion()
    {
        return [this](const OptionalText &a) {
            ++calls;
            address = a;
        };
    }
};

// The marked addresses of the bundled catalogue with their pass counts and targets.
struct MarkedAddress
{
    QString url;
    size_t passes;
    QString target;
};

std::vector<MarkedAddress> markedAddresses(const QString &base)
{
    QFile file(QString::fromStdString(corvanta::server::bundledDataDir()) + QStringLiteral("/catalogue.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<MarkedAddress> marked;
    const QJsonArray list
        = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("resolutions")).toArray();
    for (const QJsonValue &item : list) {
        const QJsonObject entry = item.toObject();
        QString url = entry.value(QStringLiteral("Url")).toString();
        url.replace(QStringLiteral("{base}"), base);
        marked.push_back({url, size_t(entry.value(QStringLiteral("Passes")).toInt()),
                          entry.value(QStringLiteral("Target")).toString()});
    }
    return marked;
}

class Resolution : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(server.start(0), 0) << server.lastError();
        base = QString::fromStdString(server.baseUrl());
        qputenv("CORVANTA_SERVICE", base.toUtf8());
        KVRSharedManager::startManger()->setUid(QStringLiteral("U7"));
    }
    void TearDown() override { qunsetenv("CORVANTA_SERVICE"); }

    std::vector<corvanta::server::ReceivedRequest> exchange() const
    {
        std::vector<corvanta::server::ReceivedRequest> kept;
        for (const auto &request : server.requests()) {
            const std::string &method = request.fields.at("Method");
            if (method == "getThirdVideoRequest" || method == "parseVideoUrl")
                kept.push_back(request);
        }
        return kept;
    }

    QString oneStepAddress() const
    {
        for (const auto &m : markedAddresses(base))
            if (m.passes == 1)
                return m.url;
        return {};
    }

    CatalogueServer server;
    QString base;
};

TEST_F(Resolution, ExchangesFollowTheServiceStepCount)
{
    const auto marked = markedAddresses(base);
    const auto has = [&](size_t passes) {
        return std::any_of(marked.begin(), marked.end(), [&](const MarkedAddress &m) { return m.passes == passes; });
    };
    ASSERT_TRUE(has(1) && has(3)) << "the catalogue should mark addresses of one and of three passes";
    for (const MarkedAddress &c : marked) {
        server.clearRequests();
        const QString url = c.url;
        PlayAddressResolver resolver;
        Result result;
        resolver.dealWithUrlWithId(QStringLiteral("e42"), url, false, QString(), QString(), result.completion());
        ASSERT_TRUE(waitUntil([&] { return result.calls > 0; })) << url.toStdString();
        EXPECT_EQ(result.calls, 1);
        ASSERT_TRUE(result.address.has_value());
        EXPECT_TRUE(result.address->endsWith(c.target)) << result.address->toStdString();

        const auto sent = exchange();
        ASSERT_EQ(sent.size(), c.passes + 1) << url.toStdString();
        for (size_t i = 0; i < sent.size(); ++i) {
            const auto &fields = sent[i].fields;
            EXPECT_EQ(fields.at("Method"), i < c.passes ? "getThirdVideoRequest" : "parseVideoUrl");
            EXPECT_EQ(fields.at("Id"), "e42");
            EXPECT_EQ(fields.at("Url"), url.toStdString());
            EXPECT_EQ(fields.at("Uid"), "U7");
            EXPECT_EQ(fields.at("System"), "1");
            EXPECT_EQ(fields.at("Data").empty(), i == 0) << i;
        }
        EXPECT_EQ(sent[0].fields.at("Step"), "");
        // Each later pass sends the previous reply's count minus one: 3 passes → "2", "1".
        for (size_t i = 1; i < c.passes; ++i)
            EXPECT_EQ(sent[i].fields.at("Step"), std::to_string(c.passes - i)) << i;
    }
}

TEST_F(Resolution, UnknownAddressEndsSilently)
{
    PlayAddressResolver resolver;
    Result result;
    resolver.dealWithUrlWithId(QStringLiteral("e1"), QStringLiteral("/nowhere.html"), false, QString(), QString(),
                               result.completion());
    ASSERT_TRUE(waitUntil([&] { return !exchange().empty(); }));
    // A healthy exchange afterwards completes; the failed one never called back.
    PlayAddressResolver other;
    Result done;
    other.dealWithUrlWithId(QStringLiteral("e2"), oneStepAddress(), false, QString(), QString(), done.completion());
    ASSERT_TRUE(waitUntil([&] { return done.calls > 0; }));
    EXPECT_EQ(result.calls, 0);
    EXPECT_EQ(exchange().size(), 3u);
}

TEST_F(Resolution, DestroyedResolverNeverCallsBack)
{
    Result result;
    {
        auto resolver = std::make_unique<PlayAddressResolver>();
        resolver->dealWithUrlWithId(QStringLiteral("gone"), oneStepAddress(), false, QString(), QString(),
                                    result.completion());
    }
    PlayAddressResolver other;
    Result done;
    other.dealWithUrlWithId(QStringLiteral("kept"), oneStepAddress(), false, QString(), QString(), done.completion());
    ASSERT_TRUE(waitUntil([&] { return done.calls > 0; }));
    EXPECT_EQ(result.calls, 0);
    size_t ofGone = 0;
    for (const auto &request : exchange())
        ofGone += request.fields.at("Id") == "gone";
    EXPECT_EQ(ofGone, 1u);
}

// A scripted service for the cases the catalogue cannot produce: its
// getThirdVideoRequest names a page and a step value given by the test.
class ScriptedService
{
public:
    explicit ScriptedService(QJsonValue step, QString pagePath, QJsonObject parseData)
    {
        m_server.Post(
            "/TundraStage/API/other",
            [this, step, pagePath, parseData](const httplib::Request &request, httplib::Response &response) {
                const std::string method = request.get_param_value("Method");
                {
                    std::lock_guard lock(m_mutex);
                    m_methods.push_back(method);
                }
                QJsonObject data = parseData;
                if (method == "getThirdVideoRequest")
                    data = QJsonObject {{QStringLiteral("Url"), url(pagePath)}, {QStringLiteral("Step"), step}};
                const QJsonObject reply {{QStringLiteral("IsPost"), true}, {QStringLiteral("Data"), data}};
                response.set_content(testsupport::encryptReply(QJsonDocument(reply).toJson()).toStdString(),
                                     "text/plain");
            });
        m_server.Get("/page", [](const httplib::Request &, httplib::Response &response) {
            response.set_content("<html>page</html>", "text/html");
        });
        m_server.set_keep_alive_max_count(1); // close after each answer, so stop() need not wait
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
        qputenv("CORVANTA_SERVICE", url(QString()).toUtf8());
    }
    ~ScriptedService()
    {
        m_server.stop();
        m_thread.join();
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    std::vector<std::string> methods()
    {
        std::lock_guard lock(m_mutex);
        return m_methods;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_methods;
    int m_port = 0;
};

TEST(ResolutionScripted, StepValuesBelowTwoGoStraightToParsing)
{
    const QJsonValue steps[] = {QJsonValue(1),
                                QJsonValue(0),
                                QJsonValue(-3),
                                QJsonValue(QStringLiteral("1")),
                                QJsonValue(QStringLiteral("abc")),
                                QJsonValue(QJsonValue::Null)};
    for (const QJsonValue &step : steps) {
        ScriptedService service(step, QStringLiteral("/page"),
                                QJsonObject {{QStringLiteral("Url"), QStringLiteral("/play.mp4")}});
        PlayAddressResolver resolver;
        Result result;
        resolver.dealWithUrlWithId(QStringLiteral("e"), QStringLiteral("/marked"), true, QString(), QString(),
                                   result.completion());
        ASSERT_TRUE(waitUntil([&] { return result.calls > 0; }));
        EXPECT_EQ(result.address, OptionalText(QStringLiteral("/play.mp4")));
        EXPECT_EQ(service.methods(), (std::vector<std::string> {"getThirdVideoRequest", "parseVideoUrl"}));
    }
}

TEST(ResolutionScripted, ParseReplyWithoutAddressCompletesWithNone)
{
    ScriptedService service(QJsonValue(1), QStringLiteral("/page"), QJsonObject {});
    PlayAddressResolver resolver;
    Result result;
    resolver.dealWithUrlWithId(QStringLiteral("e"), QStringLiteral("/marked"), false, QString(), QString(),
                               result.completion());
    ASSERT_TRUE(waitUntil([&] { return result.calls > 0; }));
    EXPECT_EQ(result.address, std::nullopt);
}

TEST(ResolutionScripted, FailingPageFetchStopsTheExchange)
{
    ScriptedService service(QJsonValue(3), QStringLiteral("/missing"), QJsonObject {});
    PlayAddressResolver resolver;
    Result result;
    bool fetchAnswered = false;
    resolver.dealWithUrlWithId(QStringLiteral("e"), QStringLiteral("/marked"), false, QString(), QString(),
                               result.completion());
    // The same failing page, fetched by hand, tells when the resolver's fetch has failed too.
    ASSERT_TRUE(waitUntil([&] { return !service.methods().empty(); }));
    KVRNetInterface::startInterface()->getUrlWithUrl(
        service.url(QStringLiteral("/missing")),
        [&](bool, const OptionalText &, const OptionalText &) { fetchAnswered = true; });
    ASSERT_TRUE(waitUntil([&] { return fetchAnswered; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(result.calls, 0);
    EXPECT_EQ(service.methods(), std::vector<std::string> {"getThirdVideoRequest"});
}

} // namespace
