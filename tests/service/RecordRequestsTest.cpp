// The requests whose replies have records of their own deliver them over real HTTP from the local
// service: the records of the very reply that the plain completion gets, once, on the main thread,
// never inside the call; failures give the plain completion's message and no records.
#include "tests/service/RequestKinds.h"
#include "tests/support/ReplyRecordText.h"
#include "tests/support/TestSupport.h"

#include "server/CatalogueServer.h"
#include "service/KVRNetInterface.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using corvanta::server::CatalogueServer;
using corvanta::server::Fault;
using corvanta::server::FaultKind;
using testsupport::waitUntil;

namespace {

// Each test gets its own local catalogue server, and the service variable points at it before the
// client starts. TearDown removes the variable so it does not carry into later tests in the same
// process.
class RecordRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A start result of zero or less stops the test at once, with the server's own error text
        // in the failure message.
        ASSERT_GT(server.start(0), 0) << server.lastError();
        qputenv("CORVANTA_SERVICE", QByteArray::fromStdString(server.baseUrl()));
        // Called after qputenv, so the server's address is already in the environment when the
        // client starts.
        client = KVRNetInterface::startInterface();
    }
    void TearDown() override { qunsetenv("CORVANTA_SERVICE"); }

    CatalogueServer server;
    // Null until SetUp runs; every request in both tests goes through this one client.
    KVRNetInterface *client = nullptr;
};

// What one completion saw. The defaults are chosen so that a completion which never runs cannot
// pass the checks by accident.
struct Answer
{
    int calls = 0;
    bool ok = false;
    bool onMain = true;
    std::string records; // the records and the rest of the reply as text
    // True only when the rest of the reply is empty and the records text equals that of a
    // default-constructed Reply.
    bool empty = true; // no records and no reply
    // A non-null sentinel, so the success check against std::nullopt fails when nothing was
    // delivered.
    OptionalText message {QStringLiteral("unset")};
};

// Sends one request twice, with a record completion and with the plain one, and compares.
template <class Reply> struct Operation
{
    using Send = std::function<void(KVRNetInterface *, RecordsCompletion<Reply>, ReplyCompletion)>;
    // Only printed in failure messages; send never receives it.
    const char *method;
    // Issues the record request and the plain request for the same call, each with its own
    // completion.
    Send send;
    // Turns the plain completion's JSON into the reply type, so both paths can be compared as
    // text.
    Reply (*fromReply)(QJsonObject);
};

// Sends both requests and waits for both completions. It checks that the record completion ran
// once, after the call returned, on the main thread, with the plain one's success and message. The
// plain reply is handed back through plainReply.
template <class Reply> Answer ask(KVRNetInterface *client, const Operation<Reply> &operation, QJsonObject *plainReply)
{
    // Both live on this stack frame and are captured by reference, so ask must not return before
    // both completions have run.
    Answer answer, plain;
    operation.send(
        client,
        [&answer](bool success, const Reply &reply, const OptionalText &message) {
            ++answer.calls;
            answer.ok = success;
            answer.records = testsupport::replyText(reply);
            answer.empty = reply.reply.isEmpty() && testsupport::replyText(reply) == testsupport::replyText(Reply());
            answer.message = message;
            answer.onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        },
        [&plain, plainReply](bool success, const QJsonObject &reply, const OptionalText &message) {
            ++plain.calls;
            plain.ok = success;
            plain.message = message;
            *plainReply = reply;
        });
    // Checked right after send returns: a completion that had already run would mean delivery
    // inside the call.
    EXPECT_EQ(answer.calls, 0) << operation.method << ": called inside the call";
    EXPECT_TRUE(waitUntil([&] { return answer.calls > 0 && plain.calls > 0; })) << operation.method;
    // Drains events queued after both completions ran, so a second, late delivery would already
    // have raised the count checked next.
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.calls, 1) << operation.method;
    EXPECT_TRUE(answer.onMain) << operation.method;
    EXPECT_EQ(answer.ok, plain.ok) << operation.method;
    EXPECT_EQ(answer.message, plain.message) << operation.method;
    return answer;
}

// The success case: no message, and records whose text equals what fromReply builds from the plain
// completion's JSON, so both paths carry the very same reply.
template <class Reply> void expectTheSameRecords(KVRNetInterface *client, const Operation<Reply> &operation)
{
    QJsonObject plain;
    const Answer answer = ask(client, operation, &plain);
    // Stops here on failure, since comparing records means nothing for a failed request.
    ASSERT_TRUE(answer.ok) << operation.method;
    EXPECT_EQ(answer.message, std::nullopt) << operation.method;
    EXPECT_EQ(answer.records, testsupport::replyText(operation.fromReply(plain))) << operation.method;
    EXPECT_FALSE(answer.empty) << operation.method;
}

} // namespace

