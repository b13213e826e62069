#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The service's request kinds, described once. The request builders (KVRNetdata), the request
// operations of the client (KVRNetInterface) and the local service (server/ServiceMethods) all
// read this table; a new kind is one row here, one builder, one operation and one answer.

// The five endpoints, each "/TundraStage/API/<path>" on the service's base address.
enum class Endpoint {
    Class,
    Recommend,
    User,
    Other,
    TVLive,
};

constexpr const char *endpointPath(Endpoint endpoint)
{
    switch (endpoint) {
    case Endpoint::Class:
        return "class";
    case Endpoint::Recommend:
        return "recommend";
    case Endpoint::User:
        return "user";
    case Endpoint::Other:
        return "other";
    case Endpoint::TVLive:
        return "zhibo";
    }
    return "";
}

// One kind per builder, in the order in which KVRNetdata declares its builders.
enum class RequestKind {
    UserWithDevice,
    Banner,
    Spread,
    SuggestSearch,
    Search,
    HotSearch,
    GuessLike,
    CollectedVideo,
    WatchHistory,
    ScoreCollect,
    IsCollected,
    HomeAd,
    HomeType,
    MoreVideo,
    MoreHomeVideo,
    VideoDetail,
    FirstChildType,
    HotType,
    VideoList,
    Class,
    ClassVideo,
    HotStars,
    HotStarsVideo,
    Advice,
    Notice,
    ThirdVideoRequest,
    ParseVideoUrl,
    TVLive,
    TVLiveList,
    TVLivePlay,
    Intersection,
};

inline constexpr std::size_t kRequestKindCount = 31;
inline constexpr std::size_t kMaxRequestArguments = 6;

// A field that an argument fills but that is not sent.
inline constexpr const char *kNotSent = "";

struct RequestKindInfo
{
    RequestKind kind;
    const char *method;
    Endpoint endpoint;
    // The form field that carries each argument of the builder (and of the operation), in
    // argument order; kNotSent for an argument that is dropped. Every kind has the user id
    // ("Uid", or "Device" for getUid) and "System" among them; those two and Method make the
    // signature.
    std::size_t argumentCount;
    std::array<const char *, kMaxRequestArguments> argumentFields;

    // The field that carries the user id (the device identifier for getUid).
    constexpr std::string_view identityField() const { return kind == RequestKind::UserWithDevice ? "Device" : "Uid"; }
};

namespace request_kinds_detail {
using E = Endpoint;
using K = RequestKind;
// clang-format off
inline constexpr std::array<RequestKindInfo, kRequestKindCount> kTable = {{
    {K::UserWithDevice,    "getUid",               E::User,      2, {"Device", "System"}},
    {K::Banner,            "getUserBanner",        E::User,      2, {"Uid", "System"}},
    {K::Spread,            "getAdList",            E::Recommend, 2, {"Uid", "System"}},
    {K::SuggestSearch,     "suggestSearch",        E::User,      4, {"Uid", "Key", "System", "Page"}},
    {K::Search,            "search",               E::User,      6, {"Uid", "Key", "Type", "VideoType", "System", "Page"}},
    {K::HotSearch,         "getHotSearch",         E::User,      2, {"Uid", "System"}},
    {K::GuessLike,         "guessLike",            E::User,      3, {"Uid", "VideoId", "System"}},
    {K::CollectedVideo,    "getCollectedVideo",    E::User,      3, {"Uid", "System", "Page"}},
    {K::WatchHistory,      "getWatchHistory",      E::User,      3, {"Uid", "System", "Page"}},
    {K::ScoreCollect,      "getScoreCollect",      E::User,      5, {"Uid", "VideoId", "ThirdType", "Type", "System"}},
    {K::IsCollected,       "isCollect",            E::Recommend, 4, {"Uid", "Id", "ThirdType", "System"}},
    {K::HomeAd,            "getHomeAd",            E::Recommend, 2, {"Uid", "System"}},
    {K::HomeType,          "getHomeType",          E::Recommend, 2, {"Uid", "System"}},
    {K::MoreVideo,         "getMoreVideo",         E::Recommend, 4, {"Uid", "Type", "System", "Page"}},
    {K::MoreHomeVideo,     "getHomeMoreVideo",     E::Recommend, 3, {"Uid", "System", "Page"}},
    {K::VideoDetail,       "getVideoDetail",       E::Recommend, 4, {"Uid", "Id", "Type", "System"}},
    {K::FirstChildType,    "getFirstChildType",    E::Class,     3, {"Uid", "ParentId", "System"}},
    {K::HotType,           "getHotType",           E::Class,     2, {"Uid", "System"}},
    {K::VideoList,         "getVideoList",         E::Class,     5, {"Uid", "Page", "VideoType", "Order", "System"}},
    {K::Class,             "getClass",             E::Class,     2, {"Uid", "System"}},
    {K::ClassVideo,        "getVideoList",         E::Class,     4, {"Uid", "VideoType", "System", "Page"}},
    {K::HotStars,          "getHotStars",          E::Class,     3, {"Uid", "System", "Page"}},
    {K::HotStarsVideo,     "getVideoList",         E::Class,     4, {"Uid", "StarId", "System", "Page"}},
    {K::Advice,            "advice",               E::Other,     4, {"Uid", "Content", "System", kNotSent}},
    {K::Notice,            "getNotice",            E::Other,     2, {"Uid", "System"}},
    {K::ThirdVideoRequest, "getThirdVideoRequest", E::Other,     6, {"Uid", "Id", "Url", "Step", "Data", "System"}},
    {K::ParseVideoUrl,     "parseVideoUrl",        E::Other,     5, {"Uid", "Id", "Url", "System", "Data"}},
    {K::TVLive,            "getClass",             E::TVLive,    2, {"Uid", "System"}},
    {K::TVLiveList,        "getZhiBoList",         E::TVLive,    3, {"Uid", "Id", "System"}},
    {K::TVLivePlay,        "getZhiBoDetail",       E::TVLive,    3, {"Uid", "Id", "System"}},
    {K::Intersection,      "getIntersection",      E::Other,     3, {"Uid", "Id", "System"}},
}};
// clang-format on

constexpr bool tableIsInKindOrder()
{
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        const RequestKindInfo &row = kTable[i];
        if (static_cast<std::size_t>(row.kind) != i || row.argumentCount > kMaxRequestArguments)
            return false;
        bool identity = false, system = false;
        for (std::size_t a = 0; a < row.argumentCount; ++a) {
            identity = identity || std::string_view(row.argumentFields[a]) == row.identityField();
            system = system || std::string_view(row.argumentFields[a]) == "System";
        }
        if (!identity || !system)
            return false;
    }
    return true;
}
static_assert(tableIsInKindOrder(), "one row per kind, in kind order, each with its user id and System");
} // namespace request_kinds_detail

constexpr const std::array<RequestKindInfo, kRequestKindCount> &requestKinds()
{
    return request_kinds_detail::kTable;
}

constexpr const RequestKindInfo &requestKind(RequestKind kind)
{
    return request_kinds_detail::kTable[static_cast<std::size_t>(kind)];
}
