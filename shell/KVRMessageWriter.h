#pragma once

#include "platform/ui/SerialQueue.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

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
    bool isIdle() const { return m_queue.isIdle(); }
    // Blocks until every write asked for so far has finished. With a virtual clock installed
    // on the main thread, runs the queue there instead.
    void waitUntilIdle() { m_queue.waitUntilIdle(); }

private:
    KVRMessageWriter() = default;

    platform::SerialQueue m_queue;
};
