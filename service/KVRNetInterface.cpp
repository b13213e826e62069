#include "service/KVRNetInterface.h"

#include "service/ServiceConfig.h"
#include "service/TextUtilities.h"

#include "components/http/HttpClient.h"
#include "platform/foundation/FirstPaint.h"
#include "platform/foundation/Timeline.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QThreadPool>
#include <QUrl>

#include <chrono>

namespace {

const QString &successMessage()
{
    static const QString message = QStringLiteral("请求成功");
    return message;
}

} // namespace

KVRNetInterface *KVRNetInterface::startInterface()
{
    // Never released: the client serves the whole life of the process.
    static KVRNetInterface *shared = new KVRNetInterface;
    return shared;
}

KVRNetInterface::KVRNetInterface(QObject *parent)
    : QObject(parent)
    , m_manager(new components::HttpClient(this))
{
    // The first decryption sets up the cipher (the crypto library is opened and relocated,
    // milliseconds). It happens off the main thread once the first frame is
    // drawn, while the first requests are out, rather than when their replies arrive, and
    // without taking the start's processor time or the loader's lock from that frame. A reply
    // that comes sooner sets the cipher up itself, on its own worker.
    platform::afterFirstPaint(
        this, [] { QThreadPool::globalInstance()->start([] { TextUtilities::decryptBytes(QByteArray()); }); });
}

void KVRNetInterface::cancelAll()
{
    m_manager->cancelAll();
}

qint64 KVRNetInterface::getCurrentDate()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000;
}

namespace {

std::optional<QJsonValue> jsonValueOf(const QByteArray &utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isObject())
        return QJsonValue(document.object());
    if (document.isArray())
        return QJsonValue(document.array());
    return std::nullopt;
}

} // namespace

std::optional<QJsonValue> KVRNetInterface::dictionaryWithJsonString(const OptionalText &text)
{
    if (!text)
        return std::nullopt;
    return jsonValueOf(text->toUtf8());
}

void KVRNetInterface::deliverBody(const QByteArray &body, const ReplyCompletion &block)
{
    // Same outcome as dictionaryWithJsonString(decrypt(body)): bytes that are not UTF-8
    // fail the parse just as an absent text would, without two conversions of the body.
    const std::optional<QJsonValue> parsed = jsonValueOf(TextUtilities::decryptBytes(body));
    platform::Timeline::mark("decoded");
    if (parsed && parsed->isObject()) {
        QJsonObject reply = parsed->toObject();
        if (ReplyValue::boolValue(reply.value(QLatin1String("IsPost")))) {
            block(true, reply, successMessage());
            return;
        }
        block(false, QJsonObject(), ReplyValue::text(reply.value(QLatin1String("Error"))));
        return;
    }
    block(false, QJsonObject(), std::nullopt);
}

void KVRNetInterface::deliverTitleBody(const QByteArray &body, const TitlesCompletion &block)
{
    std::optional<TitleList> parsed = TitleList::fromJson(TextUtilities::decryptBytes(body));
    platform::Timeline::mark("decoded");
    if (parsed) {
        if (ReplyValue::boolValue(parsed->reply.value(QLatin1String("IsPost")))) {
            block(true, *parsed, successMessage());
            return;
        }
        block(false, TitleList(), ReplyValue::text(parsed->reply.value(QLatin1String("Error"))));
        return;
    }
    block(false, TitleList(), std::nullopt);
}

template <class Reply>
void KVRNetInterface::deliverRecordBody(const QByteArray &body, std::optional<Reply> (*read)(QByteArrayView),
                                        const RecordsCompletion<Reply> &block)
{
    const QByteArray text = TextUtilities::decryptBytes(body);
    std::optional<Reply> parsed = read(text);
    platform::Timeline::mark("decoded");
    if (parsed) {
        if (ReplyValue::boolValue(parsed->reply.value(QLatin1String("IsPost")))) {
            if (parsed->list.size)
                parsed->list.reply = text; // shared, not copied
            block(true, *parsed, successMessage());
            return;
        }
        block(false, Reply(), ReplyValue::text(parsed->reply.value(QLatin1String("Error"))));
        return;
    }
    block(false, Reply(), std::nullopt);
}

template void KVRNetInterface::deliverRecordBody(const QByteArray &,
                                                 std::optional<HomeSectionsReply> (*)(QByteArrayView),
                                                 const RecordsCompletion<HomeSectionsReply> &);
template void KVRNetInterface::deliverRecordBody(const QByteArray &, std::optional<HomeAdsReply> (*)(QByteArrayView),
                                                 const RecordsCompletion<HomeAdsReply> &);
template void KVRNetInterface::deliverRecordBody(const QByteArray &, std::optional<LinkItemsReply> (*)(QByteArrayView),
                                                 const RecordsCompletion<LinkItemsReply> &);
template void KVRNetInterface::deliverRecordBody(const QByteArray &, std::optional<CategoriesReply> (*)(QByteArrayView),
                                                 const RecordsCompletion<CategoriesReply> &);
