#include "live/LiveListModel.h"

#include "live/LiveDecisions.h"

#include "service/KVRNetInterface.h"
#include "service/KVRsharedManger.h"

#include <QPointer>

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
    const quint64 request = ++m_sent;
    ++m_awaited;
    QPointer<LiveListModel> self(this);
    auto done = [self, request](bool success, const QJsonObject &reply, const OptionalText &) {
        if (!self)
            return;
        --self->m_awaited;
        if (request != self->m_sent)
            return;
        if (success)
            self->m_entries = Live::listOfReply(reply);
        emit self->loadFinished(success);
    };
    const QString uid = KVRsharedManger::startManger()->Uid().value_or(QString());
    auto *client = KVRNetInterface::startInterface();
    if (m_classId)
        client->getTVLiveListWithUid(uid, *m_classId, QStringLiteral("1"), std::move(done));
    else
        client->getTVLiveWithUid(uid, QStringLiteral("1"), std::move(done));
}
