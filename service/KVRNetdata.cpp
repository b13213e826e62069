#include "service/KVRNetdata.h"

#include "service/NSStringKVR.h"

#include "platform/foundation/BundleIdentifier.h"

#include <initializer_list>
#include <utility>

namespace {

KVRParameters makeParameters(const QString &method, const QString &idField, const QString &id, const QString &system,
                             std::initializer_list<std::pair<QString, QString>> fields)
{
    KVRParameters parameters;
    parameters.insert(QStringLiteral("Method"), method);
    parameters.insert(QStringLiteral("Platform"), QStringLiteral("ios"));
    parameters.insert(QStringLiteral("Version"), QStringLiteral("13"));
    parameters.insert(QStringLiteral("Package"), QString::fromLatin1(platform::kBundleIdentifier));
    parameters.insert(idField, id);
    parameters.insert(QStringLiteral("System"), system);
    for (const auto &[name, value] : fields)
        parameters.insert(name, value);
    parameters.insert(QStringLiteral("Sign"), NSStringKVR::md5(method + id + system));
    return parameters;
}

} // namespace

KVRParameters KVRNetdata::userWithDevice(const QString &device, const QString &system)
{
    return makeParameters(QStringLiteral("getUid"), QStringLiteral("Device"), device, system, {});
}

KVRParameters KVRNetdata::BannerWithUid(const QString &uid, const QString &system)
{
    return makeParameters(QStringLiteral("getUserBanner"), QStringLiteral("Uid"), uid, system, {});
}

KVRParameters KVRNetdata::SpreadWithUid(const QString &uid, const QString &system)
{
    return makeParameters(QStringLiteral("getAdList"), QStringLiteral("Uid"), uid, system, {});
}

