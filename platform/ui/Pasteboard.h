#pragma once

#include <QString>

namespace platform {

// The general pasteboard (the desktop clipboard).
class Pasteboard
{
public:
    static QString string();
    static void setString(const QString &text);
};

} // namespace platform
