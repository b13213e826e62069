#pragma once

#include "service/KVRHomeVideoModel.h"
#include "service/KVRVideoDetailModel.h"
#include "service/KVRVideoInfoModel.h"
#include "service/RecordField.h"
#include "service/ReplyValue.h"
#include "service/VideoTypeModel.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

// One section of the home ("getHomeType", Data → data): its row of tiles and what its "more"
// button opens.
class KVRHomeSectionModel
{
public:
    using TileList = QList<std::shared_ptr<KVRHomeVideoModel>>;

    // Texts by the keys of their names, HasMore with the boolean reading, Columns with the
    // integer reading; one tile per object of HomeVideoList (anything else in it is left out).
    static std::shared_ptr<KVRHomeSectionModel> initWithDict(const QJsonObject &dict);

    KVR_RECORD_FIELD(OptionalText, Id, setId)
    KVR_RECORD_FIELD(OptionalText, Name, setName)
    KVR_RECORD_FIELD(bool, HasMore, setHasMore)
    KVR_RECORD_FIELD(qint64, Columns, setColumns)
    KVR_RECORD_FIELD(OptionalText, IosControl, setIosControl)
    // The JSON text naming what the "more" button opens (quotes may come escaped).
    KVR_RECORD_FIELD(OptionalText, Params, setParams)
    KVR_RECORD_FIELD(TileList, HomeVideoList, setHomeVideoList)
};

// One item of the home carousel ("getHomeAd", Data → data).
class KVRHomeAdModel
{
public:
    // Picture and Params as texts, LinkType with the integer reading, Video as the title fill
    // reads it (a record with every field absent when the item has no title object).
    static std::shared_ptr<KVRHomeAdModel> initWithDict(const QJsonObject &dict);

    KVR_RECORD_FIELD(OptionalText, Picture, setPicture)
    KVR_RECORD_FIELD(qint64, LinkType, setLinkType)
    KVR_RECORD_FIELD(OptionalText, Params, setParams)
    KVR_RECORD_FIELD(std::shared_ptr<KVRVideoInfoModel>, Video, setVideo)
};

// A picture with an address: an item of the promotion strip ("getAdList") or of the personal
// tab's banner ("getUserBanner").
class KVRLinkItemModel
{
public:
    static std::shared_ptr<KVRLinkItemModel> initWithDict(const QJsonObject &dict);

    KVR_RECORD_FIELD(OptionalText, Picture, setPicture)
    KVR_RECORD_FIELD(OptionalText, Url, setUrl)
};

// One live channel ("getZhiBoList", Data → data).
class KVRLiveChannelModel
{
public:
    static std::shared_ptr<KVRLiveChannelModel> initWithDict(const QJsonObject &dict);

    KVR_RECORD_FIELD(OptionalText, Id, setId)
    KVR_RECORD_FIELD(OptionalText, Name, setName)
    KVR_RECORD_FIELD(OptionalText, NowProgram, setNowProgram)
    KVR_RECORD_FIELD(OptionalText, Picture, setPicture)
};

// The service's notice ("getNotice", the Data object): an empty or absent Content is no notice.
class KVRNoticeModel
{
public:
    static KVRNoticeModel initWithDict(const QJsonObject &dict);

    KVR_RECORD_FIELD(OptionalText, Content, setContent)
    KVR_RECORD_FIELD(OptionalText, Url, setUrl)
};

// A reply read into records: `records` from the reply's Data, and the rest of the reply (IsPost,
// Error and, for the title detail, Extra) as parsed, without Data.
template <class Records> struct KVRRecordReply
{
    using RecordsType = Records;

    QJsonObject reply;
    Records records {};
};

using KVRHomeSections = KVRRecordReply<QList<std::shared_ptr<KVRHomeSectionModel>>>;
using KVRHomeAds = KVRRecordReply<QList<std::shared_ptr<KVRHomeAdModel>>>;
using KVRLinkItems = KVRRecordReply<QList<std::shared_ptr<KVRLinkItemModel>>>;
using KVRCategories = KVRRecordReply<QList<std::shared_ptr<VideoTypeModel>>>;
using KVRWords = KVRRecordReply<QStringList>;
using KVRLiveChannels = KVRRecordReply<QList<std::shared_ptr<KVRLiveChannelModel>>>;
using KVRNotice = KVRRecordReply<KVRNoticeModel>;
// The title detail: never null; its VideoExtra holds the texts of the reply's Extra list.
using KVRTitleDetail = KVRRecordReply<std::shared_ptr<KVRVideoDetailModel>>;

// Each reply kind two ways, with the same result: from a reply already parsed into an object
// (the records the fills give from it), and from the reply's JSON text (UTF-8) read straight into
// records with no document tree. The second accepts exactly the texts that QJsonDocument::fromJson
// accepts whose top level is an object; anything else is absent.
namespace ReplyRecords {

// "getHomeType": a section per object of Data → data.
KVRHomeSections homeSections(QJsonObject reply);
std::optional<KVRHomeSections> homeSections(QByteArrayView json);
// "getHomeAd": a carousel item per object of Data → data.
KVRHomeAds homeAds(QJsonObject reply);
std::optional<KVRHomeAds> homeAds(QByteArrayView json);
// "getAdList", "getUserBanner": an item per object of Data → data.
KVRLinkItems linkItems(QJsonObject reply);
std::optional<KVRLinkItems> linkItems(QByteArrayView json);
// "getClass" (both endpoints), "getFirstChildType": a category per object of Data → data.
KVRCategories categories(QJsonObject reply);
std::optional<KVRCategories> categories(QByteArrayView json);
// "getHotType": the category under Type of each object of Data → data (empty when it has none).
KVRCategories hotTypes(QJsonObject reply);
std::optional<KVRCategories> hotTypes(QByteArrayView json);
// "getHotSearch", "suggestSearch": the text reading of each element of Data → data that has one
// (texts and numbers).
KVRWords words(QJsonObject reply);
std::optional<KVRWords> words(QByteArrayView json);
// "getZhiBoList": a channel per object of Data → data.
KVRLiveChannels liveChannels(QJsonObject reply);
std::optional<KVRLiveChannels> liveChannels(QByteArrayView json);
// "getNotice": the Data object's Content and Url.
KVRNotice notice(QJsonObject reply);
std::optional<KVRNotice> notice(QByteArrayView json);
// "getVideoDetail": the Data object as KVRVideoDetailModel::setDataVideoDetail fills a new record,
// and the texts of the reply's Extra list as its VideoExtra.
KVRTitleDetail titleDetail(QJsonObject reply);
std::optional<KVRTitleDetail> titleDetail(QByteArrayView json);

} // namespace ReplyRecords
