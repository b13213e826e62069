#include "tests/service/RequestKinds.h"

#include "components/http/HttpClient.h"
#include "service/RequestKinds.h"
#include "service/TextUtilities.h"

#include "tests/support/TestSupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using requestkinds::Args;

Args argumentsFor(const requestkinds::Kind &kind)
{
    Args args;
    for (size_t i = 0; i < kind.argumentFields.size(); ++i)
        args << QStringLiteral("v%1 &=中").arg(i);
    return args;
}

RequestParameters expectedParameters(const requestkinds::Kind &kind, const Args &args)
{
    RequestParameters expected {{QStringLiteral("Method"), QString::fromLatin1(kind.method)},
                                {QStringLiteral("Platform"), QStringLiteral("ios")},
                                {QStringLiteral("Version"), QStringLiteral("13")},
                                {QStringLiteral("Package"), QStringLiteral("com.velto.zorplex-ios")}};
    QString system;
    for (size_t i = 0; i < kind.argumentFields.size(); ++i) {
        const QString field = QString::fromLatin1(kind.argumentFields[i]);
        if (!field.isEmpty())
            expected.insert(field, args[int(i)]);
        if (field == QLatin1String("System"))
            system = args[int(i)];
    }
    // The first argument is always the user id (the device identifier for getUid).
    expected.insert(QStringLiteral("Sign"), TextUtilities::md5(QString::fromLatin1(kind.method) + args[0] + system));
    return expected;
}

TEST(Requests, EveryBuilderFillsItsFieldsAndSign)
{
    ASSERT_EQ(requestkinds::all().size(), kRequestKindCount);
    for (const auto &kind : requestkinds::all()) {
        const Args args = argumentsFor(kind);
        EXPECT_EQ(kind.build(args), expectedParameters(kind, args)) << kind.method;
    }
}

TEST(Requests, SignDependsOnlyOnMethodUserAndSystem)
{
    const RequestParameters notice
        = KVRNetdata::parametersOf(RequestKind::Notice, {QStringLiteral("U42"), QStringLiteral("1")});
    EXPECT_EQ(notice.value(QStringLiteral("Sign")), TextUtilities::md5(QStringLiteral("getNoticeU421")));

    const auto a = KVRNetdata::parametersOf(
        RequestKind::ThirdVideoRequest,
        {QStringLiteral("U"), QStringLiteral("1"), QStringLiteral("x"), QString(), QString(), QStringLiteral("1")});
    const auto b = KVRNetdata::parametersOf(RequestKind::ThirdVideoRequest,
                                            {QStringLiteral("U"), QStringLiteral("2"), QStringLiteral("y"),
                                             QStringLiteral("3"), QStringLiteral("page"), QStringLiteral("1")});
    EXPECT_EQ(a.value(QStringLiteral("Sign")), b.value(QStringLiteral("Sign")));
    const auto c = KVRNetdata::parametersOf(
        RequestKind::ThirdVideoRequest,
        {QStringLiteral("V"), QStringLiteral("1"), QStringLiteral("x"), QString(), QString(), QStringLiteral("1")});
    EXPECT_NE(a.value(QStringLiteral("Sign")), c.value(QStringLiteral("Sign")));
}

TEST(Requests, SpecialFieldPlacement)
{
    const auto uid
        = KVRNetdata::parametersOf(RequestKind::UserWithDevice, {QStringLiteral("DEV"), QStringLiteral("1")});
    EXPECT_FALSE(uid.contains(QStringLiteral("Uid")));
    EXPECT_EQ(uid.value(QStringLiteral("Device")), QStringLiteral("DEV"));

    const auto advice = KVRNetdata::parametersOf(
        RequestKind::Advice, {QStringLiteral("U"), QStringLiteral("好"), QStringLiteral("1"), QStringLiteral("7")});
    EXPECT_FALSE(advice.contains(QStringLiteral("Page")));

    const auto guess
        = KVRNetdata::parametersOf(RequestKind::GuessLike, {QStringLiteral("U"), QString(), QStringLiteral("1")});
    ASSERT_TRUE(guess.contains(QStringLiteral("VideoId")));
    EXPECT_TRUE(guess.value(QStringLiteral("VideoId")).isEmpty());

    EXPECT_EQ(KVRNetdata::parametersOf(RequestKind::Class, {QStringLiteral("U"), QStringLiteral("1")}),
              KVRNetdata::parametersOf(RequestKind::TVLive, {QStringLiteral("U"), QStringLiteral("1")}));
}

