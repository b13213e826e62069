#include "shell/KVRMessageWriter.h"

#include "service/KVRMessageStore.h"

#include "platform/ui/Scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {

bool isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

KVRMessageWriter &KVRMessageWriter::shared()
{
    static KVRMessageWriter writer;
    return writer;
}

void KVRMessageWriter::append(const QVariantMap &message, QObject *context, std::function<void(bool)> stored)
{
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    enqueue([message, guard, guarded, stored = std::move(stored)] {
        const bool ok = KVRMessageStore::append(message);
        if (!stored)
            return;
        platform::Scheduler::shared().runOnMain([guard, guarded, stored, ok] {
            if (!guarded || guard)
                stored(ok);
        });
    });
}

void KVRMessageWriter::update(std::function<QVariantList(QVariantList)> change)
{
    enqueue([change = std::move(change)] { KVRMessageStore::update(change); });
}

void KVRMessageWriter::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
        if (m_draining)
            return;
        m_draining = true;
    }
    platform::Scheduler::shared().runInBackground(platform::Priority::Default, [this] { drain(); });
}

void KVRMessageWriter::drain()
{
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) {
                m_draining = false;
                m_idle.notify_all();
                return;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        job();
    }
}

bool KVRMessageWriter::isIdle() const
{
    std::lock_guard lock(m_mutex);
    return !m_draining && m_queue.empty();
}

void KVRMessageWriter::waitUntilIdle()
{
    if (platform::VirtualClock *clock = platform::VirtualClock::current(); clock && isMainThread()) {
        while (!isIdle())
            clock->runPending();
        return;
    }
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_draining && m_queue.empty(); });
}
