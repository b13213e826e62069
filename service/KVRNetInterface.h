#pragma once

#include "service/KVRNetdata.h"
#include "service/ReplyRecords.h"
#include "service/ReplyValue.h"
#include "service/TitleList.h"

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
using ReplyCompletion = std::function<void(bool success, const QJsonObject &reply, const OptionalText &message)>;
// (success flag, titles, message) of the requests whose reply is a list of titles (Data → data):
// on success the records and the rest of the reply; on failure empty, not to be read.
using TitlesCompletion = std::function<void(bool success, const TitleList &titles, const OptionalText &message)>;
// (success flag, records, message) of the requests whose reply is read straight into records
// (service/ReplyRecords.h): on success the records, the rest of the reply and where the reply's
// list stands in its text (ReplyListText); on failure empty, not to be read.
template <class Reply>
using RecordsCompletion = std::function<void(bool success, const Reply &reply, const OptionalText &message)>;
using HomeSectionsCompletion = RecordsCompletion<HomeSectionsReply>;
using HomeAdsCompletion = RecordsCompletion<HomeAdsReply>;
using LinkItemsCompletion = RecordsCompletion<LinkItemsReply>;
using CategoriesCompletion = RecordsCompletion<CategoriesReply>;
using WordsCompletion = RecordsCompletion<WordsReply>;
using LiveChannelsCompletion = RecordsCompletion<LiveChannelsReply>;
using NoticeCompletion = RecordsCompletion<NoticeReply>;
using TitleDetailCompletion = RecordsCompletion<TitleDetailReply>;
// (success flag, page text, message) of the plain page fetch; the page is absent on failure.
using PageCompletion = std::function<void(bool success, const OptionalText &page, const OptionalText &message)>;

// How a request operation hands on the reply: the whole reply object, the titles of a list, or
// the records that `Read` (one of ReplyRecords' readings of a text) reads from it. `deliver`
// turns an accepted body into the completion's values.
struct ReplyAsObject
{
    using Completion = ReplyCompletion;
};
struct ReplyAsTitles
{
    using Completion = TitlesCompletion;
    static void deliver(const QByteArray &body, const Completion &block);
};
template <class Reply, std::optional<Reply> (*Read)(QByteArrayView)> struct ReplyAsRecords
{
    using Completion = RecordsCompletion<Reply>;
    static void deliver(const QByteArray &body, const Completion &block);
};

class KVRNetInterface;

namespace request_detail {

template <std::size_t> using Argument = const QString &;

// One way to call a kind's operation: as many texts as its row has fields, and the completion of
// one way of handing on the reply.
template <RequestKind Kind, class Reply, class = std::make_index_sequence<requestKind(Kind).argumentCount>> class Call;
template <RequestKind Kind, class Reply, std::size_t... Position>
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

} // namespace request_detail

