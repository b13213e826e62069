#pragma once

#include "service/KVRNetInterface.h"
#include "service/KVRNetdata.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The service's request kinds as callers see them: method, endpoint, the builder and
// the request operation, and for each argument position the form field that carries
// it ("" for an argument that is not sent).
namespace requestkinds {

using Args = QStringList;

// A completion of a request that reads its reply into records, handing the rest of the reply on
// to a plain completion (the table below sends every kind through its own operation).
template <class Reply> std::function<void(bool, const Reply &, const OptionalText &)> objectOf(KVRCompletion k)
{
    return
        [k = std::move(k)](bool ok, const Reply &reply, const OptionalText &message) { k(ok, reply.reply, message); };
}

// The request of `kind` answered with the whole reply object, as the operations answered before
// they read their replies into records: no message on success, an empty reply on failure.
inline void plainRequest(KVRNetInterface *client, KVRRequestKind kind, std::initializer_list<QString> arguments,
                         KVRCompletion k)
{
    KVRCompletion passOn = [k = std::move(k)](bool ok, const QJsonObject &reply, const OptionalText &message) {
        if (ok)
            k(true, reply, std::nullopt);
        else
            k(false, QJsonObject(), message);
    };
    const KVRParameters parameters = KVRNetdata::parametersOf(kind, arguments);
    switch (requestKind(kind).endpoint) {
    case KVREndpoint::Class:
        return client->postClassRequestDataWith(parameters, std::move(passOn));
    case KVREndpoint::Recommend:
        return client->postRecommendRequestDataWith(parameters, std::move(passOn));
    case KVREndpoint::User:
        return client->postUserRequestDataWith(parameters, std::move(passOn));
    case KVREndpoint::Other:
        return client->postOtherRequestDataWith(parameters, std::move(passOn));
    case KVREndpoint::TVLive:
        return client->postTVLiveRequestDataWith(parameters, std::move(passOn));
    }
}

struct Kind
{
    const char *method;
    const char *endpoint;
    std::function<KVRParameters(const Args &)> build;
    std::function<void(KVRNetInterface *, const Args &, KVRCompletion)> request;
    std::vector<const char *> argumentFields;
};

inline const std::vector<Kind> &all()
{
    static const std::vector<Kind> kinds = {
        {"getUid",
         "user",
         [](const Args &a) { return KVRNetdata::userWithDevice(a[0], a[1]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) { c->getUserWithDevice(a[0], a[1], std::move(k)); },
         {"Device", "System"}},
        {"getUserBanner",
         "user",
         [](const Args &a) { return KVRNetdata::BannerWithUid(a[0], a[1]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getBannerWithUid(a[0], a[1], objectOf<KVRLinkItems>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getAdList",
         "recommend",
         [](const Args &a) { return KVRNetdata::SpreadWithUid(a[0], a[1]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getSpreadWithUid(a[0], a[1], objectOf<KVRLinkItems>(std::move(k)));
         },
         {"Uid", "System"}},
        {"suggestSearch",
         "user",
         [](const Args &a) { return KVRNetdata::suggestSearchWithUid(a[0], a[1], a[2], a[3]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getSuggestSearchWithUid(a[0], a[1], a[2], a[3], objectOf<KVRWords>(std::move(k)));
         },
         {"Uid", "Key", "System", "Page"}},
        {"search",
         "user",
         [](const Args &a) { return KVRNetdata::searchWithUid(a[0], a[1], a[2], a[3], a[4], a[5]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getSearchWithUid(a[0], a[1], a[2], a[3], a[4], a[5], objectOf<KVRTitleList>(std::move(k)));
         },
         {"Uid", "Key", "Type", "VideoType", "System", "Page"}},
        {"getHotSearch",
         "user",
         [](const Args &a) { return KVRNetdata::HotSearchWithUid(a[0], a[1]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getHotSearchWithUid(a[0], a[1], objectOf<KVRWords>(std::move(k)));
         },
         {"Uid", "System"}},
        {"guessLike",
         "user",
         [](const Args &a) { return KVRNetdata::guessLikeWithUid(a[0], a[1], a[2]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getGuessLikeWithUid(a[0], a[1], a[2], std::move(k));
         },
         {"Uid", "VideoId", "System"}},
        {"getCollectedVideo",
         "user",
         [](const Args &a) { return KVRNetdata::CollectedVideoWithUid(a[0], a[1], a[2]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getCollectedVideoWithUid(a[0], a[1], a[2], objectOf<KVRTitleList>(std::move(k)));
         },
         {"Uid", "System", "Page"}},
        {"getWatchHistory",
         "user",
         [](const Args &a) { return KVRNetdata::WatchHistoryWithUid(a[0], a[1], a[2]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getWatchHistoryWithUid(a[0], a[1], a[2], std::move(k));
         },
         {"Uid", "System", "Page"}},
        {"getScoreCollect",
         "user",
         [](const Args &a) { return KVRNetdata::getScoreCollectWithUid(a[0], a[1], a[2], a[3], a[4]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getScoreCollectWithUid(a[0], a[1], a[2], a[3], a[4], std::move(k));
         },
         {"Uid", "VideoId", "ThirdType", "Type", "System"}},
        {"isCollect",
         "recommend",
         [](const Args &a) { return KVRNetdata::getIsCollectedWithUid(a[0], a[1], a[2], a[3]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getIsCollectedWithUid(a[0], a[1], a[2], a[3], std::move(k));
         },
         {"Uid", "Id", "ThirdType", "System"}},
        {"getHomeAd",
         "recommend",
         [](const Args &a) { return KVRNetdata::HomeAdWithUid(a[0], a[1]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getHomeAdWithUid(a[0], a[1], objectOf<KVRHomeAds>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getHomeType",
         "recommend",
         [](const Args &a) { return KVRNetdata::HomeTypeWithUid(a[0], a[1]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getHomeTypeWithUid(a[0], a[1], objectOf<KVRHomeSections>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getMoreVideo",
         "recommend",
         [](const Args &a) { return KVRNetdata::MoreVideoWithUid(a[0], a[1], a[2], a[3]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getMoreVideoWithUid(a[0], a[1], a[2], a[3], objectOf<KVRTitleList>(std::move(k)));
         },
         {"Uid", "Type", "System", "Page"}},
        {"getHomeMoreVideo",
         "recommend",
         [](const Args &a) { return KVRNetdata::MoreHomeVideoWithUid(a[0], a[1], a[2]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getMoreHomeVideoWithUid(a[0], a[1], a[2], std::move(k));
         },
         {"Uid", "System", "Page"}},
        {"getVideoDetail",
         "recommend",
         [](const Args &a) { return KVRNetdata::VideoDetailWithUid(a[0], a[1], a[2], a[3]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getVideoDetailWithUid(a[0], a[1], a[2], a[3], std::move(k));
         },
         {"Uid", "Id", "Type", "System"}},
        {"getFirstChildType",
         "class",
         [](const Args &a) { return KVRNetdata::FirstChildType(a[0], a[1], a[2]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getFirstChildTypeWithUid(a[0], a[1], a[2], objectOf<KVRCategories>(std::move(k)));
         },
         {"Uid", "ParentId", "System"}},
        {"getHotType",
         "class",
         [](const Args &a) { return KVRNetdata::HotType(a[0], a[1]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getHotTypeWithUid(a[0], a[1], objectOf<KVRCategories>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getVideoList",
         "class",
         [](const Args &a) { return KVRNetdata::VideoList(a[0], a[1], a[2], a[3], a[4]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getVideoListWithUid(a[0], a[1], a[2], a[3], a[4], objectOf<KVRTitleList>(std::move(k)));
         },
         {"Uid", "Page", "VideoType", "Order", "System"}},
        {"getClass",
         "class",
         [](const Args &a) { return KVRNetdata::ClassWithUid(a[0], a[1]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getClassWithUid(a[0], a[1], objectOf<KVRCategories>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getVideoList",
         "class",
         [](const Args &a) { return KVRNetdata::ClassVideoWithUid(a[0], a[1], a[2], a[3]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getClassVideoWithUid(a[0], a[1], a[2], a[3], objectOf<KVRTitleList>(std::move(k)));
         },
         {"Uid", "VideoType", "System", "Page"}},
        {"getHotStars",
         "class",
         [](const Args &a) { return KVRNetdata::HotStarsWithUid(a[0], a[1], a[2]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getHotStarsWithUid(a[0], a[1], a[2], std::move(k));
         },
         {"Uid", "System", "Page"}},
        {"getVideoList",
         "class",
         [](const Args &a) { return KVRNetdata::HotStarsVideoWithUid(a[0], a[1], a[2], a[3]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getHotStarsVideoWithUid(a[0], a[1], a[2], a[3], objectOf<KVRTitleList>(std::move(k)));
         },
         {"Uid", "StarId", "System", "Page"}},
        {"advice",
         "other",
         [](const Args &a) { return KVRNetdata::adviceWithUid(a[0], a[1], a[2], a[3]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getAdviceWithUid(a[0], a[1], a[2], a[3], std::move(k));
         },
         {"Uid", "Content", "System", ""}},
        {"getNotice",
         "other",
         [](const Args &a) { return KVRNetdata::NoticeWithUid(a[0], a[1]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getNoticeWithUid(a[0], a[1], objectOf<KVRNotice>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getThirdVideoRequest",
         "other",
         [](const Args &a) { return KVRNetdata::ThirdVideoRequestWithUid(a[0], a[1], a[2], a[3], a[4], a[5]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getThirdVideoRequestWithUid(a[0], a[1], a[2], a[3], a[4], a[5], std::move(k));
         },
         {"Uid", "Id", "Url", "Step", "Data", "System"}},
        {"parseVideoUrl",
         "other",
         [](const Args &a) { return KVRNetdata::parseVideoUrlWithUid(a[0], a[1], a[2], a[3], a[4]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getParseVideoUrlWithUid(a[0], a[1], a[2], a[3], a[4], std::move(k));
         },
         {"Uid", "Id", "Url", "System", "Data"}},
        {"getClass",
         "zhibo",
         [](const Args &a) { return KVRNetdata::TVLiveWithUid(a[0], a[1]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getTVLiveWithUid(a[0], a[1], objectOf<KVRLiveChannels>(std::move(k)));
         },
         {"Uid", "System"}},
        {"getZhiBoList",
         "zhibo",
         [](const Args &a) { return KVRNetdata::TVLiveListWithUid(a[0], a[1], a[2]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getTVLiveListWithUid(a[0], a[1], a[2], objectOf<KVRLiveChannels>(std::move(k)));
         },
         {"Uid", "Id", "System"}},
        {"getZhiBoDetail",
         "zhibo",
         [](const Args &a) { return KVRNetdata::TVLivePlayWithUid(a[0], a[1], a[2]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getTVLivePlayWithUid(a[0], a[1], a[2], std::move(k));
         },
         {"Uid", "Id", "System"}},
        {"getIntersection",
         "other",
         [](const Args &a) { return KVRNetdata::IntersectionWithUid(a[0], a[1], a[2]); },
         [](KVRNetInterface *c, const Args &a, KVRCompletion k) {
             c->getIntersectionWithUid(a[0], a[1], a[2], objectOf<KVRTitleList>(std::move(k)));
         },
         {"Uid", "Id", "System"}},
    };
    return kinds;
}

} // namespace requestkinds
