#include "components/analytics/Analytics.h"
#include "tests/components/Support.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using components::Analytics;

TEST(AnalyticsTest, StartsOnceAndRecordsOnlyTheStart)
{
    testsupport::TempHome home;
    Analytics analytics;
    const QString key = components::applicationKey();
    ASSERT_EQ(key.size(), 24);
    EXPECT_TRUE(analytics.startWithAppkey(key, Analytics::BatchAtLaunch, QString()));
    EXPECT_FALSE(analytics.startWithAppkey(key, 0, QStringLiteral("store")));
    EXPECT_TRUE(analytics.isStarted());
    EXPECT_EQ(analytics.reportPolicy(), 1);

    QFile log(analytics.logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.fileName().startsWith(home.path()));
    QList<QByteArray> lines = log.readAll().split('\n');
    lines.removeAll(QByteArray());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines.first().contains(key.toLatin1()));
    const QJsonObject entry = QJsonDocument::fromJson(lines.first()).object();
    EXPECT_EQ(entry.value(QStringLiteral("event")).toString(), QStringLiteral("start"));
    EXPECT_EQ(entry.value(QStringLiteral("reportPolicy")).toInt(), 1);
    EXPECT_TRUE(entry.value(QStringLiteral("channel")).isNull());
    EXPECT_EQ(entry.keys().size(), 4);
}

TEST(AnalyticsTest, KeyOfAnotherFormIsNotStarted)
{
    testsupport::TempHome home;
    for (const char *key : {"", "5f3c9a7e21b84d06c1e2a9b", "5f3c9a7e21b84d06c1e2a9b7a", "5f3c9a7e21b84d06c1e2a9bz"}) {
        Analytics analytics;
        EXPECT_FALSE(analytics.startWithAppkey(QString::fromLatin1(key), 1)) << key;
        EXPECT_FALSE(QFile::exists(analytics.logPath())) << key;
    }
}
