/*
 * Builds the reply records in two ways that are meant to agree. The first starts from an already
 * parsed QJsonObject: split takes Data out of the reply, and the initWithDict builders and listOf
 * read it. The second reads the reply text directly: readReply walks the top object with a Reader
 * and hands Data to a reader for that reply kind, built from dataList, elementsOf and the fill
 * functions. The text path keeps every member except Data as parsed JSON in the reply, and it
 * records where Data's data list stands in the text. It fails as a whole (nullopt) when any part
 * does not parse. Each fill gathers fields into locals during the walk and sets the record once at
 * the end, so for a repeated key the last occurrence's value stays.
 */
#include "service/ReplyRecords.h"

#include "service/KVRVideoDetailListSingleModel.h"
#include "service/KVRVideoDetailUrlModel.h"
#include "service/KVRVideoDetailUrlResource.h"
#include "service/ReplyReader.h"

#include <QJsonArray>
#include <QJsonDocument>

using ReplyValue::listAt;
using ReplyValue::objectAt;
using ReplyValue::textAt;
using namespace replyreading;

// ---- The records from a parsed object ----

std::shared_ptr<HomeSectionModel> HomeSectionModel::initWithDict(const QJsonObject &dict)
{
    // Every field goes through the ReplyValue look-ups, so a missing or wrongly typed key gives an
    // absent text. HasMore and Columns then get the boolean and integer readings of an undefined
    // value.
    auto record = std::make_shared<HomeSectionModel>();
    record->setId(textAt(dict, "Id"));
    record->setName(textAt(dict, "Name"));
    record->setHasMore(ReplyValue::boolValue(dict.value(QLatin1String("HasMore"))));
    record->setColumns(ReplyValue::integerValue(dict.value(QLatin1String("Columns"))));
    record->setIosControl(textAt(dict, "IosControl"));
    record->setParams(textAt(dict, "Params"));
    // Each element becomes a tile, whether or not it is an object: toObject turns anything else
    // into an empty object. So the tile count equals the list's length, which the text path's
    // homeSection also gives by reading every element with homeTile.
    const QJsonArray tiles = listAt(dict, "HomeVideoList");
    TileList list;
    list.reserve(tiles.size());
    for (const QJsonValue &tile : tiles)
        list.append(KVRHomeVideoModel::initWithDict(tile.toObject()));
    record->setHomeVideoList(std::move(list));
    return record;
}

std::shared_ptr<HomeAdModel> HomeAdModel::initWithDict(const QJsonObject &dict)
{
    auto record = std::make_shared<HomeAdModel>();
    record->setPicture(textAt(dict, "Picture"));
    record->setLinkType(ReplyValue::integerValue(dict.value(QLatin1String("LinkType"))));
    record->setParams(textAt(dict, "Params"));
    // Video always gets a record: objectAt yields an object, empty when Video is missing or not an
    // object, so at worst the title has every field absent.
    record->setVideo(KVRVideoInfoModel::initWithDict(objectAt(dict, "Video")));
    return record;
}

std::shared_ptr<LinkItemModel> LinkItemModel::initWithDict(const QJsonObject &dict)
{
    auto record = std::make_shared<LinkItemModel>();
    record->setPicture(textAt(dict, "Picture"));
    record->setUrl(textAt(dict, "Url"));
    return record;
}

std::shared_ptr<LiveChannelModel> LiveChannelModel::initWithDict(const QJsonObject &dict)
{
    auto record = std::make_shared<LiveChannelModel>();
    record->setId(textAt(dict, "Id"));
    record->setName(textAt(dict, "Name"));
    record->setNowProgram(textAt(dict, "NowProgram"));
    record->setPicture(textAt(dict, "Picture"));
    record->setIcon(textAt(dict, "Icon"));
    return record;
}

