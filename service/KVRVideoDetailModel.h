#pragma once

#include "service/CommonTitleFields.h"
#include "service/KVRVideoDetailListSingleModel.h"
#include "service/RecordField.h"
#include "service/ReplyValue.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

// The title detail of a "getVideoDetail" answer: the title's fields, its episodes and its extra
// texts. The lists only grow: a second fill of the same record appends its episodes again.
class KVRVideoDetailModel : public CommonTitleFields
{
public:
    using EpisodeList = QList<std::shared_ptr<KVRVideoDetailListSingleModel>>;

    KVRVideoDetailModel() = default;
    static std::shared_ptr<KVRVideoDetailModel> initWithDetailDict(const QJsonObject &dict);

    // Fills the detail from the reply's Data object. It reads neither "Extra" nor
    // "Share"; the caller sets VideoExtra from the reply's top-level Extra.
    void setDataVideoDetail(const QJsonObject &dict);

    RECORD_FIELD(EpisodeList, VideoDetailList, setVideoDetailList)
    // Absent until the caller sets it.
    RECORD_FIELD(std::optional<QStringList>, VideoExtra, setVideoExtra)
};
