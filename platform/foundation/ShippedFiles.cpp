#include "platform/foundation/ShippedFiles.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QStringList shippedFileCandidates(const QString &name, const QString &buildCopy)
{
    QStringList candidates;
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!executable.isEmpty())
        candidates << QFileInfo(executable).dir().filePath(name);
    candidates << buildCopy;
    candidates.removeDuplicates();
    return candidates;
}

} // namespace platform
