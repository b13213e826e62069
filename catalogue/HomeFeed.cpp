#include "catalogue/HomeFeed.h"

#include "catalogue/KVRCacheArchive.h"

#include "shell/KVRReplyGuard.h"

#include "service/AppSettings.h"
#include "service/KVRSharedManager.h"
#include "service/TextUtilities.h"

#include "platform/ui/Scheduler.h"

namespace {

constexpr const char *kSystem = "1";

QJsonArray replyList(const QJsonObject &reply)
{
    return ReplyValue::listAt(ReplyValue::objectAt(reply, "Data"), "data");
}

QString uid()
{
    return KVRSharedManager::startManger()->Uid().value_or(QString());
}

QString system()
{
    return QString::fromLatin1(kSystem);
}

void archive(const char *name, const QJsonArray &list)
{
    KVRCacheArchive::writeInBackground(QString::fromLatin1(name), list);
}

} // namespace

HomeFeed::HomeFeed(QObject *parent)
    : QObject(parent)
{}

HomeFeed::~HomeFeed() = default;

void HomeFeed::restore()
{
    KVRSharedManager::startManger()->setUid(AppSettings::text(SettingsKey::uid));
    if (const auto words = KVRCacheArchive::readArray(QString::fromLatin1(HomeScreenModel::kHotWordsArchive))) {
        m_hotWords = homeWordsOf(*words);
        emit hotWordsChanged();
    }
    if (const auto ads = KVRCacheArchive::readArray(QString::fromLatin1(HomeScreenModel::kAdsArchive))) {
        m_ads = homeAdsOf(*ads);
        emit adsChanged();
    }
    if (const auto sections = KVRCacheArchive::readArray(QString::fromLatin1(HomeScreenModel::kSectionsArchive))) {
        m_sections = homeSectionsOf(*sections);
        emit sectionsChanged();
    }
}

void HomeFeed::refresh()
{
    const quint64 chain = ++m_chain;
    KVRSharedManager::startManger()->setUid(AppSettings::text(SettingsKey::uid));
    KVRNetInterface::startInterface()->getUserWithDevice(
        TextUtilities::DeviceIdentifier().value_or(QString()), system(),
        shell::guardedReply<QJsonObject>(
            this,
            [this, chain](const QJsonObject &reply) {
                if (chain != m_chain)
                    return;
                const QJsonObject data = ReplyValue::objectAt(reply, "Data");
                KVRSharedManager::startManger()->setUid(ReplyValue::textAt(data, "Uid"));
                // The five requests need only the id; the settings reach the disk right after
                // they went out, so that the network does not wait for the disk.
                platform::Scheduler::shared().runOnMain([data] { AppSettings::storeStartupSettings(data); });
                m_awaited = kHomeRequests;
                requestAds(chain);
                requestSections(chain);
                requestHotWords(chain);
                requestNotice(chain);
                requestPromotions(chain);
                emit chainStarted(ReplyValue::textAt(data, "IOSDownLoad") != QStringLiteral("0"));
            },
            [this, chain](const QString &message) {
                if (chain != m_chain)
                    return;
                emit failed(message);
                emit refreshEnded();
            }));
}

KVRCompletion HomeFeed::homeAnswer(quint64 chain, const char *method, std::function<void(const QJsonObject &)> done,
                                   bool reportFailure)
{
    auto handle = shell::guardedReply<QJsonObject>(this, std::move(done),
                                                   [this](const QString &message) { emit failed(message); });
    return [this, self = QPointer<HomeFeed>(this), chain, method, handle,
            reportFailure](bool success, const QJsonObject &reply, const OptionalText &message) {
        if (!self || chain != m_chain)
            return;
        if (success || reportFailure)
            handle(success, reply, message);
        if (!self)
            return;
        emit replyHandled(QString::fromLatin1(method));
        if (m_awaited > 0 && --m_awaited == 0)
            emit allRepliesHandled();
    };
}

void HomeFeed::requestAds(quint64 chain)
{
    KVRNetInterface::startInterface()->getHomeAdWithUid(
        uid(), system(), homeAnswer(chain, "getHomeAd", [this](const QJsonObject &reply) {
            const QJsonArray list = replyList(reply);
            archive(HomeScreenModel::kAdsArchive, list);
            m_adsAnswered = !list.isEmpty();
            if (list.isEmpty())
                return; // what is shown stays
            m_ads = homeAdsOf(list);
            emit adsChanged();
        }));
}

void HomeFeed::requestSections(quint64 chain)
{
    auto done = [this](const QJsonObject &reply) {
        const QJsonArray list = replyList(reply);
        archive(HomeScreenModel::kSectionsArchive, list);
        m_sections = homeSectionsOf(list);
        emit sectionsChanged();
    };
    // The spinner stops with the sections' answer, whatever it is, before it is shown.
    KVRCompletion answer = homeAnswer(chain, "getHomeType", done);
    KVRNetInterface::startInterface()->getHomeTypeWithUid(
        uid(), system(),
        [this, self = QPointer<HomeFeed>(this), chain, answer](bool success, const QJsonObject &reply,
                                                               const OptionalText &message) {
            if (!self || chain != m_chain)
                return;
            emit refreshEnded();
            answer(success, reply, message);
        });
}

void HomeFeed::requestHotWords(quint64 chain)
{
    KVRNetInterface::startInterface()->getHotSearchWithUid(
        uid(), system(), homeAnswer(chain, "getHotSearch", [this](const QJsonObject &reply) {
            const QJsonArray list = replyList(reply);
            m_hotWords = homeWordsOf(list);
            emit hotWordsChanged();
            archive(HomeScreenModel::kHotWordsArchive, list);
        }));
}

void HomeFeed::requestNotice(quint64 chain)
{
    m_notice = HomeNotice();
    KVRNetInterface::startInterface()->getNoticeWithUid(
        uid(), system(), homeAnswer(chain, "getNotice", [this](const QJsonObject &reply) {
            m_notice = HomeNotice::fromDict(ReplyValue::objectAt(reply, "Data"));
            emit noticeChanged();
        }));
}

void HomeFeed::requestPromotions(quint64 chain)
{
    KVRNetInterface::startInterface()->getSpreadWithUid(uid(), system(),
                                                        homeAnswer(
                                                            chain, "getAdList",
                                                            [this](const QJsonObject &reply) {
                                                                m_promotions = homePromotionsOf(replyList(reply));
                                                                emit promotionsChanged();
                                                            },
                                                            false));
}

HomeScreenModel::Action HomeFeed::adTap(int index) const
{
    if (index < 0 || index >= m_ads.size())
        return {};
    return HomeScreenModel::adTap(m_adsAnswered, m_ads[index]);
}

HomeScreenModel::Action HomeFeed::moreTap(int row) const
{
    if (row < 0 || row >= m_sections.size())
        return {};
    return HomeScreenModel::moreTap(m_sections[row]);
}

HomeScreenModel::Action HomeFeed::tileTap(int row, int tag) const
{
    return HomeScreenModel::tileTap(m_sections, row, tag);
}

HomeScreenModel::Action HomeFeed::promotionTap(int index) const
{
    return HomeScreenModel::promotionTap(m_promotions, index);
}
