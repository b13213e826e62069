#pragma once

#include "service/KVRVideoDetailListSingleModel.h"
#include "service/KVRVideoDetailModel.h"
#include "service/KVRVideoInfoModel.h"
#include "service/ReplyValue.h"

#include "platform/ui/SerialQueue.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// What the title page knows about the episode being watched when it asks for a history
// record. The page fills it on the main thread; the writer copies what it needs at once,
// so the page may change or go away while the record is being written.
struct HistorySnapshot
{
    bool lastAttemptFailed = false; // the last attempt ended in an error
    std::shared_ptr<KVRVideoDetailListSingleModel> currentEpisode; // the current episode
    std::shared_ptr<KVRVideoDetailModel> detail; // the title's detail
    qsizetype episodeCount = 0; // number of episodes
    std::shared_ptr<KVRVideoInfoModel> Model; // the title
    bool addressNeedsExchange = false; // the address needed the exchange
    bool isFromRecent = false; // page opened from the history
    QByteArray imageData; // poster bytes the page holds (empty: none)
    OptionalText currentAddress; // stored address being played
    qint64 durationMs = 0; // duration, ms
    qint64 resumePositionMs = 0; // position reached, ms
    QString historyRecord = QStringLiteral("1"); // 1-based episode number
};

// Tells whoever shows the watch history that the file has just been replaced. The signal is
// sent from the writer's queue; receivers living on the main thread get it there.
class HistoryNotices : public QObject
{
    Q_OBJECT
signals:
    void historyWritten();
};

// The watch history "historyMovie.plist" in the caches directory: a list of records, newest
// first, at most ten, at most one per episode "Id".
//
// Records are written one at a time, in the order they were asked for, on a background
// queue: the page's leave and the application's background notice may both ask in quick
// succession, and neither record is lost. Every write replaces the file atomically, so a
// reader (or a crash) sees either the old or the new list.
class HistoryWriter
{
public:
    static constexpr int kMaximumRecords = 10;

    // Fetches the poster's bytes from an address, blocking; nothing when none arrived.
    using PosterFetcher = std::function<std::optional<QByteArray>(const QString &address)>;

    static HistoryWriter &shared();
    static QString historyPath(); // "historyMovie.plist" in the caches directory

    // Writes the record of the snapshot's episode, if it deserves one: not after a playback
    // error, not when every address of the episode is invalid, not without a title name or
    // an address started. A poster that was expected but could not be had costs the record
    // only its picture (the one stored for the title, if any, is kept): the position is not
    // lost. Returns at once; the poster fetch and the file write run on the writer's queue.
    void recordHistoryToFile(const HistorySnapshot &page);

    // historyWritten() after every record written to the file.
    HistoryNotices *notices() { return &m_notices; }

    // True when no write is queued or running.
    bool isIdle() const { return m_queue.isIdle(); }
    // Blocks until every write asked for so far has finished. With a virtual clock installed
    // on the main thread, runs the queue there instead.
    void waitUntilIdle() { m_queue.waitUntilIdle(); }

    // Replaces the poster fetch (tests); an empty function restores the HTTP fetch.
    void setPosterFetcher(PosterFetcher fetcher);

    // The record of the snapshot without its "Picture" and "IsDownLoad" keys, or nothing
    // when no record is to be written.
    static std::optional<QVariantMap> buildRecord(const HistorySnapshot &page);
    // The list after adding a record to the stored list: when it already holds ten or more,
    // the oldest goes; then the first record with the same "Id" goes; the new record leads.
    static QVariantList mergedHistory(QVariantList stored, const QVariantMap &record);
    // Reads the file at the path (unreadable counts as empty), merges the record and
    // replaces the file atomically. Synchronous; false when the file could not be written.
    // `keepStoredPicture`: a record without "Picture" takes that of the newest stored record
    // of the same title, if there is one.
    static bool writeRecord(const QVariantMap &record, const QString &path, bool keepStoredPicture = false);

    // The download list "locationMovie.plist", read afresh at each call.
    // The "Id" texts of its records for the title, in file order.
    static QStringList readCacheFileFromId(const OptionalText &movieId);
    // Whether a record of the list has this episode id.
    static bool ifIsInLoadList(const OptionalText &episodeId);
    // Whether the first record with this episode id is complete ("IsFinish").
    static bool checkIsDownLoadFinish(const OptionalText &episodeId);
    static bool isInArray(const QStringList &array, const QString &text);

private:
    HistoryWriter() = default;
    struct Job
    {
        QVariantMap record;
        QString path;
        std::optional<QString> posterAddress; // fetch the poster from here
        std::optional<QByteArray> imageData; // else use these bytes
        bool posterExpected = false; // without one, the stored picture of the title is kept
    };
    void run(const Job &job);
    std::optional<QByteArray> fetchPoster(const QString &address);

    std::mutex m_mutex; // guards m_fetcher
    PosterFetcher m_fetcher;
    platform::SerialQueue m_queue;
    HistoryNotices m_notices;
};
