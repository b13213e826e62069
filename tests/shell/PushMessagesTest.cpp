/*
 * Drives the application delegate through remote notifications and pushed custom messages, and
 * checks what each one leaves behind. The checks cover the screen opened on the selected tab, the
 * stored message list, the unread count in the settings, the tab-bar dot, daily local reminders
 * and the push delegate's updates. Messages are stored on a background writer queue, so tests call
 * settle() before looking at the store, the count or the delegate's counter. Remote notifications
 * act through the virtual clock and are checked after it is advanced. The fixture launches the
 * application for each test and clears local notifications before and after, so reminders from one
 * test do not reach the next.
 */
#include "app/AppDelegate.h"
#include "app/MainTabBarController.h"
#include "catalogue/VideoCollectionViewController.h"
#include "playback/PlayViewController.h"
#include "tests/components/Support.h"
#include "tests/shell/ShellFixture.h"
#include "user/SystemMessagesViewController.h"

#include "components/notifications/LocalNotifications.h"
#include "components/push/PushClient.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestSupport.h"
#include "service/AppSettings.h"
#include "service/MessageStore.h"
#include "shell/MessageWriter.h"

#include <QDateTime>
#include <QLocalSocket>
#include <QtEndian>

#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Stands in for a push delegate and only counts how many times it was told a message arrived, so
// tests can tell announced messages from queued ones.
class MessageScreen : public QObject, public KVRPushDelegate
{
public:
    void updateMessage() override { ++told; }
    int told = 0;
};

// Builds the user info of a pushed message, with the title nested under content and data; the body
// and creation time are the same for every notice.
QVariantMap notice(const char *title)
{
    return {{QStringLiteral("content"),
             QVariantMap {{QStringLiteral("data"),
                           QVariantMap {{QStringLiteral("title"), QString::fromUtf8(title)},
                                        {QStringLiteral("content"), QStringLiteral("正文")},
                                        {QStringLiteral("createtime"), QStringLiteral("2017-03-08 09:15:00")}}}}}};
}

// Runs the messages' queue and what it hands back to the main thread.
void settle()
{
    // Waiting comes first, because callbacks the writer posts after advance(0) has run would stay
    // queued until the next advance.
    MessageWriter::shared().waitUntilIdle();
    platform::testing::advance(0);
}

// Encodes push parameters the way the payloads carry them, as base64 of the JSON text.
QString base64(const QByteArray &text)
{
    return QString::fromLatin1(text.toBase64());
}

class PushMessagesTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Clearing before launch keeps reminders scheduled by an earlier test from being counted
        // here.
        components::LocalNotificationCenter::shared().cancelAllLocalNotifications();
        // URLs the application asks to open are recorded instead of opened, and returning true
        // reports the open as handled.
        app->setOpenURLHandler([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        launch();
        // Every test reaches the tabs through main(), so a launch without it stops the test here.
        ASSERT_NE(delegate->main(), nullptr);
    }
    void TearDown() override
    {
        components::LocalNotificationCenter::shared().cancelAllLocalNotifications();
        ShellFixture::TearDown();
    }

    platform::NavigationController *selectedStack() const
    {
        // This is null when the selected tab is not a navigation stack, and callers assert against
        // that.
        return qobject_cast<platform::NavigationController *>(delegate->main()->selectedViewController());
    }
    // The unread dot lives in the tab bar under the recommend screen's tag, and this returns null
    // if no view carries that tag.
    QWidget *tabDot() const { return delegate->main()->tabBar()->viewWithTag(RecommendViewController::kTabDotTag); }
    // Leaves every tab at its root screen.
    void popAll()
    {
        for (platform::ViewController *tab : delegate->main()->viewControllers()) {
            if (auto *stack = qobject_cast<platform::NavigationController *>(tab))
                stack->popToRootViewController(false);
        }
        // The clock is moved a second so any pending transition finishes before the next case
        // reads the stacks.
        platform::testing::advance(1000);
    }

    QList<QUrl> opened;
};

