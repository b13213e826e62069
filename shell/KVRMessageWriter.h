#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Writes to the pushed messages' store ("Message.plist", see KVRMessageStore) one after
// another, in the order they were asked for, on a background queue: a pushed message never
// waits on the main thread for the file to be read and written, and a read mark written by
// the message list never overtakes a message stored before it.
class KVRMessageWriter
{
public:
    static KVRMessageWriter &shared();

    // Appends the message to the store; then calls `stored` on the main thread, unless the
    // context has gone meanwhile, with whether the write succeeded.
    void append(const QVariantMap &message, QObject *context, std::function<void(bool)> stored);
    // Writes what `change` makes of the stored list (on the queue; `change` must not touch
    // what the main thread owns).
    void update(std::function<QVariantList(QVariantList)> change);

    // True when no write is queued or running.
    bool isIdle() const;
    // Blocks until every write asked for so far has finished. With a virtual clock installed
    // on the main thread, runs the queue there instead.
    void waitUntilIdle();

private:
    KVRMessageWriter() = default;
    void enqueue(std::function<void()> job);
    void drain();

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_draining = false;
};
