/*
 * Implements the title page's decisions as plain functions and small state types, without widgets.
 * Paging splits the episodes into pages of kPageSize (20). planStart turns an episode and source
 * choice into a kind of start, and it touches the file system only to test for a local copy.
 * EpisodeCursor keeps the page, the row and historyRecord in step across every move, and
 * SourceWalk remembers, per episode, the sources that failed after they were prepared.
 */
#include "playback/PlayTitleState.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace PlayTitle {

QString timeFormatted(qint64 seconds)
{
    // For example, 3725 seconds gives "01:02:05". Hours are not wrapped, so 360000 seconds gives
    // "100:00:00".
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

int pageCount(qsizetype episodes)
{
    if (episodes < 2)
        return 0;
    // Rounds up: 45 episodes give 3 pages, 20 give 1, and 1 gives 0.
    return int((episodes + kPageSize - 1) / kPageSize);
}

QStringList pageTitles(qsizetype episodes)
{
    QStringList titles;
    const int pages = pageCount(episodes);
    for (int i = 0; i < pages; ++i) {
        // Only the last page ends at the episode count; every other page ends at 20·(i+1). So 45
        // episodes give "1~20", "21~40" and "41~45".
        const qsizetype last = i == pages - 1 ? episodes : qsizetype(kPageSize) * i + kPageSize;
        titles << QStringLiteral("%1~%2").arg(kPageSize * i + 1).arg(last);
    }
    return titles;
}

bool showsPageBar(qsizetype episodes, bool isVariety)
{
    // Exactly 20 episodes show no bar, while 21 do.
    return !isVariety && episodes > kPageSize;
}

QJsonObject ParentD(const QJsonObject &category)
{
    QJsonObject current = category;
    // A chain that loops back on itself cannot come from a JSON reply, but bound the walk anyway.
    for (int depth = 0; depth < 64; ++depth) {
        // A missing or non-object Parent ends the walk, so a category without a Parent object is
        // its own root.
        const QJsonValue parent = current.value(QStringLiteral("Parent"));
        if (!parent.isObject())
            break;
        current = parent.toObject();
    }
    return current;
}

bool isVarietyCategory(const std::shared_ptr<VideoTypeModel> &type)
{
    if (!type)
        return false;
    static const QString variety = QStringLiteral("综艺");
    // With a Parent present, only the root's name counts: a "综艺" type that sits under a root with
    // another name is not variety.
    if (type->Parent())
        return ReplyValue::textAt(ParentD(*type->Parent()), "Name") == variety;
    return type->Name() == variety;
}

std::optional<QString> localCopyFileName(const OptionalText &episodeId)
{
    if (!episodeId || episodeId->isEmpty())
        return std::nullopt;
    const QString &id = *episodeId;
    // Refusing separators and the dot names keeps the joined path inside DownLoad/.
    if (id == QLatin1String(".") || id == QLatin1String("..") || id.contains(QLatin1Char('/'))
        || id.contains(QLatin1Char('\\')) || id.contains(QChar(0)))
        return std::nullopt;
    return id + QStringLiteral(".mp4");
}

bool isMarkedAddress(const QString &address, const std::optional<QStringList> &fragments)
{
    bool marked = false;
    if (!fragments)
        return false;
    for (const QString &fragment : *fragments) {
        // The address is marked if any non-empty fragment occurs in it; a missing list marks
        // nothing.
        if (!fragment.isEmpty() && address.contains(fragment, Qt::CaseSensitive))
            marked = true;
    }
    return marked;
}

StartPlan planStart(const QList<std::shared_ptr<KVRVideoDetailListSingleModel>> &episodes, qint64 episode,
                    qint64 source, const std::optional<QStringList> &fragments, const QString &cachesDirectory)
{
    StartPlan plan;
    if (episodes.isEmpty())
        return plan;
    // An index past the list ends the plan before any episode is stored in it.
    if (episode < 0 || episode >= episodes.size()) {
        plan.kind = StartPlan::Kind::EpisodeError;
        return plan;
    }
    plan.episode = episodes.at(episode);
    // A null episode has no local copy and an empty source list, so it ends as NoSource.
    if (plan.episode) {
        if (auto name = localCopyFileName(plan.episode->Id())) {
            const QString path = QDir(cachesDirectory).filePath(QStringLiteral("DownLoad/") + *name);
            if (QFileInfo(path).isFile())
                plan.localFile = *name;
        }
    }
    const auto &urls = plan.episode ? plan.episode->Urls() : KVRVideoDetailListSingleModel::UrlList {};
    if (source < 0 || source >= urls.size()) {
        plan.kind = StartPlan::Kind::NoSource;
        return plan;
    }
    const auto &address = urls.at(source);
    plan.storedUrl = address ? address->VideoUrl() : std::nullopt;
    plan.complex = isMarkedAddress(plan.storedUrl.value_or(QString()), fragments);
    // Marking takes precedence: a marked address is resolved even when a local copy exists.
    if (plan.complex)
        plan.kind = StartPlan::Kind::Resolve;
    else
        plan.kind = plan.localFile ? StartPlan::Kind::PlayLocal : StartPlan::Kind::PlayAddress;
    return plan;
}

void EpisodeCursor::setEpisodes(qsizetype episodes)
{
    // Only the count and page number change here; the current position is left where it was.
    count = episodes;
    segmentNum = pageCount(episodes);
}

void EpisodeCursor::openFromRecent(qint64 index)
{
    // For example, index 45 gives historyRecord "46", page 2 and row 5, and page 2 is also the
    // page shown.
    historyRecord = QString::number(index + 1);
    rowInSegment = int(index % kPageSize);
    playInSegment = selectIndex = int(index / kPageSize);
}

qint64 EpisodeCursor::chooseStart(const QString &storedWhichNum)
{
    // The stored number counts from 1, so "46" gives index 45.
    const qint64 index = isFromRecent ? currentRecentNumber : ReplyValue::textIntegerValue(storedWhichNum) - 1;
    historyRecord = QString::number(index + 1);
    rowInSegment = int(index % kPageSize);
    playInSegment = int(index / kPageSize);
    // A number past the list's last page (a record of a longer list) keeps the first page listed.
    selectIndex = playInSegment < segmentNum ? playInSegment : 0;
    return index;
}

std::pair<qsizetype, qsizetype> EpisodeCursor::pageRange(int page) const
{
    // With 45 episodes, page 1 gives [20, 40), page 2 gives [40, 45) and page 3 gives the empty
    // [45, 45); fewer than two episodes give [0, 0).
    if (page < 0 || count < 2)
        return {0, 0};
    const qsizetype first = qsizetype(page) * kPageSize;
    if (first >= count)
        return {count, count};
    if (page < segmentNum - 1)
        return {first, first + kPageSize};
    return {first, count};
}

qint64 EpisodeCursor::pickSeries(int row, int button)
{
    playInSegment = selectIndex;
    rowInSegment = 5 * row + button;
    // Each row holds five buttons. Row 1, button 2 on shown page 1 gives 20 + 7 = 27, and the
    // playing page becomes the shown page.
    const qint64 index = qint64(kPageSize) * selectIndex + 5 * row + button;
    historyRecord = QString::number(index + 1);
    return index;
}

int EpisodeCursor::pickIndex(qint64 index, bool fromPanel)
{
    historyRecord = QString::number(index + 1);
    if (fromPanel && isFromRecent)
        currentRecentNumber = index;
    playInSegment = int(index / kPageSize);
    rowInSegment = int(index % kPageSize);
    return playInSegment;
}

std::optional<qint64> EpisodeCursor::next(bool *movePage)
{
    if (movePage)
        *movePage = false;
    if (playInSegment < segmentNum - 1) {
        // Every page before the last is full, so a row above 18 (that is, 19) is its end: the
        // cursor moves to row 0 of the next page and asks for the bar to turn.
        if (rowInSegment > 18) {
            ++playInSegment;
            rowInSegment = 0;
            if (movePage)
                *movePage = true;
        } else {
            ++rowInSegment;
        }
    } else if (count <= current() + 1) {
        // The last episode (or past it): rest on the first page and start nothing.
        selectIndex = playInSegment = rowInSegment = 0;
        return std::nullopt;
    } else {
        ++rowInSegment;
    }
    if (isFromRecent)
        ++currentRecentNumber;
    // historyRecord is advanced from its own text, which equals current() + 1 while the invariant
    // holds.
    historyRecord = QString::number(ReplyValue::textIntegerValue(historyRecord) + 1);
    return current();
}

void EpisodeCursor::reset()
{
    historyRecord = QStringLiteral("1");
    rowInSegment = playInSegment = selectIndex = 0;
    isFromRecent = false;
    currentRecentNumber = 0;
}

qint64 SourceWalk::next(qint64 forEpisode, qint64 source, bool prepared, qint64 sourceIndex)
{
    // A different episode starts with an empty set, so failures of one episode never skip sources
    // of another.
    if (forEpisode != episode) {
        episode = forEpisode;
        failedAfterPrepared.clear();
    }
    if (prepared)
        failedAfterPrepared.insert(source);
    // With the failed set {1} and sourceIndex 0, index 1 is skipped and 2 is returned. A value
    // past the last source is returned as it is.
    qint64 next = sourceIndex + 1;
    while (failedAfterPrepared.count(next))
        ++next;
    return next;
}

} // namespace PlayTitle
