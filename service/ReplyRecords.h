#pragma once

#include "service/KVRHomeVideoModel.h"
#include "service/KVRVideoDetailModel.h"
#include "service/KVRVideoInfoModel.h"
#include "service/RecordField.h"
#include "service/ReplyValue.h"
#include "service/VideoTypeModel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

// One section of the home ("getHomeType", Data → data): its row of tiles and what its "more"
// button opens.
class HomeSectionModel
{
public:
    using TileList = QList<std::shared_ptr<KVRHomeVideoModel>>;

    // Texts by the keys of their names, HasMore with the boolean reading, Columns with the
    // integer reading; one tile per element of HomeVideoList, in place (an element that is not an
    // object is a tile with every field absent, so that a tile's position is the element's).
    static std::shared_ptr<HomeSectionModel> initWithDict(const QJsonObject &dict);

    RECORD_FIELD(OptionalText, Id, setId)
    RECORD_FIELD(OptionalText, Name, setName)
    RECORD_FIELD(bool, HasMore, setHasMore)
    RECORD_FIELD(qint64, Columns, setColumns)
    RECORD_FIELD(OptionalText, IosControl, setIosControl)
    // The JSON text naming what the "more" button opens (quotes may come escaped).
    RECORD_FIELD(OptionalText, Params, setParams)
    RECORD_FIELD(TileList, HomeVideoList, setHomeVideoList)
};

// One item of the home carousel ("getHomeAd", Data → data).
class HomeAdModel
{
public:
    // Picture and Params as texts, LinkType with the integer reading, Video as the title fill
    // reads it (a record with every field absent when the item has no title object).
    static std::shared_ptr<HomeAdModel> initWithDict(const QJsonObject &dict);

    RECORD_FIELD(OptionalText, Picture, setPicture)
    RECORD_FIELD(qint64, LinkType, setLinkType)
    RECORD_FIELD(OptionalText, Params, setParams)
    RECORD_FIELD(std::shared_ptr<KVRVideoInfoModel>, Video, setVideo)
};

// A picture with an address: an item of the promotion strip ("getAdList") or of the personal
// tab's banner ("getUserBanner").
class LinkItemModel
{
public:
    static std::shared_ptr<LinkItemModel> initWithDict(const QJsonObject &dict);

    RECORD_FIELD(OptionalText, Picture, setPicture)
    RECORD_FIELD(OptionalText, Url, setUrl)
};

// One entry of a live list: a class ("getTVLive": Id, Name, Icon) or a channel ("getZhiBoList":
// Id, Name, NowProgram, Picture), each text looked up by its key's name.
class LiveChannelModel
{
public:
    static std::shared_ptr<LiveChannelModel> initWithDict(const QJsonObject &dict);

    RECORD_FIELD(OptionalText, Id, setId)
    RECORD_FIELD(OptionalText, Name, setName)
    RECORD_FIELD(OptionalText, NowProgram, setNowProgram)
    RECORD_FIELD(OptionalText, Picture, setPicture)
    RECORD_FIELD(OptionalText, Icon, setIcon)
};

// One programme of a live channel's guide: Name, and Starttime and Endtime in milliseconds since
// 1970 with the integer reading.
class LiveProgrammeModel
{
public:
    static LiveProgrammeModel initWithDict(const QJsonObject &dict);

    RECORD_FIELD(OptionalText, Name, setName)
    RECORD_FIELD(qint64, Starttime, setStarttime)
    RECORD_FIELD(qint64, Endtime, setEndtime)
};

// A live channel's detail ("getZhiBoDetail", the Data object): the Url of each entry of
// ZhiboUrl, the guide (ZhiboProgram) and the programme named as now playing (NowProgram). Both
// lists keep every element in place (one that is not an object reads as an empty object).
class LiveChannelDetailModel
{
public:
    static LiveChannelDetailModel initWithDict(const QJsonObject &dict);

    RECORD_FIELD(QList<OptionalText>, ZhiboUrl, setZhiboUrl)
    RECORD_FIELD(QList<LiveProgrammeModel>, ZhiboProgram, setZhiboProgram)
    RECORD_FIELD(OptionalText, NowProgram, setNowProgram)
};

// The service's notice ("getNotice", the Data object): an empty or absent Content is no notice.
class NoticeModel
{
public:
    static NoticeModel initWithDict(const QJsonObject &dict);

    RECORD_FIELD(OptionalText, Content, setContent)
    RECORD_FIELD(OptionalText, Url, setUrl)
};

