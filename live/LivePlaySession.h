#pragma once

#include "service/ReplyRecords.h"
#include "service/ReplyValue.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The live player's session: the channel it plays, the class's channels for the side list, and
// the detail of the current channel with its programme guide and the title it names. It asks
// the service for the detail and says what to show and what to play; only the answer to the
// latest request is applied, so a quick second pick is never undone by the first one's late
// answer, and an answer that comes after the session has gone does nothing. It never touches a
// widget or the player.
class LivePlaySession : public QObject
{
    Q_OBJECT
public:
    using Channels = QList<std::shared_ptr<LiveChannelModel>>;

    explicit LivePlaySession(QObject *parent = nullptr);

    // The opening contract: the channel to play and the channels of its class.
    const LiveChannelModel &channel() const { return m_channel; }
    void setChannel(const LiveChannelModel &channel);
    const Channels &channels() const { return m_channels; }
    void setChannels(Channels channels) { m_channels = std::move(channels); }

    // The last detail applied (empty before the first answer) and the title shown.
    const LiveChannelDetailModel &detail() const { return m_detail; }
    const QString &title() const { return m_title; }

    // Makes channel `row` of the list the current one; false for a row outside the list.
    bool pick(int row);
    // Asks the service for the current channel's detail: titleChanged, then playAddress or
    // failed, follow its answer.
    void requestDetail();
    // Requests sent whose answers have not come back yet (older ones included).
    int awaitedAnswers() const { return m_awaited; }

    // Names the programme on the air from the guide (titleChanged when the title moves on).
    void refreshTitle();
    // Milliseconds since 1970; the system clock unless replaced.
    void setNow(std::function<double()> now) { m_now = std::move(now); }

signals:
    // Another channel became the current one.
    void channelChanged();
    // The title to show.
    void titleChanged(const QString &title);
    // The address to play (HTTP(S) or a local file).
    void playAddress(const QString &address);
    // The channel cannot be played: the request failed, the answer names no address, or the
    // address is of a kind that is not played.
    void failed(const QString &message);

private:
    // The answer to request number `request`: the detail, or nothing for a failure.
    void answered(quint64 request, std::optional<LiveChannelDetailModel> detail);
    void setTitle(const QString &title);

    LiveChannelModel m_channel;
    Channels m_channels;
    LiveChannelDetailModel m_detail;
    QString m_title;
    std::function<double()> m_now;
    quint64 m_sent = 0;
    int m_awaited = 0;
};
