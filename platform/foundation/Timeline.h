#pragma once

#include <QByteArrayView>

namespace platform {

// Marks on the way from launch to the first full screen (requests sent and answered, replies
// decoded and handled, slow set-up steps). Nothing is recorded unless a sink is installed, as
// the start-up benchmark does; a mark then costs one atomic load. Safe from any thread.
class Timeline
{
public:
    // Receives each mark on the thread that made it; must be thread-safe.
    using Sink = void (*)(QByteArrayView event, QByteArrayView detail);

    static void setSink(Sink sink);
    static bool enabled();
    static void mark(QByteArrayView event, QByteArrayView detail = {});
};

} // namespace platform
