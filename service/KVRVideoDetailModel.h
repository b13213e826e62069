#pragma once

#include "service/KVRVideoDetailListSingleModel.h"
#include "service/RecordField.h"
#include "service/ReplyValue.h"
#include "service/VideoTypeModel.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

// The title detail of a "getVideoDetail" answer. The lists only grow: a second fill of
// the same record appends its episodes again.
class KVRVideoDetailModel
{
public:
    using EpisodeList = QList<std::shared_ptr<KVRVideoDetailListSingleModel>>;

    KVRVideoDetailModel() = default;
    static std::shared_ptr<KVRVideoDetailModel> initWithDetailDict(const QJsonObject &dict);

    // Fills the detail from the reply's Data object. It reads neither "Extra" nor
    // "Share"; the caller sets VideoExtra from the reply's top-level Extra.
    void setDataVideoDetail(const QJsonObject &dict);

    KVR_RECORD_FIELD(bool, CanSave, setCanSave)
    KVR_RECORD_FIELD(OptionalText, movieId, setMovieId)
    KVR_RECORD_FIELD(OptionalText, Picture, setPicture)
    KVR_RECORD_FIELD(OptionalText, Name, setName)
    KVR_RECORD_FIELD(OptionalText, Introduction, setIntroduction)
    KVR_RECORD_FIELD(OptionalText, Duration, setDuration)
    KVR_RECORD_FIELD(OptionalText, MainActor, setMainActor)
    KVR_RECORD_FIELD(OptionalText, Year, setYear)
    KVR_RECORD_FIELD(std::shared_ptr<VideoTypeModel>, VideoType, setVideoType)
    KVR_RECORD_FIELD(OptionalText, ThirdType, setThirdType)
    KVR_RECORD_FIELD(OptionalText, Createtime, setCreatetime)
    KVR_RECORD_FIELD(OptionalText, Score, setScore)
    KVR_RECORD_FIELD(OptionalText, WatchCount, setWatchCount)
    KVR_RECORD_FIELD(OptionalText, Finish, setFinish)
    KVR_RECORD_FIELD(OptionalText, Quality, setQuality)
    KVR_RECORD_FIELD(OptionalText, Tag, setTag)
    KVR_RECORD_FIELD(EpisodeList, VideoDetailList, setVideoDetailList)
    // Absent until the caller sets it.
    KVR_RECORD_FIELD(std::optional<QStringList>, VideoExtra, setVideoExtra)
};
