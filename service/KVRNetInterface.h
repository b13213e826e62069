#pragma once

#include "service/KVRNetdata.h"
#include "service/KVRTitleList.h"
#include "service/ReplyRecords.h"
#include "service/ReplyValue.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

namespace components {
class HttpClient;
}

// (success flag, reply, message). On success the reply is the whole decoded reply
// object (IsPost, Error, Data and, for the title detail, Extra); on failure it is an
// empty object and must not be read.
using KVRCompletion = std::function<void(bool success, const QJsonObject &reply, const OptionalText &message)>;
// (success flag, titles, message) of the requests whose reply is a list of titles (Data → data):
// on success the records and the rest of the reply; on failure empty, not to be read.
using KVRTitlesCompletion = std::function<void(bool success, const KVRTitleList &titles, const OptionalText &message)>;
// (success flag, records, message) of the requests whose reply is read straight into records
// (service/ReplyRecords.h): on success the records, the rest of the reply and where the reply's
// list stands in its text (ReplyListText); on failure empty, not to be read.
template <class Reply>
using KVRRecordsCompletion = std::function<void(bool success, const Reply &reply, const OptionalText &message)>;
using KVRHomeSectionsCompletion = KVRRecordsCompletion<KVRHomeSections>;
using KVRHomeAdsCompletion = KVRRecordsCompletion<KVRHomeAds>;
using KVRLinkItemsCompletion = KVRRecordsCompletion<KVRLinkItems>;
using KVRCategoriesCompletion = KVRRecordsCompletion<KVRCategories>;
using KVRWordsCompletion = KVRRecordsCompletion<KVRWords>;
using KVRLiveChannelsCompletion = KVRRecordsCompletion<KVRLiveChannels>;
using KVRNoticeCompletion = KVRRecordsCompletion<KVRNotice>;
using KVRTitleDetailCompletion = KVRRecordsCompletion<KVRTitleDetail>;
// (success flag, page text, message) of the plain page fetch; the page is absent on failure.
using KVRPageCompletion = std::function<void(bool success, const OptionalText &page, const OptionalText &message)>;

// The one client of the catalogue service. Every operation is called on the main
// thread, and every completion is called exactly once, on the main thread, never from
// inside the call that started the request.
class KVRNetInterface : public QObject
{
    Q_OBJECT
public:
    // The shared client; created (with its request manager) on the first call, which
    // must come on the main thread after the application object exists.
    static KVRNetInterface *startInterface();

    // Cancels every request of the shared request manager that is queued or running;
    // their completions report a failure.
    void cancelAll();
    // Seconds since 1970-01-01 00:00 UTC, truncated toward zero.
    static qint64 getCurrentDate();
    // The JSON value that the text's UTF-8 bytes hold; absent for absent text and for
    // any parse error.
    static std::optional<QJsonValue> dictionaryWithJsonString(const OptionalText &text);

    // The five endpoint senders. On success they report (true, reply, "请求成功").
    void postClassRequestDataWith(const KVRParameters &parameters, KVRCompletion block);
    void postRecommendRequestDataWith(const KVRParameters &parameters, KVRCompletion block);
    void postUserRequestDataWith(const KVRParameters &parameters, KVRCompletion block);
    void postOtherRequestDataWith(const KVRParameters &parameters, KVRCompletion block);
    void postTVLiveRequestDataWith(const KVRParameters &parameters, KVRCompletion block);

    // The plain page fetch (GET, no timeout of its own, eleven accepted content types).
    void getUrlWithUrl(const QString &url, KVRPageCompletion block);