TEST_F(PushMessagesTest, RemoteNotificationsOpenTheirTargetOnTheSelectedTab)
{
    // Title and Topic push one screen onto the selected stack, Address only asks to open a URL,
    // and Nothing leaves everything as it was.
    enum Target { Title, Topic, Address, Nothing };
    // The type may be a number or a string, and the escaped case wraps its JSON in
    // backslash-escaped quotes with Id as a string, yet both are expected to open the same title.
    // Params that are not base64, and a missing type, open nothing.
    const struct
    {
        const char *name;
        int tab;
        QVariantMap payload;
        Target target;
    } cases[] = {
        {"title on home", 0, {{"type", 2}, {"params", base64(R"({"Id":12,"Name":"长安十二时辰"})")}}, Title},
        {"escaped title on the personal tab",
         2,
         {{"type", "2"}, {"params", base64(R"({\"Id\":\"12\",\"Name\":\"长安十二时辰\"})")}},
         Title},
        {"topic on categories", 1, {{"type", 4}, {"params", base64(R"({"title":"周末片单","id":"7"})")}}, Topic},
        {"address", 0, {{"type", 3}, {"params", base64(R"({"url":"http://127.0.0.1/n.html"})")}}, Address},
        {"params that do not decode", 0, {{"type", 2}, {"params", "@@@"}}, Nothing},
        {"no type", 0, {{"params", base64(R"({"Id":12})")}}, Nothing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        popAll();
        opened.clear();
        delegate->main()->setSelectedIndex(c.tab);
        platform::NavigationController *stack = selectedStack();
        ASSERT_NE(stack, nullptr);
        // A badge of 4 and a reminder one minute ahead are set so that every case, even one that
        // opens nothing, shows that delivery clears both.
        app->setApplicationIconBadgeNumber(4);
        components::LocalNotification reminder;
        reminder.fireDate = QDateTime::currentDateTime().addSecs(60);
        components::LocalNotificationCenter::shared().scheduleLocalNotification(reminder);

        app->deliverRemoteNotification(c.payload);
        // The clock is moved a second so any push animation completes before the stack is read.
        platform::testing::advance(1000);

        // The client keeps the last payload exactly as delivered, also for payloads that open
        // nothing.
        EXPECT_EQ(components::PushClient::shared().lastRemoteNotification(), c.payload);
        EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
        EXPECT_TRUE(components::LocalNotificationCenter::shared().scheduledLocalNotifications().isEmpty());
        // A root plus one pushed screen gives 2, and cases that push nothing keep the root alone.
        EXPECT_EQ(stack->viewControllers().size(), c.target == Title || c.target == Topic ? 2 : 1);
        if (c.target == Title) {
            auto *page = qobject_cast<PlayViewController *>(stack->topViewController());
            ASSERT_NE(page, nullptr);
            ASSERT_NE(page->Model(), nullptr);
            EXPECT_EQ(page->Model()->movieId(), OptionalText(QStringLiteral("12")));
            EXPECT_EQ(page->Model()->Name(), OptionalText(QStringLiteral("长安十二时辰")));
            // The play screen hides the tab bar and gets a button on the left of its navigation
            // item.
            EXPECT_TRUE(delegate->main()->isTabBarHidden());
            EXPECT_NE(page->navigationItem()->leftBarButtonItem(), nullptr);
        } else if (c.target == Topic) {
            auto *list = qobject_cast<VideoCollectionViewController *>(stack->topViewController());
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->titleStr(), QStringLiteral("周末片单"));
            EXPECT_EQ(list->TypeV(), QStringLiteral("7"));
        }
        // Only the address case may have asked for a URL, and opened was cleared at the top of the
        // loop.
        EXPECT_EQ(opened,
                  c.target == Address ? QList<QUrl> {QUrl(QStringLiteral("http://127.0.0.1/n.html"))} : QList<QUrl> {});
    }
}

TEST_F(PushMessagesTest, StoredMessagesAreCountedShownRemindedAndAnnounced)
{
    ASSERT_NE(tabDot(), nullptr);
    EXPECT_TRUE(tabDot()->isHidden());
    MessageScreen screen;
    // The delegate set here is told once per message, only after that message is stored.
    delegate->setPushDelegate(&screen);

    for (const char *title : {"一", "二", "三"})
        delegate->networkDidReceiveMessage(notice(title));
    // Nothing is announced before it is stored.
    EXPECT_EQ(screen.told, 0);
    settle();

    // Messages are kept in arrival order, each marked unexamined with the string "0".
    const QVariantList stored = MessageStore::messages();
    ASSERT_EQ(stored.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored.at(i).toMap().value(QStringLiteral("title")).toString(),
                  QString::fromUtf8(std::vector<const char *> {"一", "二", "三"}[i]));
        EXPECT_EQ(stored.at(i).toMap().value(QStringLiteral("isExamine")), QVariant(QStringLiteral("0")));
    }
    // The unread count is kept as text in the settings: three new messages give "3", and the dot
    // shows.
    EXPECT_EQ(AppSettings::text(SettingsKey::NewsPage), OptionalText(QStringLiteral("3")));
    EXPECT_FALSE(tabDot()->isHidden());
    EXPECT_EQ(screen.told, 3);

    // Each stored message also schedules a daily reminder that fires within a second with the
    // default sound, and the first reminder carries the first title.
    const QList<components::LocalNotification> reminders
        = components::LocalNotificationCenter::shared().scheduledLocalNotifications();
    ASSERT_EQ(reminders.size(), 3);
    for (const components::LocalNotification &reminder : reminders) {
        EXPECT_EQ(reminder.repeatInterval, components::RepeatInterval::Day);
        EXPECT_LE(QDateTime::currentDateTime().msecsTo(reminder.fireDate), 1000);
        EXPECT_EQ(reminder.soundName, QStringLiteral("default"));
        EXPECT_EQ(reminder.userInfo.value(QStringLiteral("kLocalNotificationID")),
                  QVariant(QStringLiteral("LocalNotificationID")));
    }
    EXPECT_EQ(reminders.first().alertBody, QStringLiteral("一"));

    // The next remote notification stops every daily reminder.
    app->deliverRemoteNotification({{QStringLiteral("type"), 0}});
    // Any remote notification, here one of type 0 that opens nothing, clears the reminders.
    EXPECT_TRUE(components::LocalNotificationCenter::shared().scheduledLocalNotifications().isEmpty());
}

// A burst of pushed messages against a store at its bound: the main thread only queues them
// (the file is neither read nor written while they arrive), they are stored in arrival order
// and the store keeps the newest.
TEST_F(PushMessagesTest, ABurstOfMessagesAgainstALargeStoreLeavesTheWindowFree)
{
    QVariantList stored;
    // The store is filled to five below the bound, so twenty new messages overflow it by fifteen.
    for (int i = 0; i < MessageStore::kMaxMessages - 5; ++i)
        stored.append(MessageStore::messageFromUserInfo(notice(QByteArray::number(i).constData())));
    ASSERT_TRUE(MessageStore::write(stored));
    // The file's version is taken so that the check below can show nothing touched the file while
    // messages arrived.
    const auto before = platform::PropertyList::versionOf(MessageStore::path());
    ASSERT_TRUE(before.has_value());
    MessageScreen screen;
    delegate->setPushDelegate(&screen);

    for (int i = 0; i < 20; ++i)
        delegate->networkDidReceiveMessage(notice(QStringLiteral("推送%1").arg(i).toUtf8().constData()));
    EXPECT_EQ(platform::PropertyList::versionOf(MessageStore::path()), before);
    EXPECT_EQ(screen.told, 0);

    settle();
    EXPECT_EQ(screen.told, 20);
    const QVariantList now = platform::PropertyList::readList(MessageStore::path()).value_or(QVariantList());
    // With kMaxMessages − 5 stored and 20 added there would be kMaxMessages + 15, so the oldest
    // fifteen, titled "0" to "14", go and "15" comes first.
    ASSERT_EQ(now.size(), MessageStore::kMaxMessages);
    EXPECT_EQ(now.first().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("15"));
    // The last twenty entries are the burst, in the order it was sent.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(now.at(now.size() - 20 + i).toMap().value(QStringLiteral("title")).toString(),
                  QStringLiteral("推送%1").arg(i));
    }
}

TEST_F(PushMessagesTest, TheDotShowsOnlyWhenTheCountWasNotNegative)
{
    // The count is raised by one from what was stored: absent and "0" both become "1" and show the
    // dot, while "-2" becomes "-1" and leaves the dot hidden.
    const struct
    {
        OptionalText before;
        QString after;
        bool shown;
    } cases[] = {
        {std::nullopt, "1", true},
        {QStringLiteral("0"), "1", true},
        {QStringLiteral("-2"), "-1", false},
    };
    for (const auto &c : cases) {
        // Hiding the dot first makes each case show only what its one message did.
        tabDot()->setHidden(true);
        AppSettings::setText(SettingsKey::NewsPage, c.before);
        delegate->addMessageFromRemoteNotification(notice("新"), false);
        settle();
        EXPECT_EQ(AppSettings::text(SettingsKey::NewsPage), OptionalText(c.after)) << c.after.toStdString();
        EXPECT_EQ(!tabDot()->isHidden(), c.shown) << c.after.toStdString();
    }
}

// A custom message sent with corvanta-push reaches the running application over its channel,
// is stored, shows the dot and appears at once at the bottom of the open message list.
TEST_F(PushMessagesTest, AMessageSentThroughThePushChannelReachesTheOpenList)
{
    // The sender reaches the application through the push client's channel, so launch must have
    // set the client up.
    ASSERT_TRUE(components::PushClient::shared().isSetUp());
    // One message is stored first, so the list opens with a row and the new message must land
    // after it.
    delegate->networkDidReceiveMessage(notice("旧消息"));
    settle();
    delegate->main()->setSelectedIndex(2);
    platform::NavigationController *stack = selectedStack();
    auto *list = new SystemMessagesViewController;
    stack->pushViewController(list, true);
    platform::testing::advance(1000);
    // Pushing the message list makes it the delegate's push delegate, which is how it hears of new
    // messages.
    EXPECT_EQ(delegate->pushDelegate(), static_cast<KVRPushDelegate *>(list));
    ASSERT_EQ(list->tableview()->numberOfRows(0), 1);

    // The sender gets the content object of a notice, encoded as compact JSON.
    const QByteArray message
        = QJsonDocument(QJsonObject::fromVariantMap(notice("新消息")).value(QStringLiteral("content")).toObject())
              .toJson(QJsonDocument::Compact);
    // The sender runs with the test's home directory, and the callback it is given only runs
    // main-thread work without moving the clock.
    const testing_support::SenderResult sent = testing_support::runSender(
        {QStringLiteral("--message"), QString::fromUtf8(message)}, home(), [] { platform::testing::advance(0); });
    ASSERT_EQ(sent.exitCode, 0) << sent.standardError.toStdString();
    // The store is written off the main thread, so the test polls, running main-thread work each
    // time, until the list has its second row.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        platform::testing::advance(0);
        return list->tableview()->numberOfRows(0) == 2;
    }));
    EXPECT_EQ(MessageStore::messages().size(), 2);

    // Two unread messages, the old one and the new one, give a count of 2.
    EXPECT_EQ(AppSettings::newsPage(), 2);
    EXPECT_FALSE(tabDot()->isHidden());
    ASSERT_EQ(list->tableview()->numberOfRows(0), 2);
    // The new message is row 1, the bottom of section 0, and its unread dot is visible.
    platform::TableViewCell *last = list->tableview()->cellForRow({0, 1});
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->textLabel()->text(), QStringLiteral("新消息"));
    QWidget *rowDot = last->viewWithTag(SystemMessagesViewController::kDotTag);
    ASSERT_NE(rowDot, nullptr);
    EXPECT_FALSE(rowDot->isHidden());
}

