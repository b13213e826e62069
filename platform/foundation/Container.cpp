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

bool Container::isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0)) && !name.contains(QLatin1String("..")) && name != QLatin1String(".");
}

QString Container::pathInCaches(const QString &fileName)
{
    if (!isPlainFileName(fileName))
        return {};
    return cachesDirectory() + QLatin1Char('/') + fileName;
}

QString Container::pathInCaches(const QString &folderName, const QString &fileName)
{
    if (!isPlainFileName(folderName) || !isPlainFileName(fileName))
        return {};
    return cachesDirectory() + QLatin1Char('/') + folderName + QLatin1Char('/') + fileName;
}

} // namespace platform
