#pragma once

#include "playback/PlayTitleState.h"

#include "service/KVRVideoDetailModel.h"
#include "service/KVRVideoInfoModel.h"
#include "service/ReplyValue.h"
#include "service/TitleList.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class PlayAddressResolver;

// What the title page plays and why: the title, its detail and episodes, the related titles,
// the episode cursor, the source being tried, and the requests behind them. It asks the service
// for the related titles and then the detail, chooses where to start, walks the sources of an
// episode after errors, moves on at the end of an episode and writes the watch history. It never
// touches a widget or the player: it says what to play (playAddress, playLocalCopy, noSource)
// and announces every change of its state with a signal; the page binds its widgets to those.
//
// Every start and every new title bumps a generation; an answer that finds its generation
// changed (an older title, an older start) changes nothing.
class TitlePlaybackSession : public QObject
{
    Q_OBJECT
public:
    explicit TitlePlaybackSession(QObject *parent = nullptr);
    ~TitlePlaybackSession() override;

    // The opening contract: the title, and from the watch history the episode index, the
    // position and the poster bytes.
    const std::shared_ptr<KVRVideoInfoModel> &title() const { return m_title; }
    void setTitle(std::shared_ptr<KVRVideoInfoModel> title) { m_title = std::move(title); }
    bool isFromRecent() const { return m_cursor.isFromRecent; }
    void setIsFromRecent(bool fromRecent) { m_cursor.isFromRecent = fromRecent; }
    qint64 currentRecentNumber() const { return m_cursor.currentRecentNumber; }
    void setCurrentRecentNumber(qint64 index) { m_cursor.currentRecentNumber = index; }
    qint64 recentTimeNumber() const { return m_recentTimeNumber; }
    void setRecentTimeNumber(qint64 ms) { m_recentTimeNumber = ms; }
    const QByteArray &imageData() const { return m_imageData; }
    void setImageData(const QByteArray &data) { m_imageData = data; }

    // The page opens: the cursor starts at the first episode (or the history screen's), and
    // load() follows.
    void open();
    // Asks for the related titles and then the detail of the title; once the detail is in, the
    // chosen episode starts.
    void load();
    // Replaces the title by related title `item` (titleChanged, then load()); false for an item
    // that is not there.
    bool pickRelated(int item);
    // No answer and no start has any effect any more (the page is being left).
    void close();
    bool isClosed() const { return m_closed; }

    // Starts episode E from source S: the one way anything starts playback.
    void start(qint64 episode, qint64 source);
    // While covered by another screen nothing is handed to the player: a start waits, and the
    // address last handed over is handed over again when the page shows again (resuming at the
    // position set with setResumePosition()).
    void setCovered(bool covered);
    bool isCovered() const { return m_covered; }

    // The cursor's moves; each returns the episode to start (the caller stops the player first).
    qint64 pickSeries(int row, int button);
    qint64 pickIndex(qint64 index, bool fromPanel);
    // The episode after the current one; nothing after the last (the cursor is then back on the
    // first page).
    std::optional<qint64> advance();
    void showPage(int page);
    // The source picker's pick: the current episode from source `row`.
    void pickSource(int row);

    // The player's outcomes. prepared() returns the position to seek to (0: none) and whether
    // this was the title's first preparation.
    struct Prepared
    {
        qint64 seekTo = 0;
        bool first = false;
    };
    Prepared prepared(qint64 durationMs);
    // The source failed: the next source of the episode starts (or the alert, past the last).
    void playerFailed();

    // The position to resume at on the next preparation, and to record.
    void setResumePosition(qint64 ms) { m_resumePositionMs = ms; }
    // Writes the watch-history record (nothing before the first preparation).
    void recordHistory();

