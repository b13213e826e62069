#pragma once

#include "service/ReplyValue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

// The live player's channel: the channel dictionary it plays, the class's channel list, and
// the last channel-detail answer with its programme guide. It asks the service for the detail
// and says what to show and what to play; only the answer to the latest request is applied, so
// a quick second pick is never undone by the first one's late answer.
class LivePlayModel : public QObject
{
    Q_OBJECT
public:
    explicit LivePlayModel(QObject *parent = nullptr);

    const QJsonObject &modelDic() const { return m_modelDic; }
    void setModelDic(const QJsonObject &channel) { m_modelDic = channel; }
    const QJsonArray &listArray() const { return m_listArray; }
    void setListArray(const QJsonArray &channels) { m_listArray = channels; }

    const QJsonObject &nowModelDic() const { return m_nowModelDic; }
    const QJsonArray &liveProgram() const { return m_liveProgram; }
    const OptionalText &currentName() const { return m_currentName; }

    // Makes channel `row` of the list the current one; false for a row outside the list.
    bool pick(int row);
    // Asks the service for the current channel's detail.
    void requestDatasAndPlay();
    // Requests sent whose answers have not come back yet (older ones included).
    int awaitedAnswers() const { return m_awaited; }

    // The programme the title names now, from the guide and the service's name; nothing when
    // the title stays as it is.
    std::optional<QString> programmeTitleNow() const;
    // Milliseconds since 1970; the system clock unless replaced.
    void setNow(std::function<double()> now) { m_now = std::move(now); }

signals:
    // A detail answer arrived: the title to show.
    void titleChanged(const QString &title);
    // The address to play (HTTP(S) or a local file).
    void playRequested(const QString &address);
    // The channel cannot be played: the request failed, the answer names no address, or the
    // address is of a kind that is not played.
    void failed(const QString &message);

private:
    QJsonObject m_modelDic;
    QJsonArray m_listArray;
    QJsonObject m_nowModelDic;
    QJsonArray m_liveProgram;
    OptionalText m_currentName;
    std::function<double()> m_now;
    quint64 m_sent = 0;
    int m_awaited = 0;
};
