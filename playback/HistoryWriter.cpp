/*
 * Builds watch-history records from a snapshot of the title page and writes them to a
 * property-list file in the caches folder through a queue. recordHistoryToFile turns the snapshot
 * into a record and a job. run later fetches or reuses the poster, marks whether the episode is in
 * the download list, and has writeRecord merge the record into the stored list, newest first. A
 * fetcher set through setPosterFetcher, guarded by a mutex, replaces the default blocking fetch;
 * the download-list helpers reread the list file on each call.
 */
#include "playback/HistoryWriter.h"

#include "playback/BlockingFetch.h"
#include "shell/PictureLoading.h"

#include "service/FileManager.h"

#include "platform/foundation/PropertyList.h"

#include <QFileInfo>

namespace {

const QString kHistoryFile = QStringLiteral("historyMovie.plist");
const QString kLoadListFile = QStringLiteral("locationMovie.plist");

void insertText(QVariantMap &map, const QString &key, const OptionalText &value)
{
    // Absent values leave the key out rather than storing an empty string.
    if (value)
        map.insert(key, *value);
}

QVariantMap categoryDictionary(const VideoTypeModel &category)
{
    QVariantMap map;
    if (category.Parent())
        map.insert(QStringLiteral("Parent"), category.Parent()->toVariantMap());
    insertText(map, QStringLiteral("Name"), category.Name());
    insertText(map, QStringLiteral("Id"), category.Id());
    insertText(map, QStringLiteral("Createtime"), category.Createtime());
    insertText(map, QStringLiteral("Icon"), category.Icon());
    return map;
}

OptionalText idOf(const QVariant &record)
{
    return ReplyValue::text(record.toMap().value(QStringLiteral("Id")));
}

QVariantList loadList()
{
    return FileManager::readPlistFile(FileManager::cachesPath(kLoadListFile));
}

} // namespace

HistoryWriter &HistoryWriter::shared()
{
    static HistoryWriter writer;
    return writer;
}

QString HistoryWriter::historyPath()
{
    return FileManager::cachesPath(kHistoryFile);
}

std::optional<QVariantMap> HistoryWriter::buildRecord(const HistorySnapshot &page)
{
    // No record for a failed play attempt or a page without a title.
    if (page.lastAttemptFailed || !page.Model)
        return std::nullopt;
    const KVRVideoInfoModel &title = *page.Model;
    const KVRVideoDetailListSingleModel *episode = page.currentEpisode.get();
    if (episode && !episode->Urls().isEmpty()) {
        // Skips the record only when every address is non-null and marked Invalid as "1"; a null
        // entry or an empty address list keeps it.
        bool allInvalid = true;
        for (const auto &url : episode->Urls())
            allInvalid = allInvalid && url && url->Invalid() == QStringLiteral("1");
        if (allInvalid)
            return std::nullopt;
    }
    if (!title.Name() || !page.currentAddress)
        return std::nullopt;

    QVariantMap record;
    if (page.detail && page.detail->VideoType())
        insertText(record, QStringLiteral("VideoTypeName"), page.detail->VideoType()->Name());
    if (page.episodeCount > 0)
        record.insert(QStringLiteral("TotalNum"), qint64(page.episodeCount));
    if (title.VideoType())
        record.insert(QStringLiteral("VideoType"), categoryDictionary(*title.VideoType()));
    record.insert(QStringLiteral("Name"), *title.Name());
    if (title.CanSave())
        record.insert(QStringLiteral("CanSave"), true);
    if (episode)
        insertText(record, QStringLiteral("Id"), episode->Id());
    record.insert(QStringLiteral("ComplexFlag"), page.addressNeedsExchange);
    insertText(record, QStringLiteral("movieId"), title.movieId());
    insertText(record, QStringLiteral("thirdType"), title.ThirdType());
    record.insert(QStringLiteral("URLString"), *page.currentAddress);
    record.insert(QStringLiteral("TotalTime"), page.durationMs);
    record.insert(QStringLiteral("CurrentTime"), page.resumePositionMs);
    record.insert(QStringLiteral("whichNum"), page.historyRecord);
    if (episode)
        insertText(record, QStringLiteral("Tag"), episode->Tag());
    return record;
}

QVariantList HistoryWriter::mergedHistory(QVariantList stored, const QVariantMap &record)
{
    // A list that already holds ten records loses its oldest one first, as it always has;
    // a list that somehow holds more is cut back to the same length.
    if (stored.size() >= kMaximumRecords)
        stored = stored.mid(0, kMaximumRecords - 1);
    // A record without an id is prepended without removing any older one, so such records can
    // repeat.
    if (const OptionalText id = idOf(record)) {
        for (qsizetype i = 0; i < stored.size(); ++i) {
            if (idOf(stored.at(i)) == id) {
                stored.removeAt(i);
                break;
            }
        }
    }
    // Prepending keeps newest first. Example: ten stored records are cut to nine; if the same id
    // is among them it goes too and the result holds nine, else ten.
    stored.prepend(record);
    return stored;
}

