#include "server/ServiceMethods.h"

#include "server/ReplyCipher.h"

#include <QStringList>

#include <algorithm>
#include <charconv>

namespace corvanta::server {
namespace {

const char *const kNoSuchRequest = "未知的请求";
const char *const kMissingField = "缺少参数";
const char *const kBadSignature = "签名错误";
const char *const kBadPage = "页码错误";
const char *const kBadParameter = "参数错误";
const char *const kNoSuchTitle = "影片不存在";

QString text(const Fields &fields, const char *name)
{
    const auto it = fields.find(name);
    return it == fields.end() ? QString() : QString::fromStdString(it->second);
}

const std::string &raw(const Fields &fields, const char *name)
{
    static const std::string empty;
    const auto it = fields.find(name);
    return it == fields.end() ? empty : it->second;
}

QJsonObject listData(const QJsonArray &items)
{
    return QJsonObject {{QStringLiteral("data"), items}};
}

// Page numbers are decimal text from 1; a page past the end is empty. Nothing for a malformed page.
std::optional<QJsonArray> pageOf(const QJsonArray &all, const std::string &pageText, int pageSize)
{
    long long page = 0;
    const auto [end, error] = std::from_chars(pageText.data(), pageText.data() + pageText.size(), page);
    if (pageText.empty() || end != pageText.data() + pageText.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return QJsonArray {};
    if (error != std::errc() || page < 1)
        return std::nullopt;
    QJsonArray out;
    if (page - 1 > all.size() / pageSize)
        return out;
    const qsizetype first = static_cast<qsizetype>(page - 1) * pageSize;
    for (qsizetype i = first; i < all.size() && i < first + pageSize; ++i)
        out.append(all.at(i));
    return out;
}

Reply pagedReply(const QJsonArray &all, const Fields &fields, const CallContext &context)
{
    const auto page = pageOf(all, raw(fields, "Page"), context.catalogue.pageSize());
    return page ? Reply::success(listData(*page)) : Reply::failure(kBadPage);
}

Reply listReply(const CallContext &context, const char *key)
{
    return Reply::success(listData(context.catalogue.list(key)));
}

std::vector<std::string> commaList(const std::string &value)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= value.size()) {
        const size_t comma = std::min(value.find(',', start), value.size());
        if (comma > start)
            out.push_back(value.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

QString categoryNames(const QJsonObject &title)
{
    const QJsonObject type = title.value(QLatin1String("VideoType")).toObject();
    return type.value(QLatin1String("Name")).toString() + QLatin1Char(' ')
        + type.value(QLatin1String("Parent")).toObject().value(QLatin1String("Name")).toString();
}

bool inCategory(const QJsonObject &title, const QString &categoryId)
{
    const QJsonObject type = title.value(QLatin1String("VideoType")).toObject();
    return type.value(QLatin1String("Id")).toString() == categoryId
        || type.value(QLatin1String("Parent")).toObject().value(QLatin1String("Id")).toString() == categoryId;
}

// "2" newest first, "1" most watched first; anything else keeps the catalogue order.
QJsonArray ordered(QJsonArray titles, const QString &order)
{
    std::vector<QJsonObject> items;
    for (const QJsonValue &value : titles)
        items.push_back(value.toObject());
    if (order == QLatin1String("2"))
        std::stable_sort(items.begin(), items.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QLatin1String("Createtime")).toString() > b.value(QLatin1String("Createtime")).toString();
        });
    else if (order == QLatin1String("1"))
        std::stable_sort(items.begin(), items.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QLatin1String("WatchCount")).toString().toLongLong()
                > b.value(QLatin1String("WatchCount")).toString().toLongLong();
        });
    QJsonArray out;
    for (const QJsonObject &item : items)
        out.append(item);
    return out;
}

QJsonArray titlesInCategory(const CallContext &context, const QString &categoryId, const QString &order)
{
    QJsonArray matching;
    for (const QJsonValue &value : context.catalogue.titles())
        if (inCategory(value.toObject(), categoryId))
            matching.append(value);
    return ordered(matching, order);
}