LiveProgrammeModel LiveProgrammeModel::initWithDict(const QJsonObject &dict)
{
    LiveProgrammeModel record;
    record.setName(textAt(dict, "Name"));
    record.setStarttime(ReplyValue::integerValue(dict.value(QLatin1String("Starttime"))));
    record.setEndtime(ReplyValue::integerValue(dict.value(QLatin1String("Endtime"))));
    return record;
}

LiveChannelDetailModel LiveChannelDetailModel::initWithDict(const QJsonObject &dict)
{
    LiveChannelDetailModel record;
    QList<OptionalText> addresses;
    // An entry that is not an object still appends an entry (an absent address), so addresses keep
    // the positions of ZhiboUrl's elements.
    for (const QJsonValue &entry : listAt(dict, "ZhiboUrl"))
        addresses.append(textAt(entry.toObject(), "Url"));
    record.setZhiboUrl(std::move(addresses));
    QList<LiveProgrammeModel> guide;
    for (const QJsonValue &entry : listAt(dict, "ZhiboProgram"))
        guide.append(LiveProgrammeModel::initWithDict(entry.toObject()));
    record.setZhiboProgram(std::move(guide));
    record.setNowProgram(textAt(dict, "NowProgram"));
    return record;
}

NoticeModel NoticeModel::initWithDict(const QJsonObject &dict)
{
    NoticeModel record;
    record.setContent(textAt(dict, "Content"));
    record.setUrl(textAt(dict, "Url"));
    return record;
}

namespace {

// The reply without Data, and Data as an object (empty when it is none).
template <class Records> RecordReply<Records> split(QJsonObject &reply, QJsonObject &data)
{
    // Data is taken and removed before the reply is copied into out.reply, so the kept reply never
    // holds it. The records are left default for the caller to set.
    data = objectAt(reply, "Data");
    reply.remove(QLatin1String("Data"));
    RecordReply<Records> out;
    out.reply = reply;
    return out;
}

enum class Elements { Objects, InPlace };

// A record per object of Data → data, or per element, in place (one that is not an object reads
// as an empty object).
template <class Record, class Make>
RecordReply<QList<std::shared_ptr<Record>>> listOf(QJsonObject reply, Make &&make, Elements elements)
{
    QJsonObject data;
    auto out = split<QList<std::shared_ptr<Record>>>(reply, data);
    const QJsonArray list = listAt(data, "data");
    out.records.reserve(list.size());
    // Objects mode drops elements that are not objects; InPlace builds a record from each one,
    // reading a non-object as an empty object. Example: data [{"Id":"1"}, 3] gives two records in
    // place but one in Objects mode.
    for (const QJsonValue &item : list)
        if (elements == Elements::InPlace || item.isObject())
            out.records.append(make(item.toObject()));
    return out;
}

} // namespace

