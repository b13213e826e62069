#pragma once

#include "live/LiveDecisions.h"

#include "service/ReplyRecords.h"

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
    using Entries = Live::Entries;

    // The classes (getTVLive), or the channels of the class with that id (getTVLiveList).
    static LiveListModel *classes(QObject *parent = nullptr);
    static LiveListModel *channels(const QString &classId, QObject *parent = nullptr);

    // The entries, one per element of the reply's list, in place; an element that held none of
    // the texts is an empty entry, which opens nothing.
    const Entries &entries() const { return m_entries; }
    int rowCount() const;
    bool isLoading() const { return m_awaited > 0; }

    // Asks the service for the list.
    void load();

signals:
    // A load's answer arrived; the entries changed when it succeeded.
    void loadFinished(bool success);

private:
    LiveListModel(std::optional<QString> classId, QObject *parent);
    // The answer to request number `request`: the entries, or nothing for a failure.
    void answered(quint64 request, std::optional<Entries> entries);

    std::optional<QString> m_classId; // absent: the class list
    Entries m_entries;
    quint64 m_sent = 0;
    int m_awaited = 0;
};
