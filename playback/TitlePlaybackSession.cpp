/*
 * Holds one title's playing state and drives its requests. open and load ask for the related
 * titles, then for the detail. takeDetail merges the episodes and chooses a start, and start plans
 * an episode and hands its address to the player through signals. Two counters discard late
 * answers: m_titleGeneration for the title's replies and m_startGeneration for address resolution;
 * close bumps both. The cursor keeps the page and the episode, and the pick methods move it while
 * emitting pageChanged and episodeChanged. The player reports back through prepared, which returns
 * where to seek, and playerFailed, which restarts on another source.
 */
#include "playback/TitlePlaybackSession.h"

#include "playback/HistoryWriter.h"
#include "playback/PlayAddressResolver.h"
#include "shell/ReplyGuard.h"

#include "service/FileManager.h"
#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"
#include "service/TextUtilities.h"

#include <QJsonObject>

using PlayTitle::StartPlan;

namespace {

// Sent as the system argument of both the related-titles request and the detail request.
const QString kSystem = QStringLiteral("1");

QString uid()
{
    // Without a stored uid the requests carry an empty one.
    return KVRSharedManager::startManger()->Uid().value_or(QString());
}

QString text(const OptionalText &value)
{
    return value.value_or(QString());
}

} // namespace

TitlePlaybackSession::TitlePlaybackSession(QObject *parent)
    : QObject(parent)
{}

TitlePlaybackSession::~TitlePlaybackSession() = default;

QString TitlePlaybackSession::movieId() const
{
    return m_title ? text(m_title->movieId()) : QString();
}

KVRVideoDetailModel::EpisodeList TitlePlaybackSession::episodesOnPage() const
{
    // The range's end is exclusive, so a range of 20 to 40 yields the 20 episodes from index 20
    // through 39.
    const auto [first, last] = m_cursor.pageRange(m_cursor.selectIndex);
    return m_episodes.mid(first, last - first);
}

// ---------------------------------------------------------------------------------------------
// The title's requests

void TitlePlaybackSession::open()
{
    m_cursor.historyRecord = QStringLiteral("1");
    if (m_cursor.isFromRecent)
        m_cursor.openFromRecent(m_cursor.currentRecentNumber);
    // m_playStartTime makes the first prepared seek to the stored position.
    // m_beforeFirstPreparation keeps recordHistory silent until that preparation.
    m_playStartTime = true;
    m_beforeFirstPreparation = true;
    load();
}

void TitlePlaybackSession::load()
{
    if (m_closed)
        return;
    // Raising the generation makes every reply to an earlier load fail current().
    const quint64 generation = ++m_titleGeneration;
    // Each answer is taken only while it belongs to the title now shown.
    auto current = [this, generation] { return !m_closed && generation == m_titleGeneration; };
    // The detail is asked for only after the related titles arrive. If the related request fails,
    // loading ends without any detail.
    KVRNetInterface::startInterface()->getGuessLikeWithUid(uid(), QString(), kSystem,
                                                           shell::guardedReply<TitleList>(
                                                               this,
                                                               [this, current, generation](const TitleList &list) {
                                                                   if (!current())
                                                                       return;
                                                                   m_relatedTitles = list.titles;
                                                                   emit relatedChanged();
                                                                   requestDetail(generation);
                                                               },
                                                               [this, current](const QString &) {
                                                                   if (current())
                                                                       emit loadingEnded();
                                                               }));
}

void TitlePlaybackSession::requestDetail(quint64 generation)
{
    auto current = [this, generation] { return !m_closed && generation == m_titleGeneration; };
    KVRNetInterface::startInterface()->getVideoDetailWithUid(uid(), movieId(),
                                                             m_title ? text(m_title->ThirdType()) : QString(), kSystem,
                                                             shell::guardedReply<TitleDetailReply>(
                                                                 this,
                                                                 [this, current](const TitleDetailReply &reply) {
                                                                     if (!current())
                                                                         return;
                                                                     // loadingEnded fires before takeDetail, so it also
                                                                     // fires when the detail turns out to have no
                                                                     // episodes.
                                                                     emit loadingEnded();
                                                                     takeDetail(reply.records);
                                                                 },
                                                                 [this, current](const QString &) {
                                                                     if (current())
                                                                         emit loadingEnded();
                                                                 }));
}