namespace ReplyRecords {

HomeSectionsReply homeSections(QJsonObject reply)
{
    return listOf<HomeSectionModel>(std::move(reply), &HomeSectionModel::initWithDict, Elements::InPlace);
}

HomeAdsReply homeAds(QJsonObject reply)
{
    return listOf<HomeAdModel>(std::move(reply), &HomeAdModel::initWithDict, Elements::InPlace);
}

LinkItemsReply linkItems(QJsonObject reply)
{
    return listOf<LinkItemModel>(std::move(reply), &LinkItemModel::initWithDict, Elements::InPlace);
}

CategoriesReply categories(QJsonObject reply)
{
    return listOf<VideoTypeModel>(std::move(reply), &VideoTypeModel::initWithTypeDict, Elements::Objects);
}

CategoriesReply hotTypes(QJsonObject reply)
{
    // Only object elements count, and each is read through its Type member. An element whose Type
    // is missing or not an object still gives a record, built from an empty object.
    return listOf<VideoTypeModel>(
        std::move(reply),
        [](const QJsonObject &item) { return VideoTypeModel::initWithTypeDict(objectAt(item, "Type")); },
        Elements::Objects);
}

WordsReply words(QJsonObject reply)
{
    QJsonObject data;
    auto out = split<QStringList>(reply, data);
    // Only elements with a text reading are kept (ReplyValue::text is absent for the rest), so the
    // words can be fewer than data's elements.
    for (const QJsonValue &word : listAt(data, "data"))
        if (OptionalText text = ReplyValue::text(word))
            out.records.append(std::move(*text));
    return out;
}

LiveChannelsReply liveChannels(QJsonObject reply)
{
    return listOf<LiveChannelModel>(std::move(reply), &LiveChannelModel::initWithDict, Elements::InPlace);
}

LiveChannelDetailReply liveChannelDetail(QJsonObject reply)
{
    QJsonObject data;
    auto out = split<LiveChannelDetailModel>(reply, data);
    // Data that is missing or not an object gives a detail read from an empty object.
    out.records = LiveChannelDetailModel::initWithDict(data);
    return out;
}

std::optional<LiveChannelDetailReply> liveChannelDetail(QByteArrayView json)
{
    QJsonParseError error;
    // This overload goes through the document parser and then the parsed path. Text that fails to
    // parse, or whose top value is not an object, gives nullopt.
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return liveChannelDetail(document.object());
}

NoticeReply notice(QJsonObject reply)
{
    QJsonObject data;
    auto out = split<NoticeModel>(reply, data);
    out.records = NoticeModel::initWithDict(data);
    return out;
}

namespace {

QStringList extraTexts(const QJsonObject &reply)
{
    QStringList extra;
    // Extra is read from the reply after Data was removed, taking only string elements; a number
    // in Extra is left out.
    for (const QJsonValue &fragment : listAt(reply, "Extra"))
        if (fragment.isString())
            extra << fragment.toString();
    return extra;
}

} // namespace

TitleDetailReply titleDetail(QJsonObject reply)
{
    QJsonObject data;
    auto out = split<std::shared_ptr<KVRVideoDetailModel>>(reply, data);
    out.records = KVRVideoDetailModel::initWithDetailDict(data);
    // The Extra texts come from the top-level reply, not from Data.
    out.records->setVideoExtra(extraTexts(out.reply));
    return out;
}

} // namespace ReplyRecords

// ---- The same straight from the text ----

