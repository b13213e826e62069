/*
 * Reads and writes the stored message list through a property-list helper, and keeps one cached
 * copy of the list tagged with the file version it matched. A read first asks for the file's
 * current version and returns the cached list while path and version still agree; otherwise it
 * reads the file and refreshes the cache. Writes go through writeList, which refreshes the cache
 * only after a successful write, and a file that exists but does not read as a list is renamed
 * aside before it is replaced. update reads, applies the caller's change, trims to kMaxMessages
 * and writes, in that order.
 */
#include "service/MessageStore.h"

#include "service/ReplyValue.h"

#include "platform/foundation/Container.h"
#include "platform/foundation/PropertyList.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

const QString kUnreadableSuffix = QStringLiteral(".unreadable");

// The list last read from or written to the file, and which version of the file it was.
struct Kept
{
    std::mutex mutex;
    QString path;
    platform::PropertyList::FileVersion version;
    QVariantList messages;
};

Kept &kept()
{
    static Kept instance;
    return instance;
}

// The cache keeps the written list only when the file's version can be read back; otherwise path
// and list are cleared, so the next read goes to the file instead of matching an old entry.
void keep(const QString &path, const QVariantList &messages)
{
    const auto version = platform::PropertyList::versionOf(path);
    Kept &k = kept();
    std::lock_guard lock(k.mutex);
    k.path = version ? path : QString();
    k.version = version.value_or(platform::PropertyList::FileVersion());
    k.messages = version ? messages : QVariantList();
}

// The stored list; nothing when the file is there but does not read as a list.
std::optional<QVariantList> readStored(const QString &path)
{
    const auto version = platform::PropertyList::versionOf(path);
    // No version gives an empty list rather than nothing, so only a file that fails to read leads
    // update to rename it aside.
    if (!version)
        return QVariantList();
    {
        Kept &k = kept();
        std::lock_guard lock(k.mutex);
        if (k.path == path && k.version == *version)
            return k.messages;
    }
    // The cache is tagged with the version reported by this read, so it describes the content
    // actually parsed, not the version checked above.
    platform::PropertyList::FileVersion read;
    const std::optional<QVariantList> list = platform::PropertyList::readList(path, &read);
    // A failed read leaves the cache as it was; the caller gets nothing.
    if (list) {
        Kept &k = kept();
        std::lock_guard lock(k.mutex);
        k.path = path;
        k.version = read;
        k.messages = *list;
    }
    return list;
}

// Moves a file that does not read as a list out of the way of the next write.
void keepUnreadableFileAside(const QString &path)
{
    // Absent files and files that read as a list are left in place for the write to replace.
    if (!QFileInfo::exists(path) || platform::PropertyList::readsAsList(path))
        return;
    QFile::rename(path, MessageStore::keptAsidePath());
}

bool writeList(const QString &path, const QVariantList &messages)
{
    if (!platform::PropertyList::write(path, messages))
        return false;
    keep(path, messages);
    return true;
}

} // namespace

QString MessageStore::path()
{
    return platform::Container::pathInCaches(QString::fromLatin1(kFileName));
}

QString MessageStore::keptAsidePath()
{
    // Example: when P.unreadable is taken the loop tries P.unreadable.2, then .3, and so on. A
    // dangling symbolic link counts as taken too, because exists follows links and would report it
    // absent.
    const QString base = path() + kUnreadableSuffix;
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('.') + QString::number(n);
    return candidate;
}

QVariantList MessageStore::messages()
{
    return readStored(path()).value_or(QVariantList());
}

bool MessageStore::write(const QVariantList &messages)
{
    const QString file = path();
    // Moving the unreadable file first keeps its content from being overwritten by the write
    // below.
    keepUnreadableFileAside(file);
    return writeList(file, bounded(messages));
}

std::optional<QVariantList> MessageStore::update(const std::function<QVariantList(QVariantList)> &change)
{
    const QString file = path();
    std::optional<QVariantList> stored = readStored(file);
    if (!stored) {
        // Here the failed read already shows the file did not read as a list, so it is renamed
        // without a second check, and the change starts from an empty list.
        QFile::rename(file, keptAsidePath());
        stored = QVariantList();
    }
    // The change's result is trimmed before the write, so the list answered is exactly the list
    // written.
    const QVariantList changed = bounded(change(std::move(*stored)));
    if (!writeList(file, changed))
        return std::nullopt;
    return changed;
}

QVariantList MessageStore::bounded(QVariantList messages)
{
    // Example: with 10003 messages the first 3 are removed, the oldest since append adds at the
    // end, which leaves the newest 10000.
    if (messages.size() > kMaxMessages)
        messages.remove(0, messages.size() - kMaxMessages);
    return messages;
}

QVariantMap MessageStore::messageFromUserInfo(const QVariantMap &userInfo)
{
    const QVariant content = userInfo.value(QStringLiteral("content"));
    QVariantMap message;
    // Both levels must be maps; otherwise the message starts empty and carries only the unread
    // mark.
    if (content.typeId() == QMetaType::QVariantMap) {
        const QVariant data = content.toMap().value(QStringLiteral("data"));
        if (data.typeId() == QMetaType::QVariantMap)
            message = data.toMap();
    }
    // Inserted last, so the mark replaces any isExamine that came in the received data.
    message.insert(QString::fromLatin1(kIsExamine), QString::fromLatin1(kUnread));
    return message;
}

bool MessageStore::append(const QVariantMap &message)
{
    // The lambda holds the message by reference, which is sound because update calls it before
    // returning.
    return update([&message](QVariantList list) {
               list.append(message);
               return list;
           })
        .has_value();
}

bool MessageStore::isUnread(const QVariant &message)
{
    // A mark whose integer value is neither 0 nor 1 makes a message neither unread nor read.
    return ReplyValue::integerValue(message.toMap().value(QString::fromLatin1(kIsExamine))) == 0;
}

bool MessageStore::isRead(const QVariant &message)
{
    return ReplyValue::integerValue(message.toMap().value(QString::fromLatin1(kIsExamine))) == 1;
}
