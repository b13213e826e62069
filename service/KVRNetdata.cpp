#include "service/KVRNetdata.h"

#include "service/TextUtilities.h"

#include "platform/foundation/BundleIdentifier.h"

KVRParameters KVRNetdata::parametersOf(KVRRequestKind kind, std::initializer_list<QString> arguments)
{
    const KVRRequestKindInfo &row = requestKind(kind);
    Q_ASSERT(arguments.size() == row.argumentCount);
    const QString method = QString::fromLatin1(row.method);
    const QString identityField = QString::fromLatin1(row.identityField().data(), row.identityField().size());
    KVRParameters parameters;
    parameters.insert(QStringLiteral("Method"), method);
    parameters.insert(QStringLiteral("Platform"), QStringLiteral("ios"));
    parameters.insert(QStringLiteral("Version"), QStringLiteral("13"));
    parameters.insert(QStringLiteral("Package"), QString::fromLatin1(platform::kPackage));
    QString identity, system;
    std::size_t at = 0;
    for (const QString &argument : arguments) {
        if (at >= row.argumentCount)
            break;
        const QString field = QString::fromLatin1(row.argumentFields[at++]);
        if (field.isEmpty())
            continue; // an argument the kind does not send
        parameters.insert(field, argument);
        if (field == identityField)
            identity = argument;
        else if (field == QLatin1String("System"))
            system = argument;
    }
    parameters.insert(QStringLiteral("Sign"), TextUtilities::md5(method + identity + system));
    return parameters;
}

KVRParameters KVRNetdata::userWithDevice(const QString &device, const QString &system)
{
    return parametersOf(KVRRequestKind::UserWithDevice, {device, system});
}

KVRParameters KVRNetdata::BannerWithUid(const QString &uid, const QString &system)
{
    return parametersOf(KVRRequestKind::Banner, {uid, system});
}

KVRParameters KVRNetdata::SpreadWithUid(const QString &uid, const QString &system)
{
    return parametersOf(KVRRequestKind::Spread, {uid, system});
}

KVRParameters KVRNetdata::suggestSearchWithUid(const QString &uid, const QString &key, const QString &system,
                                               const QString &page)
{
    return parametersOf(KVRRequestKind::SuggestSearch, {uid, key, system, page});
}

KVRParameters KVRNetdata::searchWithUid(const QString &uid, const QString &key, const QString &type,
                                        const QString &videoType, const QString &system, const QString &page)
{
    return parametersOf(KVRRequestKind::Search, {uid, key, type, videoType, system, page});
}

KVRParameters KVRNetdata::HotSearchWithUid(const QString &uid, const QString &system)
{
    return parametersOf(KVRRequestKind::HotSearch, {uid, system});
}

KVRParameters KVRNetdata::guessLikeWithUid(const QString &uid, const QString &videoId, const QString &system)
{
    return parametersOf(KVRRequestKind::GuessLike, {uid, videoId, system});
}

KVRParameters KVRNetdata::CollectedVideoWithUid(const QString &uid, const QString &system, const QString &page)
{
    return parametersOf(KVRRequestKind::CollectedVideo, {uid, system, page});
}

KVRParameters KVRNetdata::WatchHistoryWithUid(const QString &uid, const QString &system, const QString &page)
{
    return parametersOf(KVRRequestKind::WatchHistory, {uid, system, page});
}

KVRParameters KVRNetdata::getScoreCollectWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                                 const QString &type, const QString &system)
{
    return parametersOf(KVRRequestKind::ScoreCollect, {uid, videoId, thirdType, type, system});
}

KVRParameters KVRNetdata::getIsCollectedWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                                const QString &system)
{
    return parametersOf(KVRRequestKind::IsCollected, {uid, videoId, thirdType, system});
}

KVRParameters KVRNetdata::HomeAdWithUid(const QString &uid, const QString &system)
{
    return parametersOf(KVRRequestKind::HomeAd, {uid, system});
}

