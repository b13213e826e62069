#pragma once

#include "service/KVRHomeVideoModel.h"
#include "service/KVRVideoInfoModel.h"
#include "service/ReplyRecords.h"
#include "service/ReplyValue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The home's records, each read once from its reply dictionary (or from the archive that keeps
// the reply's list as it came): what the home shows and what its taps open.

// The JSON object of a Params text whose quotes may come escaped as backslash-quote.
std::optional<QJsonObject> homeParamsObject(const QJsonValue &params);
std::optional<QJsonObject> homeParamsObject(const OptionalText &params);

// One ad of the carousel.
struct HomeAd
{
    OptionalText picture;
    qint64 linkType = 0; // 1 a title, 2 an outside address, 3 a topic list
    std::optional<QJsonObject> params; // the Params text read as JSON
    std::shared_ptr<KVRVideoInfoModel> video; // the title of LinkType 1 (never null)

    static HomeAd fromDict(const QJsonObject &dict);
    static HomeAd fromRecord(const HomeAdModel &record);
    bool operator==(const HomeAd &other) const;
};

// One row of the home: a heading, an optional "more" button and its tiles.
struct HomeSection
{
    OptionalText name;
    bool hasMore = false;
    int columns = 0;
    OptionalText control; // the screen its "more" button opens (IosControl)
    std::optional<QJsonObject> params;
    QList<std::shared_ptr<KVRHomeVideoModel>> tiles;

    static HomeSection fromDict(const QJsonObject &dict);
    static HomeSection fromRecord(const HomeSectionModel &record);
    bool operator==(const HomeSection &other) const;
};

// One picture of the promotion strip and the address it opens.
struct HomePromotion
{
    OptionalText picture;
    OptionalText url;

    static HomePromotion fromDict(const QJsonObject &dict);
    static HomePromotion fromRecord(const LinkItemModel &record);
    bool operator==(const HomePromotion &) const = default;
};

// The notice under the banners: its text and the address its tap opens.
struct HomeNotice
{
    OptionalText content;
    OptionalText url;

    static HomeNotice fromDict(const QJsonObject &dict);
    static HomeNotice fromRecord(const NoticeModel &record);
    QString text() const { return content.value_or(QString()); }
    bool operator==(const HomeNotice &) const = default;
};

// The records of a reply list (or an archived one), one per entry (an entry that is not an
// object reads as an empty one); hot words that are not texts are left out.
QList<HomeAd> homeAdsOf(const QJsonArray &list);
QList<HomeSection> homeSectionsOf(const QJsonArray &list);
QList<HomePromotion> homePromotionsOf(const QJsonArray &list);
QStringList homeWordsOf(const QJsonArray &list);
// The same from a reply's records (which keep every list entry in its place, as above).
QList<HomeAd> homeAdsOf(const HomeAdsReply::RecordsType &records);
QList<HomeSection> homeSectionsOf(const HomeSectionsReply::RecordsType &records);
QList<HomePromotion> homePromotionsOf(const LinkItemsReply::RecordsType &records);
