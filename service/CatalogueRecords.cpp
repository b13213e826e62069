#include "service/KVRAdvertiModel.h"
#include "service/KVRHomeVideoModel.h"
#include "service/KVRVideoInfoModel.h"
#include "service/TitleFields.h"
#include "service/VideoTypeModel.h"

using ReplyValue::objectAt;
using ReplyValue::textAt;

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
    readTitleFields(*this, dict);
    setBeizhu(textAt(dict, "Beizhu"));
    setShare(textAt(dict, "Share"));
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
