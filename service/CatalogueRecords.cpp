#include "service/KVRAdvertModel.h"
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
    OptionalText id, name, createtime, icon;
    std::optional<QJsonObject> parent;
    const ReplyValue::TextSlot wanted[] = {{QLatin1StringView("Id"), &id},
                                           {QLatin1StringView("Name"), &name},
                                           {QLatin1StringView("Createtime"), &createtime},
                                           {QLatin1StringView("Icon"), &icon}};
    ReplyValue::readFields(dict, wanted, [&parent](const QString &key, const QJsonValueConstRef &value) {
        if (key == QLatin1StringView("Parent") && value.isObject())
            parent = value.toObject();
    });
    setId(std::move(id));
    setName(std::move(name));
    setCreatetime(std::move(createtime));
    setIcon(std::move(icon));
    setParent(std::move(parent));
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
    OptionalText remark, share;
    readTitleFields(*this, dict, {{QLatin1StringView("Beizhu"), &remark}, {QLatin1StringView("Share"), &share}});
    setRemark(std::move(remark));
    setShare(std::move(share));
}

std::shared_ptr<KVRVideoInfoModel> KVRVideoInfoModel::copy() const
{
    auto record = std::make_shared<KVRVideoInfoModel>(*this);
    if (m_VideoType)
        record->setVideoType(std::make_shared<VideoTypeModel>(*m_VideoType));
    return record;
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
