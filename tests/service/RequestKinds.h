#pragma once

#include "service/KVRNetInterface.h"
#include "service/KVRNetdata.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <vector>

// The service's request kinds as callers see them: method, endpoint, the kind in the client's
// table and the request operation, and for each argument position the form field that carries
// it ("" for an argument that is not sent).
namespace requestkinds {

using Args = QStringList;

// A completion of a request that reads its reply into records, handing the rest of the reply on
// to a plain completion (the table below sends every kind through its own operation).
template <class Reply> std::function<void(bool, const Reply &, const OptionalText &)> objectOf(ReplyCompletion k)
{
    return
        [k = std::move(k)](bool ok, const Reply &reply, const OptionalText &message) { k(ok, reply.reply, message); };
}

// The request of `kind` answered with the whole reply object, as the operations answered before
// they read their replies into records: no message on success, an empty reply on failure.
inline void plainRequest(KVRNetInterface *client, RequestKind kind, std::initializer_list<QString> arguments,
                         ReplyCompletion k)
{
    ReplyCompletion passOn = [k = std::move(k)](bool ok, const QJsonObject &reply, const OptionalText &message) {
        if (ok)
            k(true, reply, std::nullopt);
        else
            k(false, QJsonObject(), message);
    };
    const RequestParameters parameters = KVRNetdata::parametersOf(kind, arguments);
    switch (requestKind(kind).endpoint) {
    case Endpoint::Class:
        return client->postClassRequestDataWith(parameters, std::move(passOn));
    case Endpoint::Recommend:
        return client->postRecommendRequestDataWith(parameters, std::move(passOn));
    case Endpoint::User:
        return client->postUserRequestDataWith(parameters, std::move(passOn));
    case Endpoint::Other:
        return client->postOtherRequestDataWith(parameters, std::move(passOn));
    case Endpoint::TVLive:
        return client->postTVLiveRequestDataWith(parameters, std::move(passOn));
    }
}

struct Kind
{
    const char *method;
    const char *endpoint;
    RequestKind kind;
    std::function<void(KVRNetInterface *, const Args &, ReplyCompletion)> request;
    std::vector<const char *> argumentFields;

