#include "service/KVRVideoDetailListSingleModel.h"
#include "service/KVRVideoDetailModel.h"
#include "service/KVRVideoDetailUrlModel.h"
#include "service/KVRVideoDetailUrlResource.h"
#include "service/TitleFields.h"

using ReplyValue::listAt;
using ReplyValue::objectAt;
using ReplyValue::textAt;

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
        resource->setDataUrlResourceVideo(objectAt(dict, "Resource"));
    }
}

std::shared_ptr<KVRVideoDetailListSingleModel>
KVRVideoDetailListSingleModel::initWithSingleDict(const QJsonObject &dict)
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
    readTitleFields(*this, dict);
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
