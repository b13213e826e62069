/*
 * Holds the channel being played, the list it came from and its last detail answer: pick or
 * setChannel choose the channel, requestDetail asks the service, and answered applies only the
 * newest reply, setting the title and emitting an address to play or a failure message;
 * refreshTitle later moves the title along the programme guide.
 */
#include "live/LivePlaySession.h"

#include "live/LiveDecisions.h"

#include "shell/ReplyGuard.h"

#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"

#include <QDateTime>

LivePlaySession::LivePlaySession(QObject *parent)
    : QObject(parent)
{}

void LivePlaySession::setChannel(const LiveChannelModel &channel)
{
    m_channel = channel;
    emit channelChanged();
}

bool LivePlaySession::pick(int row)
{
    if (row < 0 || row >= m_channels.size())
        return false;
    // An entry that held nothing is a channel with every field absent, as it is in the list.
    const auto &entry = m_channels.at(row);
    // Picking only changes the channel; the detail is fetched by a separate requestDetail call.
    setChannel(entry ? *entry : LiveChannelModel());
    return true;
}

void LivePlaySession::requestDetail()
{
    const quint64 request = ++m_sent;
    ++m_awaited;
    auto done = shell::guardedReply<LiveChannelDetailReply>(
        this, [this, request](const LiveChannelDetailReply &reply) { answered(request, reply.records); },
        [this, request](const QString &) { answered(request, std::nullopt); }, [this] { --m_awaited; });
    KVRNetInterface::startInterface()->getTVLivePlayWithUid(KVRSharedManager::startManger()->Uid().value_or(QString()),
                                                            m_channel.Id().value_or(QString()), QStringLiteral("1"),
                                                            std::move(done));
}

void LivePlaySession::answered(quint64 request, std::optional<LiveChannelDetailModel> detail)
{
    if (request != m_sent)
        return; // a later pick or reload has asked again
    if (!detail) {
        emit failed(Live::kCannotPlay);
        return;
    }
    // The detail is kept only on success, so after a failure refreshTitle still works from the
    // previous detail's guide.
    m_detail = std::move(*detail);
    setTitle(Live::titleFor(m_detail.NowProgram()));
    const std::optional<QString> address = Live::firstAddress(m_detail);
    if (address && Live::isPlayableAddress(*address))
        emit playAddress(*address);
    else
        emit failed(Live::kCannotPlay);
}

void LivePlaySession::refreshTitle()
{
    const double now = m_now ? m_now() : double(QDateTime::currentMSecsSinceEpoch());
    // When programmeTitle returns nothing, the title stays and no titleChanged is emitted.
    if (const std::optional<QString> title = Live::programmeTitle(m_detail.ZhiboProgram(), m_detail.NowProgram(), now))
        setTitle(*title);
}

void LivePlaySession::setTitle(const QString &title)
{
    // titleChanged fires even when the text is unchanged.
    m_title = title;
    emit titleChanged(title);
}