    // The parameter set the client sends for these arguments.
    RequestParameters build(const Args &arguments) const
    {
        return KVRNetdata::parametersOf(kind, std::span<const QString>(arguments.constData(), arguments.size()));
    }
};

inline const std::vector<Kind> &all()
{
    static const std::vector<Kind> kinds = {
        {"getUid",
         "user",
         RequestKind::UserWithDevice,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) { c->getUserWithDevice(a[0], a[1], std::move(k)); },
         {"Device", "System"}},
        {"getUserBanner",
         "user",
         RequestKind::Banner,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getBannerWithUid(a[0], a[1], objectOf<LinkItemsReply>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getAdList",
         "recommend",
         RequestKind::Spread,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getSpreadWithUid(a[0], a[1], objectOf<LinkItemsReply>(std::move(k)));
         },
         {"Uid", "System"}},
        {"suggestSearch",
         "user",
         RequestKind::SuggestSearch,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getSuggestSearchWithUid(a[0], a[1], a[2], a[3], objectOf<WordsReply>(std::move(k)));
         },
         {"Uid", "Key", "System", "Page"}},
        {"search",
         "user",
         RequestKind::Search,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getSearchWithUid(a[0], a[1], a[2], a[3], a[4], a[5], objectOf<TitleList>(std::move(k)));
         },
         {"Uid", "Key", "Type", "VideoType", "System", "Page"}},
        {"getHotSearch",
         "user",
         RequestKind::HotSearch,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getHotSearchWithUid(a[0], a[1], objectOf<WordsReply>(std::move(k)));
         },
         {"Uid", "System"}},
        {"guessLike",
         "user",
         RequestKind::GuessLike,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getGuessLikeWithUid(a[0], a[1], a[2], std::move(k));
         },
         {"Uid", "VideoId", "System"}},
        {"getCollectedVideo",
         "user",
         RequestKind::CollectedVideo,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getCollectedVideoWithUid(a[0], a[1], a[2], objectOf<TitleList>(std::move(k)));
         },
         {"Uid", "System", "Page"}},
        {"getWatchHistory",
         "user",
         RequestKind::WatchHistory,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getWatchHistoryWithUid(a[0], a[1], a[2], std::move(k));
         },
         {"Uid", "System", "Page"}},
        {"getScoreCollect",
         "user",
         RequestKind::ScoreCollect,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getScoreCollectWithUid(a[0], a[1], a[2], a[3], a[4], std::move(k));
         },
         {"Uid", "VideoId", "ThirdType", "Type", "System"}},
        {"isCollect",
         "recommend",
         RequestKind::IsCollected,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getIsCollectedWithUid(a[0], a[1], a[2], a[3], std::move(k));
         },
         {"Uid", "Id", "ThirdType", "System"}},
        {"getHomeAd",
         "recommend",
         RequestKind::HomeAd,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getHomeAdWithUid(a[0], a[1], objectOf<HomeAdsReply>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getHomeType",
         "recommend",
         RequestKind::HomeType,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getHomeTypeWithUid(a[0], a[1], objectOf<HomeSectionsReply>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getMoreVideo",
         "recommend",
         RequestKind::MoreVideo,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getMoreVideoWithUid(a[0], a[1], a[2], a[3], objectOf<TitleList>(std::move(k)));
         },
         {"Uid", "Type", "System", "Page"}},
        {"getHomeMoreVideo",
         "recommend",
         RequestKind::MoreHomeVideo,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getMoreHomeVideoWithUid(a[0], a[1], a[2], std::move(k));
         },
         {"Uid", "System", "Page"}},
        {"getVideoDetail",
         "recommend",
         RequestKind::VideoDetail,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getVideoDetailWithUid(a[0], a[1], a[2], a[3], std::move(k));
         },
         {"Uid", "Id", "Type", "System"}},
        {"getFirstChildType",
         "class",
         RequestKind::FirstChildType,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getFirstChildTypeWithUid(a[0], a[1], a[2], objectOf<CategoriesReply>(std::move(k)));
         },
         {"Uid", "ParentId", "System"}},
        {"getHotType",
         "class",
         RequestKind::HotType,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getHotTypeWithUid(a[0], a[1], objectOf<CategoriesReply>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getVideoList",
         "class",
         RequestKind::VideoList,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getVideoListWithUid(a[0], a[1], a[2], a[3], a[4], objectOf<TitleList>(std::move(k)));
         },
         {"Uid", "Page", "VideoType", "Order", "System"}},
        {"getClass",
         "class",
         RequestKind::Class,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getClassWithUid(a[0], a[1], objectOf<CategoriesReply>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getVideoList",
         "class",
         RequestKind::ClassVideo,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getClassVideoWithUid(a[0], a[1], a[2], a[3], objectOf<TitleList>(std::move(k)));
         },
         {"Uid", "VideoType", "System", "Page"}},
        {"getHotStars",
         "class",
         RequestKind::HotStars,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getHotStarsWithUid(a[0], a[1], a[2], std::move(k));
         },
         {"Uid", "System", "Page"}},
        {"getVideoList",
         "class",
         RequestKind::HotStarsVideo,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getHotStarsVideoWithUid(a[0], a[1], a[2], a[3], objectOf<TitleList>(std::move(k)));
         },
         {"Uid", "StarId", "System", "Page"}},
        {"advice",
         "other",
         RequestKind::Advice,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getAdviceWithUid(a[0], a[1], a[2], a[3], std::move(k));
         },
         {"Uid", "Content", "System", ""}},
        {"getNotice",
         "other",
         RequestKind::Notice,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getNoticeWithUid(a[0], a[1], objectOf<NoticeReply>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getThirdVideoRequest",
         "other",
         RequestKind::ThirdVideoRequest,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getThirdVideoRequestWithUid(a[0], a[1], a[2], a[3], a[4], a[5], std::move(k));
         },
         {"Uid", "Id", "Url", "Step", "Data", "System"}},
        {"parseVideoUrl",
         "other",
         RequestKind::ParseVideoUrl,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getParseVideoUrlWithUid(a[0], a[1], a[2], a[3], a[4], std::move(k));
         },
         {"Uid", "Id", "Url", "System", "Data"}},
        {"getClass",
         "zhibo",
         RequestKind::TVLive,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getTVLiveWithUid(a[0], a[1], objectOf<LiveChannelsReply>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getZhiBoList",
         "zhibo",
         RequestKind::TVLiveList,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getTVLiveListWithUid(a[0], a[1], a[2], objectOf<LiveChannelsReply>(std::move(k)));
         },
         {"Uid", "Id", "System"}},
        {"getZhiBoDetail",
         "zhibo",
         RequestKind::TVLivePlay,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getTVLivePlayWithUid(a[0], a[1], a[2], std::move(k));
         },
         {"Uid", "Id", "System"}},
        {"getIntersection",
         "other",
         RequestKind::Intersection,
         [](KVRNetInterface *c, const Args &a, ReplyCompletion k) {
             c->getIntersectionWithUid(a[0], a[1], a[2], objectOf<TitleList>(std::move(k)));
         },
         {"Uid", "Id", "System"}},
    };
    return kinds;
}

} // namespace requestkinds
