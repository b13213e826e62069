#pragma once

#include "service/KVRVideoInfoModel.h"

#include <QJsonDocument>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// An object as JSON text for comparisons. A byte order mark that opens a text is left out: the
// document parser's own objects write a key's leading mark that way, while objects built key by
// key write it.
inline std::string jsonText(const QJsonObject &object)
{
    std::string text = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    for (size_t at = text.find("\"\xEF\xBB\xBF"); at != std::string::npos; at = text.find("\"\xEF\xBB\xBF", at + 1))
        text.erase(at + 1, 3);
    return text;
}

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
    add("Qulity", title.Quality());
    add("Createtime", title.Createtime());
    add("Score", title.Score());
    add("Tag", title.Tag());
    add("WatchCount", title.WatchCount());
    add("ThirdType", title.ThirdType());
    add("Share", title.Share());
    add("Beizhu", title.Remark());
    add("Finish", title.Finish());
    if (const auto &type = title.VideoType()) {
        out += "VideoType{ ";
        add("Id", type->Id());
        add("Name", type->Name());
        add("Createtime", type->Createtime());
        add("Icon", type->Icon());
        out += type->Parent() ? "Parent=" + jsonText(*type->Parent()) : std::string("Parent=absent");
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
