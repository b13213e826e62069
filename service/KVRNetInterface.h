#pragma once

#include "service/KVRNetdata.h"
#include "service/KVRTitleList.h"
#include "service/ReplyRecords.h"
#include "service/ReplyValue.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <utility>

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

// How a request operation hands on the reply: the whole reply object, the titles of a list, or
// the records that `Read` (one of ReplyRecords' readings of a text) reads from it. `deliver`
// turns an accepted body into the completion's values.
struct KVRReplyObject
{
    using Completion = KVRCompletion;
};
struct KVRReplyTitles
{
    using Completion = KVRTitlesCompletion;
    static void deliver(const QByteArray &body, const Completion &block);
};
template <class Reply, std::optional<Reply> (*Read)(QByteArrayView)> struct KVRReplyRecords
{
    using Completion = KVRRecordsCompletion<Reply>;
    static void deliver(const QByteArray &body, const Completion &block);
};

class KVRNetInterface;

namespace kvr_request_detail {

template <std::size_t> using Argument = const QString &;

// One way to call a kind's operation: as many texts as its row has fields, and the completion of
// one way of handing on the reply.
template <KVRRequestKind Kind, class Reply, class = std::make_index_sequence<requestKind(Kind).argumentCount>>
class Call;
template <KVRRequestKind Kind, class Reply, std::size_t... Position>
class Call<Kind, Reply, std::index_sequence<Position...>>
{
public:
    explicit Call(KVRNetInterface *client)
        : m_client(client)
    {}
    void operator()(Argument<Position>... arguments, typename Reply::Completion block) const;

private:
    KVRNetInterface *m_client;
};

} // namespace kvr_request_detail

// The request operation of a kind: client->getSomethingWithUid(arguments..., completion), with
// one completion for each way of handing on the reply it offers.
template <KVRRequestKind Kind, class... Replies>
class KVRRequestOperation : private kvr_request_detail::Call<Kind, Replies>...
{
public:
    explicit KVRRequestOperation(KVRNetInterface *client)
        : kvr_request_detail::Call<Kind, Replies>(client)...
    {}
    using kvr_request_detail::Call<Kind, Replies>::operator()...;
};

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

    // The request operations, one for each kind of the table of request kinds, in its order: each
    // is called with the kind's arguments, in the order of its row's fields, and a completion, and
    // hands on the reply as its KVRReply... says: the whole reply object (KVRCompletion; the title
    // detail and the related titles have it too, for the benchmarks' plain peers), the titles of
    // a list (KVRTitlesCompletion), or the records the reply holds (read straight from the text,
    // no document tree). Success gives (true, reply, no message); failure (false, empty, message).
    KVRRequestOperation<KVRRequestKind::UserWithDevice, KVRReplyObject> getUserWithDevice {this};
    KVRRequestOperation<KVRRequestKind::Banner, KVRReplyRecords<KVRLinkItems, &ReplyRecords::linkItems>>
        getBannerWithUid {this};
    KVRRequestOperation<KVRRequestKind::Spread, KVRReplyRecords<KVRLinkItems, &ReplyRecords::linkItems>>
        getSpreadWithUid {this};
    KVRRequestOperation<KVRRequestKind::SuggestSearch, KVRReplyRecords<KVRWords, &ReplyRecords::words>>
        getSuggestSearchWithUid {this};
    KVRRequestOperation<KVRRequestKind::Search, KVRReplyTitles> getSearchWithUid {this};
    KVRRequestOperation<KVRRequestKind::HotSearch, KVRReplyRecords<KVRWords, &ReplyRecords::words>>
        getHotSearchWithUid {this};
    KVRRequestOperation<KVRRequestKind::GuessLike, KVRReplyObject, KVRReplyTitles> getGuessLikeWithUid {this};
    KVRRequestOperation<KVRRequestKind::CollectedVideo, KVRReplyTitles> getCollectedVideoWithUid {this};
    KVRRequestOperation<KVRRequestKind::WatchHistory, KVRReplyObject> getWatchHistoryWithUid {this};
    KVRRequestOperation<KVRRequestKind::ScoreCollect, KVRReplyObject> getScoreCollectWithUid {this};
    KVRRequestOperation<KVRRequestKind::IsCollected, KVRReplyObject> getIsCollectedWithUid {this};
    KVRRequestOperation<KVRRequestKind::HomeAd, KVRReplyRecords<KVRHomeAds, &ReplyRecords::homeAds>> getHomeAdWithUid {
        this};
    KVRRequestOperation<KVRRequestKind::HomeType, KVRReplyRecords<KVRHomeSections, &ReplyRecords::homeSections>>
        getHomeTypeWithUid {this};
    KVRRequestOperation<KVRRequestKind::MoreVideo, KVRReplyTitles> getMoreVideoWithUid {this};
    KVRRequestOperation<KVRRequestKind::MoreHomeVideo, KVRReplyObject> getMoreHomeVideoWithUid {this};
    KVRRequestOperation<KVRRequestKind::VideoDetail, KVRReplyObject,
                        KVRReplyRecords<KVRTitleDetail, &ReplyRecords::titleDetail>>
        getVideoDetailWithUid {this};
    KVRRequestOperation<KVRRequestKind::FirstChildType, KVRReplyRecords<KVRCategories, &ReplyRecords::categories>>
        getFirstChildTypeWithUid {this};
    KVRRequestOperation<KVRRequestKind::HotType, KVRReplyRecords<KVRCategories, &ReplyRecords::hotTypes>>
        getHotTypeWithUid {this};
    KVRRequestOperation<KVRRequestKind::VideoList, KVRReplyTitles> getVideoListWithUid {this};
    KVRRequestOperation<KVRRequestKind::Class, KVRReplyRecords<KVRCategories, &ReplyRecords::categories>>
        getClassWithUid {this};
    KVRRequestOperation<KVRRequestKind::ClassVideo, KVRReplyTitles> getClassVideoWithUid {this};
    KVRRequestOperation<KVRRequestKind::HotStars, KVRReplyObject> getHotStarsWithUid {this};
    KVRRequestOperation<KVRRequestKind::HotStarsVideo, KVRReplyTitles> getHotStarsVideoWithUid {this};
    KVRRequestOperation<KVRRequestKind::Advice, KVRReplyObject> getAdviceWithUid {this};
    KVRRequestOperation<KVRRequestKind::Notice, KVRReplyRecords<KVRNotice, &ReplyRecords::notice>> getNoticeWithUid {
        this};
    KVRRequestOperation<KVRRequestKind::ThirdVideoRequest, KVRReplyObject> getThirdVideoRequestWithUid {this};
    KVRRequestOperation<KVRRequestKind::ParseVideoUrl, KVRReplyObject> getParseVideoUrlWithUid {this};
    KVRRequestOperation<KVRRequestKind::TVLive, KVRReplyRecords<KVRLiveChannels, &ReplyRecords::liveChannels>>
        getTVLiveWithUid {this};
    KVRRequestOperation<KVRRequestKind::TVLiveList, KVRReplyRecords<KVRLiveChannels, &ReplyRecords::liveChannels>>
        getTVLiveListWithUid {this};
    KVRRequestOperation<KVRRequestKind::TVLivePlay, KVRReplyObject,
                        KVRReplyRecords<LiveChannelDetailReply, &ReplyRecords::liveChannelDetail>>
        getTVLivePlayWithUid {this};
    KVRRequestOperation<KVRRequestKind::Intersection, KVRReplyTitles> getIntersectionWithUid {this};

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
    template <KVRRequestKind, class, class> friend class kvr_request_detail::Call;

    explicit KVRNetInterface(QObject *parent = nullptr);
    void post(KVREndpoint endpoint, const KVRParameters &parameters, KVRCompletion block);
    // Sends a request; `accepted` gets an accepted reply's body, `failed` a transport failure.
    void send(KVREndpoint endpoint, const KVRParameters &parameters, std::function<void(const QByteArray &)> accepted,
              std::function<void(const OptionalText &)> failed);
    // Every request operation: the parameter set of the kind, sent to the kind's endpoint.
    void request(KVRRequestKind kind, std::span<const QString> arguments, KVRCompletion block);
    // The same for a completion that takes titles or records: `deliver` reads them from an
    // accepted body. As passOn: success passes no message on; a failure gives empty values.
    template <class Values>
    void request(KVRRequestKind kind, std::span<const QString> arguments, KVRRecordsCompletion<Values> block,
                 void (*deliver)(const QByteArray &, const KVRRecordsCompletion<Values> &));
    static KVRCompletion passOn(KVRCompletion block);

    components::HttpClient *m_manager;
};

