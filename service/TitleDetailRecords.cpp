#include "KVRVideoDetailListSingleModel.h"
#include "KVRVideoDetailModel.h"
#include "KVRVideoDetailUrlModel.h"
#include "KVRVideoDetailUrlResource.h"

#include <QJsonArray>

namespace {

OptionalText textAt(const QJsonObject &dict, const char *key)
{
    return ReplyValue::text(dict.value(QLatin1String(key)));
}

// Elements of a list under a key; a missing, null or non-list value has none. Elements
// that are not objects are skipped by the callers.
QJsonArray listAt(const QJsonObject &dict, const char *key)
{
    return dict.value(QLatin1String(key)).toArray();
}

} // namespace

std::shared_ptr<KVRVideoDetailUrlResource> KVRVideoDetailUrlResource::initWithUrlResourceDict(const QJsonObject &dict)
{
    auto record = std::make_shared<KVRVideoDetailUrlResource>();
    record->setDataUrlResourceVideo(dict);
    return record;
}

void KVRVideoDetailUrlResource::setDataUrlResourceVideo(const QJsonObject &dict)
{
    setId(textAt(dict, "Id"));
    setName(textAt(dict, "Name"));
    setCreatetime(textAt(dict, "Createtime"));
    setPicture(textAt(dict, "Picture"));
}

std::shared_ptr<KVRVideoDetailUrlModel> KVRVideoDetailUrlModel::initWithUrlDict(const QJsonObject &dict)
{
    auto record = std::make_shared<KVRVideoDetailUrlModel>();
    record->setDataUrlVideo(dict);
    return record;
}

void KVRVideoDetailUrlModel::setDataUrlVideo(const QJsonObject &dict)
{
    setVideoUrl(textAt(dict, "Url"));
    setCreatetime(textAt(dict, "Createtime"));
    setInvalid(textAt(dict, "Invalid"));
    if (!Resource()) {
        auto resource = std::make_shared<KVRVideoDetailUrlResource>();
        setResource(resource);
        resource->setDataUrlResourceVideo(dict.value(QLatin1String("Resource")).toObject());
    }
}

std::shared_ptr<KVRVideoDetailListSingleModel> KVRVideoDetailListSingleModel::initWithSingleDict(const QJsonObject &dict)
{
    auto record = std::make_shared<KVRVideoDetailListSingleModel>();
    record->setDataVideoSingle(dict);
    return record;
}

void KVRVideoDetailListSingleModel::setDataVideoSingle(const QJsonObject &dict)
{
    setId(textAt(dict, "Id"));
    setName(textAt(dict, "Name"));
    setCreatetime(textAt(dict, "Createtime"));
    setIntroduction(textAt(dict, "Introduction"));
    const QJsonArray urls = listAt(dict, "Urls");
    m_Urls.reserve(m_Urls.size() + urls.size());
    for (const QJsonValue &element : urls) {
        if (!element.isObject())
            continue;
        auto address = std::make_shared<KVRVideoDetailUrlModel>();
        address->setDataUrlVideo(element.toObject());
        m_Urls.append(std::move(address));
    }
    setTag(textAt(dict, "Tag"));
}

std::shared_ptr<KVRVideoDetailModel> KVRVideoDetailModel::initWithDetailDict(const QJsonObject &dict)
{
    auto record = std::make_shared<KVRVideoDetailModel>();
    record->setDataVideoDetail(dict);
    return record;
}

void KVRVideoDetailModel::setDataVideoDetail(const QJsonObject &dict)
{
    setMovieId(textAt(dict, "Id"));
    setPicture(textAt(dict, "Picture"));
    setName(textAt(dict, "Name"));
    setIntroduction(textAt(dict, "Introduction"));
    setDuration(textAt(dict, "Duration"));
    setMainActor(textAt(dict, "MainActor"));
    setCanSave(ReplyValue::boolValue(dict.value(QLatin1String("CanSave"))));
    setYear(textAt(dict, "Year"));
    if (!VideoType()) {
        auto category = std::make_shared<VideoTypeModel>();
        setVideoType(category);
        category->setDataVideoType(dict.value(QLatin1String("VideoType")).toObject());
    }
    setThirdType(textAt(dict, "ThirdType"));
    setCreatetime(textAt(dict, "Createtime"));
    setScore(textAt(dict, "Score"));
    setWatchCount(textAt(dict, "WatchCount"));
    setFinish(textAt(dict, "Finish"));
    setQulity(textAt(dict, "Qulity"));
    setTag(textAt(dict, "Tag"));
    const QJsonArray episodes = listAt(dict, "VideoDetailList");
    m_VideoDetailList.reserve(m_VideoDetailList.size() + episodes.size());
    for (const QJsonValue &element : episodes) {
        if (!element.isObject())
            continue;
        auto episode = std::make_shared<KVRVideoDetailListSingleModel>();
        episode->setDataVideoSingle(element.toObject());
        m_VideoDetailList.append(std::move(episode));
    }
}
