/*
 * Reads the home's records either from raw reply dictionaries (fromDict) or from parsed reply
 * models (fromRecord), and compares them by content. The list helpers build one record per entry,
 * so positions line up with the reply's list. Every Params text goes through homeParamsObject and
 * ends up as a JSON object or as nothing. Equality compares titles and tiles by their identifying
 * fields instead of by pointer, so a new reply with the same content equals the archived one.
 */
#include "catalogue/HomeRecords.h"

#include "catalogue/SearchModel.h"

#include <QJsonDocument>

// Reads the value as text through ReplyValue::text, then parses it with the text overload below.
std::optional<QJsonObject> homeParamsObject(const QJsonValue &params)
{
    return homeParamsObject(ReplyValue::text(params));
}

std::optional<QJsonObject> homeParamsObject(const OptionalText &text)
{
    // An absent text gives no object, not an empty one.
    if (!text)
        return std::nullopt;
    QString cleaned = *text;
    // Each backslash-quote pair becomes a plain quote before parsing, e.g. {\"url\":\"x\"} becomes
    // {"url":"x"}.
    cleaned.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(cleaned.toUtf8(), &error);
    // A parse error, or a document that is an array or a scalar, gives nothing, so callers treat
    // params as absent.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

namespace {

// Titles are compared by what identifies and shows them.
bool sameTitle(const std::shared_ptr<KVRVideoInfoModel> &a, const std::shared_ptr<KVRVideoInfoModel> &b)
{
    // The same pointer (both null included) is the same title. If exactly one is null they differ.
    // Otherwise the id, name and picture must all match.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return a->movieId() == b->movieId() && a->Name() == b->Name() && a->Picture() == b->Picture();
}

bool sameTile(const std::shared_ptr<KVRHomeVideoModel> &a, const std::shared_ptr<KVRHomeVideoModel> &b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // Tiles match on id and picture, and their embedded titles are compared through sameTitle.
    return a->Id() == b->Id() && a->Picture() == b->Picture() && sameTitle(a->infoVideo(), b->infoVideo());
}

// toObject() turns a non-object entry into an empty object, so every entry still yields one record
// in its place.
template <class Record> QList<Record> recordsOf(const QJsonArray &list)
{
    QList<Record> records;
    records.reserve(list.size());
    for (const QJsonValue &entry : list)
        records.append(Record::fromDict(entry.toObject()));
    return records;
}

template <class Record, class Read> QList<Record> recordsOf(const QList<std::shared_ptr<Read>> &read)
{
    QList<Record> records;
    records.reserve(read.size());
    // A null model becomes a default-constructed record, which keeps the list's positions.
    for (const auto &entry : read)
        records.append(entry ? Record::fromRecord(*entry) : Record());
    return records;
}

} // namespace

HomeAd HomeAd::fromDict(const QJsonObject &dict)
{
    HomeAd ad;
    ad.picture = ReplyValue::textAt(dict, "Picture");
    ad.linkType = ReplyValue::integerValue(dict.value(QStringLiteral("LinkType")));
    ad.params = homeParamsObject(dict.value(QStringLiteral("Params")));
    ad.video = KVRVideoInfoModel::initWithDict(ReplyValue::objectAt(dict, "Video"));
    return ad;
}

HomeAd HomeAd::fromRecord(const HomeAdModel &record)
{
    HomeAd ad;
    ad.picture = record.Picture();
    ad.linkType = record.LinkType();
    ad.params = homeParamsObject(record.Params());
    // A missing video model is replaced by one built from an empty dictionary, so the field is
    // never null on this path.
    ad.video = record.Video() ? record.Video() : KVRVideoInfoModel::initWithDict(QJsonObject());
    return ad;
}

bool HomeAd::operator==(const HomeAd &other) const
{
    // params are compared as optional objects: two absent params are equal, and absent never
    // equals present.
    return picture == other.picture && linkType == other.linkType && params == other.params
        && sameTitle(video, other.video);
}

HomeSection HomeSection::fromDict(const QJsonObject &dict)
{
    HomeSection section;
    section.name = ReplyValue::textAt(dict, "Name");
    section.hasMore = ReplyValue::boolValue(dict.value(QStringLiteral("HasMore")));
    section.columns = int(ReplyValue::integerValue(dict.value(QStringLiteral("Columns"))));
    section.control = ReplyValue::textAt(dict, "IosControl");
    section.params = homeParamsObject(dict.value(QStringLiteral("Params")));
    const QJsonArray tiles = ReplyValue::listAt(dict, "HomeVideoList");
    section.tiles.reserve(tiles.size());
    for (const QJsonValue &tile : tiles)
        section.tiles.append(KVRHomeVideoModel::initWithDict(tile.toObject()));
    return section;
}

HomeSection HomeSection::fromRecord(const HomeSectionModel &record)
{
    HomeSection section;
    section.name = record.Name();
    section.hasMore = record.HasMore();
    section.columns = int(record.Columns());
    section.control = record.IosControl();
    section.params = homeParamsObject(record.Params());
    section.tiles = record.HomeVideoList();
    return section;
}

bool HomeSection::operator==(const HomeSection &other) const
{
    // std::equal with both ranges also compares lengths, so sections with different tile counts
    // differ. Tiles are matched pairwise by sameTile.
    return name == other.name && hasMore == other.hasMore && columns == other.columns && control == other.control
        && params == other.params
        && std::equal(tiles.begin(), tiles.end(), other.tiles.begin(), other.tiles.end(), sameTile);
}

HomePromotion HomePromotion::fromDict(const QJsonObject &dict)
{
    return {ReplyValue::textAt(dict, "Picture"), ReplyValue::textAt(dict, "Url")};
}

HomePromotion HomePromotion::fromRecord(const LinkItemModel &record)
{
    return {record.Picture(), record.Url()};
}

HomeNotice HomeNotice::fromDict(const QJsonObject &dict)
{
    return {ReplyValue::textAt(dict, "Content"), ReplyValue::textAt(dict, "Url")};
}

HomeNotice HomeNotice::fromRecord(const NoticeModel &record)
{
    return {record.Content(), record.Url()};
}

QList<HomeAd> homeAdsOf(const QJsonArray &list)
{
    return recordsOf<HomeAd>(list);
}

QList<HomeSection> homeSectionsOf(const QJsonArray &list)
{
    return recordsOf<HomeSection>(list);
}

QList<HomePromotion> homePromotionsOf(const QJsonArray &list)
{
    return recordsOf<HomePromotion>(list);
}

QStringList homeWordsOf(const QJsonArray &list)
{
    // Hot words are read the same way as the search screen's word lists.
    return SearchSuggestions::wordsOf(list);
}

// The model overloads run the same template through each record type's fromRecord.
QList<HomeAd> homeAdsOf(const HomeAdsReply::RecordsType &records)
{
    return recordsOf<HomeAd>(records);
}

QList<HomeSection> homeSectionsOf(const HomeSectionsReply::RecordsType &records)
{
    return recordsOf<HomeSection>(records);
}

QList<HomePromotion> homePromotionsOf(const LinkItemsReply::RecordsType &records)
{
    return recordsOf<HomePromotion>(records);
}
