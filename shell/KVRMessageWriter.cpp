#include "shell/KVRMessageWriter.h"

#include "service/KVRMessageStore.h"

#include "platform/ui/Scheduler.h"

#include <QPointer>

KVRMessageWriter &KVRMessageWriter::shared()
{
    static KVRMessageWriter writer;
    return writer;
}

void KVRMessageWriter::append(const QVariantMap &message, QObject *context, std::function<void(bool)> stored)
{
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    m_queue.enqueue([message, guard, guarded, stored = std::move(stored)] {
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
    m_queue.enqueue([change = std::move(change)] { KVRMessageStore::update(change); });
}