bool HistoryWriter::writeRecord(const QVariantMap &record, const QString &path, bool keepStoredPicture)
{
    const QVariantList stored = FileManager::readPlistFile(path);
    QVariantMap written = record;
    const QString picture = QStringLiteral("Picture");
    const OptionalText movieId = ReplyValue::text(record.value(QStringLiteral("movieId")));
    // When the new record brings no poster, the first stored entry for the same movieId that has
    // one lends its poster, so a failed fetch keeps an earlier picture.
    if (keepStoredPicture && !written.contains(picture) && movieId) {
        for (const QVariant &entry : stored) {
            const QVariantMap map = entry.toMap();
            if (ReplyValue::text(map.value(QStringLiteral("movieId"))) == movieId && map.contains(picture)) {
                written.insert(picture, map.value(picture));
                break;
            }
        }
    }
    return platform::PropertyList::write(path, QVariant(mergedHistory(stored, written)));
}

void HistoryWriter::recordHistoryToFile(const HistorySnapshot &page)
{
    std::optional<QVariantMap> record = buildRecord(page);
    if (!record)
        return;
    Job job;
    job.record = std::move(*record);
    job.path = historyPath();
    const OptionalText &picture = page.Model->Picture();
    if (picture && !picture->isEmpty()) {
        // A picture address is expected to yield a poster, so a failed fetch falls back to a
        // stored one; without an address the page's image bytes are used, and a stored poster is
        // wanted only when isFromRecent is set.
        job.posterAddress = PictureLoading::pictureAddress(picture).value_or(*picture);
        job.posterExpected = true;
    } else {
        if (!page.imageData.isEmpty())
            job.imageData = page.imageData;
        job.posterExpected = page.isFromRecent;
    }
    // The job holds copies of what it needs, so the queued work does not depend on the snapshot
    // after this returns.
    m_queue.enqueue([this, job = std::move(job)] { run(job); });
}

void HistoryWriter::run(const Job &job)
{
    QVariantMap record = job.record;
    std::optional<QByteArray> poster = job.posterAddress ? fetchPoster(*job.posterAddress) : job.imageData;
    // Empty bytes from either source count as no poster.
    if (poster && poster->isEmpty())
        poster.reset();
    if (poster)
        record.insert(QStringLiteral("Picture"), *poster);
    // The episode id, the record's Id, is looked up in the download list at write time.
    record.insert(QStringLiteral("IsDownLoad"), ifIsInLoadList(idOf(record)));
    // historyWritten is emitted only when the file write succeeds.
    if (writeRecord(record, job.path, job.posterExpected && !poster))
        emit m_notices.historyWritten();
}

std::optional<QByteArray> HistoryWriter::fetchPoster(const QString &address)
{
    PosterFetcher fetcher;
    {
        std::lock_guard lock(m_mutex);
        // Copies the fetcher under the lock and calls it outside, so a slow fetch does not hold
        // the mutex against setPosterFetcher.
        fetcher = m_fetcher;
    }
    return fetcher ? fetcher(address) : fetchBytesBlocking(address);
}

void HistoryWriter::setPosterFetcher(PosterFetcher fetcher)
{
    std::lock_guard lock(m_mutex);
    m_fetcher = std::move(fetcher);
}

QStringList HistoryWriter::readCacheFileFromId(const OptionalText &movieId)
{
    QStringList ids;
    if (!movieId)
        return ids;
    for (const QVariant &entry : loadList()) {
        const QVariantMap map = entry.toMap();
        if (ReplyValue::text(map.value(QStringLiteral("movieId"))) == movieId)
            ids.append(ReplyValue::text(map.value(QStringLiteral("Id"))).value_or(QString()));
    }
    return ids;
}

bool HistoryWriter::ifIsInLoadList(const OptionalText &episodeId)
{
    if (!episodeId)
        return false;
    for (const QVariant &entry : loadList()) {
        if (idOf(entry) == episodeId)
            return true;
    }
    return false;
}

bool HistoryWriter::checkIsDownLoadFinish(const OptionalText &episodeId)
{
    if (!episodeId)
        return false;
    for (const QVariant &entry : loadList()) {
        if (idOf(entry) == episodeId)
            return ReplyValue::boolValue(entry.toMap().value(QStringLiteral("IsFinish")));
    }
    return false;
}

bool HistoryWriter::isInArray(const QStringList &array, const QString &text)
{
    return array.contains(text);
}
