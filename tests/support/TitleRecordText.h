#pragma once

#include "service/KVRVideoInfoModel.h"

#include <QJsonDocument>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Every field of a title record and of its category as one line of text, an absent text told
// apart from an empty one, so that two records compare field by field in one assertion.
inline std::string titleText(const KVRVideoInfoModel &title)
{
    std::string out;
    const auto add = [&out](const char *name, const OptionalText &text) {
        out += name;
        out += text ? "=\"" + text->toStdString() + "\" " : "=absent ";
    };
    out += title.CanSave() ? "CanSave=true " : "CanSave=false ";
    add("Id", title.movieId());
    add("Picture", title.Picture());
    add("Name", title.Name());
    add("Introduction", title.Introduction());
    add("Duration", title.Duration());
    add("MainActor", title.MainActor());
    add("Year", title.Year());
    add("Qulity", title.Qulity());
    add("Createtime", title.Createtime());
    add("Score", title.Score());
    add("Tag", title.Tag());
    add("WatchCount", title.WatchCount());
    add("ThirdType", title.ThirdType());
    add("Share", title.Share());
    add("Beizhu", title.Beizhu());
    add("Finish", title.Finish());
    if (const auto &type = title.VideoType()) {
        out += "VideoType{ ";
        add("Id", type->Id());
        add("Name", type->Name());
        add("Createtime", type->Createtime());
        add("Icon", type->Icon());
        out += type->Parent() ? "Parent=" + QJsonDocument(*type->Parent()).toJson(QJsonDocument::Compact).toStdString()
                              : std::string("Parent=absent");
        out += " }";
    } else {
        out += "VideoType=none";
    }
    return out;
}

inline std::vector<std::string> titleTexts(const std::vector<std::shared_ptr<KVRVideoInfoModel>> &titles)
{
    std::vector<std::string> texts;
    for (const auto &title : titles)
        texts.push_back(title ? titleText(*title) : std::string("null"));
    return texts;
}

} // namespace testsupport
