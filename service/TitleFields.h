#pragma once

#include "service/CommonTitleFields.h"
#include "service/ReplyValue.h"
#include "service/VideoTypeModel.h"

#include <QJsonObject>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>

// Reads the fields every title record has (CommonTitleFields) from a title object: every text follows the object (a
// missing key makes the field absent), CanSave takes the boolean reading, and the category is filled only while
// VideoType is still unset. `more` names up to four further text fields of the record that are
// read in the same pass.
inline void readTitleFields(CommonTitleFields &title, const QJsonObject &dict,
                            std::initializer_list<ReplyValue::TextSlot> more = {})
{
    OptionalText id, picture, name, introduction, duration, mainActor, year, thirdType, createtime, score, watchCount,
        finish, tag, quality;
    const ReplyValue::TextSlot common[] = {
        {QLatin1StringView("Id"), &id},
        {QLatin1StringView("Picture"), &picture},
        {QLatin1StringView("Name"), &name},
        {QLatin1StringView("Introduction"), &introduction},
        {QLatin1StringView("Duration"), &duration},
        {QLatin1StringView("MainActor"), &mainActor},
        {QLatin1StringView("Year"), &year},
        {QLatin1StringView("ThirdType"), &thirdType},
        {QLatin1StringView("Createtime"), &createtime},
        {QLatin1StringView("Score"), &score},
        {QLatin1StringView("WatchCount"), &watchCount},
        {QLatin1StringView("Finish"), &finish},
        {QLatin1StringView("Tag"), &tag},
        {QLatin1StringView("Qulity"), &quality},
    };
    constexpr size_t kCommon = std::size(common);
    ReplyValue::TextSlot wanted[kCommon + 4];
    std::copy(std::begin(common), std::end(common), wanted);
    const size_t count = kCommon + std::min<size_t>(more.size(), 4);
    std::copy_n(more.begin(), count - kCommon, wanted + kCommon);

    bool canSave = false;
    QJsonObject category;
    ReplyValue::readFields(dict, std::span(wanted, count), [&](const QString &key, const QJsonValueConstRef &value) {
        if (key == QLatin1StringView("CanSave"))
            canSave = ReplyValue::boolValue(QJsonValue(value));
        else if (key == QLatin1StringView("VideoType"))
            category = value.toObject();
    });

    title.setMovieId(std::move(id));
    title.setPicture(std::move(picture));
    title.setName(std::move(name));
    title.setIntroduction(std::move(introduction));
    title.setDuration(std::move(duration));
    title.setMainActor(std::move(mainActor));
    title.setYear(std::move(year));
    title.setCanSave(canSave);
    if (!title.VideoType()) {
        auto type = std::make_shared<VideoTypeModel>();
        title.setVideoType(type);
        type->setDataVideoType(category);
    }
    title.setThirdType(std::move(thirdType));
    title.setCreatetime(std::move(createtime));
    title.setScore(std::move(score));
    title.setWatchCount(std::move(watchCount));
    title.setFinish(std::move(finish));
    title.setTag(std::move(tag));
    title.setQuality(std::move(quality));
}