KVRParameters KVRNetdata::suggestSearchWithUid(const QString &uid, const QString &key, const QString &system,
                                               const QString &page)
{
    return makeParameters(QStringLiteral("suggestSearch"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Key"), key}, {QStringLiteral("Page"), page}});
}

KVRParameters KVRNetdata::serachWithUid(const QString &uid, const QString &key, const QString &type,
                                        const QString &videoType, const QString &system, const QString &page)
{
    return makeParameters(QStringLiteral("search"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Key"), key},
                           {QStringLiteral("Type"), type},
                           {QStringLiteral("VideoType"), videoType},
                           {QStringLiteral("Page"), page}});
}

KVRParameters KVRNetdata::HotSerachWithUid(const QString &uid, const QString &system)
{
    return makeParameters(QStringLiteral("getHotSearch"), QStringLiteral("Uid"), uid, system, {});
}

KVRParameters KVRNetdata::guessLikeWithUid(const QString &uid, const QString &videoId, const QString &system)
{
    return makeParameters(QStringLiteral("guessLike"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("VideoId"), videoId}});
}

KVRParameters KVRNetdata::CollectedVideoWithUid(const QString &uid, const QString &system, const QString &page)
{
    return makeParameters(QStringLiteral("getCollectedVideo"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Page"), page}});
}

KVRParameters KVRNetdata::WatchHistoryWithUid(const QString &uid, const QString &system, const QString &page)
{
    return makeParameters(QStringLiteral("getWatchHistory"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Page"), page}});
}

KVRParameters KVRNetdata::getScoreCollectWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                                 const QString &type, const QString &system)
{
    return makeParameters(QStringLiteral("getScoreCollect"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("VideoId"), videoId},
                           {QStringLiteral("ThirdType"), thirdType},
                           {QStringLiteral("Type"), type}});
}

KVRParameters KVRNetdata::getIsCollectedWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                                const QString &system)
{
    return makeParameters(QStringLiteral("isCollect"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Id"), videoId}, {QStringLiteral("ThirdType"), thirdType}});
}

KVRParameters KVRNetdata::HomeAdWithUid(const QString &uid, const QString &system)
{
    return makeParameters(QStringLiteral("getHomeAd"), QStringLiteral("Uid"), uid, system, {});
}

KVRParameters KVRNetdata::HomeTypeWithUid(const QString &uid, const QString &system)
{
    return makeParameters(QStringLiteral("getHomeType"), QStringLiteral("Uid"), uid, system, {});
}

KVRParameters KVRNetdata::MoreVideoWithUid(const QString &uid, const QString &type, const QString &system,
                                           const QString &page)
{
    return makeParameters(QStringLiteral("getMoreVideo"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Type"), type}, {QStringLiteral("Page"), page}});
}

KVRParameters KVRNetdata::MoreHomeVideoWithUid(const QString &uid, const QString &system, const QString &page)
{
    return makeParameters(QStringLiteral("getHomeMoreVideo"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Page"), page}});
}

KVRParameters KVRNetdata::VoideoDetailWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                              const QString &system)
{
    return makeParameters(QStringLiteral("getVideoDetail"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Id"), videoId}, {QStringLiteral("Type"), thirdType}});
}

KVRParameters KVRNetdata::FirstChildType(const QString &uid, const QString &parentId, const QString &system)
{
    return makeParameters(QStringLiteral("getFirstChildType"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("ParentId"), parentId}});
}

KVRParameters KVRNetdata::HotType(const QString &uid, const QString &system)
{
    return makeParameters(QStringLiteral("getHotType"), QStringLiteral("Uid"), uid, system, {});
}

KVRParameters KVRNetdata::VideoList(const QString &uid, const QString &page, const QString &videoType,
                                    const QString &order, const QString &system)
{
    return makeParameters(
        QStringLiteral("getVideoList"), QStringLiteral("Uid"), uid, system,
        {{QStringLiteral("Page"), page}, {QStringLiteral("VideoType"), videoType}, {QStringLiteral("Order"), order}});
}

KVRParameters KVRNetdata::ClassWithUid(const QString &uid, const QString &system)
{
    return makeParameters(QStringLiteral("getClass"), QStringLiteral("Uid"), uid, system, {});
}

KVRParameters KVRNetdata::ClassVideoWithUid(const QString &uid, const QString &videoType, const QString &system,
                                            const QString &page)
{
    return makeParameters(QStringLiteral("getVideoList"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("VideoType"), videoType}, {QStringLiteral("Page"), page}});
}

KVRParameters KVRNetdata::HotStarsWithUid(const QString &uid, const QString &system, const QString &page)
{
    return makeParameters(QStringLiteral("getHotStars"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Page"), page}});
}

KVRParameters KVRNetdata::HotStarsVideoWithUid(const QString &uid, const QString &starId, const QString &system,
                                               const QString &page)
{
    return makeParameters(QStringLiteral("getVideoList"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("StarId"), starId}, {QStringLiteral("Page"), page}});
}

KVRParameters KVRNetdata::adviceWithUid(const QString &uid, const QString &content, const QString &system,
                                        const QString &page)
{
    Q_UNUSED(page) // feedback is sent without its page
    return makeParameters(QStringLiteral("advice"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Content"), content}});
}

KVRParameters KVRNetdata::NoticeWithUid(const QString &uid, const QString &system)
{
    return makeParameters(QStringLiteral("getNotice"), QStringLiteral("Uid"), uid, system, {});
}

KVRParameters KVRNetdata::ThirdVideoRequestWithUid(const QString &uid, const QString &id, const QString &url,
                                                   const QString &step, const QString &data, const QString &system)
{
    return makeParameters(QStringLiteral("getThirdVideoRequest"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Id"), id},
                           {QStringLiteral("Url"), url},
                           {QStringLiteral("Step"), step},
                           {QStringLiteral("Data"), data}});
}

KVRParameters KVRNetdata::parseVideoUrlWithUid(const QString &uid, const QString &id, const QString &url,
                                               const QString &system, const QString &data)
{
    return makeParameters(QStringLiteral("parseVideoUrl"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Id"), id}, {QStringLiteral("Url"), url}, {QStringLiteral("Data"), data}});
}

KVRParameters KVRNetdata::TVLiveWithUid(const QString &uid, const QString &system)
{
    return makeParameters(QStringLiteral("getClass"), QStringLiteral("Uid"), uid, system, {});
}

KVRParameters KVRNetdata::TVLiveListWithUid(const QString &uid, const QString &id, const QString &system)
{
    return makeParameters(QStringLiteral("getZhiBoList"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Id"), id}});
}

KVRParameters KVRNetdata::TVLivePlayWithUid(const QString &uid, const QString &id, const QString &system)
{
    return makeParameters(QStringLiteral("getZhiBoDetail"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Id"), id}});
}

KVRParameters KVRNetdata::IntersectionWithUid(const QString &uid, const QString &id, const QString &system)
{
    return makeParameters(QStringLiteral("getIntersection"), QStringLiteral("Uid"), uid, system,
                          {{QStringLiteral("Id"), id}});
}
