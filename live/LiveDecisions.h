#pragma once

#include "service/ReplyRecords.h"
#include "service/ReplyValue.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// What the live screens decide, apart from their widgets: how the two-per-row lists split
// their entries, which address a channel's detail plays, which programme the title names, which
// addresses may be played and what a share says.
namespace Live {

inline const QString kDefaultProgramme = QStringLiteral("当前节目");
inline const QString kCannotPlay = QStringLiteral("无法播放，请重新加载");
inline constexpr int kBarsHideMs = 4000;
inline constexpr int kListHideAfterPickMs = 500;

// ⌈n / 2⌉ rows for n entries.
int rowCount(qsizetype entries);

// An entry of a live list (a class or a channel), and the list.
using Entry = std::shared_ptr<LiveChannelModel>;
using Entries = QList<Entry>;

// Row r shows entries 2r and 2r + 1; `second` is null when 2r is the last entry, and both are
// null for a row past the end.
struct RowEntries
{
    Entry first;
    Entry second;
    bool operator==(const RowEntries &) const = default;
};
RowEntries rowEntries(const Entries &entries, int row);
// An entry that held none of its texts, which opens nothing.
bool isEmptyEntry(const LiveChannelModel &entry);

// The address a channel's detail plays: the Url of the first entry of its ZhiboUrl; absent
// without a first entry or without its Url.
std::optional<QString> firstAddress(const LiveChannelDetailModel &detail);

// The title for the programme the service named: "当前节目" when it is absent or empty.
QString titleFor(const OptionalText &nowProgram);

// The programme on the air at `nowMs` (milliseconds since 1970), starting from the one the
// service named: a title to show, or nothing when the title stays as it is.
std::optional<QString> programmeTitle(const QList<LiveProgrammeModel> &guide, const OptionalText &currentName,
                                      double nowMs);

// Only HTTP(S) addresses with a host (HLS playlists included) and local files are handed to
// the player; anything else is refused before it gets there.
bool isPlayableAddress(const QString &address);

// "我正在Corvanta的<channel>直播频道观看《<programme>》".
QString shareText(const LiveChannelModel &channel);

} // namespace Live
