/*
 * Fetches the detail of the picked channel, held as JSON, and turns it into a title, a programme
 * guide and an address to play; a request counter lets only the newest answer through, and a
 * QPointer drops answers that arrive after the model is destroyed.
 */
#include "live/LivePlayModel.h"

#include "live/LiveDecisions.h"

#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"

#include <QDateTime>
#include <QPointer>

LivePlayModel::LivePlayModel(QObject *parent)
    : QObject(parent)
{}

bool LivePlayModel::pick(int row)
{
    if (row < 0 || row >= m_listArray.size())
        return false;
    m_modelDic = m_listArray.at(row).toObject();
    return true;
}

void LivePlayModel::requestDatasAndPlay()
{
    const quint64 request = ++m_sent;
    ++m_awaited;
    QPointer<LivePlayModel> self(this);
    KVRNetInterface::startInterface()->getTVLivePlayWithUid(
        KVRSharedManager::startManger()->Uid().value_or(QString()),
        ReplyValue::textAt(m_modelDic, "Id").value_or(QString()), QStringLiteral("1"),
        [self, request](bool success, const QJsonObject &reply, const OptionalText &) {
            if (!self)
                return;
            // The count drops for every answer, stale ones included, before the staleness check.
            --self->m_awaited;
            if (request != self->m_sent)
                return; // a later pick or reload has asked again
            if (!success) {
                emit self->failed(Live::kCannotPlay);
                return;
            }
            const Live::ChannelDetail detail = Live::channelDetail(reply);
            self->m_nowModelDic = reply;
            self->m_liveProgram = detail.guide;
            self->m_currentName = detail.nowProgram;
            emit self->titleChanged(Live::titleFor(detail.nowProgram));
            // An address that is missing or fails isPlayableAddress ends in the same failure
            // message as a failed request, after the title has already changed.
            if (detail.address && Live::isPlayableAddress(*detail.address))
                emit self->playRequested(*detail.address);
            else
                emit self->failed(Live::kCannotPlay);
        });
}

std::optional<QString> LivePlayModel::programmeTitleNow() const
{
    const double now = m_now ? m_now() : double(QDateTime::currentMSecsSinceEpoch());
    return Live::programmeTitle(m_liveProgram, m_currentName, now);
}
