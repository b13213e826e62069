#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The message list's session: the stored messages in file order, and what opening one does
// to the store and the unread count ("NewsPage"). The screen only shows it, following
// changed().
class MessageListModel : public QObject
{
    Q_OBJECT
public:
    explicit MessageListModel(QObject *parent = nullptr);

    // Reads "Message.plist" again. Elements that are not message dictionaries are kept in the
    // file but not listed.
    void reload();

    int count() const { return int(m_rows.size()); }
    // The empty-state label shows when the file gave no message.
    bool isEmpty() const { return m_rows.isEmpty(); }
    QVariantMap message(int row) const;
    QString title(int row) const;
    QString content(int row) const;
    bool isUnread(int row) const;

    // Opening a message. An unread one is marked read in the list, the list is written back on
    // the messages' queue (MessageWriter; with any message stored after it since it was
    // read) and the unread count lowered by one
    // (with no floor); opening a read one while every
    // message is read sets the count to 0. Answers the message to show (the marked copy), or
    // nothing for a row that is not there.
    std::optional<QVariantMap> open(int row);

    // The message page: "createtime" split at its blanks into the date and the time (empty
    // when there is no second piece).
    struct DateAndTime
    {
        QString date;
        QString time;
        bool operator==(const DateAndTime &) const = default;
    };
    static DateAndTime splitCreateTime(const QVariant &createtime);
    // The message page showed a message: says noneUnread() when the unread count has dropped to
    // 0 or less, so the tab dot is to hide.
    void messageShown();

signals:
    // The messages listed or their read marks changed.
    void changed();
    // No message is left unread: the list hides the tab bar's dot.
    void noneUnread();

private:
    void setRecords(const QVariantList &records);
    static bool tabDotShouldHide();

    QVariantList m_records;
    QList<int> m_rows; // indexes of the listed messages in m_records
};
