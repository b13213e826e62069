#include "service/KVRNetInterface.h"

#include "service/NSStringKVR.h"
#include "service/ServiceConfig.h"

#include "components/http/HttpClient.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kRequestTimeout {10000};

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
{}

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

void KVRNetInterface::deliverBody(const QByteArray &body, const KVRCompletion &block)
{
    // Same outcome as dictionaryWithJsonString(decrypt(body)): bytes that are not UTF-8
    // fail the parse just as an absent text would, without two conversions of the body.
    const std::optional<QJsonValue> parsed = jsonValueOf(NSStringKVR::decryptBytes(body));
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

void KVRNetInterface::post(const char *endpoint, const KVRParameters &parameters, KVRCompletion block)
{
    const QUrl url(ServiceConfig::baseAddress() + QStringLiteral("/TundraStage/API/") + QLatin1String(endpoint));
    components::HttpClient::Options options;
    options.acceptableContentTypes = {QStringLiteral("text/plain")};
    options.timeout = kRequestTimeout;
    m_manager->postForm(url, parameters, options, [block = std::move(block)](const components::HttpResponse &response) {
        if (!block)
            return;
        if (!response.ok) {
            block(false, QJsonObject(), response.errorString);
            return;
        }
        deliverBody(response.body, block);
    });
}

void KVRNetInterface::postClassRequestDataWith(const KVRParameters &parameters, KVRCompletion block)
{
    post("class", parameters, std::move(block));
}

void KVRNetInterface::postRecommendRequestDataWith(const KVRParameters &parameters, KVRCompletion block)
{
    post("recommend", parameters, std::move(block));
}

void KVRNetInterface::postUserRequestDataWith(const KVRParameters &parameters, KVRCompletion block)
{
    post("user", parameters, std::move(block));
}

void KVRNetInterface::postOtherRequestDataWith(const KVRParameters &parameters, KVRCompletion block)
{
    post("other", parameters, std::move(block));
}

void KVRNetInterface::postTVLiveRequestDataWith(const KVRParameters &parameters, KVRCompletion block)
{
    post("zhibo", parameters, std::move(block));
}

void KVRNetInterface::geturlWithUrl(const QString &url, KVRPageCompletion block)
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

KVRCompletion KVRNetInterface::passOn(KVRCompletion block)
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

void KVRNetInterface::getUserWithDevice(const QString &device, const QString &system, KVRCompletion block)
{
    postUserRequestDataWith(KVRNetdata::userWithDevice(device, system), passOn(std::move(block)));
}

void KVRNetInterface::getBannerWithUid(const QString &uid, const QString &system, KVRCompletion block)
{
    postUserRequestDataWith(KVRNetdata::BannerWithUid(uid, system), passOn(std::move(block)));
}

void KVRNetInterface::getSpreadWithUid(const QString &uid, const QString &system, KVRCompletion block)
{
    postRecommendRequestDataWith(KVRNetdata::SpreadWithUid(uid, system), passOn(std::move(block)));
}

void KVRNetInterface::getSuggestSearchWithUid(const QString &uid, const QString &key, const QString &system,
                                              const QString &page, KVRCompletion block)
{
    postUserRequestDataWith(KVRNetdata::suggestSearchWithUid(uid, key, system, page), passOn(std::move(block)));
}

void KVRNetInterface::getSerachWithUid(const QString &uid, const QString &key, const QString &type,
                                       const QString &videoType, const QString &system, const QString &page,
                                       KVRCompletion block)
{
    postUserRequestDataWith(KVRNetdata::serachWithUid(uid, key, type, videoType, system, page),
                            passOn(std::move(block)));
}

void KVRNetInterface::getHotSerachWithUid(const QString &uid, const QString &system, KVRCompletion block)
{
    postUserRequestDataWith(KVRNetdata::HotSerachWithUid(uid, system), passOn(std::move(block)));
}

void KVRNetInterface::getGuessLikeWithUid(const QString &uid, const QString &videoId, const QString &system,
                                          KVRCompletion block)
{
    postUserRequestDataWith(KVRNetdata::guessLikeWithUid(uid, videoId, system), passOn(std::move(block)));
}

void KVRNetInterface::getCollectedVideoWithUid(const QString &uid, const QString &system, const QString &page,
                                               KVRCompletion block)
{
    postUserRequestDataWith(KVRNetdata::CollectedVideoWithUid(uid, system, page), passOn(std::move(block)));
}

void KVRNetInterface::getWatchHistoryWithUid(const QString &uid, const QString &system, const QString &page,
                                             KVRCompletion block)
{
    postUserRequestDataWith(KVRNetdata::WatchHistoryWithUid(uid, system, page), passOn(std::move(block)));
}

void KVRNetInterface::getScoreCollectWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                             const QString &type, const QString &system, KVRCompletion block)
{
    postUserRequestDataWith(KVRNetdata::getScoreCollectWithUid(uid, videoId, thirdType, type, system),
                            passOn(std::move(block)));
}

void KVRNetInterface::getIsCollectedWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                            const QString &system, KVRCompletion block)
{
    postRecommendRequestDataWith(KVRNetdata::getIsCollectedWithUid(uid, videoId, thirdType, system),
                                 passOn(std::move(block)));
}

void KVRNetInterface::getHomeAdWithUid(const QString &uid, const QString &system, KVRCompletion block)
{
    postRecommendRequestDataWith(KVRNetdata::HomeAdWithUid(uid, system), passOn(std::move(block)));
}

