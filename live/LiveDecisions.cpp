#include "live/LiveDecisions.h"

namespace Live {

int rowCount(qsizetype entries)
{
    return entries <= 0 ? 0 : int((entries + 1) / 2);
}

RowEntries rowEntries(const QJsonArray &entries, int row)
{
    RowEntries out;
    const qsizetype first = qsizetype(row) * 2;
    if (row < 0 || first >= entries.size())
        return out;
    out.first = entries.at(first).toObject();
    if (first + 1 < entries.size())
        out.second = entries.at(first + 1).toObject();
    return out;
}

ChannelDetail channelDetail(const QJsonObject &reply)
{
    const QJsonObject data = ReplyValue::objectAt(reply, "Data");
    ChannelDetail detail;
    detail.guide = ReplyValue::listAt(data, "ZhiboProgram");
    const QJsonArray urls = ReplyValue::listAt(data, "ZhiboUrl");
    if (!urls.isEmpty())
        detail.address = ReplyValue::textAt(urls.at(0).toObject(), "Url");
    detail.nowProgram = ReplyValue::textAt(data, "NowProgram");
    return detail;
}

QString titleFor(const OptionalText &nowProgram)
{
    return nowProgram && !nowProgram->isEmpty() ? *nowProgram : kDefaultProgramme;
}

std::optional<QString> programmeTitle(const QJsonArray &guide, const OptionalText &currentName, double nowMs)
{
    if (!currentName || guide.isEmpty())
        return std::nullopt;
    const auto timeOf = [](const QJsonObject &entry, const char *key) {
        return double(ReplyValue::integerValue(entry.value(QLatin1StringView(key))));
    };
    for (qsizetype i = 0; i < guide.size(); ++i) {
        const QJsonObject entry = guide.at(i).toObject();
        if (ReplyValue::textAt(entry, "Name") != currentName)
            continue;
        if (nowMs < timeOf(entry, "Starttime"))
            continue;
        if (nowMs <= timeOf(entry, "Endtime"))
            return std::nullopt;
        // The named programme has ended: the first later one still on the air, if any.
        for (qsizetype j = i + 1; j < guide.size(); ++j) {
            const QJsonObject later = guide.at(j).toObject();
            if (timeOf(later, "Endtime") >= nowMs)
                return ReplyValue::textAt(later, "Name").value_or(QString());
        }
    }
    return std::nullopt;
}

bool isPlayableAddress(const QString &address)
{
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

QString shareText(const QJsonObject &channel)
{
    return QStringLiteral("我正在Corvanta的%1直播频道观看《%2》")
        .arg(ReplyValue::textAt(channel, "Name").value_or(QString()),
             ReplyValue::textAt(channel, "NowProgram").value_or(QString()));
}

} // namespace Live
