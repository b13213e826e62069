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
    // The caches directory followed by the given file name.
    static QString pathInCaches(const QString &fileName);
};

} // namespace platform
