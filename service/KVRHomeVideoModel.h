#pragma once

#include "service/KVRVideoInfoModel.h"
#include "service/RecordField.h"
#include "service/ReplyValue.h"

#include <QJsonObject>

#include <memory>

// One tile of a home section.
class KVRHomeVideoModel
{
public:
    KVRHomeVideoModel() = default;
    static std::shared_ptr<KVRHomeVideoModel> initWithDict(const QJsonObject &dict);

    // Sets Id and Picture; fills infoVideo from "Video" only while it is still unset.
    void setDataHomeVideo(const QJsonObject &dict);

    RECORD_FIELD(OptionalText, Id, setId)
    RECORD_FIELD(std::shared_ptr<KVRVideoInfoModel>, infoVideo, setInfoVideo)
    RECORD_FIELD(OptionalText, Picture, setPicture)
};