void TitlePlaybackSession::takeDetail(const std::shared_ptr<KVRVideoDetailModel> &detail)
{
    if (!m_detail) {
        m_detail = detail;
    } else {
        // A second detail for the same record fills it again: its texts and fragments follow the
        // new reply, its category stays and its episodes add up.
        std::shared_ptr<VideoTypeModel> type = m_detail->VideoType();
        KVRVideoDetailModel::EpisodeList episodes = m_detail->VideoDetailList() + detail->VideoDetailList();
        *m_detail = *detail;
        m_detail->setVideoType(std::move(type));
        m_detail->setVideoDetailList(std::move(episodes));
    }
    m_episodes.append(m_detail->VideoDetailList());
    // With no episodes the session emits failed, and neither detailLoaded nor a start follows.
    if (m_episodes.isEmpty()) {
        emit failed(QStringLiteral("播放出错"));
        return;
    }
    m_isVariety = PlayTitle::isVarietyCategory(m_title ? m_title->VideoType() : nullptr);
    // The source addresses come from the first episode; a null first episode gives an empty list.
    m_sourceAddresses = m_episodes.first() ? m_episodes.first()->Urls() : KVRVideoDetailListSingleModel::UrlList {};
    m_cursor.setEpisodes(m_episodes.size());
    // selectIndex is set to 0 only when there is more than one episode.
    if (m_episodes.size() > 1)
        m_cursor.selectIndex = 0;
    emit detailLoaded();

    qint64 first = 0;
    if (m_startAtFirst) {
        // A related title picked on the page starts at its first episode, whatever its
        // history says.
        first = m_cursor.chooseStart(QStringLiteral("1"));
    } else if (m_cursor.isFromRecent) {
        first = m_cursor.chooseStart(QString());
    } else {
        const QVariantList last = FileManager::findTheLast(movieId(), HistoryWriter::historyPath());
        // The first field of the title's last history entry names the episode to resume; an empty
        // entry passes an empty string.
        first = m_cursor.chooseStart(last.value(0).toString());
    }
    // The page bar turns to the start episode's page, and refuses one the list does not have.
    emit pageChanged(m_cursor.playInSegment);
    emit episodeChanged();
    // Each start chosen here begins on source 0.
    start(first, 0);
}

bool TitlePlaybackSession::pickRelated(int item)
{
    // Returns false for a closed session or an index outside the related list, and changes nothing
    // in that case.
    if (m_closed || item < 0 || size_t(item) >= m_relatedTitles.size())
        return false;
    // The session fills its own copy; the related list's record stays as it was.
    std::shared_ptr<KVRVideoInfoModel> picked = m_relatedTitles[size_t(item)]->copy();
    // Bumping the start generation and dropping the resolver make any address still being resolved
    // for the old title get ignored.
    ++m_startGeneration;
    dropResolver();

    m_title = std::move(picked);
    m_relatedTitles.clear();
    m_episodes.clear();
    m_detail.reset();
    m_cursor.reset();
    m_cursor.setEpisodes(0);
    m_recentTimeNumber = 0;
    m_imageData.clear();
    m_handed.reset();
    m_handPending = false;
    // The first episode starts from its beginning: a stored position belongs to the episode of
    // the stored record, not to this one.
    m_startAtFirst = true;
    // With m_playStartTime false, prepared seeks to m_resumePositionMs, which is 0 here, instead
    // of the stored history position.
    m_playStartTime = false;
    m_resumePositionMs = 0;
    emit titleChanged();
    // load raises the title generation, so replies still due for the old title are dropped.
    load();
    return true;
}

void TitlePlaybackSession::close()
{
    m_closed = true;
    // Both generations go up so that every pending reply and resolution is ignored from now on.
    ++m_startGeneration;
    ++m_titleGeneration;
    dropResolver();
}

