#pragma once

#include "service/KVRVideoDetailListSingleModel.h"
#include "service/ReplyValue.h"
#include "service/VideoTypeModel.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>

// The title page's decisions, kept apart from its widgets: which episode is current and which
// page of 20 is shown, what the next episode is, how an episode is started and which source
// comes after an error.
namespace PlayTitle {

inline constexpr int kPageSize = 20;

// "%02ld:%02ld:%02ld" of hours, minutes and seconds; hours may take more digits.
QString timeFormatted(qint64 seconds);

// Number of pages of 20: 0 for fewer than two episodes (no list), else count / 20 rounded up.
int pageCount(qsizetype episodes);
// "1~20", "21~40", "41~45" for 45 episodes; nothing for fewer than two.
QStringList pageTitles(qsizetype episodes);
// The page bar heads the list only for a series of more than 20 episodes.
bool showsPageBar(qsizetype episodes, bool isVariety);

// The root of a category's chain of Parent dictionaries (the last dictionary reached).
QJsonObject ParentD(const QJsonObject &category);
// Variety layout: the root category (through Parent) is named "综艺".
bool isVarietyCategory(const std::shared_ptr<VideoTypeModel> &type);

// The local copy's file name "<id>.mp4", only for an id that is a plain file name (not empty,
// no "/", "\\", NUL, and not "." or ".."): any other id has no local copy.
std::optional<QString> localCopyFileName(const OptionalText &episodeId);

// An address is marked when it contains one of the fragments literally (case-sensitive); an
// empty fragment never matches.
bool isMarkedAddress(const QString &address, const std::optional<QStringList> &fragments);

// What starting episode E with source S comes to.
struct StartPlan
{
    enum class Kind {
        Nothing, // no episodes at all
        EpisodeError, // "记录出错，请重新选择集数!"
        NoSource, // the alert "视频无法播放"
        Resolve, // a marked address: the stepwise exchange first
        PlayLocal, // an unmarked address with a local copy
        PlayAddress, // an unmarked address without a local copy
    };
    Kind kind = Kind::Nothing;
    std::shared_ptr<KVRVideoDetailListSingleModel> episode; // set from EpisodeError on
    OptionalText storedUrl; // the address as the service sent it
    bool complex = false;
    std::optional<QString> localFile; // "<id>.mp4" when a copy exists under DownLoad/
};
StartPlan planStart(const QList<std::shared_ptr<KVRVideoDetailListSingleModel>> &episodes, qint64 episode,
                    qint64 source, const std::optional<QStringList> &fragments, const QString &cachesDirectory);

// Where the current episode is in the list of pages, and which page the list shows. After
// every move the current index is playInSegment * 20 + rowInSegment = historyRecord - 1.
class EpisodeCursor
{
public:
    qsizetype count = 0;
    int segmentNum = 0;
    int selectIndex = 0; // page shown
    int playInSegment = 0; // page of the current episode
    int rowInSegment = 0; // its position 0..19 in that page
    QString historyRecord = QStringLiteral("1");
    bool isFromRecent = false;
    qint64 currentRecentNumber = 0;

    qint64 current() const { return qint64(playInSegment) * kPageSize + rowInSegment; }
    void setEpisodes(qsizetype episodes);
    // The page of a history-screen opening (at load).
    void openFromRecent(qint64 index);
    // The start episode once the detail is in (after setEpisodes): the history screen's index,
    // else the stored episode number (text) of the title's newest history record. Returns the
    // index to start; its page (playInSegment) is the one to turn the page bar to, and the page
    // listed, unless the list has no such page: the first page is listed then.
    qint64 chooseStart(const QString &storedWhichNum);
    // Episodes [first, last) of page k.
    std::pair<qsizetype, qsizetype> pageRange(int page) const;
    // The page bar selected page k.
    void showPage(int page) { selectIndex = page; }
    // A button of the series layout: index b of row r on the page shown. Returns the index.
    qint64 pickSeries(int row, int button);
    // A variety row or a landscape panel pick. Returns the page the page bar must move to.
    int pickIndex(qint64 index, bool fromPanel);
    // The episode after the current one, or nothing after the last (the cursor then rests on
    // the first page). `movePage` is set when the page bar must turn to playInSegment.
    std::optional<qint64> next(bool *movePage);
    // Page position highlighted on the page shown, or -1 (also for an episode past the list).
    int highlightedPosition() const { return playInSegment == selectIndex && current() < count ? rowInSegment : -1; }
    // Everything back to the first episode (a related title was picked).
    void reset();
};

// The walk through an episode's sources after errors. A prepared notice puts the source index
// back to 0, so an error after it moves to the second source whichever was playing; a source
// that failed after it had been prepared is not started again by the walk, so the walk always
// reaches its end (a source that prepares and then fails would otherwise be started for ever).
struct SourceWalk
{
    qint64 episode = -1; // the episode the failed sources belong to
    std::set<qint64> failedAfterPrepared;

    // An error of `source` of `episode` (`prepared`: after its prepared notice); the source
    // index is `sourceIndex`. Returns the source to start next (past the last: none).
    qint64 next(qint64 episode, qint64 source, bool prepared, qint64 sourceIndex);
};

} // namespace PlayTitle
