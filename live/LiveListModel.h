#pragma once

#include "service/ReplyRecords.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The entries of one live list, loaded from the service: the live classes, or the channels
// of one class. A load's success replaces the entries (an empty list included); a failure
// leaves them as they were and says nothing. Only the answer to the latest load is applied,
// and an answer that comes after the model has gone is dropped.
class LiveListModel : public QObject
{
    Q_OBJECT
public:
    using Entries = QList<std::shared_ptr<LiveChannelModel>>;

    // The classes (getTVLive), or the channels of the class with that id (getTVLiveList).
    static LiveListModel *classes(QObject *parent = nullptr);
    static LiveListModel *channels(const QString &classId, QObject *parent = nullptr);

    // The entries as records, one per element of the reply's list, in place.
    const Entries &records() const { return m_records; }
    // The same entries as the dictionaries the screens show and hand on: each entry's texts
    // (Id, Name, Icon, NowProgram, Picture) under their keys; an element that held none of them
    // is an empty dictionary, which opens nothing.
    const QJsonArray &entries() const { return m_entries; }
    int rowCount() const;
    bool isLoading() const { return m_awaited > 0; }

    // Asks the service for the list.
    void load();

    // The dictionary of one entry (see entries()).
    static QJsonObject dictionaryOf(const LiveChannelModel &entry);

signals:
    // A load's answer arrived; the entries changed when it succeeded.
    void loadFinished(bool success);

private:
    LiveListModel(std::optional<QString> classId, QObject *parent);
    // The answer to request number `request`: the entries, or nothing for a failure.
    void answered(quint64 request, std::optional<Entries> entries);

    std::optional<QString> m_classId; // absent: the class list
    Entries m_records;
    QJsonArray m_entries;
    quint64 m_sent = 0;
    int m_awaited = 0;
};