void TitlePlaybackSession::dropResolver()
{
    // The resolver is deleted later, but the pointer is cleared at once so that the next start
    // builds a new one.
    if (m_resolver)
        m_resolver->deleteLater();
    m_resolver = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Starting an episode

void TitlePlaybackSession::start(qint64 episode, qint64 source)
{
    if (m_closed)
        return;
    const StartPlan plan = PlayTitle::planStart(
        m_episodes, episode, source, m_detail ? m_detail->VideoExtra() : std::nullopt, FileManager::cachesDirectory());
    // A Nothing plan leaves every field and both generations untouched.
    if (plan.kind == StartPlan::Kind::Nothing)
        return;
    if (plan.kind == StartPlan::Kind::EpisodeError) {
        emit failed(QStringLiteral("记录出错，请重新选择集数!"));
        return;
    }
    // Whatever an older start still waits for no longer applies.
    ++m_startGeneration;
    dropResolver();
    m_handed.reset();
    m_handPending = false;

    m_currentEpisode = plan.episode;
    // With no source, m_currentEpisode still holds the planned episode while both indices drop to
    // 0, and nothing is handed to the player.
    if (plan.kind == StartPlan::Kind::NoSource) {
        m_sourceIndex = 0;
        m_currentEpisodeIndex = 0;
        emit noSource();
        return;
    }

    const QString stored = text(plan.storedUrl);
    m_currentEpisodeIndex = episode;
    m_sourceIndex = source;
    m_startedSource = source;
    m_startedSourcePrepared = false;
    // The plan's complex flag is kept for the history snapshot.
    m_addressNeedsExchange = plan.complex;

    if (plan.kind == StartPlan::Kind::Resolve) {
        const quint64 generation = m_startGeneration;
        const std::optional<QString> localFile = plan.localFile;
        QPointer<TitlePlaybackSession> self(this);
        m_resolver = new PlayAddressResolver(this);
        m_resolver->dealWithUrlWithId(text(plan.episode->Id()), stored, localFile.has_value(), QString(), QString(),
                                      [self, generation, localFile, stored](const OptionalText &address) {
                                          // The callback holds only a guarded pointer and the
                                          // generation, so it does nothing once the session is
                                          // gone, closed or restarted.
                                          if (!self || self->m_closed || generation != self->m_startGeneration)
                                              return;
                                          self->m_currentAddress = stored;
                                          // A local copy is handed even when resolution produced
                                          // no address. Otherwise an empty or missing address
                                          // hands nothing.
                                          if (localFile)
                                              self->hand(*localFile, true);
                                          else if (address && !address->isEmpty())
                                              self->hand(*address, false);
                                      });
        return;
    }
    m_currentAddress = stored;
    if (plan.kind == StartPlan::Kind::PlayLocal)
        hand(*plan.localFile, true);
    else if (const OptionalText address = TextUtilities::judgeNSStringUrl(stored); address && !address->isEmpty())
        hand(*address, false);
}

void TitlePlaybackSession::hand(const QString &address, bool local)
{
    // The last handed address is always kept so it can be handed again after the page is
    // uncovered.
    m_handed = std::make_pair(address, local);
    m_handPending = m_covered;
    if (m_covered)
        return;
    if (local)
        emit playLocalCopy(address);
    else
        emit playAddress(address);
}

void TitlePlaybackSession::setCovered(bool covered)
{
    if (m_covered == covered)
        return;
    m_covered = covered;
    if (covered) {
        // The player is stopped while covered: what it had is handed over again afterwards.
        m_handPending = m_handed.has_value();
        return;
    }
    // Uncovering replays only a pending handover, and never once the session is closed.
    if (m_closed || !m_handPending || !m_handed)
        return;
    m_handPending = false;
    const auto [address, local] = *m_handed;
    if (local)
        emit playLocalCopy(address);
    else
        emit playAddress(address);
}

// ---------------------------------------------------------------------------------------------
// The cursor

qint64 TitlePlaybackSession::pickSeries(int row, int button)
{
    const qint64 episode = m_cursor.pickSeries(row, button);
    emit episodeChanged();
    return episode;
}

qint64 TitlePlaybackSession::pickIndex(qint64 index, bool fromPanel)
{
    // pickIndex returns the page to show, so the page bar turns before the episode changes are
    // announced.
    emit pageChanged(m_cursor.pickIndex(index, fromPanel));
    emit episodeChanged();
    return index;
}

std::optional<qint64> TitlePlaybackSession::advance()
{
    bool movePage = false;
    // The cursor reports through the flag whether the next episode lies on another page.
    const std::optional<qint64> next = m_cursor.next(&movePage);
    if (!next) {
        // The cursor went back to the first page: the page bar and the list follow it, so that
        // they never show one page while the list's rows come from another.
        emit pageChanged(m_cursor.selectIndex);
        return std::nullopt;
    }
    if (movePage)
        emit pageChanged(m_cursor.playInSegment);
    emit episodeChanged();
    return next;
}

void TitlePlaybackSession::showPage(int page)
{
    m_cursor.showPage(page);
    emit episodeChanged();
}

void TitlePlaybackSession::pickSource(int row)
{
    m_sourceIndex = row;
    // historyRecord counts from 1, so a record of "3" restarts episode index 2 on the picked
    // source row.
    start(ReplyValue::textIntegerValue(m_cursor.historyRecord) - 1, row);
}

// ---------------------------------------------------------------------------------------------
// The player's outcomes

TitlePlaybackSession::Prepared TitlePlaybackSession::prepared(qint64 durationMs)
{
    Prepared result;
    // The source index goes back to 0 once any source prepares.
    m_sourceIndex = 0;
    m_startedSourcePrepared = true;
    m_durationMs = durationMs;
    if (m_playStartTime) {
        qint64 position = m_recentTimeNumber;
        if (position == 0) {
            const QVariantList last = FileManager::findTheLast(movieId(), HistoryWriter::historyPath());
            // If there is no recent position, the second field of the last history entry is used.
            // A negative value is clamped, so -5 seeks to 0.
            position = qint64(last.value(1).toDouble());
        }
        result.seekTo = std::max<qint64>(position, 0);
        m_playStartTime = false;
    } else {
        // The resume position is used once and then cleared.
        result.seekTo = std::max<qint64>(m_resumePositionMs, 0);
        m_resumePositionMs = 0;
    }
    // This is true only for the first preparation after open; pickRelated does not set the flag
    // again.
    result.first = m_beforeFirstPreparation;
    m_beforeFirstPreparation = false;
    m_lastAttemptFailed = false;
    return result;
}

void TitlePlaybackSession::playerFailed()
{
    m_lastAttemptFailed = true;
    // The source walk chooses the next source from the one started, whether that one prepared, and
    // the current source index.
    start(m_currentEpisodeIndex,
          m_sourceWalk.next(m_currentEpisodeIndex, m_startedSource, m_startedSourcePrepared, m_sourceIndex));
}

void TitlePlaybackSession::recordHistory()
{
    // Nothing is written until an episode has prepared once since open.
    if (m_beforeFirstPreparation)
        return;
    HistorySnapshot snapshot;
    snapshot.lastAttemptFailed = m_lastAttemptFailed;
    snapshot.currentEpisode = m_currentEpisode;
    snapshot.detail = m_detail;
    snapshot.episodeCount = m_episodes.size();
    snapshot.Model = m_title;
    snapshot.addressNeedsExchange = m_addressNeedsExchange;
    snapshot.isFromRecent = m_cursor.isFromRecent;
    snapshot.imageData = m_imageData;
    snapshot.currentAddress = m_currentAddress;
    snapshot.durationMs = m_durationMs;
    snapshot.resumePositionMs = m_resumePositionMs;
    snapshot.historyRecord = m_cursor.historyRecord;
    HistoryWriter::shared().recordHistoryToFile(snapshot);
}
