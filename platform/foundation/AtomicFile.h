#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces a file as a whole: the new content is written next to it ("<name>.tmp-<pid>-…")
// and renamed over it, so a reader sees either the old or the new content. Missing parent
// folders are created; replacements that a killed process left next to the file are removed
// first. Returns false when the file could not be written; the old file then stays.
bool writeFileAtomically(const QString &path, const QByteArray &content);

} // namespace platform
