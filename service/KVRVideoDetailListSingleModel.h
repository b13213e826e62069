#pragma once

#include "service/KVRVideoDetailUrlModel.h"
#include "service/RecordField.h"
#include "service/ReplyValue.h"

#include <QJsonObject>
#include <QList>

#include <memory>

// One episode of a title.
class KVRVideoDetailListSingleModel
{
public:
    using UrlList = QList<std::shared_ptr<KVRVideoDetailUrlModel>>;

    KVRVideoDetailListSingleModel() = default;
    static std::shared_ptr<KVRVideoDetailListSingleModel> initWithSingleDict(const QJsonObject &dict);

    // Sets Id, Name, Createtime and Introduction, appends one address per element of
    // "Urls" (a second fill appends again), then sets Tag.
    void setDataVideoSingle(const QJsonObject &dict);

    RECORD_FIELD(OptionalText, Tag, setTag)
    RECORD_FIELD(OptionalText, Introduction, setIntroduction)
    RECORD_FIELD(OptionalText, Id, setId)
    RECORD_FIELD(OptionalText, Name, setName)
    RECORD_FIELD(OptionalText, Createtime, setCreatetime)
    RECORD_FIELD(UrlList, Urls, setUrls)
};
