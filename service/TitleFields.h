#pragma once

#include "service/ReplyValue.h"
#include "service/VideoTypeModel.h"

#include <QJsonObject>

#include <memory>

// The fields a title listing (KVRVideoInfoModel) and a title detail (KVRVideoDetailModel)
// both read from a title object: every text follows the object (a missing key makes the
// field absent), CanSave takes the boolean reading, and the category is filled only while
// VideoType is still unset.
template <class Title> void readTitleFields(Title &title, const QJsonObject &dict)
{
    using ReplyValue::textAt;
    title.setMovieId(textAt(dict, "Id"));
    title.setPicture(textAt(dict, "Picture"));
    title.setName(textAt(dict, "Name"));
    title.setIntroduction(textAt(dict, "Introduction"));
    title.setDuration(textAt(dict, "Duration"));
    title.setMainActor(textAt(dict, "MainActor"));
    title.setYear(textAt(dict, "Year"));
    title.setCanSave(ReplyValue::boolValue(dict.value(QLatin1String("CanSave"))));
    if (!title.VideoType()) {
        auto category = std::make_shared<VideoTypeModel>();
        title.setVideoType(category);
        category->setDataVideoType(ReplyValue::objectAt(dict, "VideoType"));
    }
    title.setThirdType(textAt(dict, "ThirdType"));
    title.setCreatetime(textAt(dict, "Createtime"));
    title.setScore(textAt(dict, "Score"));
    title.setWatchCount(textAt(dict, "WatchCount"));
    title.setFinish(textAt(dict, "Finish"));
    title.setTag(textAt(dict, "Tag"));
    title.setQulity(textAt(dict, "Qulity"));
}
