/*
 * Tests the system message list. The model reads messages through MessageStore, marks a message
 * read when it is opened and keeps the unread count in the NewsPage setting in step. The screens
 * built on it are tested too. Model tests write a file, reload a MessageListModel, open a row and
 * read the file back only after the shared MessageWriter is idle. Screen tests put a tab shell
 * with a dot tagged kDotTag on the tab bar and push the list onto a stack. They drive it with taps
 * and swipes under a virtual clock, then check the row dots, the detail page, the count and the
 * application's push delegate slot.
 */
#include "user/MessageListModel.h"
#include "user/SystemMessageDetailViewController.h"
#include "user/SystemMessagesViewController.h"

#include "shell/ApplicationSlots.h"
#include "shell/MessageWriter.h"

#include "platform/foundation/PropertyList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestSupport.h"
#include "service/AppSettings.h"
#include "service/MessageStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds one stored message: the content is the title plus a fixed suffix, the createtime is
// fixed, and isExamine is a string, "0" for unread and "1" for read.
QVariantMap message(const QString &title, const char *isExamine)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("content"), title + QStringLiteral("的正文")},
            {QStringLiteral("createtime"), QStringLiteral("2017-03-08 09:15:00")},
            {QStringLiteral("isExamine"), QString::fromLatin1(isExamine)}};
}

// Waits until the writer is idle so pending marks are on disk, then returns each stored entry's
// isExamine in file order. An entry that is not a map gives an empty string.
QStringList marks()
{
    MessageWriter::shared().waitUntilIdle();
    QStringList result;
    for (const QVariant &m : MessageStore::messages())
        result.append(m.toMap().value(QStringLiteral("isExamine")).toString());
    return result;
}

class MessageListModelTest : public testsupport::FreshContainer
{};

