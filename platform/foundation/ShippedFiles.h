#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Where a file shipped with the executables (a module, a configuration) is looked for, in order:
// next to the running executable, then the build tree's copy. Usable before the application
// object exists.
QStringList shippedFileCandidates(const QString &name, const QString &buildCopy);

} // namespace platform
