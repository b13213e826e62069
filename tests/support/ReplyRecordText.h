/*
 * Renders a reply and its records as one string, so two readings can be compared with a single
 * equality. Each overload of of writes one record kind's fields in a fixed order through add, and
 * nested records go through their own overloads. The templates cover shared pointers and lists,
 * and replyText puts the reply's JSON text before its records.
 */
#pragma once

#include "tests/support/TitleRecordText.h"

#include "service/KVRVideoDetailListSingleModel.h"
#include "service/KVRVideoDetailUrlModel.h"
#include "service/KVRVideoDetailUrlResource.h"
#include "service/ReplyRecords.h"

#include <string>

namespace testsupport {

// Every field of the records of a reply kind (and the rest of the reply) as text, an absent text
// told apart from an empty one, so that two readings compare in one assertion.
namespace recordtext {

inline void add(std::string &out, const char *name, const OptionalText &text)
{
    out += name;
    // An absent Name gives `Name=absent `, while an empty one gives `Name="" `, so the two never
    // compare equal.
    out += text ? "=\"" + text->toStdString() + "\" " : "=absent ";
}

inline std::string of(const VideoTypeModel &type)
{
    std::string out = "Category{ ";
    add(out, "Id", type.Id());
    add(out, "Name", type.Name());
    add(out, "Createtime", type.Createtime());
    add(out, "Icon", type.Icon());
    // The parent is written as JSON text rather than through an of overload.
    out += type.Parent() ? "Parent=" + jsonText(*type.Parent()) : std::string("Parent=absent");
    return out + " }";
}

inline std::string of(const KVRVideoInfoModel &title)
{
    return "Title{ " + titleText(title) + " }";
}

inline std::string of(const KVRHomeVideoModel &tile)
{
    std::string out = "Tile{ ";
    add(out, "Id", tile.Id());
    add(out, "Picture", tile.Picture());
    // A tile without a title gets the marker "no title" in its place.
    out += tile.infoVideo() ? of(*tile.infoVideo()) : std::string("no title");
    return out + " }";
}

inline std::string of(const HomeSectionModel &section)
{
    std::string out = "Section{ ";
    add(out, "Id", section.Id());
    add(out, "Name", section.Name());
    out += section.HasMore() ? "HasMore=true " : "HasMore=false ";
    out += "Columns=" + std::to_string(section.Columns()) + " ";
    add(out, "IosControl", section.IosControl());
    add(out, "Params", section.Params());
    for (const auto &tile : section.HomeVideoList())
        out += of(*tile);
    return out + " }";
}

inline std::string of(const HomeAdModel &ad)
{
    std::string out = "Ad{ ";
    add(out, "Picture", ad.Picture());
    // LinkType is numeric and is always written, never absent.
    out += "LinkType=" + std::to_string(ad.LinkType()) + " ";
    add(out, "Params", ad.Params());
    out += ad.Video() ? of(*ad.Video()) : std::string("no title");
    return out + " }";
}

inline std::string of(const LinkItemModel &item)
{
    std::string out = "Item{ ";
    add(out, "Picture", item.Picture());
    add(out, "Url", item.Url());
    return out + "}";
}

inline std::string of(const LiveChannelModel &channel)
{
    std::string out = "Channel{ ";
    add(out, "Id", channel.Id());
    add(out, "Name", channel.Name());
    add(out, "NowProgram", channel.NowProgram());
    add(out, "Picture", channel.Picture());
    add(out, "Icon", channel.Icon());
    return out + "}";
}

inline std::string of(const NoticeModel &notice)
{
    std::string out = "Notice{ ";
    add(out, "Content", notice.Content());
    add(out, "Url", notice.Url());
    return out + "}";
}

// A plain word is written quoted; lists of words and the Extra fragments use this overload.
inline std::string of(const QString &word)
{
    return "\"" + word.toStdString() + "\"";
}

inline std::string of(const KVRVideoDetailModel &detail)
{
    std::string out = "Detail{ ";
    out += detail.CanSave() ? "CanSave=true " : "CanSave=false ";
    add(out, "Id", detail.movieId());
    add(out, "Picture", detail.Picture());
    add(out, "Name", detail.Name());
    add(out, "Introduction", detail.Introduction());
    add(out, "Duration", detail.Duration());
    add(out, "MainActor", detail.MainActor());
    add(out, "Year", detail.Year());
    add(out, "ThirdType", detail.ThirdType());
    add(out, "Createtime", detail.Createtime());
    add(out, "Score", detail.Score());
    add(out, "WatchCount", detail.WatchCount());
    add(out, "Finish", detail.Finish());
    add(out, "Qulity", detail.Quality());
    add(out, "Tag", detail.Tag());
    out += detail.VideoType() ? of(*detail.VideoType()) : std::string("no category");
    for (const auto &episode : detail.VideoDetailList()) {
        out += " Episode{ ";
        add(out, "Id", episode->Id());
        add(out, "Name", episode->Name());
        add(out, "Createtime", episode->Createtime());
        add(out, "Introduction", episode->Introduction());
        add(out, "Tag", episode->Tag());
        for (const auto &url : episode->Urls()) {
            out += "Url{ ";
            add(out, "VideoUrl", url->VideoUrl());
            add(out, "Createtime", url->Createtime());
            add(out, "Invalid", url->Invalid());
            // A URL without a resource is marked "no resource".
            if (const auto &resource = url->Resource()) {
                out += "Resource{ ";
                add(out, "Id", resource->Id());
                add(out, "Name", resource->Name());
                add(out, "Createtime", resource->Createtime());
                add(out, "Picture", resource->Picture());
                out += "}";
            } else {
                out += "no resource";
            }
            out += " }";
        }
        out += " }";
    }
    // An absent Extra gives "Extra=absent", while an empty one gives "Extra=" followed by nothing.
    // Each fragment is followed by a comma.
    out += " Extra=";
    if (detail.VideoExtra())
        for (const QString &fragment : *detail.VideoExtra())
            out += of(fragment) + ",";
    else
        out += "absent";
    return out + " }";
}

// A null pointer gives "null"; otherwise the pointee's overload is chosen by T.
template <class T> std::string of(const std::shared_ptr<T> &record)
{
    return record ? of(*record) : std::string("null");
}

// A list of the words a and b gives "[" then "a" and "b", each quoted and followed by a newline,
// then "]".
template <class T> std::string of(const QList<T> &list)
{
    std::string out = "[";
    for (const T &item : list)
        out += of(item) + "\n";
    return out + "]";
}

} // namespace recordtext

template <class Records> std::string replyText(const RecordReply<Records> &reply)
{
    // The reply's JSON text, then a newline, then its records rendered by the overload for their
    // type.
    return jsonText(reply.reply) + "\n" + recordtext::of(reply.records);
}

} // namespace testsupport
