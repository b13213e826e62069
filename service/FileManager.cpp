#include "service/FileManager.h"

#include "service/ReplyValue.h"

#include "platform/foundation/Container.h"
#include "platform/foundation/PropertyList.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString kId = QStringLiteral("Id");

QString idTextOf(const QVariant &record)
{
    return ReplyValue::text(record.toMap().value(kId)).value_or(QString());
}

bool hasId(const QVariant &record, const QString &idText)
{
    const OptionalText id = ReplyValue::text(record.toMap().value(kId));
    return id && *id == idText;
}

// Values that compare equal as variants (a text with a text, numbers by value) share a key.
QByteArray groupKey(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return 's' + value.toString().toUtf8();
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return 'i' + QByteArray::number(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return 'i' + QByteArray::number(value.toLongLong());
        return 'u' + QByteArray::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (number == std::floor(number) && std::abs(number) < 9.0e15)
            return 'i' + QByteArray::number(qint64(number));
        return 'd' + QByteArray::number(number, 'g', 17);
    }
    default: {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
        return 'o' + bytes;
    }
    }
}

void writeList(const QString &path, const QVariantList &list)
{
    platform::PropertyList::write(path, QVariant(list));
}

} // namespace

QString FileManager::cachesDirectory()
{
    return platform::Container::cachesDirectory();
}

QString FileManager::cachesPath(const QString &fileName)
{
    return platform::Container::pathInCaches(fileName);
}

QVariantList FileManager::findTheLast(const QString &movieId, const QString &path)
{
    for (const QVariant &record : readPlistFile(path)) {
        const QVariantMap map = record.toMap();
        const OptionalText id = ReplyValue::text(map.value(QStringLiteral("movieId")));
        if (id && *id == movieId)
            return {map.value(QStringLiteral("whichNum")), map.value(QStringLiteral("CurrentTime"))};
    }
    return {QStringLiteral("1"), QVariant(0.0)};
}

QVariantList FileManager::readPlistFile(const QString &path)
{
    return platform::PropertyList::readList(path).value_or(QVariantList());
}

void FileManager::deleteFile(const QString &path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

QVariantList FileManager::deleteTheDictionary(const QVariantMap &record, const QVariantList &list)
{
    QVariantList copy = list;
    const QString idText = idTextOf(record);
    for (qsizetype i = 0; i < copy.size(); ++i) {
        if (hasId(copy.at(i), idText)) {
            copy.removeAt(i);
            break;
        }
    }
    return copy;
}

void FileManager::updateTheDictionary(const QString &idText, const QString &path, const QString &key,
                                      const QVariant &value)
{
    QVariantList list = readPlistFile(path);
    for (QVariant &record : list) {
        if (hasId(record, idText)) {
            QVariantMap changed = record.toMap();
            changed.insert(key, value);
            record = changed;
            writeList(path, list);
            return;
        }
    }
}

// The application's home is its container folder: the space is that of the file system
// holding it, where the downloads would be stored.
qint64 FileManager::totalDiskSpace()
{
    return QStorageInfo(platform::Container::root()).bytesTotal();
}

qint64 FileManager::freeDiskSpace()
{
    return QStorageInfo(platform::Container::root()).bytesFree();
}

qint64 FileManager::readFilesSizeByMovieIdInArray(const QVariantList &records)
{
    qint64 total = 0;
    for (const QVariant &record : records) {
        const qint64 size = ReplyValue::integerValue(record.toMap().value(QStringLiteral("TotalFileSize")));
        if (__builtin_add_overflow(total, size, &total))
            total = size > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return total;
}

std::optional<QVariantList> FileManager::checkTheCurrentDic(const QVariantMap &record, const QVariantList &groups)
{
    const QString idText = idTextOf(record);
    for (qsizetype group = 0; group < groups.size(); ++group) {
        const QVariantList members = groups.at(group).toList();
        for (qsizetype index = 0; index < members.size(); ++index) {
            if (hasId(members.at(index), idText))
                return QVariantList {qint64(group), qint64(index), idText};
        }
    }
    return std::nullopt;
}

bool FileManager::checkTheId(const QString &idText, const QString &path)
{
    const QVariantList list = readPlistFile(path);
    return std::any_of(list.cbegin(), list.cend(), [&](const QVariant &record) { return hasId(record, idText); });
}

void FileManager::addFileContentRangeToFile(const QString &path, const QString &idText, qint64 haveLoad,
                                            qint64 totalFileSize)
{
    if (!QFileInfo::exists(path))
        return;
    QVariantList list = readPlistFile(path);
    for (QVariant &record : list) {
        if (hasId(record, idText)) {
            QVariantMap changed = record.toMap();
            changed.insert(QStringLiteral("HaveLoad"), haveLoad);
            changed.insert(QStringLiteral("TotalFileSize"), totalFileSize);
            record = changed;
            writeList(path, list);
            return;
        }
    }
}

qint64 FileManager::fileSizeForHomePath(const QString &homePath, const QString &tempPath)
{
    const qint64 size = fileSizeForPath(homePath);
    return size == 0 ? fileSizeForPath(tempPath) : size;
}

qint64 FileManager::fileSizeForPath(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

QVariantList FileManager::readLoadPlistFile(const QString &path)
{
    // One pass: each record joins the group of the first record with an equal movieId.
    const QVariantList records = readPlistFile(path);
    std::vector<QVariantList> groups;
    QHash<QByteArray, size_t> groupOf;
    for (const QVariant &record : records) {
        const QVariant movieId = record.toMap().value(QStringLiteral("movieId"));
        if (!movieId.isValid()) {
            groups.push_back({record});
            continue;
        }
        const QByteArray key = groupKey(movieId);
        const auto found = groupOf.constFind(key);
        if (found != groupOf.cend()) {
            groups[*found].append(record);
        } else {
            groupOf.insert(key, groups.size());
            groups.push_back({record});
        }
    }
    QVariantList result;
    result.reserve(qsizetype(groups.size()));
    for (QVariantList &group : groups)
        result.append(QVariant(std::move(group)));
    return result;
}

void FileManager::writeMovieInfoDic(const QVariantMap &record, const QString &path)
{
    QVariantList list;
    if (QFileInfo::exists(path)) {
        list = readPlistFile(path);
        const QVariant id = record.value(kId);
        bool replaced = false;
        for (QVariant &stored : list) {
            // The number 8 and the text "8" are different ids, as in the stored list.
            if (id.isValid() && groupKey(stored.toMap().value(kId)) == groupKey(id)) {
                stored = record;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            list.append(record);
    } else {
        list.append(record);
    }
    writeList(path, list);
}