KVRParameters KVRNetdata::HomeTypeWithUid(const QString &uid, const QString &system)
{
    return parametersOf(KVRRequestKind::HomeType, {uid, system});
}

KVRParameters KVRNetdata::MoreVideoWithUid(const QString &uid, const QString &type, const QString &system,
                                           const QString &page)
{
    return parametersOf(KVRRequestKind::MoreVideo, {uid, type, system, page});
}

KVRParameters KVRNetdata::MoreHomeVideoWithUid(const QString &uid, const QString &system, const QString &page)
{
    return parametersOf(KVRRequestKind::MoreHomeVideo, {uid, system, page});
}

KVRParameters KVRNetdata::VideoDetailWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                             const QString &system)
{
    return parametersOf(KVRRequestKind::VideoDetail, {uid, videoId, thirdType, system});
}

KVRParameters KVRNetdata::FirstChildType(const QString &uid, const QString &parentId, const QString &system)
{
    return parametersOf(KVRRequestKind::FirstChildType, {uid, parentId, system});
}

KVRParameters KVRNetdata::HotType(const QString &uid, const QString &system)
{
    return parametersOf(KVRRequestKind::HotType, {uid, system});
}

KVRParameters KVRNetdata::VideoList(const QString &uid, const QString &page, const QString &videoType,
                                    const QString &order, const QString &system)
{
    return parametersOf(KVRRequestKind::VideoList, {uid, page, videoType, order, system});
}

KVRParameters KVRNetdata::ClassWithUid(const QString &uid, const QString &system)
{
    return parametersOf(KVRRequestKind::Class, {uid, system});
}

KVRParameters KVRNetdata::ClassVideoWithUid(const QString &uid, const QString &videoType, const QString &system,
                                            const QString &page)
{
    return parametersOf(KVRRequestKind::ClassVideo, {uid, videoType, system, page});
}

KVRParameters KVRNetdata::HotStarsWithUid(const QString &uid, const QString &system, const QString &page)
{
    return parametersOf(KVRRequestKind::HotStars, {uid, system, page});
}

KVRParameters KVRNetdata::HotStarsVideoWithUid(const QString &uid, const QString &starId, const QString &system,
                                               const QString &page)
{
    return parametersOf(KVRRequestKind::HotStarsVideo, {uid, starId, system, page});
}

KVRParameters KVRNetdata::adviceWithUid(const QString &uid, const QString &content, const QString &system,
                                        const QString &page)
{
    return parametersOf(KVRRequestKind::Advice, {uid, content, system, page});
}

KVRParameters KVRNetdata::NoticeWithUid(const QString &uid, const QString &system)
{
    return parametersOf(KVRRequestKind::Notice, {uid, system});
}

KVRParameters KVRNetdata::ThirdVideoRequestWithUid(const QString &uid, const QString &id, const QString &url,
                                                   const QString &step, const QString &data, const QString &system)
{
    return parametersOf(KVRRequestKind::ThirdVideoRequest, {uid, id, url, step, data, system});
}

KVRParameters KVRNetdata::parseVideoUrlWithUid(const QString &uid, const QString &id, const QString &url,
                                               const QString &system, const QString &data)
{
    return parametersOf(KVRRequestKind::ParseVideoUrl, {uid, id, url, system, data});
}

KVRParameters KVRNetdata::TVLiveWithUid(const QString &uid, const QString &system)
{
    return parametersOf(KVRRequestKind::TVLive, {uid, system});
}

KVRParameters KVRNetdata::TVLiveListWithUid(const QString &uid, const QString &id, const QString &system)
{
    return parametersOf(KVRRequestKind::TVLiveList, {uid, id, system});
}

KVRParameters KVRNetdata::TVLivePlayWithUid(const QString &uid, const QString &id, const QString &system)
{
    return parametersOf(KVRRequestKind::TVLivePlay, {uid, id, system});
}

KVRParameters KVRNetdata::IntersectionWithUid(const QString &uid, const QString &id, const QString &system)
{
    return parametersOf(KVRRequestKind::Intersection, {uid, id, system});
}
