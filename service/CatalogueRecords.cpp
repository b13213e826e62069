#include "KVRAdvertiModel.h"
#include "KVRHomeVideoModel.h"
#include "KVRVideoInfoModel.h"
#include "VideoTypeModel.h"

namespace {

OptionalText textAt(const QJsonObject &dict, const char *key)
{
    return ReplyValue::text(dict.value(QLatin1String(key)));
}

// A nested object; anything that is not an object fills like an empty one.
QJsonObject objectAt(const QJsonObject &dict, const char *key)
{
    return dict.value(QLatin1String(key)).toObject();
}

} // namespace

std::shared_ptr<VideoTypeModel> VideoTypeModel::initWithTypeDict(const QJsonObject &dict)
{
    auto record = std::make_shared<VideoTypeModel>();
    record->setDataVideoType(dict);
    return record;
}

void VideoTypeModel::setDataVideoType(const QJsonObject &dict)
{
    setId(textAt(dict, "Id"));
    setName(textAt(dict, "Name"));
    setCreatetime(textAt(dict, "Createtime"));
    setIcon(textAt(dict, "Icon"));
    const QJsonValue parent = dict.value(QLatin1String("Parent"));
    setParent(parent.isObject() ? std::optional<QJsonObject>(parent.toObject()) : std::nullopt);
}

void VideoTypeModel::setDataVideoType(const QVariantMap &dict)
{
    setDataVideoType(QJsonObject::fromVariantMap(dict));
}

std::shared_ptr<KVRVideoInfoModel> KVRVideoInfoModel::initWithDict(const QJsonObject &dict)
{
    auto record = std::make_shared<KVRVideoInfoModel>();
    record->setDataVideo(dict);
    return record;
}

void KVRVideoInfoModel::setDataVideo(const QJsonObject &dict)
{
    setMovieId(textAt(dict, "Id"));
    setPicture(textAt(dict, "Picture"));
    setName(textAt(dict, "Name"));
    setIntroduction(textAt(dict, "Introduction"));
    setDuration(textAt(dict, "Duration"));
    setMainActor(textAt(dict, "MainActor"));
    setYear(textAt(dict, "Year"));
    setCanSave(ReplyValue::boolValue(dict.value(QLatin1String("CanSave"))));
    if (!VideoType()) {
        auto category = std::make_shared<VideoTypeModel>();
        setVideoType(category);
        category->setDataVideoType(objectAt(dict, "VideoType"));
    }
    setThirdType(textAt(dict, "ThirdType"));
    setBeizhu(textAt(dict, "Beizhu"));
    setCreatetime(textAt(dict, "Createtime"));
    setScore(textAt(dict, "Score"));
    setWatchCount(textAt(dict, "WatchCount"));
    setFinish(textAt(dict, "Finish"));
    setTag(textAt(dict, "Tag"));
    setShare(textAt(dict, "Share"));
    setQulity(textAt(dict, "Qulity"));
}

std::shared_ptr<KVRHomeVideoModel> KVRHomeVideoModel::initWithDict(const QJsonObject &dict)
{
    auto record = std::make_shared<KVRHomeVideoModel>();
    record->setDataHomeVideo(dict);
    return record;
}

void KVRHomeVideoModel::setDataHomeVideo(const QJsonObject &dict)
{
    setId(textAt(dict, "Id"));
    setPicture(textAt(dict, "Picture"));
    if (!infoVideo()) {
        auto title = std::make_shared<KVRVideoInfoModel>();
        setInfoVideo(title);
        title->setDataVideo(objectAt(dict, "Video"));
    }
}
