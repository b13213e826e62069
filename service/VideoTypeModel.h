#pragma once

#include "service/RecordField.h"
#include "service/ReplyValue.h"

#include <QJsonObject>
#include <QVariantMap>

#include <memory>
#include <optional>

// The category of a title.
class VideoTypeModel
{
public:
    VideoTypeModel() = default;
    static std::shared_ptr<VideoTypeModel> initWithTypeDict(const QJsonObject &dict);

    // Sets Id, Name, Createtime, Icon and Parent from the same keys; a missing key
    // makes its field absent. Parent takes the object under "Parent" unchanged.
    void setDataVideoType(const QJsonObject &dict);
    // The same from a stored property-list dictionary (the watch history keeps one).
    void setDataVideoType(const QVariantMap &dict);

    RECORD_FIELD(OptionalText, Id, setId)
    RECORD_FIELD(OptionalText, Name, setName)
    RECORD_FIELD(OptionalText, Createtime, setCreatetime)
    RECORD_FIELD(OptionalText, Icon, setIcon)
    RECORD_FIELD(std::optional<QJsonObject>, Parent, setParent)
};