// The exchange of a marked address. The address may also come back completed with the service's
// base address (and "/TundraStage" for a relative one), or with "{base}" filled in.
std::optional<Catalogue::Resolution> resolutionOf(const Fields &fields, const CallContext &context)
{
    const QString url = text(fields, "Url");
    const QString base = QString::fromStdString(context.baseUrl);
    const QString completed = base + QStringLiteral("/TundraStage");
    if (auto found = context.catalogue.resolution(url))
        return found;
    if (url.startsWith(completed))
        if (auto found = context.catalogue.resolution(url.mid(completed.size())))
            return found;
    if (url.startsWith(base))
        return context.catalogue.resolution(QStringLiteral("{base}") + url.mid(base.size()));
    return std::nullopt;
}

// ---- user endpoint ----

Reply getUid(const Fields &fields, CallContext &context)
{
    QJsonObject data = context.catalogue.object("settings");
    for (const auto &[key, value] : context.state.settings()) {
        if (value)
            data.insert(QString::fromStdString(key), QString::fromStdString(*value));
        else
            data.remove(QString::fromStdString(key));
    }
    // Stable for a device, also across restarts.
    data.insert(QStringLiteral("Uid"), QString::fromStdString("u" + md5Hex(raw(fields, "Device")).substr(0, 15)));
    return Reply::success(data);
}

Reply getUserBanner(const Fields &, CallContext &context)
{
    return listReply(context, "userBanner");
}

Reply suggestSearch(const Fields &fields, CallContext &context)
{
    const QString key = text(fields, "Key").trimmed();
    QStringList words;
    if (!key.isEmpty()) {
        QStringList candidates;
        for (const QJsonValue &word : context.catalogue.list("hotSearch"))
            candidates << word.toString();
        for (const QJsonValue &title : context.catalogue.titles())
            candidates << title.toObject().value(QLatin1String("Name")).toString();
        for (const QString &word : candidates)
            if (word.startsWith(key, Qt::CaseInsensitive) && !words.contains(word))
                words << word;
    }
    return pagedReply(QJsonArray::fromStringList(words), fields, context);
}

// Type "0" looks in names and category names, "1" in the main actors, "2" in the descriptions.
Reply search(const Fields &fields, CallContext &context)
{
    const QString key = text(fields, "Key").trimmed();
    const std::string &type = raw(fields, "Type");
    if (type != "0" && type != "1" && type != "2")
        return Reply::failure(kBadParameter);
    QJsonArray found;
    if (!key.isEmpty()) {
        for (const QJsonValue &value : context.catalogue.titles()) {
            const QJsonObject title = value.toObject();
            const QString haystack = type == "0"
                ? title.value(QLatin1String("Name")).toString() + QLatin1Char(' ') + categoryNames(title)
                : title.value(QLatin1String(type == "1" ? "MainActor" : "Introduction")).toString();
            if (haystack.contains(key, Qt::CaseInsensitive))
                found.append(title);
        }
    }
    return pagedReply(found, fields, context);
}

Reply getHotSearch(const Fields &, CallContext &context)
{
    return listReply(context, "hotSearch");
}

Reply guessLike(const Fields &, CallContext &context)
{
    return Reply::success(listData(context.catalogue.titlesFor(context.catalogue.list("guessLike"))));
}

Reply getCollectedVideo(const Fields &fields, CallContext &context)
{
    QJsonArray ids;
    for (const std::string &id : context.state.favourites(raw(fields, "Uid")))
        ids.append(QString::fromStdString(id));
    return pagedReply(context.catalogue.titlesFor(ids), fields, context);
}

// Watch history is kept on the device; the service has none.
Reply getWatchHistory(const Fields &fields, CallContext &context)
{
    return pagedReply({}, fields, context);
}

Reply getScoreCollect(const Fields &fields, CallContext &context)
{
    const std::string &type = raw(fields, "Type");
    if (type != "0" && type != "1")
        return Reply::failure(kBadParameter);
    const std::vector<std::string> ids = commaList(raw(fields, "VideoId"));
    if (ids.empty())
        return Reply::failure(kNoSuchTitle);
    for (const std::string &id : ids)
        if (!context.catalogue.title(QString::fromStdString(id)))
            return Reply::failure(kNoSuchTitle);
    if (!context.state.setFavourites(raw(fields, "Uid"), ids, type == "1"))
        return Reply::failure("保存失败");
    return Reply::success();
}

