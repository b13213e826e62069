#pragma once

#include "service/RecordField.h"
#include "service/ReplyValue.h"

#include <QJsonObject>

#include <memory>

// The site that serves a play address.
class KVRVideoDetailUrlResource
{
public:
    KVRVideoDetailUrlResource() = default;
    static std::shared_ptr<KVRVideoDetailUrlResource> initWithUrlResourceDict(const QJsonObject &dict);

    void setDataUrlResourceVideo(const QJsonObject &dict);

    RECORD_FIELD(OptionalText, Id, setId)
    RECORD_FIELD(OptionalText, Name, setName)
    RECORD_FIELD(OptionalText, Createtime, setCreatetime)
    RECORD_FIELD(OptionalText, Picture, setPicture)
};
