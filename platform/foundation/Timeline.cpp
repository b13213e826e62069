#include "platform/foundation/Timeline.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<Timeline::Sink> g_sink {nullptr};

} // namespace

void Timeline::setSink(Sink sink)
{
    g_sink.store(sink, std::memory_order_release);
}

bool Timeline::enabled()
{
    return g_sink.load(std::memory_order_relaxed) != nullptr;
}

void Timeline::mark(QByteArrayView event, QByteArrayView detail)
{
    if (const Sink sink = g_sink.load(std::memory_order_acquire))
        sink(event, detail);
}

} // namespace platform
