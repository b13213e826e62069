/*
 * Tests the message store and the push-notification router. The store tests add notices with
 * append, read them back with messages(), and look at the file at MessageStore::path() directly.
 * They also check that a file that does not read as a list is moved aside to ".unreadable", or to
 * ".unreadable.2" once that name is taken. The other store tests feed notice dictionaries to
 * messageFromUserInfo and read marks to isUnread and isRead. The PushRoute test builds payloads
 * whose "params" is base64 of JSON text, then checks which Kind fromPayload picks and which fields
 * it fills.
 */
#include "service/MessageStore.h"
#include "service/PushRoute.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PropertyList.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Builds a notice whose values are all strings, with isExamine "0". The content is the title plus
// a fixed suffix, so two messages differ only by their title.
QVariantMap message(const QString &title)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("content"), title + QStringLiteral(" 正文")},
            {QStringLiteral("createtime"), QStringLiteral("2017-03-08 09:15:00")},
            {QStringLiteral("isExamine"), QStringLiteral("0")}};
}

// Gives an empty byte array when the file cannot be opened, so a missing side file compares
// unequal to the expected bytes.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(MessageStore, AppendsInArrivalOrderAndCreatesTheFile)
{
    // The test expects the store to be empty when it starts. The three appends must come back in
    // the order they were made.
    EXPECT_TRUE(MessageStore::messages().isEmpty());
    ASSERT_TRUE(MessageStore::append(message(QStringLiteral("一"))));
    ASSERT_TRUE(MessageStore::append(message(QStringLiteral("二"))));
    ASSERT_TRUE(MessageStore::append(message(QStringLiteral("三"))));
    EXPECT_EQ(
        MessageStore::messages(),
        (QVariantList {message(QStringLiteral("一")), message(QStringLiteral("二")), message(QStringLiteral("三"))}));
    // Written as the property list other readers of the caches directory expect.
    EXPECT_EQ(platform::PropertyList::readList(MessageStore::path())->size(), 3);
}

// A file that does not read as a list counts as empty, but is kept aside, never overwritten;
// a second broken file does not replace the first one kept.
TEST(MessageStore, KeepsAnUnreadableFileAsideInsteadOfOverwritingIt)
{
    const QString path = MessageStore::path();
    // Truncated XML, so it does not parse at all.
    const QByteArray firstBroken("<plist><array><dict><key>title</key>");
    // A well-formed property list whose root is a dictionary, so it parses but is not a list.
    const QByteArray secondBroken = platform::PropertyList::toData(QVariantMap {{QStringLiteral("a"), 1}});

    ASSERT_TRUE(platform::writeFileAtomically(path, firstBroken));
    // An unreadable file reads as no messages rather than as a failure.
    EXPECT_TRUE(MessageStore::messages().isEmpty());
    // The append moves the broken bytes to path + ".unreadable" and then writes a list holding
    // only the new message.
    ASSERT_TRUE(MessageStore::append(message(QStringLiteral("新"))));
    EXPECT_EQ(MessageStore::messages(), QVariantList {message(QStringLiteral("新"))});
    EXPECT_EQ(readAll(path + QStringLiteral(".unreadable")), firstBroken);

    ASSERT_TRUE(platform::writeFileAtomically(path, secondBroken)); // a dictionary, not a list
    // ".unreadable" is already taken, so this broken file must go to ".unreadable.2". The first
    // kept file must stay byte for byte as it was.
    ASSERT_TRUE(MessageStore::append(message(QStringLiteral("再"))));
    EXPECT_EQ(MessageStore::messages(), QVariantList {message(QStringLiteral("再"))});
    EXPECT_EQ(readAll(path + QStringLiteral(".unreadable")), firstBroken);
    EXPECT_EQ(readAll(path + QStringLiteral(".unreadable.2")), secondBroken);
}

// messageFromUserInfo takes the dictionary at userInfo["content"]["data"] and sets its isExamine
// to "0". For example, data with isExamine "1" comes back with "0" and its title kept. If any step
// is missing or has the wrong type, the result is just isExamine "0".
TEST(MessageStore, TakesTheMessageOfANoticeMarkedUnread)
{
    const QVariantMap data {{QStringLiteral("title"), QStringLiteral("标题")}, {QStringLiteral("isExamine"), "1"}};
    const QVariantMap onlyUnread {{QStringLiteral("isExamine"), QStringLiteral("0")}};
    const struct
    {
        const char *name;
        QVariantMap userInfo;
        QVariantMap expected;
    } cases[] = {
        {"content and data",
         {{"content", QVariantMap {{"data", data}}}},
         {{QStringLiteral("title"), QStringLiteral("标题")}, {QStringLiteral("isExamine"), QStringLiteral("0")}}},
        {"no content", {}, onlyUnread},
        {"content not a dictionary", {{"content", QStringLiteral("text")}}, onlyUnread},
        {"no data", {{"content", QVariantMap {{"other", 1}}}}, onlyUnread},
        {"data not a dictionary", {{"content", QVariantMap {{"data", QVariantList {1, 2}}}}}, onlyUnread},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MessageStore::messageFromUserInfo(c.userInfo), c.expected) << c.name;
}