// ---- recommend endpoint ----

Reply getAdList(const Fields &, CallContext &context)
{
    return listReply(context, "adList");
}

Reply isCollect(const Fields &fields, CallContext &context)
{
    return context.state.isFavourite(raw(fields, "Uid"), raw(fields, "Id")) ? Reply::success()
                                                                            : Reply::failure("未收藏");
}

Reply getHomeAd(const Fields &, CallContext &context)
{
    return listReply(context, "homeAds");
}
Reply getHomeType(const Fields &, CallContext &context)
{
    return listReply(context, "homeTypes");
}

Reply getMoreVideo(const Fields &fields, CallContext &context)
{
    const QJsonArray ids = context.catalogue.object("moreVideo").value(text(fields, "Type")).toArray();
    return pagedReply(context.catalogue.titlesFor(ids), fields, context);
}

Reply getHomeMoreVideo(const Fields &fields, CallContext &context)
{
    return pagedReply(ordered(context.catalogue.titles(), QStringLiteral("2")), fields, context);
}

Reply getVideoDetail(const Fields &fields, CallContext &context)
{
    const auto detail = context.catalogue.detail(text(fields, "Id"));
    if (!detail)
        return Reply::failure(kNoSuchTitle);
    Reply reply = Reply::success(*detail);
    reply.extra = context.catalogue.list("extra");
    return reply;
}

// ---- class endpoint ----

Reply getFirstChildType(const Fields &fields, CallContext &context)
{
    return Reply::success(listData(context.catalogue.object("children").value(text(fields, "ParentId")).toArray()));
}

Reply getHotType(const Fields &, CallContext &context)
{
    return listReply(context, "hotTypes");
}

Reply videoListByType(const Fields &fields, CallContext &context)
{
    return pagedReply(titlesInCategory(context, text(fields, "VideoType"), text(fields, "Order")), fields, context);
}

Reply videoListOfType(const Fields &fields, CallContext &context)
{
    return pagedReply(titlesInCategory(context, text(fields, "VideoType"), QStringLiteral("2")), fields, context);
}

Reply getClass(const Fields &, CallContext &context)
{
    return listReply(context, "classes");
}

Reply getHotStars(const Fields &fields, CallContext &context)
{
    return pagedReply(context.catalogue.list("hotStars"), fields, context);
}

Reply videoListOfStar(const Fields &fields, CallContext &context)
{
    const QJsonArray ids = context.catalogue.object("stars").value(text(fields, "StarId")).toArray();
    return pagedReply(context.catalogue.titlesFor(ids), fields, context);
}

// ---- other endpoint ----

Reply advice(const Fields &, CallContext &)
{
    return Reply::success();
}

Reply getNotice(const Fields &, CallContext &context)
{
    return Reply::success(context.catalogue.object("notice"));
}

// The exchange of a marked address with K passes: the reply of pass i names page i and carries the
// step count K − i + 1; the device sends that count minus one with the page's text, so a request
// with step s is pass K − s + 1 and must carry the text of the page before it.
Reply getThirdVideoRequest(const Fields &fields, CallContext &context)
{
    const auto resolution = resolutionOf(fields, context);
    if (!resolution)
        return Reply::failure("无法解析该地址");
    const std::string url = resolution->url.toStdString();
    const std::string &step = raw(fields, "Step");
    int pass = 1;
    if (!step.empty() || !raw(fields, "Data").empty()) {
        int count = 0;
        const auto [end, error] = std::from_chars(step.data(), step.data() + step.size(), count);
        // A step outside 1 .. passes - 1 names no pass (and could overflow the subtraction).
        if (error != std::errc() || end != step.data() + step.size() || count < 1 || count >= resolution->passes)
            return Reply::failure("解析失败");
        pass = resolution->passes - count + 1;
        if (raw(fields, "Data") != exchangePageText(url, pass - 1))
            return Reply::failure("解析失败");
    }
    return Reply::success(
        QJsonObject {{QStringLiteral("Url"), QString::fromStdString(context.baseUrl + exchangePagePath(url, pass))},
                     {QStringLiteral("Step"), QString::number(resolution->passes - pass + 1)}});
}