    // The request operations of the kinds whose replies have no records of their own (and the
    // title detail and related titles, whose reply objects the benchmarks' plain peers read);
    // arguments as their KVRNetdata builders. Success gives (true, reply, no message); failure
    // (false, {}, message). The other kinds have only the operations further down.
    void getUserWithDevice(const QString &device, const QString &system, KVRCompletion block);
    void getGuessLikeWithUid(const QString &uid, const QString &videoId, const QString &system, KVRCompletion block);
    void getVideoDetailWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                               const QString &system, KVRCompletion block);
    void getWatchHistoryWithUid(const QString &uid, const QString &system, const QString &page, KVRCompletion block);
    void getScoreCollectWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                const QString &type, const QString &system, KVRCompletion block);
    void getIsCollectedWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                               const QString &system, KVRCompletion block);
    void getMoreHomeVideoWithUid(const QString &uid, const QString &system, const QString &page, KVRCompletion block);
    void getHotStarsWithUid(const QString &uid, const QString &system, const QString &page, KVRCompletion block);
    void getAdviceWithUid(const QString &uid, const QString &content, const QString &system, const QString &page,
                          KVRCompletion block);
    void getThirdVideoRequestWithUid(const QString &uid, const QString &id, const QString &url, const QString &step,
                                     const QString &data, const QString &system, KVRCompletion block);
    void getParseVideoUrlWithUid(const QString &uid, const QString &id, const QString &url, const QString &system,
                                 const QString &data, KVRCompletion block);
    void getTVLivePlayWithUid(const QString &uid, const QString &id, const QString &system, KVRCompletion block);

    // The requests whose reply is a list of titles, delivering records instead of the reply's
    // list; otherwise as the operations above.
    void getSearchWithUid(const QString &uid, const QString &key, const QString &type, const QString &videoType,
                          const QString &system, const QString &page, KVRTitlesCompletion block);
    void getGuessLikeWithUid(const QString &uid, const QString &videoId, const QString &system,
                             KVRTitlesCompletion block);
    void getCollectedVideoWithUid(const QString &uid, const QString &system, const QString &page,
                                  KVRTitlesCompletion block);
    void getMoreVideoWithUid(const QString &uid, const QString &type, const QString &system, const QString &page,
                             KVRTitlesCompletion block);
    void getVideoListWithUid(const QString &uid, const QString &page, const QString &videoType, const QString &order,
                             const QString &system, KVRTitlesCompletion block);
    void getClassVideoWithUid(const QString &uid, const QString &videoType, const QString &system, const QString &page,
                              KVRTitlesCompletion block);
    void getHotStarsVideoWithUid(const QString &uid, const QString &starId, const QString &system, const QString &page,
                                 KVRTitlesCompletion block);
    void getIntersectionWithUid(const QString &uid, const QString &id, const QString &system,
                                KVRTitlesCompletion block);

    // The requests whose reply has records of its own, delivering them instead of the reply
    // object (read straight from the text, no document tree); otherwise as the operations above.
    void getBannerWithUid(const QString &uid, const QString &system, KVRLinkItemsCompletion block);
    void getSpreadWithUid(const QString &uid, const QString &system, KVRLinkItemsCompletion block);
    void getSuggestSearchWithUid(const QString &uid, const QString &key, const QString &system, const QString &page,
                                 KVRWordsCompletion block);
    void getHotSearchWithUid(const QString &uid, const QString &system, KVRWordsCompletion block);
    void getHomeAdWithUid(const QString &uid, const QString &system, KVRHomeAdsCompletion block);
    void getHomeTypeWithUid(const QString &uid, const QString &system, KVRHomeSectionsCompletion block);
    void getVideoDetailWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                               const QString &system, KVRTitleDetailCompletion block);
    void getFirstChildTypeWithUid(const QString &uid, const QString &parentId, const QString &system,
                                  KVRCategoriesCompletion block);
    void getHotTypeWithUid(const QString &uid, const QString &system, KVRCategoriesCompletion block);
    void getClassWithUid(const QString &uid, const QString &system, KVRCategoriesCompletion block);
    void getNoticeWithUid(const QString &uid, const QString &system, KVRNoticeCompletion block);
    void getTVLiveWithUid(const QString &uid, const QString &system, KVRLiveChannelsCompletion block);
    void getTVLiveListWithUid(const QString &uid, const QString &id, const QString &system,
                              KVRLiveChannelsCompletion block);

    // Turns one accepted reply body into the completion's values (decrypt, parse, IsPost).
    static void deliverBody(const QByteArray &body, const KVRCompletion &block);
    // The same for a list of titles: decrypt, parse straight into records, IsPost.
    static void deliverTitleBody(const QByteArray &body, const KVRTitlesCompletion &block);
    // The same for a reply with records of its own, read by `read` (one of ReplyRecords' readings
    // of a text).
    template <class Reply>
    static void deliverRecordBody(const QByteArray &body, std::optional<Reply> (*read)(QByteArrayView),
                                  const KVRRecordsCompletion<Reply> &block);

private:
    explicit KVRNetInterface(QObject *parent = nullptr);
    void post(KVREndpoint endpoint, const KVRParameters &parameters, KVRCompletion block);
    // Sends a request; `accepted` gets an accepted reply's body, `failed` a transport failure.
    void send(KVREndpoint endpoint, const KVRParameters &parameters, std::function<void(const QByteArray &)> accepted,
              std::function<void(const OptionalText &)> failed);
    // Every request operation: the parameter set of the kind, sent to the kind's endpoint.
    void request(KVRRequestKind kind, std::initializer_list<QString> arguments, KVRCompletion block);
    void request(KVRRequestKind kind, std::initializer_list<QString> arguments, KVRTitlesCompletion block);
    template <class Reply>
    void request(KVRRequestKind kind, std::initializer_list<QString> arguments, KVRRecordsCompletion<Reply> block,
                 std::optional<Reply> (*read)(QByteArrayView));
    static KVRCompletion passOn(KVRCompletion block);

    components::HttpClient *m_manager;
};
