#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces a file as a whole: the new content is written next to it and renamed over
// it, so a reader sees either the old or the new content. Missing parent folders are
// created. Returns false when the file could not be written; the old file then stays.
bool writeFileAtomically(const QString &path, const QByteArray &content);

} // namespace platform
