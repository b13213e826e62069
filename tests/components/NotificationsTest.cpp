#include "components/notifications/LocalNotifications.h"
#include "tests/components/Support.h"

#include "platform/ui/Application.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/ViewController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using components::LocalNotification;
using components::LocalNotificationCenter;
using components::RepeatInterval;

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

LocalNotification messageNotification(const QString &title, qint64 inMs)
{
    LocalNotification n;
    n.fireDate = QDateTime::currentDateTime().addMSecs(inMs);
    n.timeZone = QTimeZone::systemTimeZone();
    n.repeatInterval = RepeatInterval::Day;
    n.alertBody = title;
    n.soundName = QLatin1String(LocalNotification::kDefaultSoundName);
    n.applicationIconBadgeNumber = 0;
    n.userInfo = {{QStringLiteral("kLocalNotificationID"), QStringLiteral("LocalNotificationID")}};
    return n;
}

} // namespace

TEST(LocalNotificationsTest, FiresWhenDueAndRepeatsDailyUntilCancelled)
{
    platform::VirtualClock clock;
    LocalNotificationCenter center;
    QSignalSpy fired(&center, &LocalNotificationCenter::didFire);
    const LocalNotification first = messageNotification(QStringLiteral("第一条"), 1000);
    center.scheduleLocalNotification(first);
    center.scheduleLocalNotification(messageNotification(QStringLiteral("第二条"), 1000));
    ASSERT_EQ(center.scheduledLocalNotifications().size(), 2);

    // The wall clock moves on a little between making the notification and scheduling it, so
    // it is due a few milliseconds before the full second.
    clock.advance(900);
    EXPECT_EQ(fired.size(), 0);
    clock.advance(100);
    ASSERT_EQ(fired.size(), 2);
    const auto delivered = fired.at(0).at(0).value<LocalNotification>();
    EXPECT_EQ(delivered.alertBody, QStringLiteral("第一条"));
    EXPECT_EQ(delivered.userInfo.value(QStringLiteral("kLocalNotificationID")).toString(),
              QStringLiteral("LocalNotificationID"));

    // The banner shows the alert over the phone window and goes after a while.
    QWidget *banner = center.bannerView();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->window(), platform::Application::shared()->keyWindow());
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->accessibleName(), QStringLiteral("第二条"));
    clock.advance(LocalNotificationCenter::kBannerVisibleMs);
    EXPECT_FALSE(banner->isVisible());

    // Both stay scheduled, each for the same time on the next day.
    const auto pending = center.scheduledLocalNotifications();
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending.first().fireDate, first.fireDate.toTimeZone(first.timeZone).addDays(1));

    clock.advance(kDayMs - LocalNotificationCenter::kBannerVisibleMs - 100);
    EXPECT_EQ(fired.size(), 2);
    clock.advance(100);
    EXPECT_EQ(fired.size(), 4);
    clock.advance(kDayMs);
    EXPECT_EQ(fired.size(), 6);

    center.cancelAllLocalNotifications();
    EXPECT_TRUE(center.scheduledLocalNotifications().isEmpty());
    clock.advance(3 * kDayMs);
    EXPECT_EQ(fired.size(), 6);
}

TEST(LocalNotificationsTest, OneShotAndPastNotifications)
{
    platform::VirtualClock clock;
    LocalNotificationCenter center;
    QSignalSpy fired(&center, &LocalNotificationCenter::didFire);
    const int badgeBefore = platform::Application::shared()->applicationIconBadgeNumber();

    LocalNotification once = messageNotification(QStringLiteral("一次"), 500);
    once.repeatInterval = RepeatInterval::None;
    center.scheduleLocalNotification(once);
    LocalNotification late = messageNotification(QStringLiteral("过期"), -60000);
    late.repeatInterval = RepeatInterval::None;
    late.applicationIconBadgeNumber = 3;
    center.scheduleLocalNotification(late);
    center.scheduleLocalNotification(LocalNotification {}); // no fire date: ignored

    clock.runPending();
    ASSERT_EQ(fired.size(), 1);
    EXPECT_EQ(fired.at(0).at(0).value<LocalNotification>().alertBody, QStringLiteral("过期"));
    EXPECT_EQ(platform::Application::shared()->applicationIconBadgeNumber(), 3);
    clock.advance(500);
    EXPECT_EQ(fired.size(), 2);
    EXPECT_TRUE(center.scheduledLocalNotifications().isEmpty());
    clock.advance(kDayMs);
    EXPECT_EQ(fired.size(), 2);
    platform::Application::shared()->setApplicationIconBadgeNumber(badgeBefore);
}

TEST(LocalNotificationsTest, DailyRepeatKeepsTheWallClockTimeOfItsZone)
{
    // Berlin moves its clocks forward in the night to 31 March 2030: that day is 23 hours long.
    platform::VirtualClock clock;
    LocalNotificationCenter center;
    QSignalSpy fired(&center, &LocalNotificationCenter::didFire);
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    LocalNotification n = messageNotification(QStringLiteral("每日"), 0);
    n.fireDate = QDateTime(QDate(2030, 3, 30), QTime(12, 0), berlin);
    n.timeZone = berlin;
    center.scheduleLocalNotification(n);

    const qint64 hourMs = 60LL * 60 * 1000;
    clock.advance(QDateTime::currentDateTime().msecsTo(n.fireDate) + 1000);
    ASSERT_EQ(fired.size(), 1);
    EXPECT_EQ(center.scheduledLocalNotifications().first().fireDate,
              QDateTime(QDate(2030, 3, 31), QTime(12, 0), berlin));
    clock.advance(23 * hourMs - 2000);
    EXPECT_EQ(fired.size(), 1);
    clock.advance(2000);
    EXPECT_EQ(fired.size(), 2);
}