void KVRNetInterface::getHomeTypeWithUid(const QString &uid, const QString &system, KVRCompletion block)
{
    postRecommendRequestDataWith(KVRNetdata::HomeTypeWithUid(uid, system), passOn(std::move(block)));
}

void KVRNetInterface::getMoreVideoWithUid(const QString &uid, const QString &type, const QString &system,
                                          const QString &page, KVRCompletion block)
{
    postRecommendRequestDataWith(KVRNetdata::MoreVideoWithUid(uid, type, system, page), passOn(std::move(block)));
}

void KVRNetInterface::getMoreHomeVideoWithUid(const QString &uid, const QString &system, const QString &page,
                                              KVRCompletion block)
{
    postRecommendRequestDataWith(KVRNetdata::MoreHomeVideoWithUid(uid, system, page), passOn(std::move(block)));
}

void KVRNetInterface::getVoideoDetailWithUid(const QString &uid, const QString &videoId, const QString &thirdType,
                                             const QString &system, KVRCompletion block)
{
    postRecommendRequestDataWith(KVRNetdata::VoideoDetailWithUid(uid, videoId, thirdType, system),
                                 passOn(std::move(block)));
}

void KVRNetInterface::getFirstChildTypeWithUid(const QString &uid, const QString &parentId, const QString &system,
                                               KVRCompletion block)
{
    postClassRequestDataWith(KVRNetdata::FirstChildType(uid, parentId, system), passOn(std::move(block)));
}

void KVRNetInterface::getHotTypeWithUid(const QString &uid, const QString &system, KVRCompletion block)
{
    postClassRequestDataWith(KVRNetdata::HotType(uid, system), passOn(std::move(block)));
}

void KVRNetInterface::getVideoListWithUid(const QString &uid, const QString &page, const QString &videoType,
                                          const QString &order, const QString &system, KVRCompletion block)
{
    postClassRequestDataWith(KVRNetdata::VideoList(uid, page, videoType, order, system), passOn(std::move(block)));
}

void KVRNetInterface::getClassWithUid(const QString &uid, const QString &system, KVRCompletion block)
{
    postClassRequestDataWith(KVRNetdata::ClassWithUid(uid, system), passOn(std::move(block)));
}

void KVRNetInterface::getClassVideoWithUid(const QString &uid, const QString &videoType, const QString &system,
                                           const QString &page, KVRCompletion block)
{
    postClassRequestDataWith(KVRNetdata::ClassVideoWithUid(uid, videoType, system, page), passOn(std::move(block)));
}

void KVRNetInterface::getHotStarsWithUid(const QString &uid, const QString &system, const QString &page,
                                         KVRCompletion block)
{
    postClassRequestDataWith(KVRNetdata::HotStarsWithUid(uid, system, page), passOn(std::move(block)));
}

void KVRNetInterface::getHotStarsVideoWithUid(const QString &uid, const QString &starId, const QString &system,
                                              const QString &page, KVRCompletion block)
{
    postClassRequestDataWith(KVRNetdata::HotStarsVideoWithUid(uid, starId, system, page), passOn(std::move(block)));
}

void KVRNetInterface::getadviceWithUid(const QString &uid, const QString &content, const QString &system,
                                       const QString &page, KVRCompletion block)
{
    postOtherRequestDataWith(KVRNetdata::adviceWithUid(uid, content, system, page), passOn(std::move(block)));
}

void KVRNetInterface::getNoticeWithUid(const QString &uid, const QString &system, KVRCompletion block)
{
    postOtherRequestDataWith(KVRNetdata::NoticeWithUid(uid, system), passOn(std::move(block)));
}

void KVRNetInterface::getThirdVideoRequestWithUid(const QString &uid, const QString &id, const QString &url,
                                                  const QString &step, const QString &data, const QString &system,
                                                  KVRCompletion block)
{
    postOtherRequestDataWith(KVRNetdata::ThirdVideoRequestWithUid(uid, id, url, step, data, system),
                             passOn(std::move(block)));
}

void KVRNetInterface::getparseVideoUrlWithUid(const QString &uid, const QString &id, const QString &url,
                                              const QString &system, const QString &data, KVRCompletion block)
{
    postOtherRequestDataWith(KVRNetdata::parseVideoUrlWithUid(uid, id, url, system, data), passOn(std::move(block)));
}

void KVRNetInterface::getTVLiveWithUid(const QString &uid, const QString &system, KVRCompletion block)
{
    postTVLiveRequestDataWith(KVRNetdata::TVLiveWithUid(uid, system), passOn(std::move(block)));
}

void KVRNetInterface::getTVLiveListWithUid(const QString &uid, const QString &id, const QString &system,
                                           KVRCompletion block)
{
    postTVLiveRequestDataWith(KVRNetdata::TVLiveListWithUid(uid, id, system), passOn(std::move(block)));
}

void KVRNetInterface::getTVLivePlayWithUid(const QString &uid, const QString &id, const QString &system,
                                           KVRCompletion block)
{
    postTVLiveRequestDataWith(KVRNetdata::TVLivePlayWithUid(uid, id, system), passOn(std::move(block)));
}

void KVRNetInterface::getIntersectionWithUid(const QString &uid, const QString &id, const QString &system,
                                             KVRCompletion block)
{
    postOtherRequestDataWith(KVRNetdata::IntersectionWithUid(uid, id, system), passOn(std::move(block)));
}
