#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Look-ups and updates over the property-list stores in the caches directory. Every
// write replaces the whole file atomically; a missing file, or one that does not hold
// a list, reads as an empty list. Records are QVariantMap values in the lists.
class FileManager
{
public:
    // The caches directory of the container, and a store's path inside it. A name that is
    // empty or holds "/", "\\", ".." or NUL (an id from the service) gives an empty path,
    // which reads as a missing file and is never written or deleted.
    static QString cachesDirectory();
    static QString cachesPath(const QString &fileName);

    // [whichNum, CurrentTime] of the first record whose movieId equals the title id;
    // ["1", 0.0] when there is none or no file.
    static QVariantList findTheLast(const QString &movieId, const QString &path);
    // The list stored at the path; an empty list when there is none.
    static QVariantList readPlistFile(const QString &path);
    // Removes the file when it exists; a failure is ignored.
    static void deleteFile(const QString &path);

    // The download-list toolkit. A record's "Id" is compared through its decimal text.
    static QVariantList deleteTheDictionary(const QVariantMap &record, const QVariantList &list);
    static void updateTheDictionary(const QString &idText, const QString &path, const QString &key,
                                    const QVariant &value);
    // Total and free bytes of the file system that holds the application's container.
    static qint64 totalDiskSpace();
    static qint64 freeDiskSpace();
    // Saturates at the largest (or smallest) qint64 instead of overflowing.
    static qint64 readFilesSizeByMovieIdInArray(const QVariantList &records);
    // [group index, index within the group, Id text] of the first record with the
    // record's Id, scanning the groups in order.
    static std::optional<QVariantList> checkTheCurrentDic(const QVariantMap &record, const QVariantList &groups);
    static bool checkTheId(const QString &idText, const QString &path);
    static void addFileContentRangeToFile(const QString &path, const QString &idText, qint64 haveLoad,
                                          qint64 totalFileSize);
    static qint64 fileSizeForHomePath(const QString &homePath, const QString &tempPath);
    static qint64 fileSizeForPath(const QString &path);
    // The records grouped by movieId, groups in the order of their first appearance.
    static QVariantList readLoadPlistFile(const QString &path);
    // Replaces the first record with an equal Id in place, or appends the record.
    static void writeMovieInfoDic(const QVariantMap &record, const QString &path);
};
