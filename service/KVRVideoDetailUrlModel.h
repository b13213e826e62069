#pragma once

#include "service/KVRVideoDetailUrlResource.h"
#include "service/RecordField.h"
#include "service/ReplyValue.h"

#include <QJsonObject>

#include <memory>

// One play address of an episode.
class KVRVideoDetailUrlModel
{
public:
    KVRVideoDetailUrlModel() = default;
    static std::shared_ptr<KVRVideoDetailUrlModel> initWithUrlDict(const QJsonObject &dict);

    // VideoUrl from "Url", then Createtime and Invalid; Resource only while unset.
    void setDataUrlVideo(const QJsonObject &dict);

    RECORD_FIELD(OptionalText, VideoUrl, setVideoUrl)
    RECORD_FIELD(OptionalText, Createtime, setCreatetime)
    RECORD_FIELD(OptionalText, Invalid, setInvalid)
    RECORD_FIELD(std::shared_ptr<KVRVideoDetailUrlResource>, Resource, setResource)
};