// Table of cases. Opening an unread row lowers the count by one. Opening a read row sets the count
// to "0" only when no unread message is left, and otherwise leaves it alone.
TEST_F(MessageListModelTest, OpeningAMessageMarksItAndKeepsTheCountInStep)
{
    const struct
    {
        const char *name;
        QList<const char *> stored; // isExamine of each message
        // An empty optional means the NewsPage setting is absent; the third case expects "-1"
        // after opening an unread row.
        OptionalText countBefore;
        // Row opened, in file order.
        int row;
        QString countAfter;
        QStringList marksAfter;
    } cases[] = {
        {"unread, three left", {"0", "0", "0"}, QStringLiteral("3"), 1, "2", {"0", "1", "0"}},
        {"the last unread", {"1", "0"}, QStringLiteral("1"), 1, "0", {"1", "1"}},
        {"unread with no count", {"0"}, std::nullopt, 0, "-1", {"1"}},
        {"read while all are read", {"1", "1"}, QStringLiteral("5"), 0, "0", {"1", "1"}},
        {"read while one is unread", {"1", "0"}, QStringLiteral("5"), 0, "5", {"1", "0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantList stored;
        for (const char *mark : c.stored)
            stored.append(message(QStringLiteral("消息%1").arg(stored.size()), mark));
        ASSERT_TRUE(MessageStore::write(stored));
        // Set before the model is built, so the count it adjusts is this case's.
        AppSettings::setText(SettingsKey::NewsPage, c.countBefore);

        MessageListModel model;
        model.reload();
        // The returned map already carries the new mark "1".
        const std::optional<QVariantMap> shown = model.open(c.row);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->value(QStringLiteral("isExamine")), QVariant(QStringLiteral("1")));
        // The opened row is the stored message at the same index, so the rows follow file order.
        EXPECT_EQ(shown->value(QStringLiteral("title")), stored.at(c.row).toMap().value(QStringLiteral("title")));
        EXPECT_FALSE(model.isUnread(c.row));
        // Compared as OptionalText, so an absent setting would not match.
        EXPECT_EQ(AppSettings::text(SettingsKey::NewsPage), OptionalText(c.countAfter));
        EXPECT_EQ(marks(), c.marksAfter);
    }
}

// With no file the list is empty and open(0) gives nothing. Entries that are not maps are left out
// of the rows but kept in place when a mark is written. Messages appended after a reload survive
// the write.
TEST_F(MessageListModelTest, ListsOnlyMessagesAndKeepsTheRestOfTheFile)
{
    MessageListModel model;
    model.reload();
    EXPECT_TRUE(model.isEmpty()); // no file
    EXPECT_FALSE(model.open(0).has_value());

    // A string, one message and an integer: only the middle entry becomes a row.
    const QVariantList stored {QStringLiteral("not a message"), message(QStringLiteral("一"), "0"), qint64(7)};
    ASSERT_TRUE(MessageStore::write(stored));
    model.reload();
    ASSERT_EQ(model.count(), 1);
    EXPECT_EQ(model.title(0), QStringLiteral("一"));
    EXPECT_EQ(model.content(0), QStringLiteral("一的正文"));
    ASSERT_TRUE(model.open(0).has_value());
    MessageWriter::shared().waitUntilIdle();
    QVariantList expected = stored;
    // Only entry 1 changes; the string and the 7 keep their places.
    expected[1] = message(QStringLiteral("一"), "1");
    EXPECT_EQ(MessageStore::messages(), expected);

    // A message stored after the list was read is not lost when the list writes its mark.
    ASSERT_TRUE(MessageStore::append(message(QStringLiteral("二"), "0")));
    ASSERT_TRUE(MessageStore::append(message(QStringLiteral("三"), "0")));
    // Rows are now 一, 二, 三; 四 is stored after this reload.
    model.reload();
    ASSERT_TRUE(MessageStore::append(message(QStringLiteral("四"), "0")));
    // Row 2 is 三. Its mark is written without dropping 四, which the model never read.
    ASSERT_TRUE(model.open(2).has_value());
    MessageWriter::shared().waitUntilIdle();
    expected << message(QStringLiteral("二"), "0") << message(QStringLiteral("三"), "1")
             << message(QStringLiteral("四"), "0");
    EXPECT_EQ(MessageStore::messages(), expected);
    // After the open the model also counts 四.
    EXPECT_EQ(model.count(), 4);
}

// The time is split at whitespace. A doubled space still gives two parts, a bare date gives an
// empty time, and an empty string or invalid QVariant gives two empty parts.
TEST(MessageListModel, SplitsTheSendingTimeIntoDateAndTime)
{
    using DateAndTime = MessageListModel::DateAndTime;
    const struct
    {
        QVariant createtime;
        DateAndTime expected;
    } cases[] = {
        {QStringLiteral("2017-03-08 09:15:00"), {"2017-03-08", "09:15:00"}},
        {QStringLiteral("2017-03-08  09:15:00"), {"2017-03-08", "09:15:00"}},
        {QStringLiteral("2017-03-08"), {"2017-03-08", ""}},
        {QStringLiteral(""), {"", ""}},
        {QVariant(), {"", ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MessageListModel::splitCreateTime(c.createtime), c.expected) << c.createtime.toString().toStdString();
}

// The application object's slots, as the screens reach them through the shared application.
class SlotsDelegate : public platform::ApplicationDelegate, public ApplicationSlots
{};

// A push delegate that ignores updates, used to hold the application's push slot.
class PushTarget : public QObject, public KVRPushDelegate
{
public:
    void updateMessage() override {}
};

// A tab shell with the unread dot on its bar and the personal tab's stack selected.
class MessageScreensTest : public testsupport::FreshContainer
{
protected:
    // The clock is made before the application, and TearDown releases them in the opposite order.
    void SetUp() override
    {
        testsupport::FreshContainer::SetUp();
        clock = std::make_unique<platform::VirtualClock>();
        // Static, so the argument storage lives as long as the application object given it.
        static int argc = 1;
        static char name[] = "test_user";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<platform::Application>(argc, argv);
        app->setDelegate(&appSlots);
        app->launch();
        auto *tabs = new platform::TabBarController;
        // The stack starts with a plain root controller, so leaving the list brings it back to one
        // controller.
        stack = new platform::NavigationController(new platform::ViewController);
        tabs->addChildViewController(stack);
        app->keyWindow()->setRootViewController(tabs);
        // The tab bar's unread dot at 340,2, 7 by 7. The list finds it by kDotTag, and the tests
        // show or hide it.
        dot = new platform::View(QRectF(340, 2, 7, 7), tabs->tabBar());
        dot->setTag(SystemMessagesViewController::kDotTag);
        // Runs work already scheduled before the test starts.
        platform::testing::advance(0);
    }
    void TearDown() override
    {
        // The application goes first, then pending work is flushed, and only then is the clock
        // dropped.
        app.reset();
        platform::testing::flush();
        clock.reset();
        testsupport::FreshContainer::TearDown();
    }

    // Pushes the list animated and advances one second so the push has finished.
    SystemMessagesViewController *openList()
    {
        auto *list = new SystemMessagesViewController;
        stack->pushViewController(list, true);
        // As the application's stacks do, the swipe goes back past the screen's own back item.
        stack->interactivePopGestureRecognizer()->setDelegate(nullptr);
        platform::testing::advance(1000);
        return list;
    }
    // Null when the row has no cell or its cell has no dot-tagged view, which is how read rows
    // look.
    QWidget *rowDot(SystemMessagesViewController *list, int row)
    {
        platform::TableViewCell *cell = list->tableview()->cellForRow({0, row});
        return cell ? cell->viewWithTag(SystemMessagesViewController::kDotTag) : nullptr;
    }

    SlotsDelegate appSlots;
    std::unique_ptr<platform::VirtualClock> clock;
    std::unique_ptr<platform::Application> app;
    platform::NavigationController *stack = nullptr;
    platform::View *dot = nullptr;
};

TEST_F(MessageScreensTest, AnEmptyListShowsItsEmptyLabel)
{
    SystemMessagesViewController *list = openList();
    EXPECT_EQ(list->title(), QStringLiteral("系统消息"));
    EXPECT_EQ(list->tableview()->numberOfRows(0), 0);
    EXPECT_FALSE(list->emptyView()->isHidden());
    EXPECT_NE(platform::testing::findViewWithText(list->view(), QStringLiteral("暂无消息")), nullptr);
}

// Run with the tab dot shown, then hidden. The unread row's dot follows the tab dot's state, the
// read row has none, and each row is 60 high. The list is popped after each pass so the next pass
// starts from the root.
TEST_F(MessageScreensTest, UnreadRowsCopyTheTabDotAndReadRowsHaveNone)
{
    ASSERT_TRUE(MessageStore::write({message(QStringLiteral("未读"), "0"), message(QStringLiteral("已读"), "1")}));
    for (bool tabDotHidden : {false, true}) {
        dot->setHidden(tabDotHidden);
        SystemMessagesViewController *list = openList();
        EXPECT_TRUE(list->emptyView()->isHidden());
        ASSERT_EQ(list->tableview()->numberOfRows(0), 2);
        platform::TableViewCell *first = list->tableview()->cellForRow({0, 0});
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->textLabel()->text(), QStringLiteral("未读"));
        EXPECT_EQ(first->detailTextLabel()->text(), QStringLiteral("未读的正文"));
        EXPECT_EQ(list->tableview()->rectForRow({0, 0}).height(), 60);
        ASSERT_NE(rowDot(list, 0), nullptr);
        EXPECT_EQ(rowDot(list, 0)->isHidden(), tabDotHidden);
        EXPECT_EQ(rowDot(list, 1), nullptr);
        list->pop();
        platform::testing::advance(1000);
    }
}

// With the count at 1 and one unread message, opening it pushes the detail page with the date and
// time split. It also marks both messages read, sets the count to "0" and hides the tab dot.
TEST_F(MessageScreensTest, OpeningTheLastUnreadMessageShowsItAndHidesTheTabDot)
{
    ASSERT_TRUE(MessageStore::write({message(QStringLiteral("一"), "1"), message(QStringLiteral("二"), "0")}));
    AppSettings::setNewsPage(1);
    dot->setHidden(false);
    SystemMessagesViewController *list = openList();
    platform::testing::tap(list->tableview()->cellForRow({0, 1}));
    platform::testing::advance(1000);

    auto *page = qobject_cast<SystemMessageDetailViewController *>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("二"));
    EXPECT_EQ(page->textView()->text(), QStringLiteral("二的正文"));
    EXPECT_EQ(page->timeOne()->text(), QStringLiteral("2017-03-08"));
    EXPECT_EQ(page->timeTwo()->text(), QStringLiteral("09:15:00"));
    EXPECT_EQ(marks(), (QStringList {"1", "1"}));
    EXPECT_EQ(AppSettings::text(SettingsKey::NewsPage), OptionalText(QStringLiteral("0")));
    EXPECT_TRUE(dot->isHidden());
    // Covered by the message, the list keeps the slot; back on it, the row has lost its dot.
    EXPECT_EQ(appSlots.pushDelegate(), static_cast<KVRPushDelegate *>(list));
    // Popped without animation; the second advance lets the list redraw its rows.
    stack->popViewController(false);
    platform::testing::advance(1000);
    EXPECT_EQ(rowDot(list, 1), nullptr);
}

// Two unread and a count of 3: opening one leaves "2" and the tab dot stays visible.
TEST_F(MessageScreensTest, OpeningAnUnreadMessageWithOthersLeftKeepsTheTabDot)
{
    ASSERT_TRUE(MessageStore::write({message(QStringLiteral("一"), "0"), message(QStringLiteral("二"), "0")}));
    AppSettings::setNewsPage(3);
    dot->setHidden(false);
    SystemMessagesViewController *list = openList();
    platform::testing::tap(list->tableview()->cellForRow({0, 0}));
    platform::testing::advance(1000);
    EXPECT_NE(qobject_cast<SystemMessageDetailViewController *>(stack->topViewController()), nullptr);
    EXPECT_EQ(AppSettings::text(SettingsKey::NewsPage), OptionalText(QStringLiteral("2")));
    EXPECT_FALSE(dot->isHidden());
}

// Run for the swipe, then the button. While shown, the list takes the push slot from the personal
// tab and reloads on updateMessage. Leaving by either way empties the slot instead of restoring
// the tab, and deletes the list.
TEST_F(MessageScreensTest, TheListHoldsTheMessageSlotUntilItLeavesTheStack)
{
    enum Way { BackButton, BackSwipe };
    for (Way way : {BackSwipe, BackButton}) {
        SCOPED_TRACE(way == BackButton ? "back button" : "back swipe");
        PushTarget personalTab;
        appSlots.setPushDelegate(&personalTab);
        SystemMessagesViewController *list = openList();
        // Becomes null once the list object is deleted.
        QPointer<SystemMessagesViewController> guard(list);
        EXPECT_EQ(appSlots.pushDelegate(), static_cast<KVRPushDelegate *>(list));

        // A message stored meanwhile shows at once.
        ASSERT_TRUE(MessageStore::append(message(QStringLiteral("新"), "0")));
        // Called through the slot, as the application would call it.
        appSlots.pushDelegate()->updateMessage();
        EXPECT_EQ(list->tableview()->numberOfRows(0), MessageStore::messages().size());
        EXPECT_TRUE(list->emptyView()->isHidden());

        if (way == BackButton) {
            // The back item is found by its title text.
            QWidget *back = platform::testing::findViewWithText(stack->view(), QStringLiteral("返回"));
            ASSERT_NE(back, nullptr);
            platform::testing::tap(back);
        } else {
            platform::testing::swipeFromLeftEdge(list->view());
        }
        platform::testing::advance(1000);
        EXPECT_EQ(stack->viewControllers().size(), 1);
        // Emptied, not handed back to personalTab.
        EXPECT_EQ(appSlots.pushDelegate(), nullptr);
        EXPECT_TRUE(guard.isNull());
    }
}

// When another screen has taken the slot, popping the list leaves that screen in it.
TEST_F(MessageScreensTest, LeavingDoesNotEmptyASlotTakenByAnotherScreen)
{
    SystemMessagesViewController *list = openList();
    PushTarget later;
    appSlots.setPushDelegate(&later);
    list->pop();
    platform::testing::advance(1000);
    EXPECT_EQ(appSlots.pushDelegate(), static_cast<KVRPushDelegate *>(&later));
}

} // namespace
