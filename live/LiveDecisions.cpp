/*
 * Pure helpers for the live screens: each takes models, lists or a time and returns a count, a row
 * pair, a title or a check, keeping no state between calls, so the list, player and session code
 * all use the same rules.
 */
#include "live/LiveDecisions.h"

namespace Live {

int rowCount(qsizetype entries)
{
    // Rounds up: 5 entries give (5 + 1) / 2 = 3 rows and 4 give 2; zero or a negative count gives
    // no rows.
    return entries <= 0 ? 0 : int((entries + 1) / 2);
}

RowEntries rowEntries(const Entries &entries, int row)
{
    RowEntries out;
    const qsizetype first = qsizetype(row) * 2;
    if (row < 0 || first >= entries.size())
        return out;
    // An entry the list holds as nothing shows as one with every text absent.
    const auto entryAt
        = [&entries](qsizetype i) { return entries.at(i) ? entries.at(i) : std::make_shared<LiveChannelModel>(); };
    out.first = entryAt(first);
    // Example: with 5 entries, row 2 starts at index 4; 4 + 1 is not below 5, so second stays
    // null.
    if (first + 1 < entries.size())
        out.second = entryAt(first + 1);
    return out;
}

bool isEmptyEntry(const LiveChannelModel &entry)
{
    return !entry.Id() && !entry.Name() && !entry.Icon() && !entry.NowProgram() && !entry.Picture();
}

std::optional<QString> firstAddress(const LiveChannelDetailModel &detail)
{
    return detail.ZhiboUrl().isEmpty() ? std::nullopt : detail.ZhiboUrl().first();
}

QString titleFor(const OptionalText &nowProgram)
{
    return nowProgram && !nowProgram->isEmpty() ? *nowProgram : kDefaultProgramme;
}

std::optional<QString> programmeTitle(const QList<LiveProgrammeModel> &guide, const OptionalText &currentName,
                                      double nowMs)
{
    if (!currentName || guide.isEmpty())
        return std::nullopt;
    // Looks for a guide entry with the named title that has already started; if now still falls
    // inside it, the title is left alone.
    for (qsizetype i = 0; i < guide.size(); ++i) {
        const LiveProgrammeModel &entry = guide.at(i);
        if (entry.Name() != currentName)
            continue;
        if (nowMs < double(entry.Starttime()))
            continue;
        if (nowMs <= double(entry.Endtime()))
            return std::nullopt;
        // The named programme has ended: the first later one still on the air, if any.
        for (qsizetype j = i + 1; j < guide.size(); ++j) {
            const LiveProgrammeModel &later = guide.at(j);
            // A later entry without a name gives an empty title; if no later entry is still on the
            // air, the scan goes on to further entries with the same name.
            if (double(later.Endtime()) >= nowMs)
                return later.Name().value_or(QString());
        }
    }
    return std::nullopt;
}

bool isPlayableAddress(const QString &address)
{
    // StrictMode makes addresses with invalid characters fail the isValid check below.
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("file"))
        return url.isLocalFile() && !url.toLocalFile().isEmpty();
    return false;
}

QString shareText(const LiveChannelModel &channel)
{
    return QStringLiteral("我正在Corvanta的%1直播频道观看《%2》")
        .arg(channel.Name().value_or(QString()), channel.NowProgram().value_or(QString()));
}

} // namespace Live