namespace {

// Where the list of Data → data stands in the text (null while there is none).
struct ListSpan
{
    // begin stays null exactly while no list has been recorded; readReply tests it to decide
    // whether to set the list position.
    const char *begin = nullptr;
    const char *end = nullptr;
};

// The reply's members: Data goes to `data(reader, depth, records, span)` (each occurrence starts
// from empty records and no list: the last one counts), every other member is kept in the reply.
template <class Records, class Data> std::optional<RecordReply<Records>> readReply(QByteArrayView json, Data &&data)
{
    Reader reader(json);
    // Text that does not open an object, after an optional byte order mark and white space, is
    // refused before any member is read.
    if (!reader.replyStart())
        return std::nullopt;
    RecordReply<Records> out;
    ListSpan span;
    const bool read = reader.members(0, [&](const Key &key, int depth) {
        // Data is matched by plain look-up (Key::is), so a key starting with a raw byte order mark
        // is not Data and is kept in the reply like any other member.
        if (key.is({"Data", 4})) {
            // Resetting records and span on each occurrence makes the last Data win:
            // {"Data":{"data":[1]},"Data":5} ends with no records and no span.
            out.records = Records {};
            span = ListSpan();
            return data(reader, depth, out.records, span);
        }
        QJsonValue member;
        // Every other member is parsed whole. insert replaces an earlier member with the same key
        // text, so the last occurrence counts there too.
        if (!reader.value(depth, &member))
            return false;
        out.reply.insert(key.text(), member);
        return true;
    });
    // Any text other than white space after the closing brace fails the reply.
    if (!read || !reader.replyEnd())
        return std::nullopt;
    if (span.begin) {
        // The span is stored as an offset and size into the reply text. For
        // {"Data":{"data":[1,2]}}, from is 16 and size is 5, the bytes "[1,2]".
        out.list.from = span.begin - json.data();
        out.list.size = span.end - span.begin;
    }
    return out;
}

// The elements of Data → data, each read by `element(reader, depth, list)`, and where the list
// stands; the last data counts.
template <class List, class Element>
bool dataList(Reader &reader, int depth, List &list, ListSpan &span, Element &&element)
{
    return reader.members(depth, [&](const Key &key, int inner) {
        // Only the plain key data is read; every other member of Data is checked and dropped.
        if (!key.is({"data", 4}))
            return reader.skip(inner);
        // Each occurrence of data starts over, so the last one gives both the list and the span.
        list.clear();
        span = ListSpan();
        // The read position is the value's first byte here, because member has already eaten the
        // white space before it.
        const char *begin = reader.position();
        const bool isList = reader.peek() == '[';
        if (!reader.elements(inner, [&](int at) { return element(reader, at, list); }))
            return false;
        // The span is set only when the value was a list. elements checks anything else and adds
        // nothing, leaving the span null.
        if (isList)
            span = {begin, reader.position()};
        return true;
    });
}

// A list of records, one per object element (anything else in the list is checked and left
// out), or one per element in place (the fill reads anything but an object as an empty one).
template <class Record, class Fill> auto elementsOf(Fill &&fill, Elements elements)
{
    // The fill is moved into the returned reader, which readReply calls once for each occurrence
    // of Data.
    return [fill = std::forward<Fill>(fill), elements](Reader &reader, int depth, QList<std::shared_ptr<Record>> &list,
                                                       ListSpan &span) {
        return dataList(reader, depth, list, span, [&](Reader &r, int at, QList<std::shared_ptr<Record>> &items) {
            // Objects mode checks and skips an element that is not an object. InPlace hands it to
            // the fill, whose members walk gives no member, so the record keeps every field
            // absent.
            if (elements == Elements::Objects && r.peek() != '{')
                return r.skip(at);
            auto record = std::make_shared<Record>();
            // A fill that fails drops its record and fails the whole reply.
            if (!fill(r, at, *record))
                return false;
            items.append(std::move(record));
            return true;
        });
    };
}

// The value under a looked-up key that a fill reads as a title (Video): a title object, or a
// record with every field absent for anything else.
bool titleValue(Reader &reader, int depth, TitleRead &read)
{
    // Resetting first makes the last Video occurrence count, and a Video that is not an object
    // leaves every field absent.
    read = TitleRead();
    if (reader.peek() != '{')
        return reader.skip(depth);
    // Reader::title steps over the opening brace without checking it, so only an object may reach
    // it.
    return reader.title(depth, read);
}

std::shared_ptr<KVRVideoInfoModel> titleRecord(TitleRead &read)
{
    // A title record is made even when no Video key was seen; its fields are then all absent.
    auto title = std::make_shared<KVRVideoInfoModel>();
    read.fill(*title);
    return title;
}

bool homeTile(Reader &reader, int depth, KVRHomeVideoModel &tile)
{
    OptionalText id, picture;
    TitleRead video;
    // Keys are matched with Key::is, like the parsed look-ups. The tile's fields are set even when
    // the walk fails, but the caller then drops the tile.
    const bool read = reader.members(depth, [&](const Key &key, int inner) {
        if (key.is({"Id", 2}))
            return reader.textValue(inner, id);
        if (key.is({"Picture", 7}))
            return reader.textValue(inner, picture);
        if (key.is({"Video", 5}))
            return titleValue(reader, inner, video);
        return reader.skip(inner);
    });
    tile.setId(std::move(id));
    tile.setPicture(std::move(picture));
    tile.setInfoVideo(titleRecord(video));
    return read;
}

bool homeSection(Reader &reader, int depth, HomeSectionModel &section)
{
    OptionalText id, name, control, params;
    bool hasMore = false;
    qint64 columns = 0;
    HomeSectionModel::TileList tiles;
    const bool read = reader.members(depth, [&](const Key &key, int inner) {
        if (key.is({"Id", 2}))
            return reader.textValue(inner, id);
        if (key.is({"Name", 4}))
            return reader.textValue(inner, name);
        if (key.is({"HasMore", 7}))
            return reader.boolValue(inner, hasMore);
        if (key.is({"Columns", 7}))
            return reader.integerValue(inner, columns);
        if (key.is({"IosControl", 10}))
            return reader.textValue(inner, control);
        if (key.is({"Params", 6}))
            return reader.textValue(inner, params);
        if (key.is({"HomeVideoList", 13})) {
            // A repeated HomeVideoList replaces the tiles, and a value that is not a list is
            // checked and leaves none. Every element gives a tile, one with no fields when the
            // element is not an object.
            tiles.clear();
            return reader.elements(inner, [&](int at) {
                auto tile = std::make_shared<KVRHomeVideoModel>();
                if (!homeTile(reader, at, *tile))
                    return false;
                tiles.append(std::move(tile));
                return true;
            });
        }
        return reader.skip(inner);
    });
    section.setId(std::move(id));
    section.setName(std::move(name));
    section.setHasMore(hasMore);
    section.setColumns(columns);
    section.setIosControl(std::move(control));
    section.setParams(std::move(params));
    section.setHomeVideoList(std::move(tiles));
    return read;
}

bool homeAd(Reader &reader, int depth, HomeAdModel &ad)
{
    OptionalText picture, params;
    qint64 linkType = 0;
    TitleRead video;
    const bool read = reader.members(depth, [&](const Key &key, int inner) {
        if (key.is({"Picture", 7}))
            return reader.textValue(inner, picture);
        if (key.is({"LinkType", 8}))
            return reader.integerValue(inner, linkType);
        if (key.is({"Params", 6}))
            return reader.textValue(inner, params);
        if (key.is({"Video", 5}))
            return titleValue(reader, inner, video);
        return reader.skip(inner);
    });
    ad.setPicture(std::move(picture));
    ad.setLinkType(linkType);
    ad.setParams(std::move(params));
    ad.setVideo(titleRecord(video));
    return read;
}

bool linkItem(Reader &reader, int depth, LinkItemModel &item)
{
    OptionalText picture, url;
    // Each field takes the last occurrence of its key. An element that is not an object, read in
    // place, sets neither, giving an item with both fields absent.
    const bool read = lookedUpTexts(reader, depth, {{"Picture", 7}, {"Url", 3}}, {&picture, &url});
    item.setPicture(std::move(picture));
    item.setUrl(std::move(url));
    return read;
}

bool liveChannel(Reader &reader, int depth, LiveChannelModel &channel)
{
    OptionalText id, name, now, picture, icon;
    const bool read
        = lookedUpTexts(reader, depth, {{"Id", 2}, {"Name", 4}, {"NowProgram", 10}, {"Picture", 7}, {"Icon", 4}},
                        {&id, &name, &now, &picture, &icon});
    channel.setId(std::move(id));
    channel.setName(std::move(name));
    channel.setNowProgram(std::move(now));
    channel.setPicture(std::move(picture));
    channel.setIcon(std::move(icon));
    return read;
}

bool category(Reader &reader, int depth, VideoTypeModel &record)
{
    Category read;
    // The record is filled only when the category reads. A failed read returns before fill, and
    // elementsOf then drops the record.
    if (!reader.category(depth, read))
        return false;
    read.fill(record);
    return true;
}

bool hotType(Reader &reader, int depth, VideoTypeModel &record)
{
    Category type;
    // Only the Type member is read as a category. An object without one fills the record from an
    // empty Category.
    const bool read = reader.members(depth, [&](const Key &key, int inner) {
        if (key.is({"Type", 4}))
            return reader.category(inner, type);
        return reader.skip(inner);
    });
    type.fill(record);
    return read;
}

// ---- The title detail ----

bool urlResource(Reader &reader, int depth, KVRVideoDetailUrlResource &resource)
{
    OptionalText id, name, createtime, picture;
    const bool read = lookedUpTexts(reader, depth, {{"Id", 2}, {"Name", 4}, {"Createtime", 10}, {"Picture", 7}},
                                    {&id, &name, &createtime, &picture});
    resource.setId(std::move(id));
    resource.setName(std::move(name));
    resource.setCreatetime(std::move(createtime));
    resource.setPicture(std::move(picture));
    return read;
}

bool playAddress(Reader &reader, int depth, KVRVideoDetailUrlModel &address)
{
    OptionalText url, createtime, invalid;
    // The resource is made before the walk, so every address has one, with every field absent when
    // there is no Resource key.
    auto resource = std::make_shared<KVRVideoDetailUrlResource>();
    const bool read = reader.members(depth, [&](const Key &key, int inner) {
        if (key.is({"Url", 3}))
            return reader.textValue(inner, url);
        if (key.is({"Createtime", 10}))
            return reader.textValue(inner, createtime);
        if (key.is({"Invalid", 7}))
            return reader.textValue(inner, invalid);
        if (key.is({"Resource", 8})) {
            *resource = KVRVideoDetailUrlResource();
            return urlResource(reader, inner, *resource);
        }
        return reader.skip(inner);
    });
    address.setVideoUrl(std::move(url));
    address.setCreatetime(std::move(createtime));
    address.setInvalid(std::move(invalid));
    address.setResource(std::move(resource));
    return read;
}

bool episode(Reader &reader, int depth, KVRVideoDetailListSingleModel &episode)
{
    OptionalText id, name, createtime, introduction, tag;
    KVRVideoDetailListSingleModel::UrlList urls;
    const bool read = reader.members(depth, [&](const Key &key, int inner) {
        if (key.is({"Id", 2}))
            return reader.textValue(inner, id);
        if (key.is({"Name", 4}))
            return reader.textValue(inner, name);
        if (key.is({"Createtime", 10}))
            return reader.textValue(inner, createtime);
        if (key.is({"Introduction", 12}))
            return reader.textValue(inner, introduction);
        if (key.is({"Tag", 3}))
            return reader.textValue(inner, tag);
        if (key.is({"Urls", 4})) {
            urls.clear();
            return reader.elements(inner, [&](int at) {
                // Urls elements that are not objects are checked and skipped rather than read as
                // empty addresses.
                if (reader.peek() != '{')
                    return reader.skip(at);
                auto address = std::make_shared<KVRVideoDetailUrlModel>();
                if (!playAddress(reader, at, *address))
                    return false;
                urls.append(std::move(address));
                return true;
            });
        }
        return reader.skip(inner);
    });
    episode.setId(std::move(id));
    episode.setName(std::move(name));
    episode.setCreatetime(std::move(createtime));
    episode.setIntroduction(std::move(introduction));
    episode.setUrls(std::move(urls));
    episode.setTag(std::move(tag));
    return read;
}

bool titleDetail(Reader &reader, int depth, std::shared_ptr<KVRVideoDetailModel> &detail)
{
    // A new detail replaces whatever detail held, so the last Data occurrence gives the record.
    detail = std::make_shared<KVRVideoDetailModel>();
    TitleRead title;
    KVRVideoDetailModel::EpisodeList episodes;
    if (reader.peek() == '{') {
        // Keys that are not the title's reach this handler. Only VideoDetailList is read, each
        // occurrence replacing the episodes, and elements that are not objects are skipped.
        const bool read = reader.title(depth, title, [&](const Key &key, int inner) {
            if (!key.is({"VideoDetailList", 15}))
                return reader.skip(inner);
            episodes.clear();
            return reader.elements(inner, [&](int at) {
                if (reader.peek() != '{')
                    return reader.skip(at);
                auto item = std::make_shared<KVRVideoDetailListSingleModel>();
                if (!episode(reader, at, *item))
                    return false;
                episodes.append(std::move(item));
                return true;
            });
        });
        if (!read)
            return false;
    } else if (!reader.skip(depth)) {
        return false;
    }
    // Only the fields shared by every title record are set from the title read, not the listing
    // fields that fill() adds.
    title.fillTitle(*detail);
    detail->setVideoDetailList(std::move(episodes));
    return true;
}

} // namespace

