#include "service/KVRMessageStore.h"

#include "service/ReplyValue.h"

#include "platform/foundation/Container.h"
#include "platform/foundation/PropertyList.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kUnreadableSuffix = QStringLiteral(".unreadable");

// Moves a file that does not read as a list out of the way of the next write.
void keepUnreadableFileAside(const QString &path)
{
    if (!QFileInfo::exists(path) || platform::PropertyList::readList(path))
        return;
    QFile::rename(path, KVRMessageStore::keptAsidePath());
}

} // namespace

QString KVRMessageStore::path()
{
    return platform::Container::pathInCaches(QString::fromLatin1(kFileName));
}

QString KVRMessageStore::keptAsidePath()
{
    const QString base = path() + kUnreadableSuffix;
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('.') + QString::number(n);
    return candidate;
}

QVariantList KVRMessageStore::messages()
{
    return platform::PropertyList::readList(path()).value_or(QVariantList());
}

bool KVRMessageStore::write(const QVariantList &messages)
{
    const QString file = path();
    keepUnreadableFileAside(file);
    return platform::PropertyList::write(file, messages);
}

QVariantMap KVRMessageStore::messageFromUserInfo(const QVariantMap &userInfo)
{
    const QVariant content = userInfo.value(QStringLiteral("content"));
    QVariantMap message;
    if (content.typeId() == QMetaType::QVariantMap) {
        const QVariant data = content.toMap().value(QStringLiteral("data"));
        if (data.typeId() == QMetaType::QVariantMap)
            message = data.toMap();
    }
    message.insert(QString::fromLatin1(kIsExamine), QString::fromLatin1(kUnread));
    return message;
}

bool KVRMessageStore::append(const QVariantMap &message)
{
    QVariantList list = messages();
    list.append(message);
    return write(list);
}

bool KVRMessageStore::isUnread(const QVariant &message)
{
    return ReplyValue::integerValue(message.toMap().value(QString::fromLatin1(kIsExamine))) == 0;
}

bool KVRMessageStore::isRead(const QVariant &message)
{
    return ReplyValue::integerValue(message.toMap().value(QString::fromLatin1(kIsExamine))) == 1;
}
