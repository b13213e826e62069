#pragma once

#include "platform/ui/SerialQueue.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Writes to the pushed messages' store ("Message.plist", see MessageStore) one after
// another, in the order they were asked for, on a background queue: a pushed message never
// waits on the main thread for the file to be read and written, and a read mark written by
// the message list never overtakes a message stored before it.
//
// Messages are stored in batches: every message that waits when the queue comes to them is
// appended with one reading and one replacement of the file, however many they are, so a flood
// of messages costs a few rewrites of the store rather than one each.
class MessageWriter
{
public:
    static MessageWriter &shared();

    // Appends the message to the store with the messages waiting with it; then, once that
    // batch is written (or could not be), calls `stored` on the main thread, unless the context
    // has gone meanwhile, with whether the message is in the file, and how many unread messages
    // the store's bound (MessageStore::kMaxMessages) let go with that write (told with the
    // first message of the batch only, 0 with the others).
    using Stored = std::function<void(bool stored, qint64 unreadLetGo)>;
    void append(const QVariantMap &message, QObject *context, Stored stored);
    // Writes what `change` makes of the stored list (on the queue; `change` must not touch
    // what the main thread owns).
    void update(std::function<QVariantList(QVariantList)> change);

    // Counts the unread messages of the store in the background; then calls `counted` on the
    // main thread, unless the context has gone meanwhile or a write has changed the store since
    // the count was asked for.
    void countUnread(QObject *context, std::function<void(qint64)> counted);

    // True when no write is queued or running.
    bool isIdle() const { return m_queue.isIdle(); }
    // Blocks until every write asked for so far has finished. With a virtual clock installed
    // on the main thread, runs the queue there instead.
    void waitUntilIdle() { m_queue.waitUntilIdle(); }

private:
    struct Batch;

    MessageWriter() = default;
    static void store(const std::shared_ptr<Batch> &batch);

    platform::SerialQueue m_queue;
    std::atomic<quint64> m_writes {0}; // writes of the store so far
    std::mutex m_mutex;
    // The batch whose write is queued and not yet begun: new messages join it.
    std::shared_ptr<Batch> m_open;
};