TEST(FormEncoding, SortsFieldsAndEncodesValues)
{
    const QMap<QString, QString> fields {{QStringLiteral("b"), QStringLiteral("x y")},
                                         {QStringLiteral("a"), QStringLiteral("1/2?3&4=5")},
                                         {QStringLiteral("B"), QStringLiteral("中-._~+")},
                                         {QStringLiteral("Empty"), QString()}};
    EXPECT_EQ(components::encodeForm(fields), QByteArray("B=%E4%B8%AD-._~%2B&Empty=&a=1/2?3%264%3D5&b=x%20y"));
    EXPECT_EQ(components::mediaTypeOf("Text/Plain ; charset=utf-8"), QStringLiteral("text/plain"));
}

TEST(Client, HelpersParseAndTellTheTime)
{
    EXPECT_FALSE(KVRNetInterface::dictionaryWithJsonString(std::nullopt).has_value());
    EXPECT_FALSE(KVRNetInterface::dictionaryWithJsonString(QStringLiteral("{broken")).has_value());
    EXPECT_FALSE(KVRNetInterface::dictionaryWithJsonString(QString()).has_value());
    const auto list = KVRNetInterface::dictionaryWithJsonString(QStringLiteral("[1,2]"));
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->isArray());

    const qint64 now = KVRNetInterface::getCurrentDate();
    EXPECT_GT(now, 1700000000);
    EXPECT_LE(now, QDateTime::currentSecsSinceEpoch());
}

TEST(Client, DecodedBodyGivesTheCompletionValues)
{
    struct Case
    {
        const char *what;
        QByteArray body;
        bool ok;
        OptionalText message;
    };
    using testsupport::encryptReply;
    const Case cases[] = {
        {"IsPost true without Data", encryptReply(R"({"IsPost":true})"), true, QStringLiteral("请求成功")},
        {"IsPost text 0", encryptReply(R"({"IsPost":"0","Error":"参数错误"})"), false, QStringLiteral("参数错误")},
        {"IsPost false text", encryptReply(R"({"IsPost":"false","Error":"x"})"), false, QStringLiteral("x")},
        {"IsPost null, no Error", encryptReply(R"({"IsPost":null})"), false, std::nullopt},
        {"IsPost absent, Error a number", encryptReply(R"({"Error":404})"), false, QStringLiteral("404")},
        {"list, not object", encryptReply(R"([{"IsPost":true}])"), false, std::nullopt},
        {"not JSON", encryptReply("hello"), false, std::nullopt},
        {"not UTF-8", encryptReply("\xff{}"), false, std::nullopt},
        {"empty body", QByteArray(), false, std::nullopt},
        {"not base64", QByteArray("!!!"), false, std::nullopt},
    };
    for (const Case &c : cases) {
        int calls = 0;
        bool ok = false;
        OptionalText message;
        QJsonObject reply;
        KVRNetInterface::deliverBody(c.body, [&](bool success, const QJsonObject &r, const OptionalText &m) {
            ++calls;
            ok = success;
            reply = r;
            message = m;
        });
        EXPECT_EQ(calls, 1) << c.what;
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        if (!ok) {
            EXPECT_TRUE(reply.isEmpty()) << c.what;
        }
        // A reply read straight into records succeeds and fails alike, with the same message.
        int recordCalls = 0;
        KVRNetInterface::deliverRecordBody<TitleDetailReply>(
            c.body, ReplyRecords::titleDetail,
            [&](bool success, const TitleDetailReply &detail, const OptionalText &m) {
                ++recordCalls;
                EXPECT_EQ(success, c.ok) << c.what;
                EXPECT_EQ(m, c.message) << c.what;
                EXPECT_EQ(detail.records != nullptr, success) << c.what;
            });
        EXPECT_EQ(recordCalls, 1) << c.what;
    }
}

} // namespace
