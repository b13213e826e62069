/*
 * Converts JSON trees to and from property-list values and stores them as binary property-list
 * files in the caches directory, under plain file names only. Reads and direct writes convert and
 * call the property-list code at once. Each background write is given a number per path, and a
 * queued write skips itself if a later one for that path was asked for. List writes parse the
 * reply text, filter it with keep when given, and then write the array. JSON nulls are dropped on
 * the way in.
 */
#include "catalogue/CacheArchive.h"

#include "platform/foundation/Container.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Scheduler.h"

#include <QDateTime>
#include <QJsonObject>

#include <QHash>

#include <cmath>
#include <mutex>

namespace {

bool isPlainFileName(const QString &name)
{
    // Rejects empty names, "." and "..", either slash and NUL, so the name is a single entry
    // inside the caches directory.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

std::optional<QVariant> toPlist(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QVariant(value.toBool());
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole doubles below 9e15 in magnitude become qint64: 42.0 is stored as the integer 42,
        // while 42.5 stays a double. The bound keeps values where a double still holds every
        // integer exactly, which ends just above 9.007e15.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15)
            return QVariant(qint64(d));
        return QVariant(d);
    }
    case QJsonValue::String:
        return QVariant(value.toString());
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &item : value.toArray())
            if (auto v = toPlist(item))
                list.append(*v);
        return QVariant(list);
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (auto v = toPlist(it.value()))
                map.insert(it.key(), *v);
        return QVariant(map);
    }
    // Null and undefined have no property-list form, so they return nullopt and arrays and objects
    // drop them: [1, null] is written as [1].
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

std::optional<QJsonValue> fromPlist(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    // Every integer kind comes back as a JSON number through toLongLong.
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &item : value.toList())
            if (auto v = fromPlist(item))
                array.append(*v);
        return QJsonValue(array);
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (auto v = fromPlist(it.value()))
                object.insert(it.key(), *v);
        return QJsonValue(object);
    }
    // Dates have no JSON form, so they read back as ISO 8601 text. Any other type gives nullopt
    // and is dropped from its container.
    case QMetaType::QDateTime:
        return QJsonValue(value.toDateTime().toString(Qt::ISODate));
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

QString CacheArchive::pathFor(const QString &fileName)
{
    return platform::Container::pathInCaches(fileName);
}

bool CacheArchive::write(const QString &fileName, const QJsonValue &tree)
{
    if (!isPlainFileName(fileName))
        return false;
    const std::optional<QVariant> value = toPlist(tree);
    if (!value)
        return false;
    return platform::PropertyList::write(pathFor(fileName), *value, platform::PropertyList::Format::Binary);
}

namespace {

// The newest background write asked for, by path.
std::mutex g_newestMutex;
// Holds, for each cache path, the number of the latest background write asked for. Entries are
// never removed.
QHash<QString, quint64> g_newest;
// One counter is shared by all paths, so write numbers only increase.
quint64 g_lastWrite = 0;
// Held while a background write runs, so that an older write never lands after a newer one.
std::mutex g_writing;

} // namespace

namespace {

// Writes the tree `make` gives on the background queue, unless a newer write of the file has
// been asked for by then.
void writeMadeInBackground(const QString &fileName, std::function<QJsonValue()> make)
{
    if (!isPlainFileName(fileName))
        return;
    const QString path = CacheArchive::pathFor(fileName);
    quint64 number;
    {
        std::lock_guard lock(g_newestMutex);
        // Suppose two requests for one path get 5 and then 6. When job 5 runs, it finds 6 stored
        // and returns without writing.
        number = ++g_lastWrite;
        g_newest.insert(path, number);
    }
    platform::Scheduler::shared().runInBackground(platform::Priority::Default, [path, make = std::move(make), number] {
        // g_writing is taken before the check, so no other background write can run between this
        // job's check and its write.
        std::lock_guard writing(g_writing);
        {
            std::lock_guard lock(g_newestMutex);
            if (g_newest.value(path) != number)
                return; // a newer write follows
        }
        // make runs on the background thread, so list parsing and the keep filter happen there
        // too.
        if (const std::optional<QVariant> value = toPlist(make()))
            platform::PropertyList::write(path, *value, platform::PropertyList::Format::Binary);
    });
}

QJsonArray keptList(const ReplyListText &list, const CacheArchive::Keep &keep)
{
    const QJsonArray parsed = list.parsed();
    // An empty keep writes the parsed array unchanged.
    return keep ? keep(parsed) : parsed;
}

} // namespace

void CacheArchive::writeInBackground(const QString &fileName, const QJsonValue &tree)
{
    writeMadeInBackground(fileName, [tree] { return tree; });
}

bool CacheArchive::writeList(const QString &fileName, const ReplyListText &list, const Keep &keep)
{
    // Because of the short-circuit, a bad name returns false before the list is parsed.
    return isPlainFileName(fileName) && write(fileName, keptList(list, keep));
}

void CacheArchive::writeListInBackground(const QString &fileName, ReplyListText list, Keep keep)
{
    writeMadeInBackground(
        fileName, [list = std::move(list), keep = std::move(keep)] { return QJsonValue(keptList(list, keep)); });
}

std::optional<QJsonValue> CacheArchive::read(const QString &fileName)
{
    if (!isPlainFileName(fileName))
        return std::nullopt;
    const std::optional<QVariant> value = platform::PropertyList::read(pathFor(fileName));
    if (!value)
        return std::nullopt;
    return fromPlist(*value);
}

std::optional<QJsonArray> CacheArchive::readArray(const QString &fileName)
{
    const std::optional<QJsonValue> tree = read(fileName);
    // A root that is not an array, such as a stored object, gives nullopt rather than an empty
    // array.
    if (!tree || !tree->isArray())
        return std::nullopt;
    return tree->toArray();
}
