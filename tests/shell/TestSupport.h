#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// A fresh application container for every test.
class FreshContainer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_previous = qgetenv("CORVANTA_HOME");
        qputenv("CORVANTA_HOME", m_home.path().toUtf8());
    }
    void TearDown() override { qputenv("CORVANTA_HOME", m_previous); }

    QString home() const { return m_home.path(); }
    QString cachesDirectory() const { return m_home.path() + QStringLiteral("/Library/Caches"); }

private:
    QTemporaryDir m_home;
    QByteArray m_previous;
};

// Runs the event loop until pred holds (network replies arrive through the loop); gives up
// after a generous bound so that a broken test fails instead of hanging.
inline bool processEventsUntil(const std::function<bool()> &pred, int boundMs = 10000)
{
    QDeadlineTimer deadline(boundMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}
