#include "platform/foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString temporaryPrefix(const QString &fileName)
{
    return fileName + QStringLiteral(".tmp-");
}

bool processIsAlive(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// A replacement that a killed process left behind is named after the file, the process and a
// random suffix ("<name>.tmp-<pid>-<suffix>"); those of live processes are still being
// written (this process's own included) and stay.
void removeLeftovers(const QDir &folder, const QString &fileName)
{
    const QString prefix = temporaryPrefix(fileName);
    // Matched by hand: a wildcard filter would have the folder listing compile a regular
    // expression, loading PCRE's matcher into a process that needs it for nothing else.
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (!entry.startsWith(prefix))
            continue;
        const QString rest = entry.mid(prefix.size());
        bool ok = false;
        const qint64 pid = rest.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (!ok || pid == qint64(::getpid()) || processIsAlive(pid))
            continue;
        QFile::remove(folder.filePath(entry));
    }
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &content)
{
    const QFileInfo info(path);
    const QDir folder(info.absolutePath());
    QDir().mkpath(folder.path());
    removeLeftovers(folder, info.fileName());

    const QString temporary
        = folder.filePath(temporaryPrefix(info.fileName())
                          + QStringLiteral("%1-%2")
                                .arg(::getpid())
                                .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')));
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // A replaced file keeps its permissions.
    struct stat existing
    {};
    if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &existing) == 0)
        ::fchmod(fd, existing.st_mode & 07777);
    bool ok = writeAll(fd, content.constData(), content.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temporaryName.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) == 0;
    if (!ok)
        ::unlink(temporaryName.constData());
    return ok;
}

} // namespace platform