template <class Values>
void KVRNetInterface::request(KVRRequestKind kind, std::span<const QString> arguments,
                              KVRRecordsCompletion<Values> block,
                              void (*deliver)(const QByteArray &, const KVRRecordsCompletion<Values> &))
{
    const KVRParameters parameters = KVRNetdata::parametersOf(kind, arguments);
    if (!block) {
        send(
            requestKind(kind).endpoint, parameters, [](const QByteArray &) {}, [](const OptionalText &) {});
        return;
    }
    send(
        requestKind(kind).endpoint, parameters,
        [block, deliver](const QByteArray &body) {
            deliver(body, [&block](bool success, const Values &values, const OptionalText &message) {
                block(success, values, success ? std::nullopt : message);
            });
        },
        [block](const OptionalText &message) { block(false, Values(), message); });
}

inline void KVRReplyTitles::deliver(const QByteArray &body, const Completion &block)
{
    KVRNetInterface::deliverTitleBody(body, block);
}

template <class Reply, std::optional<Reply> (*Read)(QByteArrayView)>
void KVRReplyRecords<Reply, Read>::deliver(const QByteArray &body, const Completion &block)
{
    KVRNetInterface::deliverRecordBody<Reply>(body, Read, block);
}

template <KVRRequestKind Kind, class Reply, std::size_t... Position>
void kvr_request_detail::Call<Kind, Reply, std::index_sequence<Position...>>::operator()(
    Argument<Position>... arguments, typename Reply::Completion block) const
{
    const QString texts[] = {arguments...};
    if constexpr (requires { &Reply::deliver; })
        m_client->request(Kind, texts, std::move(block), &Reply::deliver);
    else
        m_client->request(Kind, texts, std::move(block));
}