namespace ReplyRecords {

std::optional<HomeSectionsReply> homeSections(QByteArrayView json)
{
    // Each public text reader pairs readReply with a reader for Data. The section, ad, link and
    // channel lists read every element in place.
    return readReply<HomeSectionsReply::RecordsType>(json,
                                                     elementsOf<HomeSectionModel>(homeSection, Elements::InPlace));
}

std::optional<HomeAdsReply> homeAds(QByteArrayView json)
{
    return readReply<HomeAdsReply::RecordsType>(json, elementsOf<HomeAdModel>(homeAd, Elements::InPlace));
}

std::optional<LinkItemsReply> linkItems(QByteArrayView json)
{
    return readReply<LinkItemsReply::RecordsType>(json, elementsOf<LinkItemModel>(linkItem, Elements::InPlace));
}

std::optional<CategoriesReply> categories(QByteArrayView json)
{
    // Categories and hot types count only object elements, as the parsed listOf does in Objects
    // mode.
    return readReply<CategoriesReply::RecordsType>(json, elementsOf<VideoTypeModel>(category, Elements::Objects));
}

std::optional<CategoriesReply> hotTypes(QByteArrayView json)
{
    return readReply<CategoriesReply::RecordsType>(json, elementsOf<VideoTypeModel>(hotType, Elements::Objects));
}

std::optional<WordsReply> words(QByteArrayView json)
{
    return readReply<QStringList>(json, [](Reader &reader, int depth, QStringList &words, ListSpan &span) {
        return dataList(reader, depth, words, span, [](Reader &r, int at, QStringList &list) {
            OptionalText word;
            // textValue is absent for anything but a string or a number, so such an element is
            // checked and left out; one that fails the check fails the reply.
            if (!r.textValue(at, word))
                return false;
            if (word)
                list.append(std::move(*word));
            return true;
        });
    });
}

std::optional<LiveChannelsReply> liveChannels(QByteArrayView json)
{
    return readReply<LiveChannelsReply::RecordsType>(json,
                                                     elementsOf<LiveChannelModel>(liveChannel, Elements::InPlace));
}

std::optional<NoticeReply> notice(QByteArrayView json)
{
    return readReply<NoticeModel>(json, [](Reader &reader, int depth, NoticeModel &notice, ListSpan &) {
        OptionalText content, url;
        // A Data that is not an object sets neither field, leaving the notice with both absent; no
        // list span is kept.
        if (!lookedUpTexts(reader, depth, {{"Content", 7}, {"Url", 3}}, {&content, &url}))
            return false;
        notice.setContent(std::move(content));
        notice.setUrl(std::move(url));
        return true;
    });
}

std::optional<TitleDetailReply> titleDetail(QByteArrayView json)
{
    std::optional<TitleDetailReply> out = readReply<TitleDetailReply::RecordsType>(
        json, [](Reader &reader, int depth, std::shared_ptr<KVRVideoDetailModel> &detail, ListSpan &) {
            return ::titleDetail(reader, depth, detail);
        });
    // A reply that fails to read gives nullopt before any Extra is taken.
    if (!out)
        return std::nullopt;
    if (!out->records) // no Data: a detail with every field absent
        out->records = KVRVideoDetailModel::initWithDetailDict(QJsonObject());
    // As in the parsed path, Extra comes from the kept reply, which no longer holds Data.
    out->records->setVideoExtra(extraTexts(out->reply));
    return out;
}

} // namespace ReplyRecords

QJsonArray ReplyListText::parsed() const
{
    // A size of zero means no list was recorded, since a recorded list spans at least its two
    // brackets.
    if (!size)
        return QJsonArray();
    // The text was accepted as part of the whole reply, so it parses alone, to the same list.
    return QJsonDocument::fromJson(QByteArray::fromRawData(reply.constData() + from, size)).array();
}
