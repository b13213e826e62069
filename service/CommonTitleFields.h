#pragma once

#include "service/RecordField.h"
#include "service/ReplyValue.h"
#include "service/VideoTypeModel.h"

#include <memory>

// The fields a title listing (KVRVideoInfoModel) and a title detail (KVRVideoDetailModel) both
// have, read from the same keys of a title object (service/TitleFields.h).
class CommonTitleFields
{
public:
    RECORD_FIELD(bool, CanSave, setCanSave)
    RECORD_FIELD(OptionalText, movieId, setMovieId)
    RECORD_FIELD(OptionalText, Picture, setPicture)
    RECORD_FIELD(OptionalText, Name, setName)
    RECORD_FIELD(OptionalText, Introduction, setIntroduction)
    RECORD_FIELD(OptionalText, Duration, setDuration)
    RECORD_FIELD(OptionalText, MainActor, setMainActor)
    RECORD_FIELD(OptionalText, Year, setYear)
    RECORD_FIELD(std::shared_ptr<VideoTypeModel>, VideoType, setVideoType)
    RECORD_FIELD(OptionalText, ThirdType, setThirdType)
    RECORD_FIELD(OptionalText, Createtime, setCreatetime)
    RECORD_FIELD(OptionalText, Score, setScore)
    RECORD_FIELD(OptionalText, WatchCount, setWatchCount)
    RECORD_FIELD(OptionalText, Finish, setFinish)
    RECORD_FIELD(OptionalText, Quality, setQuality)
    RECORD_FIELD(OptionalText, Tag, setTag)
};