// Where a reply's list (Data → data) stands in the reply's text, for the callers that keep the
// list as the service sent it (the catalogue's archives) but read only records: parsing it
// gives the list the document parse of the whole reply gives, and an empty list when Data or
// data is absent or of another kind. Only a reply read from its text has one.
struct ReplyListText
{
    QByteArray reply; // the reply's text, shared (set by whoever holds the text)
    qsizetype from = 0;
    qsizetype size = 0; // 0: no list

    QByteArrayView text() const { return size ? QByteArrayView(reply).sliced(from, size) : QByteArrayView(); }
    // The list, parsed (on the caller's thread: a list of some megabytes costs some milliseconds).
    QJsonArray parsed() const;
};

// A reply read into records: `records` from the reply's Data, and the rest of the reply (IsPost,
// Error and, for the title detail, Extra) as parsed, without Data.
template <class Records> struct RecordReply
{
    using RecordsType = Records;

    QJsonObject reply;
    Records records {};
    ReplyListText list;
};

using HomeSectionsReply = RecordReply<QList<std::shared_ptr<HomeSectionModel>>>;
using HomeAdsReply = RecordReply<QList<std::shared_ptr<HomeAdModel>>>;
using LinkItemsReply = RecordReply<QList<std::shared_ptr<LinkItemModel>>>;
using CategoriesReply = RecordReply<QList<std::shared_ptr<VideoTypeModel>>>;
using WordsReply = RecordReply<QStringList>;
using LiveChannelsReply = RecordReply<QList<std::shared_ptr<LiveChannelModel>>>;
using NoticeReply = RecordReply<NoticeModel>;
using LiveChannelDetailReply = RecordReply<LiveChannelDetailModel>;
// The title detail: never null; its VideoExtra holds the texts of the reply's Extra list.
using TitleDetailReply = RecordReply<std::shared_ptr<KVRVideoDetailModel>>;

// Each reply kind two ways, with the same result: from a reply already parsed into an object
// (the records the fills give from it), and from the reply's JSON text (UTF-8) read straight into
// records with no document tree. The second accepts exactly the texts that QJsonDocument::fromJson
// accepts whose top level is an object; anything else is absent.
namespace ReplyRecords {

// The home's lists and the live lists keep every element in place, as the screens show and tap
// them by position: an element that is not an object is a record with every field absent. The
// category lists hold one record per object (anything else is left out).
//
// "getHomeType": a section per element of Data → data.
HomeSectionsReply homeSections(QJsonObject reply);
std::optional<HomeSectionsReply> homeSections(QByteArrayView json);
// "getHomeAd": a carousel item per element of Data → data.
HomeAdsReply homeAds(QJsonObject reply);
std::optional<HomeAdsReply> homeAds(QByteArrayView json);
// "getAdList", "getUserBanner": an item per element of Data → data.
LinkItemsReply linkItems(QJsonObject reply);
std::optional<LinkItemsReply> linkItems(QByteArrayView json);
// "getClass" (both endpoints), "getFirstChildType": a category per object of Data → data.
CategoriesReply categories(QJsonObject reply);
std::optional<CategoriesReply> categories(QByteArrayView json);
// "getHotType": the category under Type of each object of Data → data (empty when it has none).
CategoriesReply hotTypes(QJsonObject reply);
std::optional<CategoriesReply> hotTypes(QByteArrayView json);
// "getHotSearch", "suggestSearch": the text reading of each element of Data → data that has one
// (texts and numbers).
WordsReply words(QJsonObject reply);
std::optional<WordsReply> words(QByteArrayView json);
// "getTVLive", "getZhiBoList": an entry per element of Data → data.
LiveChannelsReply liveChannels(QJsonObject reply);
std::optional<LiveChannelsReply> liveChannels(QByteArrayView json);
// "getZhiBoDetail": the Data object's addresses, guide and programme now playing. A reply of a
// few kilobytes: its text is read through the document.
LiveChannelDetailReply liveChannelDetail(QJsonObject reply);
std::optional<LiveChannelDetailReply> liveChannelDetail(QByteArrayView json);
// "getNotice": the Data object's Content and Url.
NoticeReply notice(QJsonObject reply);
std::optional<NoticeReply> notice(QByteArrayView json);
// "getVideoDetail": the Data object as KVRVideoDetailModel::setDataVideoDetail fills a new record,
// and the texts of the reply's Extra list as its VideoExtra.
TitleDetailReply titleDetail(QJsonObject reply);
std::optional<TitleDetailReply> titleDetail(QByteArrayView json);

} // namespace ReplyRecords
