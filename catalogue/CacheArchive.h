#pragma once

#include "service/ReplyRecords.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

// The cached lists of the catalogue screens (home ads and sections, hot words, categories):
// each a reply tree exactly as the service sent it, kept as a binary property list in the
// caches directory and rewritten whole after every successful answer.
//
// The tree may hold lists, dictionaries, texts, numbers and booleans. Whole numbers are kept as
// integers and read back as such; a null is left out (a dictionary loses the key, a list the
// element), since property lists have no null.
class CacheArchive
{
public:
    // Writes `tree` to the caches directory under `fileName` (a plain file name), replacing the
    // file atomically: a reader sees the old or the new tree, never a part. False when it failed
    // (the old file then stays).
    static bool write(const QString &fileName, const QJsonValue &tree);
    // The same write on a background queue, so that the caller does not wait for the disk.
    // Writes of one file land in the order they were asked for; one that has not started when
    // a newer one is asked for is skipped.
    static void writeInBackground(const QString &fileName, const QJsonValue &tree);
    // What of a reply's list is kept: the list as parsed, or a part of it.
    using Keep = std::function<QJsonArray(const QJsonArray &)>;
    // A reply's list as the service sent it (read from its place in the reply's text), kept as
    // `write` keeps the list the document parse gives; `keep` picks what of it is kept (the
    // whole list when empty). The first writes at once; the second parses and writes on the
    // background queue, as writeInBackground.
    static bool writeList(const QString &fileName, const ReplyListText &list, const Keep &keep = {});
    static void writeListInBackground(const QString &fileName, ReplyListText list, Keep keep = {});
    // The tree stored under `fileName`; nothing when the file is absent or unreadable.
    static std::optional<QJsonValue> read(const QString &fileName);
    // The same for a stored list; nothing when the file holds something else.
    static std::optional<QJsonArray> readArray(const QString &fileName);
    // Full path of the archive (in the caches directory).
    static QString pathFor(const QString &fileName);
};