TEST_F(RecordRequests, DeliverTheRecordsOfTheReply)
{
    // The same two text arguments go to every request, so the record call and the plain call of
    // each case get identical arguments.
    const QString u = QStringLiteral("U1"), s = QStringLiteral("1");
    using namespace ReplyRecords;
    expectTheSameRecords<HomeSectionsReply>(
        client,
        {"getHomeType",
         [&](auto *c, auto r, auto j) {
             // The comma operator sends the record request first, then the plain request through
             // plainRequest with the same arguments and request kind.
             c->getHomeTypeWithUid(u, s, r), requestkinds::plainRequest(c, RequestKind::HomeType, {u, s}, j);
         },
         homeSections});
    expectTheSameRecords<HomeAdsReply>(
        client,
        {"getHomeAd",
         [&](auto *c, auto r, auto j) {
             c->getHomeAdWithUid(u, s, r), requestkinds::plainRequest(c, RequestKind::HomeAd, {u, s}, j);
         },
         homeAds});
    expectTheSameRecords<LinkItemsReply>(
        client,
        {"getAdList",
         [&](auto *c, auto r, auto j) {
             c->getSpreadWithUid(u, s, r), requestkinds::plainRequest(c, RequestKind::Spread, {u, s}, j);
         },
         linkItems});
    expectTheSameRecords<LinkItemsReply>(
        client,
        {"getUserBanner",
         [&](auto *c, auto r, auto j) {
             c->getBannerWithUid(u, s, r), requestkinds::plainRequest(c, RequestKind::Banner, {u, s}, j);
         },
         linkItems});
    expectTheSameRecords<WordsReply>(
        client,
        {"getHotSearch",
         [&](auto *c, auto r, auto j) {
             c->getHotSearchWithUid(u, s, r), requestkinds::plainRequest(c, RequestKind::HotSearch, {u, s}, j);
         },
         words});
    expectTheSameRecords<WordsReply>(client,
                                     {"suggestSearch",
                                      [&](auto *c, auto r, auto j) {
                                          c->getSuggestSearchWithUid(u, "电", s, "1", r),
                                              requestkinds::plainRequest(c, RequestKind::SuggestSearch,
                                                                         {u, "电", s, "1"}, j);
                                      },
                                      words});
    expectTheSameRecords<CategoriesReply>(
        client,
        {"getClass",
         [&](auto *c, auto r, auto j) {
             c->getClassWithUid(u, s, r), requestkinds::plainRequest(c, RequestKind::Class, {u, s}, j);
         },
         categories});
    expectTheSameRecords<CategoriesReply>(
        client,
        {"getHotType",
         [&](auto *c, auto r, auto j) {
             c->getHotTypeWithUid(u, s, r), requestkinds::plainRequest(c, RequestKind::HotType, {u, s}, j);
         },
         hotTypes});
    expectTheSameRecords<CategoriesReply>(client,
                                          {"getFirstChildType",
                                           [&](auto *c, auto r, auto j) {
                                               c->getFirstChildTypeWithUid(u, "1", s, r),
                                                   requestkinds::plainRequest(c, RequestKind::FirstChildType,
                                                                              {u, "1", s}, j);
                                           },
                                           categories});
    // The label differs from the method called; it only names the case in messages.
    expectTheSameRecords<LiveChannelsReply>(
        client,
        {"getClass (live)",
         [&](auto *c, auto r, auto j) {
             c->getTVLiveWithUid(u, s, r), requestkinds::plainRequest(c, RequestKind::TVLive, {u, s}, j);
         },
         liveChannels});
    expectTheSameRecords<LiveChannelsReply>(client,
                                            {"getZhiBoList",
                                             [&](auto *c, auto r, auto j) {
                                                 c->getTVLiveListWithUid(u, "1", s, r),
                                                     requestkinds::plainRequest(c, RequestKind::TVLiveList, {u, "1", s},
                                                                                j);
                                             },
                                             liveChannels});
    expectTheSameRecords<NoticeReply>(
        client,
        {"getNotice",
         [&](auto *c, auto r, auto j) {
             c->getNoticeWithUid(u, s, r), requestkinds::plainRequest(c, RequestKind::Notice, {u, s}, j);
         },
         notice});
    expectTheSameRecords<TitleDetailReply>(client,
                                           {"getVideoDetail",
                                            [&](auto *c, auto r, auto j) {
                                                // Here the plain request is the same method taking
                                                // the plain completion, not plainRequest.
                                                c->getVideoDetailWithUid(u, "1001", "0", s, r),
                                                    c->getVideoDetailWithUid(u, "1001", "0", s, j);
                                            },
                                            titleDetail});
}

TEST_F(RecordRequests, FailuresGiveTheMessageAndNoRecords)
{
    const QString u = QStringLiteral("U1"), s = QStringLiteral("1");
    // One operation reused for every fault, so only the server's behaviour changes between rounds.
    const Operation<HomeSectionsReply> operation {
        "getHomeType",
        [&](auto *c, auto r, auto j) {
            c->getHomeTypeWithUid(u, s, r), requestkinds::plainRequest(c, RequestKind::HomeType, {u, s}, j);
        },
        ReplyRecords::homeSections};
    // Each fault with the message expected from both completions. A false IsPost reply carries the
    // server's text, while an undecodable reply gives no message at all.
    const std::pair<Fault, OptionalText> failures[] = {
        {Fault {FaultKind::IsPostFalse}, QStringLiteral("服务繁忙，请稍后再试")},
        {Fault {FaultKind::Undecodable}, std::nullopt},
    };
    for (const auto &[fault, message] : failures) {
        // Cleared first so the previous round's fault cannot stay in force alongside the new one.
        server.clearFaults();
        // Set under the name getHomeType; the answer below must show the failure.
        server.setFault("getHomeType", fault);
        QJsonObject plain;
        const Answer answer = ask(client, operation, &plain);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.message, message);
        // A failed request leaves no records and an empty rest of the reply, just like a default
        // Reply.
        EXPECT_TRUE(answer.empty);
    }
}
