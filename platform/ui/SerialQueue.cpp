#include "platform/ui/SerialQueue.h"

#include "platform/ui/Scheduler.h"

#include <QCoreApplication>
#include <QThread>

namespace platform {

void SerialQueue::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_draining)
            return;
        m_draining = true;
    }
    Scheduler::shared().runInBackground(Priority::Default, [this] { drain(); });
}

void SerialQueue::drain()
{
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty()) {
                m_draining = false;
                m_idle.notify_all();
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

bool SerialQueue::isIdle() const
{
    std::lock_guard lock(m_mutex);
    return !m_draining && m_jobs.empty();
}

void SerialQueue::waitUntilIdle()
{
    QCoreApplication *app = QCoreApplication::instance();
    const bool onMain = app && QThread::currentThread() == app->thread();
    if (VirtualClock *clock = VirtualClock::current(); clock && onMain) {
        while (!isIdle())
            clock->runPending();
        return;
    }
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_draining && m_jobs.empty(); });
}

} // namespace platform
