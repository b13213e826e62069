#include "platform/foundation/Container.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {
QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return path;
}
} // namespace

QString Container::root()
{
    const QString fromEnvironment = qEnvironmentVariable("CORVANTA_HOME");
    if (!fromEnvironment.isEmpty())
        return ensured(QDir::cleanPath(QDir(fromEnvironment).absolutePath()));
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return ensured(data + QStringLiteral("/Corvanta"));
}

QString Container::cachesDirectory()
{
    return ensured(root() + QStringLiteral("/Library/Caches"));
}

QString Container::preferencesDirectory()
{
    return ensured(root() + QStringLiteral("/Library/Preferences"));
}

QString Container::pathInCaches(const QString &fileName)
{
    return cachesDirectory() + QLatin1Char('/') + fileName;
}

} // namespace platform
