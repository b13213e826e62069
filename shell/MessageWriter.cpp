#include "shell/MessageWriter.h"

#include "service/MessageStore.h"

#include "platform/ui/Scheduler.h"

#include <QPointer>

#include <algorithm>
#include <vector>

MessageWriter &MessageWriter::shared()
{
    static MessageWriter writer;
    return writer;
}

namespace {

// Messages whose senders are told in one turn of the main thread.
constexpr size_t kToldPerTurn = 64;

} // namespace

struct MessageWriter::Batch
{
    struct Waiting
    {
        QVariantMap message;
        QPointer<QObject> guard;
        bool guarded = false;
        Stored stored;
    };
    std::vector<Waiting> waiting; // under the writer's mutex until the batch is taken
};

void MessageWriter::append(const QVariantMap &message, QObject *context, Stored stored)
{
    std::shared_ptr<Batch> queue;
    {
        std::lock_guard lock(m_mutex);
        if (!m_open) {
            m_open = std::make_shared<Batch>();
            queue = m_open;
        }
        m_open->waiting.push_back({message, QPointer<QObject>(context), context != nullptr, std::move(stored)});
    }
    if (!queue)
        return; // its write is queued already
    m_queue.enqueue([this, queue] {
        {
            // From here on new messages start the next batch.
            std::lock_guard lock(m_mutex);
            if (m_open == queue)
                m_open.reset();
        }
        store(queue);
    });
}

void MessageWriter::store(const std::shared_ptr<Batch> &batch)
{
    qint64 letGo = 0;
    const bool ok = MessageStore::update([&batch, &letGo](QVariantList list) {
                        list.reserve(list.size() + qsizetype(batch->waiting.size()));
                        for (const Batch::Waiting &waiting : batch->waiting)
                            list.append(waiting.message);
                        // The oldest go beyond the bound; the unread among them leave the count.
                        const qsizetype over = list.size() - MessageStore::kMaxMessages;
                        letGo = std::count_if(list.cbegin(), list.cbegin() + std::max<qsizetype>(over, 0),
                                              MessageStore::isUnread);
                        return list;
                    }).has_value();
    ++shared().m_writes;
    // Those waiting are told a few at a time, so that the window answers in between however
    // large the batch; the messages themselves are let go here, off the main thread.
    std::vector<Batch::Waiting> told;
    bool first = true;
    const auto tell = [&told, ok](qint64 letGo) {
        platform::Scheduler::shared().runOnMain([told = std::move(told), ok, letGo] {
            qint64 left = ok ? letGo : 0; // told with the first message
            for (const Batch::Waiting &waiting : told) {
                if (!waiting.guarded || waiting.guard)
                    waiting.stored(ok, left);
                left = 0;
            }
        });
        told.clear();
    };
    for (Batch::Waiting &waiting : batch->waiting) {
        if (!waiting.stored)
            continue;
        waiting.message = QVariantMap();
        told.push_back(std::move(waiting));
        if (told.size() == kToldPerTurn) {
            tell(first ? letGo : 0);
            first = false;
        }
    }
    if (!told.empty())
        tell(first ? letGo : 0);
}

void MessageWriter::update(std::function<QVariantList(QVariantList)> change)
{
    {
        // Messages asked for after this change are written after it.
        std::lock_guard lock(m_mutex);
        m_open.reset();
    }
    m_queue.enqueue([this, change = std::move(change)] {
        MessageStore::update(change);
        ++m_writes;
    });
}

void MessageWriter::countUnread(QObject *context, std::function<void(qint64)> counted)
{
    // Off the writer's queue, so that a count nobody waits for never holds up a write; a count
    // that a write (or a change) has overtaken is not told.
    const quint64 before = m_writes.load();
    QPointer<QObject> guard(context);
    platform::Scheduler::shared().runInBackground(
        platform::Priority::Default, [this, guard, counted = std::move(counted), before] {
            const QVariantList messages = MessageStore::messages();
            const qint64 unread = std::count_if(messages.cbegin(), messages.cend(), MessageStore::isUnread);
            platform::Scheduler::shared().runOnMain([this, guard, counted, unread, before] {
                if (guard && m_writes.load() == before)
                    counted(unread);
            });
        });
}
