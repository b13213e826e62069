#include "components/analytics/Analytics.h"

#include "platform/foundation/Container.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace components {

namespace {
constexpr const char *kDefaultApplicationKey = "5f3c9a7e21b84d06c1e2a9b7";
}

QString applicationKey()
{
    const QString fromEnvironment = qEnvironmentVariable("CORVANTA_APP_KEY");
    return fromEnvironment.isEmpty() ? QString::fromLatin1(kDefaultApplicationKey) : fromEnvironment;
}

Analytics &Analytics::shared()
{
    static Analytics analytics;
    return analytics;
}

Analytics::Analytics(const QString &containerFolder)
    : m_containerFolder(containerFolder)
{}

// Exactly `length` hexadecimal digits. A plain loop: a regular expression here would load
// and compile PCRE's matcher at start for this one check.
static bool isHexKey(QStringView key, qsizetype length)
{
    return key.size() == length && std::all_of(key.begin(), key.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
           });
}

QString Analytics::logPath() const
{
    const QString root = m_containerFolder.isEmpty() ? platform::Container::root() : m_containerFolder;
    return QDir(root).filePath(QStringLiteral("Library/Analytics/analytics.log"));
}

bool Analytics::startWithAppkey(const QString &appKey, int reportPolicy, const QString &channelId)
{
    if (m_started || !isHexKey(appKey, 24))
        return false;
    m_started = true;
    m_reportPolicy = reportPolicy;

    // The key itself is not written: the log holds the start and nothing else.
    QJsonObject entry {
        {QStringLiteral("event"), QStringLiteral("start")},
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("reportPolicy"), reportPolicy},
        {QStringLiteral("channel"), channelId.isEmpty() ? QJsonValue() : QJsonValue(channelId)},
    };
    const QString path = logPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile log(path);
    if (log.open(QIODevice::Append | QIODevice::WriteOnly))
        log.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    return true;
}

} // namespace components