// A missing mark counts as unread, like "0". The number 1 counts as read whether it is stored as
// text or as an integer. "2" counts as neither read nor unread. " 1x" counts as read, so leading
// spaces and trailing characters around the number do not change the result.
TEST(MessageStore, ReadsTheReadMarkAsAnInteger)
{
    const struct
    {
        QVariant isExamine;
        bool unread;
        bool read;
    } cases[] = {
        {QStringLiteral("0"), true, false}, {QStringLiteral("1"), false, true},  {QVariant(), true, false},
        {qint64(1), false, true},           {QStringLiteral("2"), false, false}, {QStringLiteral(" 1x"), false, true},
    };
    for (const auto &c : cases) {
        QVariantMap m;
        // A case without a valid value leaves the key out of the map entirely, rather than storing
        // it as null.
        if (c.isExamine.isValid())
            m.insert(QStringLiteral("isExamine"), c.isExamine);
        EXPECT_EQ(MessageStore::isUnread(m), c.unread) << c.isExamine.toString().toStdString();
        EXPECT_EQ(MessageStore::isRead(m), c.read) << c.isExamine.toString().toStdString();
    }
}

// Base64 of the literal's UTF-8 bytes. The encoded text is plain ASCII, so Latin-1 decoding keeps
// it exactly.
QString base64(const QByteArray &text)
{
    return QString::fromLatin1(text.toBase64());
}

// "type" selects the kind: 2 for Title, 3 for Address and 4 for Topic. The type is accepted as an
// integer, as numeric text or as a double. "params" must be a string holding base64 of a UTF-8
// JSON object, and a failure at any step gives Nothing. A Title needs a non-empty Id, an Address
// needs url, and a Topic needs id, with its title optional.
TEST(PushRoute, DecidesWhatANotificationOpens)
{
    using Kind = PushRoute::Kind;
    const QString title = base64(R"({"Id":12,"Name":"长安十二时辰","Picture":"p/12.jpg"})");
    // The JSON text itself contains backslash-escaped quotes around its keys and values, and
    // fromPayload must still find Id and Name. Here Id is the text "12" rather than a number.
    const QString escapedTitle = base64(R"({\"Id\":\"12\",\"Name\":\"长安十二时辰\"})");
    // The decoded Name must come out as say "hi", with plain quotes and no backslashes.
    const QString quoteInName = base64(R"({"Id":12,"Name":"say \"hi\""})");
    const QString address = base64(R"({"url":"http://127.0.0.1/notice.html"})");
    const QString topic = base64(R"({"title":"周末片单","id":"7"})");
    const struct
    {
        const char *name;
        QVariantMap payload;
        Kind kind;
        QString value; // Id, address or topic id
        // Defaults to empty, so any case that gives no second value is checked against an empty
        // Name or topic title.
        QString more = {}; // Name or topic title
    } cases[] = {
        {"title", {{"type", 2}, {"params", title}}, Kind::Title, "12", "长安十二时辰"},
        {"type as text", {{"type", "2"}, {"params", title}}, Kind::Title, "12", "长安十二时辰"},
        {"type as a JSON number", {{"type", 2.0}, {"params", title}}, Kind::Title, "12", "长安十二时辰"},
        {"escaped quotes", {{"type", 2}, {"params", escapedTitle}}, Kind::Title, "12", "长安十二时辰"},
        {"escaped quote inside a name", {{"type", 2}, {"params", quoteInName}}, Kind::Title, "12", "say \"hi\""},
        {"address", {{"type", 3}, {"params", address}}, Kind::Address, "http://127.0.0.1/notice.html"},
        {"topic", {{"type", "4"}, {"params", topic}}, Kind::Topic, "7", "周末片单"},
        {"topic without a title", {{"type", 4}, {"params", base64(R"({"id":9})")}}, Kind::Topic, "9", ""},
        {"other type", {{"type", 5}, {"params", title}}, Kind::Nothing, ""},
        {"no type", {{"params", title}}, Kind::Nothing, ""},
        {"type not a number", {{"type", "two"}, {"params", title}}, Kind::Nothing, ""},
        {"no params", {{"type", 2}}, Kind::Nothing, ""},
        {"params not a text", {{"type", 2}, {"params", QVariantMap {{"Id", 12}}}}, Kind::Nothing, ""},
        {"bad base64", {{"type", 2}, {"params", "%%%not base64%%%"}}, Kind::Nothing, ""},
        {"not UTF-8", {{"type", 3}, {"params", base64("{\"url\":\"http://a/\xff\"}")}}, Kind::Nothing, ""},
        {"not JSON", {{"type", 2}, {"params", base64("Id=12")}}, Kind::Nothing, ""},
        {"JSON list", {{"type", 2}, {"params", base64("[12]")}}, Kind::Nothing, ""},
        {"title without Id", {{"type", 2}, {"params", base64(R"({"Name":"无"})")}}, Kind::Nothing, ""},
        {"title with an empty Id", {{"type", 2}, {"params", base64(R"({"Id":""})")}}, Kind::Nothing, ""},
        {"address without url", {{"type", 3}, {"params", base64(R"({"link":"http://a/"})")}}, Kind::Nothing, ""},
        {"topic without id", {{"type", 4}, {"params", base64(R"({"title":"片单"})")}}, Kind::Nothing, ""},
    };
    for (const auto &c : cases) {
        const PushRoute route = PushRoute::fromPayload(c.payload);
        EXPECT_EQ(route.kind, c.kind) << c.name;
        switch (c.kind) {
        case Kind::Title:
            // Id is compared as text through toVariant().toString(). This makes the number 12 and
            // the string "12" both match "12".
            EXPECT_EQ(route.title.value(QStringLiteral("Id")).toVariant().toString(), c.value) << c.name;
            EXPECT_EQ(route.title.value(QStringLiteral("Name")).toString(), c.more) << c.name;
            break;
        case Kind::Address:
            EXPECT_EQ(route.address, c.value) << c.name;
            break;
        case Kind::Topic:
            EXPECT_EQ(route.topicId, c.value) << c.name;
            EXPECT_EQ(route.topicTitle, c.more) << c.name;
            break;
        case Kind::Nothing:
            break;
        }
    }
}

} // namespace
