#pragma once

#include <QString>

namespace platform {

// The application's container folder: CORVANTA_HOME when set, otherwise
// ~/.local/share/Corvanta. It holds Library/Caches and Library/Preferences; the
// folders are created on demand by the functions that return them.
class Container
{
public:
    static QString root();
    static QString cachesDirectory();
    static QString preferencesDirectory();
    // The caches directory followed by the given file name; an empty text when the name is
    // not a plain file name (see isPlainFileName), so that no name can reach outside it.
    static QString pathInCaches(const QString &fileName);
    // The same for a file in a folder of the caches directory ("DownLoad", episode id + ".mp4").
    static QString pathInCaches(const QString &folderName, const QString &fileName);
    // A name that stays inside the folder it is joined to: not empty, not "." or "..", and
    // free of "/", "\", ".." and NUL.
    static bool isPlainFileName(const QString &name);
};

} // namespace platform
