#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The pushed messages kept on the device: "Message.plist" in the caches directory, a property
// list whose top level is a list of message dictionaries, oldest first. Each message is the
// dictionary the service sent ("title", "content", "createtime", ...) with "isExamine" added:
// "0" unread, "1" read. The file is always written whole and atomically. It keeps the newest
// kMaxMessages messages: a write of more lets the oldest go.
//
// The functions here are synchronous and may run on any thread; the application runs its
// writes one after another off the main thread (see MessageWriter). The list last read or
// written is kept, so that a file that has not changed since is not read again.
class MessageStore
{
public:
    // Far more than anyone receives (a message a day for 27 years); the bound only keeps a
    // store that something has flooded from growing without end.
    static constexpr int kMaxMessages = 10000;
    static constexpr const char *kFileName = "Message.plist";
    static constexpr const char *kIsExamine = "isExamine";
    static constexpr const char *kUnread = "0";
    static constexpr const char *kRead = "1";

    static QString path();

    // The stored messages in file order; empty when there is no file or it holds no list.
    static QVariantList messages();

    // Replaces the file with the list. A file that is there but does not read as a list is
    // first kept beside it (see keptAsidePath) rather than overwritten, so that no stored
    // message is lost to a write. False when the write failed.
    static bool write(const QVariantList &messages);

    // Where a file that could not be read is kept: "Message.plist.unreadable", or with ".2",
    // ".3", ... after it when that name is taken, so an earlier kept file stays as well.
    static QString keptAsidePath();

    // The message of a push client's custom-message notice: a copy of the user information's
    // "content" → "data" dictionary (none when either is missing or not a dictionary), marked
    // unread.
    static QVariantMap messageFromUserInfo(const QVariantMap &userInfo);

    // Appends the message at the end of the stored list and writes the list (one reading of the
    // file at most). False when the write failed.
    static bool append(const QVariantMap &message);
    // Reads the stored list (as messages() does), writes what `change` makes of it, and answers
    // the list written; nothing when the write failed.
    static std::optional<QVariantList> update(const std::function<QVariantList(QVariantList)> &change);
    // The newest kMaxMessages of the list.
    static QVariantList bounded(QVariantList messages);

    // A message is unread when the integer value of its "isExamine" is 0 (also when absent).
    static bool isUnread(const QVariant &message);
    static bool isRead(const QVariant &message);
};