Reply parseVideoUrl(const Fields &fields, CallContext &context)
{
    const auto resolution = resolutionOf(fields, context);
    if (!resolution || raw(fields, "Data") != exchangePageText(resolution->url.toStdString(), resolution->passes))
        return Reply::failure("解析失败");
    return Reply::success(
        QJsonObject {{QStringLiteral("Url"),
                      QString::fromStdString(context.baseUrl) + QStringLiteral("/TundraStage") + resolution->target}});
}

Reply getIntersection(const Fields &fields, CallContext &context)
{
    const QJsonArray ids = context.catalogue.object("topics").value(text(fields, "Id")).toArray();
    return Reply::success(listData(context.catalogue.titlesFor(ids)));
}

// ---- zhibo endpoint ----

// Every channel runs the same loop of programmes in slots of a fixed length, shifted by its index.
struct Slot
{
    QString name;
    qint64 start;
    qint64 end;
};

Slot programmeSlot(const CallContext &context, int channelIndex, qint64 slotIndex)
{
    const QJsonObject live = context.catalogue.object("live");
    const QJsonArray names = live.value(QLatin1String("programmes")).toArray();
    const qint64 length = std::max(1, live.value(QLatin1String("programmeMinutes")).toInt(30)) * 60000LL;
    const qint64 count = std::max<qint64>(1, names.size());
    const qint64 nameIndex = ((slotIndex + channelIndex) % count + count) % count;
    return {names.at(nameIndex).toString(), slotIndex * length, (slotIndex + 1) * length};
}

qint64 currentSlot(const CallContext &context)
{
    const qint64 nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(context.now.time_since_epoch()).count();
    const qint64 length
        = std::max(1, context.catalogue.object("live").value(QLatin1String("programmeMinutes")).toInt(30)) * 60000LL;
    return nowMs / length;
}

Reply getLiveClasses(const Fields &, CallContext &context)
{
    return Reply::success(listData(context.catalogue.object("live").value(QLatin1String("classes")).toArray()));
}

Reply getZhiBoList(const Fields &fields, CallContext &context)
{
    QJsonArray channels;
    for (const QJsonValue &value : context.catalogue.channelsOf(text(fields, "Id"))) {
        QJsonObject channel = value.toObject();
        channel.remove(QStringLiteral("Stream"));
        const auto known = context.catalogue.channel(channel.value(QLatin1String("Id")).toString());
        channel.insert(QStringLiteral("NowProgram"),
                       programmeSlot(context, known ? known->index : 0, currentSlot(context)).name);
        channels.append(channel);
    }
    return Reply::success(listData(channels));
}

Reply getZhiBoDetail(const Fields &fields, CallContext &context)
{
    const QString id = text(fields, "Id");
    const auto channel = context.catalogue.channel(id);
    if (!channel)
        return Reply::failure("频道不存在");
    const qint64 now = currentSlot(context);
    QJsonArray guide;
    for (qint64 slot = now - 2; slot <= now + 3; ++slot) {
        const Slot programme = programmeSlot(context, channel->index, slot);
        guide.append(QJsonObject {{QStringLiteral("Name"), programme.name},
                                  {QStringLiteral("Starttime"), programme.start},
                                  {QStringLiteral("Endtime"), programme.end}});
    }
    // A channel plays the looped live playlist unless its "Stream" names another address; an
    // empty "Stream" is a channel off the air, answered without any address.
    const QJsonValue stream = channel->object.value(QLatin1String("Stream"));
    const QString address = stream.isString() ? stream.toString()
                                              : QString::fromStdString(context.baseUrl)
            + QStringLiteral("/TundraStage/live/") + id + QStringLiteral("/index.m3u8");
    QJsonArray urls;
    if (!address.isEmpty())
        urls.append(QJsonObject {{QStringLiteral("Name"), QStringLiteral("高清")}, {QStringLiteral("Url"), address}});
    return Reply::success(
        QJsonObject {{QStringLiteral("ZhiboUrl"), urls},
                     {QStringLiteral("ZhiboProgram"), guide},
                     {QStringLiteral("NowProgram"), programmeSlot(context, channel->index, now).name}});
}

} // namespace

