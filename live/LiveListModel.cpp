/*
 * Loads a live list and keeps the latest good answer: each load numbers its request, waits for the
 * user id to settle, then calls the class or the channel endpoint, and answered drops every reply
 * except the newest.
 */
#include "live/LiveListModel.h"

#include "live/LiveDecisions.h"

#include "shell/ReplyGuard.h"

#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"

LiveListModel::LiveListModel(std::optional<QString> classId, QObject *parent)
    : QObject(parent)
    , m_classId(std::move(classId))
{}

LiveListModel *LiveListModel::classes(QObject *parent)
{
    return new LiveListModel(std::nullopt, parent);
}

LiveListModel *LiveListModel::channels(const QString &classId, QObject *parent)
{
    return new LiveListModel(classId, parent);
}

int LiveListModel::rowCount() const
{
    return Live::rowCount(m_entries.size());
}

void LiveListModel::load()
{
    // m_sent numbers requests so that answered can spot stale replies; m_awaited counts
    // outstanding ones, is lowered by the reply guard's last callback and backs isLoading.
    const quint64 request = ++m_sent;
    ++m_awaited;
    // On a first start the id is still being asked for: the list asks with it once it is in.
    KVRSharedManager::startManger()->whenUidSettled(this, [this, request] {
        auto done = shell::guardedReply<LiveChannelsReply>(
            this, [this, request](const LiveChannelsReply &reply) { answered(request, reply.records); },
            [this, request](const QString &) { answered(request, std::nullopt); }, [this] { --m_awaited; });
        const QString uid = KVRSharedManager::startManger()->Uid().value_or(QString());
        auto *client = KVRNetInterface::startInterface();
        if (m_classId)
            client->getTVLiveListWithUid(uid, *m_classId, QStringLiteral("1"), std::move(done));
        else
            client->getTVLiveWithUid(uid, QStringLiteral("1"), std::move(done));
    });
}

void LiveListModel::answered(quint64 request, std::optional<Entries> entries)
{
    if (request != m_sent)
        return;
    const bool success = entries.has_value();
    if (entries)
        m_entries = std::move(*entries);
    emit loadFinished(success);
}