// A message that cannot be written (the disk is full: no file of this process may grow past
// 4 KB) is answered with a failure, neither counted nor announced; with room again the same
// message is kept, counted and answered "ok".
TEST_F(PushMessagesTest, AMessageThatCannotBeStoredIsAnsweredWithAFailure)
{
    // The test talks to the channel directly, as a raw local-socket client.
    const QString channel = components::PushClient::shared().channelPath();
    ASSERT_FALSE(channel.isEmpty());
    // A 6000-character body makes the stored file larger than the 4096-byte limit set below.
    const QByteArray json
        = QJsonDocument(
              QJsonObject {
                  {"kind", "message"},
                  {"body", QJsonObject {{"data", QJsonObject {{"title", "满"}, {"content", QString(6000, 'x')}}}}}})
              .toJson(QJsonDocument::Compact);
    // Each frame starts with the JSON length as a four-byte big-endian number, followed by the
    // JSON, and the answer uses the same framing.
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(json.size()), frame.data());
    frame += json;
    // Sends the frame on a fresh connection and reads until the whole answer has arrived, then
    // returns the answer's JSON object, which is empty if it did not parse.
    const auto send = [&] {
        QLocalSocket socket;
        socket.connectToServer(channel);
        EXPECT_TRUE(socket.waitForConnected(2000));
        socket.write(frame);
        socket.flush();
        QByteArray answer;
        EXPECT_TRUE(testsupport::waitUntil([&] {
            platform::testing::advance(0);
            answer += socket.readAll();
            // The answer is complete once the four length bytes are in and the body they announce
            // has arrived as well.
            return answer.size() >= 4 && answer.size() >= 4 + qsizetype(qFromBigEndian<quint32>(answer.constData()));
        }));
        return QJsonDocument::fromJson(answer.mid(4)).object();
    };

    // The current limits are kept so the same values can be restored after the refused send.
    rlimit room {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &room), 0);
    rlimit full = room;
    full.rlim_cur = 4096;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
    // Only the soft limit is lowered, so the process is allowed to raise it back with the later
    // setrlimit.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const QJsonObject refused = send();
    ::setrlimit(RLIMIT_FSIZE, &room);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(refused.value(QStringLiteral("ok")), QJsonValue(false));
    EXPECT_EQ(refused.value(QStringLiteral("error")).toString(), QStringLiteral("message could not be stored"));
    // A refused message leaves nothing behind: nothing is stored, the count is 0, the dot is
    // hidden and no reminder exists.
    EXPECT_TRUE(MessageStore::messages().isEmpty());
    EXPECT_EQ(AppSettings::newsPage(), 0);
    EXPECT_TRUE(tabDot()->isHidden());
    EXPECT_TRUE(components::LocalNotificationCenter::shared().scheduledLocalNotifications().isEmpty());

    // The same frame, now with room to write, is stored and counted.
    const QJsonObject kept = send();
    EXPECT_EQ(kept.value(QStringLiteral("ok")), QJsonValue(true));
    ASSERT_EQ(MessageStore::messages().size(), 1);
    EXPECT_EQ(AppSettings::newsPage(), 1);
    EXPECT_FALSE(tabDot()->isHidden());
}