template void KVRNetInterface::deliverRecordBody(const QByteArray &, std::optional<WordsReply> (*)(QByteArrayView),
                                                 const RecordsCompletion<WordsReply> &);
template void KVRNetInterface::deliverRecordBody(const QByteArray &,
                                                 std::optional<LiveChannelsReply> (*)(QByteArrayView),
                                                 const RecordsCompletion<LiveChannelsReply> &);
template void KVRNetInterface::deliverRecordBody(const QByteArray &,
                                                 std::optional<LiveChannelDetailReply> (*)(QByteArrayView),
                                                 const RecordsCompletion<LiveChannelDetailReply> &);
template void KVRNetInterface::deliverRecordBody(const QByteArray &, std::optional<NoticeReply> (*)(QByteArrayView),
                                                 const RecordsCompletion<NoticeReply> &);
template void KVRNetInterface::deliverRecordBody(const QByteArray &,
                                                 std::optional<TitleDetailReply> (*)(QByteArrayView),
                                                 const RecordsCompletion<TitleDetailReply> &);

void KVRNetInterface::send(Endpoint endpoint, const RequestParameters &parameters,
                           std::function<void(const QByteArray &)> accepted,
                           std::function<void(const OptionalText &)> failed)
{
    const QUrl url(ServiceConfig::baseAddress() + QStringLiteral("/TundraStage/API/")
                   + QLatin1String(endpointPath(endpoint)));
    components::HttpClient::Options options;
    options.acceptableContentTypes = {QStringLiteral("text/plain")};
    options.timeout = ServiceConfig::requestTimeout();
    // The start-up timeline names each request by its method.
    const QByteArray what
        = platform::Timeline::enabled() ? parameters.value(QStringLiteral("Method")).toUtf8() : QByteArray();
    platform::Timeline::mark("sent", what);
    m_manager->postForm(
        url, parameters, options,
        [accepted = std::move(accepted), failed = std::move(failed), what](const components::HttpResponse &response) {
            platform::Timeline::mark("answered", what);
            if (response.ok)
                accepted(response.body);
            else
                failed(response.errorString);
        });
}

void KVRNetInterface::post(Endpoint endpoint, const RequestParameters &parameters, ReplyCompletion block)
{
    if (!block) {
        send(
            endpoint, parameters, [](const QByteArray &) {}, [](const OptionalText &) {});
        return;
    }
    send(
        endpoint, parameters, [block](const QByteArray &body) { deliverBody(body, block); },
        [block](const OptionalText &message) { block(false, QJsonObject(), message); });
}

void KVRNetInterface::postClassRequestDataWith(const RequestParameters &parameters, ReplyCompletion block)
{
    post(Endpoint::Class, parameters, std::move(block));
}

void KVRNetInterface::postRecommendRequestDataWith(const RequestParameters &parameters, ReplyCompletion block)
{
    post(Endpoint::Recommend, parameters, std::move(block));
}

void KVRNetInterface::postUserRequestDataWith(const RequestParameters &parameters, ReplyCompletion block)
{
    post(Endpoint::User, parameters, std::move(block));
}

void KVRNetInterface::postOtherRequestDataWith(const RequestParameters &parameters, ReplyCompletion block)
{
    post(Endpoint::Other, parameters, std::move(block));
}

void KVRNetInterface::postTVLiveRequestDataWith(const RequestParameters &parameters, ReplyCompletion block)
{
    post(Endpoint::TVLive, parameters, std::move(block));
}

void KVRNetInterface::getUrlWithUrl(const QString &url, PageCompletion block)
{
    // Each page fetch has a request manager of its own, released once it has answered.
    auto *manager = new components::HttpClient(this);
    components::HttpClient::Options options;
    options.acceptableContentTypes = {QStringLiteral("text/html"),     QStringLiteral("application/json"),
                                      QStringLiteral("text/plain"),    QStringLiteral("text/xml"),
                                      QStringLiteral("text/h323"),     QStringLiteral("text/asa"),
                                      QStringLiteral("text/asp"),      QStringLiteral("text/css"),
                                      QStringLiteral("text/x-ms-odc"), QStringLiteral("text/vnd.rn-realtext"),
                                      QStringLiteral("text/x-vcard")};
    manager->get(QUrl(url), options, [manager, block = std::move(block)](const components::HttpResponse &response) {
        manager->deleteLater();
        if (!block)
            return;
        if (!response.ok) {
            block(false, std::nullopt, response.errorString);
            return;
        }
        block(true, QString::fromUtf8(response.body), successMessage());
    });
}

void KVRNetInterface::request(RequestKind kind, std::span<const QString> arguments, ReplyCompletion block)
{
    // The kind's builder and sender, both from its row of the table of request kinds.
    post(requestKind(kind).endpoint, KVRNetdata::parametersOf(kind, arguments), passOn(std::move(block)));
}

ReplyCompletion KVRNetInterface::passOn(ReplyCompletion block)
{
    return [block = std::move(block)](bool success, const QJsonObject &reply, const OptionalText &message) {
        if (!block)
            return;
        if (success)
            block(true, reply, std::nullopt);
        else
            block(false, QJsonObject(), message);
    };
}
