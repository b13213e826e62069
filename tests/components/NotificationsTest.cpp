#include "components/notifications/LocalNotifications.h"
#include "tests/components/Support.h"

#include "platform/ui/Application.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/ViewController.h"

#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

using components::LocalNotification;
using components::LocalNotificationCenter;
using components::RepeatInterval;

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

LocalNotification messageNotification(const QString &title, qint64 inMs,
                                      const QDateTime &from = QDateTime::currentDateTime())
{
    LocalNotification n;
    n.fireDate = from.addMSecs(inMs);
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
    // The center turns a fire date into a delay by the wall clock when it schedules, and the
    // wall clock moves on while the test runs (by a lot on a loaded machine). Both are due a
    // minute after `made`; each delay lies between a minute less what passed until the second
    // was scheduled and a full minute.
    const qint64 minuteMs = 60 * 1000;
    const QDateTime made = QDateTime::currentDateTime();
    const LocalNotification first = messageNotification(QStringLiteral("第一条"), minuteMs, made);
    center.scheduleLocalNotification(first);
    center.scheduleLocalNotification(messageNotification(QStringLiteral("第二条"), minuteMs, made));
    const qint64 passed = made.msecsTo(QDateTime::currentDateTime());
    ASSERT_LT(passed, minuteMs);
    ASSERT_EQ(center.scheduledLocalNotifications().size(), 2);

    clock.advance(minuteMs - passed - 1);
    EXPECT_EQ(fired.size(), 0);
    clock.advance(passed + 1);
    ASSERT_EQ(fired.size(), 2);
    // Both are due at one wall-clock moment; the one scheduled later got the shorter delay, so
    // on the virtual clock their order says nothing.
    const auto delivered = fired.at(0).at(0).value<LocalNotification>();
    const auto lastDelivered = fired.at(1).at(0).value<LocalNotification>();
    EXPECT_EQ((QSet<QString> {delivered.alertBody, lastDelivered.alertBody}),
              (QSet<QString> {QStringLiteral("第一条"), QStringLiteral("第二条")}));
    EXPECT_EQ(delivered.userInfo.value(QStringLiteral("kLocalNotificationID")).toString(),
              QStringLiteral("LocalNotificationID"));

    // The banner shows the alert over the phone window and goes after a while.
    QWidget *banner = center.bannerView();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->window(), platform::Application::shared()->keyWindow());
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->accessibleName(), lastDelivered.alertBody);
    clock.advance(LocalNotificationCenter::kBannerVisibleMs);
    EXPECT_FALSE(banner->isVisible());

    // Both stay scheduled, each for the same time on the next day.
    const auto pending = center.scheduledLocalNotifications();
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending.first().fireDate, first.fireDate.toTimeZone(first.timeZone).addDays(1));

    clock.advance(kDayMs - LocalNotificationCenter::kBannerVisibleMs - passed - 1);
    EXPECT_EQ(fired.size(), 2);
    clock.advance(passed + 1);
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
    // The delay is taken from the wall clock at a moment between `before` and `passed` later.
    const QDateTime before = QDateTime::currentDateTime();
    center.scheduleLocalNotification(n);
    const qint64 passed = before.msecsTo(QDateTime::currentDateTime());

    const qint64 hourMs = 60LL * 60 * 1000;
    clock.advance(before.msecsTo(n.fireDate));
    ASSERT_EQ(fired.size(), 1);
    EXPECT_EQ(center.scheduledLocalNotifications().first().fireDate,
              QDateTime(QDate(2030, 3, 31), QTime(12, 0), berlin));
    clock.advance(23 * hourMs - passed - 1);
    EXPECT_EQ(fired.size(), 1);
    clock.advance(passed + 1);
    EXPECT_EQ(fired.size(), 2);
}