    const PlayTitle::EpisodeCursor &cursor() const { return m_cursor; }
    const QString &historyRecord() const { return m_cursor.historyRecord; }
    const std::shared_ptr<KVRVideoDetailModel> &detail() const { return m_detail; }
    const KVRVideoDetailModel::EpisodeList &episodes() const { return m_episodes; }
    // The episodes of the page shown.
    KVRVideoDetailModel::EpisodeList episodesOnPage() const;
    const KVRVideoDetailListSingleModel::UrlList &sourceAddresses() const { return m_sourceAddresses; }
    const std::shared_ptr<KVRVideoDetailListSingleModel> &currentEpisode() const { return m_currentEpisode; }
    const OptionalText &currentAddress() const { return m_currentAddress; }
    const TitleRecords &relatedTitles() const { return m_relatedTitles; }
    bool addressNeedsExchange() const { return m_addressNeedsExchange; }
    qint64 currentEpisodeIndex() const { return m_currentEpisodeIndex; }
    qint64 sourceIndex() const { return m_sourceIndex; }
    qint64 durationMs() const { return m_durationMs; }
    qint64 resumePositionMs() const { return m_resumePositionMs; }
    bool lastAttemptFailed() const { return m_lastAttemptFailed; }
    bool isVariety() const { return m_isVariety; }
    // True until the title's first preparation (the interstitial is due then).
    bool beforeFirstPreparation() const { return m_beforeFirstPreparation; }

signals:
    // A related title replaced the title; its requests follow.
    void titleChanged();
    // The related titles are in.
    void relatedChanged();
    // The detail is in, with at least one episode.
    void detailLoaded();
    // The related-titles or the detail request has ended, answered or not.
    void loadingEnded();
    // The page bar must show page `page`.
    void pageChanged(int page);
    // The current episode or the page shown changed (the list redraws).
    void episodeChanged();
    // Play this address, or the local copy "<caches>/DownLoad/<fileName>".
    void playAddress(const QString &address);
    void playLocalCopy(const QString &fileName);
    // The episode has no source left to try: the alert "视频无法播放".
    void noSource();
    // A message for the error pop-up.
    void failed(const QString &message);

private:
    void requestDetail(quint64 generation);
    void takeDetail(const std::shared_ptr<KVRVideoDetailModel> &detail);
    void hand(const QString &address, bool local);
    void dropResolver();
    QString movieId() const;

    std::shared_ptr<KVRVideoInfoModel> m_title;
    qint64 m_recentTimeNumber = 0;
    QByteArray m_imageData;

    PlayTitle::EpisodeCursor m_cursor;
    std::shared_ptr<KVRVideoDetailModel> m_detail;
    KVRVideoDetailModel::EpisodeList m_episodes;
    KVRVideoDetailListSingleModel::UrlList m_sourceAddresses;
    std::shared_ptr<KVRVideoDetailListSingleModel> m_currentEpisode;
    TitleRecords m_relatedTitles;
    OptionalText m_currentAddress;

    bool m_closed = false;
    bool m_beforeFirstPreparation = true;
    bool m_playStartTime = true; // the first preparation resumes at the stored position
    bool m_startAtFirst = false; // a related title starts at its first episode
    bool m_lastAttemptFailed = false;
    bool m_isVariety = false;
    bool m_addressNeedsExchange = false;
    qint64 m_durationMs = 0;
    qint64 m_resumePositionMs = 0;
    qint64 m_currentEpisodeIndex = 0;
    qint64 m_sourceIndex = 0;
    qint64 m_startedSource = 0; // the source last started (m_sourceIndex goes back to 0)
    bool m_startedSourcePrepared = false;
    PlayTitle::SourceWalk m_sourceWalk;

    quint64 m_startGeneration = 0;
    quint64 m_titleGeneration = 0;
    QPointer<PlayAddressResolver> m_resolver;

    bool m_covered = false;
    // The address last handed to the player (or held while covered), and whether it is a local copy.
    std::optional<std::pair<QString, bool>> m_handed;
    bool m_handPending = false;
};
