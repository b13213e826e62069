#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace platform {

// Jobs run one after another, in the order they were asked for, on the scheduler's background
// queue (under a virtual clock, when the clock runs its pending work). The queue must outlive
// the jobs it was given.
class SerialQueue
{
public:
    void enqueue(std::function<void()> job);

    // True when no job is queued or running.
    bool isIdle() const;
    // Blocks until every job asked for so far has finished. On the main thread with a virtual
    // clock installed, runs the clock's pending work until then instead.
    void waitUntilIdle();

private:
    void drain();

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_draining = false;
};

} // namespace platform