Reply Reply::failure(std::string text)
{
    Reply reply;
    reply.ok = false;
    reply.error = std::move(text);
    return reply;
}

Reply Reply::success(QJsonObject data)
{
    Reply reply;
    reply.data = std::move(data);
    return reply;
}

const std::vector<ServiceKind> &serviceKinds()
{
    // Of the three getVideoList kinds the one of a star is tried first, then the one with an
    // order, then the plain one.
    using K = RequestKind;
    static const std::vector<ServiceKind> kinds = {
        {K::UserWithDevice, getUid},
        {K::Banner, getUserBanner},
        {K::Spread, getAdList},
        {K::SuggestSearch, suggestSearch},
        {K::Search, search},
        {K::HotSearch, getHotSearch},
        {K::GuessLike, guessLike},
        {K::CollectedVideo, getCollectedVideo},
        {K::WatchHistory, getWatchHistory},
        {K::ScoreCollect, getScoreCollect},
        {K::IsCollected, isCollect},
        {K::HomeAd, getHomeAd},
        {K::HomeType, getHomeType},
        {K::MoreVideo, getMoreVideo},
        {K::MoreHomeVideo, getHomeMoreVideo},
        {K::VideoDetail, getVideoDetail},
        {K::FirstChildType, getFirstChildType},
        {K::HotType, getHotType},
        {K::HotStarsVideo, videoListOfStar},
        {K::VideoList, videoListByType},
        {K::ClassVideo, videoListOfType},
        {K::Class, getClass},
        {K::HotStars, getHotStars},
        {K::Advice, advice},
        {K::Notice, getNotice},
        {K::ThirdVideoRequest, getThirdVideoRequest},
        {K::ParseVideoUrl, parseVideoUrl},
        {K::TVLive, getLiveClasses},
        {K::TVLiveList, getZhiBoList},
        {K::TVLivePlay, getZhiBoDetail},
        {K::Intersection, getIntersection},
    };
    return kinds;
}

std::string signatureFor(const std::string &method, const std::string &userOrDevice, const std::string &system)
{
    return md5Hex(method + userOrDevice + system);
}

Reply answerRequest(const std::string &endpoint, const Fields &fields, CallContext &context)
{
    const std::string &method = raw(fields, "Method");
    std::vector<const ServiceKind *> candidates;
    for (const ServiceKind &kind : serviceKinds()) {
        const RequestKindInfo &row = requestKind(kind.kind);
        if (endpoint == endpointPath(row.endpoint) && method == row.method)
            candidates.push_back(&kind);
    }
    if (candidates.empty())
        return Reply::failure(kNoSuchRequest);

    const char *user = method == "getUid" ? "Device" : "Uid";
    for (const char *common : {user, "System", "Sign"})
        if (!fields.contains(common))
            return Reply::failure(kMissingField);
    if (raw(fields, "Sign") != signatureFor(method, raw(fields, user), raw(fields, "System")))
        return Reply::failure(kBadSignature);

    for (const ServiceKind *kind : candidates) {
        const RequestKindInfo &row = requestKind(kind->kind);
        const auto sent = row.argumentFields.begin();
        const bool complete = std::all_of(sent, sent + row.argumentCount,
                                          [&](const char *name) { return *name == '\0' || fields.contains(name); });
        if (complete)
            return kind->handle(fields, context);
    }
    return Reply::failure(kMissingField);
}

std::string exchangeToken(const std::string &markedUrl)
{
    return md5Hex(markedUrl).substr(0, 16);
}

std::string exchangePagePath(const std::string &markedUrl, int pass)
{
    return "/TundraStage/third/" + exchangeToken(markedUrl) + "/" + std::to_string(pass) + ".html";
}

std::string exchangePageText(const std::string &markedUrl, int pass)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>播放页</title></head>\n<body><div "
           "id=\"player\" "
           "data-pass=\""
        + std::to_string(pass) + "\" data-key=\"" + md5Hex(markedUrl + "#" + std::to_string(pass)) + "\">正在加载第"
        + std::to_string(pass) + "页……</div></body></html>\n";
}

} // namespace corvanta::server
