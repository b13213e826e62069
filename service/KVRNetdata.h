#pragma once

#include "service/KVRRequestKinds.h"

#include <QMap>
#include <QString>

#include <initializer_list>

// A request's parameter set: field name → text. QMap keeps the fields in the order the
// form encoding writes them.
using KVRParameters = QMap<QString, QString>;

// Builders of the parameter sets of the service's request kinds, one per kind. Each
// enters Method, Platform "ios", Version "13", Package, the user id as Uid (the device
// identifier as Device for getUid), System, the kind's own fields unchanged, and Sign:
// the MD5 of Method, the user id (device identifier) and System joined. Which argument goes
// into which field is the kind's row in the table of request kinds (KVRRequestKinds.h).
class KVRNetdata
{
public:
    // The parameter set of a kind from its arguments, in the order of its row's fields.
    static KVRParameters parametersOf(KVRRequestKind kind, std::initializer_list<QString> arguments);

    static KVRParameters userWithDevice(const QString &device, const QString &system);
    static KVRParameters BannerWithUid(const QString &uid, const QString &system);
    static KVRParameters SpreadWithUid(const QString &uid, const QString &system);
    static KVRParameters suggestSearchWithUid(const QString &uid, const QString &key, const QString &system,
                                              const QString &page);
    static KVRParameters searchWithUid(const QString &uid, const QString &key, const QString &type,
                                       const QString &videoType, const QString &system, const QString &page);
    static KVRParameters HotSearchWithUid(const QString &uid, const QString &system);
    static KVRParameters guessLikeWithUid(const QString &uid, const QString &videoId, const QString &system);
    static KVRParameters CollectedVideoWithUid(const QString &uid, const QString &system, const QString &page);
    static KVRParameters WatchHistoryWithUid(const QString &uid, const QString &system, const QString &page);
    static KVRParameters getScoreCollectWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                                const QString &type, const QString &system);
    static KVRParameters getIsCollectedWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                               const QString &system);
    static KVRParameters HomeAdWithUid(const QString &uid, const QString &system);
    static KVRParameters HomeTypeWithUid(const QString &uid, const QString &system);
    static KVRParameters MoreVideoWithUid(const QString &uid, const QString &type, const QString &system,
                                          const QString &page);
    static KVRParameters MoreHomeVideoWithUid(const QString &uid, const QString &system, const QString &page);
    static KVRParameters VideoDetailWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                            const QString &system);
    static KVRParameters FirstChildType(const QString &uid, const QString &parentId, const QString &system);
    static KVRParameters HotType(const QString &uid, const QString &system);
    static KVRParameters VideoList(const QString &uid, const QString &page, const QString &videoType,
                                   const QString &order, const QString &system);
    static KVRParameters ClassWithUid(const QString &uid, const QString &system);
    static KVRParameters ClassVideoWithUid(const QString &uid, const QString &videoType, const QString &system,
                                           const QString &page);
    static KVRParameters HotStarsWithUid(const QString &uid, const QString &system, const QString &page);
    static KVRParameters HotStarsVideoWithUid(const QString &uid, const QString &starId, const QString &system,
                                              const QString &page);
    static KVRParameters adviceWithUid(const QString &uid, const QString &content, const QString &system,
                                       const QString &page);
    static KVRParameters NoticeWithUid(const QString &uid, const QString &system);
    static KVRParameters ThirdVideoRequestWithUid(const QString &uid, const QString &id, const QString &url,
                                                  const QString &step, const QString &data, const QString &system);
    static KVRParameters parseVideoUrlWithUid(const QString &uid, const QString &id, const QString &url,
                                              const QString &system, const QString &data);
    static KVRParameters TVLiveWithUid(const QString &uid, const QString &system);
    static KVRParameters TVLiveListWithUid(const QString &uid, const QString &id, const QString &system);
    static KVRParameters TVLivePlayWithUid(const QString &uid, const QString &id, const QString &system);
    static KVRParameters IntersectionWithUid(const QString &uid, const QString &id, const QString &system);
};
