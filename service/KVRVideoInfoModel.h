#pragma once

#include "service/RecordField.h"
#include "service/ReplyValue.h"
#include "service/VideoTypeModel.h"

#include <QJsonObject>

#include <memory>

// One title as the service lists it. Records are shared between screens
// (std::shared_ptr), not copied.
class KVRVideoInfoModel
{
public:
    KVRVideoInfoModel() = default;
    static std::shared_ptr<KVRVideoInfoModel> initWithDict(const QJsonObject &dict);

    // Fills the record from one title object: every text field follows the object (a
    // missing key makes the field absent), CanSave takes the boolean reading, and the
    // category is filled only while VideoType is still unset.
    void setDataVideo(const QJsonObject &dict);
    // A record of its own with the same values; its category record is a copy too, so filling
    // or changing the copy leaves this record as it is.
    std::shared_ptr<KVRVideoInfoModel> copy() const;

    KVR_RECORD_FIELD(bool, CanSave, setCanSave)
    KVR_RECORD_FIELD(OptionalText, movieId, setMovieId)
    KVR_RECORD_FIELD(OptionalText, Picture, setPicture)
    KVR_RECORD_FIELD(OptionalText, Name, setName)
    KVR_RECORD_FIELD(OptionalText, Introduction, setIntroduction)
    KVR_RECORD_FIELD(OptionalText, Duration, setDuration)
    KVR_RECORD_FIELD(OptionalText, MainActor, setMainActor)
    KVR_RECORD_FIELD(OptionalText, Year, setYear)
    KVR_RECORD_FIELD(std::shared_ptr<VideoTypeModel>, VideoType, setVideoType)
    KVR_RECORD_FIELD(OptionalText, Quality, setQuality)
    KVR_RECORD_FIELD(OptionalText, Createtime, setCreatetime)
    KVR_RECORD_FIELD(OptionalText, Score, setScore)
    KVR_RECORD_FIELD(OptionalText, Tag, setTag)
    KVR_RECORD_FIELD(OptionalText, WatchCount, setWatchCount)
    KVR_RECORD_FIELD(OptionalText, ThirdType, setThirdType)
    KVR_RECORD_FIELD(OptionalText, Share, setShare)
    KVR_RECORD_FIELD(OptionalText, Remark, setRemark)
    KVR_RECORD_FIELD(OptionalText, Finish, setFinish)
};