// A full store lets its oldest messages go for new ones: the count stays the number of unread
// messages stored.
TEST_F(PushMessagesTest, TheCountLeavesOutUnreadMessagesTheBoundLetsGo)
{
    QVariantList full;
    // Even positions are unread and odd positions read, and the count starts at half the bound.
    for (int i = 0; i < MessageStore::kMaxMessages; ++i)
        full << QVariantMap {{QStringLiteral("title"), QString::number(i)},
                             {QStringLiteral("isExamine"), i % 2 ? QStringLiteral("1") : QStringLiteral("0")}};
    ASSERT_TRUE(MessageStore::write(full));
    AppSettings::setNewsPage(MessageStore::kMaxMessages / 2);
    // Counts unread stored messages by the store's own rule, which the settings count is expected
    // to equal.
    const auto unreadStored = [] {
        const QVariantList stored = MessageStore::messages();
        return std::count_if(stored.cbegin(), stored.cend(), MessageStore::isUnread);
    };
    // Each add drops the oldest entry. "一" drops entry 0, which is unread, and adds an unread one,
    // so the count holds; "二" drops entry 1, which is read, so the count rises by one.
    for (const char *title : {"一", "二", "三"}) {
        delegate->addMessageFromRemoteNotification(notice(title), true);
        settle();
        EXPECT_EQ(MessageStore::messages().size(), MessageStore::kMaxMessages) << title;
        EXPECT_EQ(AppSettings::newsPage(), unreadStored()) << title;
    }
    // Two at once, written together, one of the two oldest unread.
    delegate->addMessageFromRemoteNotification(notice("四"), true);
    delegate->addMessageFromRemoteNotification(notice("五"), true);
    // After three adds, the oldest entries are 3, which is read, and 4, which is unread, so the
    // count must rise by one, not two.
    settle();
    EXPECT_EQ(AppSettings::newsPage(), unreadStored());
}

} // namespace
