#pragma once

#include <QString>

namespace components {

// The application key of the analytics client, which the share kit uses as well: 24
// hexadecimal digits, from CORVANTA_APP_KEY (a built-in default otherwise).
QString applicationKey();

// The usage-analytics client. It is started once per process; it records each start (time,
// report policy, channel) as one JSON line in Library/Analytics/analytics.log of the
// application's container, and nothing about the user. No network is involved.
class Analytics
{
public:
    // Report policy 1 sends at launch; here every policy only records locally.
    enum ReportPolicy { RealTime = 0, BatchAtLaunch = 1 };

    static Analytics &shared();
    // A client for another container (tests); the default is the application's container.
    explicit Analytics(const QString &containerFolder = {});

    // Starts the client with a 24-hexadecimal-digit key. A channel that is empty or null means
    // no channel. Answers false, and records nothing, when the client was already started or
    // the key is not of that form.
    bool startWithAppkey(const QString &appKey, int reportPolicy, const QString &channelId = {});

    bool isStarted() const { return m_started; }
    int reportPolicy() const { return m_reportPolicy; }
    QString logPath() const;

private:
    QString m_containerFolder;
    bool m_started = false;
    int m_reportPolicy = -1;
};

} // namespace components