// The request operation of a kind: client->getSomethingWithUid(arguments..., completion), with
// one completion for each way of handing on the reply it offers.
template <RequestKind Kind, class... Replies> class RequestOperation : private request_detail::Call<Kind, Replies>...
{
public:
    explicit RequestOperation(KVRNetInterface *client)
        : request_detail::Call<Kind, Replies>(client)...
    {}
    using request_detail::Call<Kind, Replies>::operator()...;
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
    void postClassRequestDataWith(const RequestParameters &parameters, ReplyCompletion block);
    void postRecommendRequestDataWith(const RequestParameters &parameters, ReplyCompletion block);
    void postUserRequestDataWith(const RequestParameters &parameters, ReplyCompletion block);
    void postOtherRequestDataWith(const RequestParameters &parameters, ReplyCompletion block);
    void postTVLiveRequestDataWith(const RequestParameters &parameters, ReplyCompletion block);

    // The plain page fetch (GET, no timeout of its own, eleven accepted content types).
    void getUrlWithUrl(const QString &url, PageCompletion block);

    // The request operations, one for each kind of the table of request kinds, in its order: each
    // is called with the kind's arguments, in the order of its row's fields, and a completion, and
    // hands on the reply as its ReplyAs... says: the whole reply object (ReplyCompletion; the title
    // detail and the related titles have it too, for the benchmarks' plain peers), the titles of
    // a list (TitlesCompletion), or the records the reply holds (read straight from the text,
    // no document tree). Success gives (true, reply, no message); failure (false, empty, message).
    RequestOperation<RequestKind::UserWithDevice, ReplyAsObject> getUserWithDevice {this};
    RequestOperation<RequestKind::Banner, ReplyAsRecords<LinkItemsReply, &ReplyRecords::linkItems>> getBannerWithUid {
        this};
    RequestOperation<RequestKind::Spread, ReplyAsRecords<LinkItemsReply, &ReplyRecords::linkItems>> getSpreadWithUid {
        this};
    RequestOperation<RequestKind::SuggestSearch, ReplyAsRecords<WordsReply, &ReplyRecords::words>>
        getSuggestSearchWithUid {this};
    RequestOperation<RequestKind::Search, ReplyAsTitles> getSearchWithUid {this};
    RequestOperation<RequestKind::HotSearch, ReplyAsRecords<WordsReply, &ReplyRecords::words>> getHotSearchWithUid {
        this};
    RequestOperation<RequestKind::GuessLike, ReplyAsObject, ReplyAsTitles> getGuessLikeWithUid {this};
    RequestOperation<RequestKind::CollectedVideo, ReplyAsTitles> getCollectedVideoWithUid {this};
    RequestOperation<RequestKind::WatchHistory, ReplyAsObject> getWatchHistoryWithUid {this};
    RequestOperation<RequestKind::ScoreCollect, ReplyAsObject> getScoreCollectWithUid {this};
    RequestOperation<RequestKind::IsCollected, ReplyAsObject> getIsCollectedWithUid {this};
    RequestOperation<RequestKind::HomeAd, ReplyAsRecords<HomeAdsReply, &ReplyRecords::homeAds>> getHomeAdWithUid {this};
    RequestOperation<RequestKind::HomeType, ReplyAsRecords<HomeSectionsReply, &ReplyRecords::homeSections>>
        getHomeTypeWithUid {this};
    RequestOperation<RequestKind::MoreVideo, ReplyAsTitles> getMoreVideoWithUid {this};
    RequestOperation<RequestKind::MoreHomeVideo, ReplyAsObject> getMoreHomeVideoWithUid {this};
    RequestOperation<RequestKind::VideoDetail, ReplyAsObject,
                     ReplyAsRecords<TitleDetailReply, &ReplyRecords::titleDetail>>
        getVideoDetailWithUid {this};
    RequestOperation<RequestKind::FirstChildType, ReplyAsRecords<CategoriesReply, &ReplyRecords::categories>>
        getFirstChildTypeWithUid {this};
    RequestOperation<RequestKind::HotType, ReplyAsRecords<CategoriesReply, &ReplyRecords::hotTypes>> getHotTypeWithUid {
        this};
    RequestOperation<RequestKind::VideoList, ReplyAsTitles> getVideoListWithUid {this};
    RequestOperation<RequestKind::Class, ReplyAsRecords<CategoriesReply, &ReplyRecords::categories>> getClassWithUid {
        this};
    RequestOperation<RequestKind::ClassVideo, ReplyAsTitles> getClassVideoWithUid {this};
    RequestOperation<RequestKind::HotStars, ReplyAsObject> getHotStarsWithUid {this};
    RequestOperation<RequestKind::HotStarsVideo, ReplyAsTitles> getHotStarsVideoWithUid {this};
    RequestOperation<RequestKind::Advice, ReplyAsObject> getAdviceWithUid {this};
    RequestOperation<RequestKind::Notice, ReplyAsRecords<NoticeReply, &ReplyRecords::notice>> getNoticeWithUid {this};
    RequestOperation<RequestKind::ThirdVideoRequest, ReplyAsObject> getThirdVideoRequestWithUid {this};
    RequestOperation<RequestKind::ParseVideoUrl, ReplyAsObject> getParseVideoUrlWithUid {this};
    RequestOperation<RequestKind::TVLive, ReplyAsRecords<LiveChannelsReply, &ReplyRecords::liveChannels>>
        getTVLiveWithUid {this};
    RequestOperation<RequestKind::TVLiveList, ReplyAsRecords<LiveChannelsReply, &ReplyRecords::liveChannels>>
        getTVLiveListWithUid {this};
    RequestOperation<RequestKind::TVLivePlay, ReplyAsObject,
                     ReplyAsRecords<LiveChannelDetailReply, &ReplyRecords::liveChannelDetail>>
        getTVLivePlayWithUid {this};
    RequestOperation<RequestKind::Intersection, ReplyAsTitles> getIntersectionWithUid {this};

    // Turns one accepted reply body into the completion's values (decrypt, parse, IsPost).
    static void deliverBody(const QByteArray &body, const ReplyCompletion &block);
    // The same for a list of titles: decrypt, parse straight into records, IsPost.
    static void deliverTitleBody(const QByteArray &body, const TitlesCompletion &block);
    // The same for a reply with records of its own, read by `read` (one of ReplyRecords' readings
    // of a text).
    template <class Reply>
    static void deliverRecordBody(const QByteArray &body, std::optional<Reply> (*read)(QByteArrayView),
                                  const RecordsCompletion<Reply> &block);

private:
    template <RequestKind, class, class> friend class request_detail::Call;

    explicit KVRNetInterface(QObject *parent = nullptr);
    void post(Endpoint endpoint, const RequestParameters &parameters, ReplyCompletion block);
    // Sends a request; `accepted` gets an accepted reply's body, `failed` a transport failure.
    void send(Endpoint endpoint, const RequestParameters &parameters, std::function<void(const QByteArray &)> accepted,
              std::function<void(const OptionalText &)> failed);
    // Every request operation: the parameter set of the kind, sent to the kind's endpoint.
    void request(RequestKind kind, std::span<const QString> arguments, ReplyCompletion block);
    // The same for a completion that takes titles or records: `deliver` reads them from an
    // accepted body. As passOn: success passes no message on; a failure gives empty values.
    template <class Values>
    void request(RequestKind kind, std::span<const QString> arguments, RecordsCompletion<Values> block,
                 void (*deliver)(const QByteArray &, const RecordsCompletion<Values> &));
    static ReplyCompletion passOn(ReplyCompletion block);

    components::HttpClient *m_manager;
};

template <class Values>
void KVRNetInterface::request(RequestKind kind, std::span<const QString> arguments, RecordsCompletion<Values> block,
                              void (*deliver)(const QByteArray &, const RecordsCompletion<Values> &))
{
    const RequestParameters parameters = KVRNetdata::parametersOf(kind, arguments);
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

inline void ReplyAsTitles::deliver(const QByteArray &body, const Completion &block)
{
    KVRNetInterface::deliverTitleBody(body, block);
}

template <class Reply, std::optional<Reply> (*Read)(QByteArrayView)>
void ReplyAsRecords<Reply, Read>::deliver(const QByteArray &body, const Completion &block)
{
    KVRNetInterface::deliverRecordBody<Reply>(body, Read, block);
}

template <RequestKind Kind, class Reply, std::size_t... Position>
void request_detail::Call<Kind, Reply, std::index_sequence<Position...>>::operator()(
    Argument<Position>... arguments, typename Reply::Completion block) const
{
    const QString texts[] = {arguments...};
    if constexpr (requires { &Reply::deliver; })
        m_client->request(Kind, texts, std::move(block), &Reply::deliver);
    else
        m_client->request(Kind, texts, std::move(block));
}
