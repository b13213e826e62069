/*
 * Loads the home screen's data and keeps it for the views, announcing each part with its own
 * signal. restore() fills the parts from disk archives. refresh() starts a chain that first asks
 * the service for the user id by device identifier, then sends five requests. homeAnswer() wraps
 * each reply so it is dropped if a newer chain has started, and counts handled replies down to
 * allRepliesHandled(). The tap methods turn an index into a HomeScreenModel action using the
 * current lists.
 */
#include "catalogue/HomeFeed.h"

#include "catalogue/CacheArchive.h"

#include "shell/ReplyGuard.h"

#include "service/AppSettings.h"
#include "service/KVRSharedManager.h"
#include "service/TextUtilities.h"

#include "platform/ui/Scheduler.h"

namespace {

// The system value passed with every request below.
constexpr const char *kSystem = "1";

QString uid()
{
    // An empty text when no id is known.
    return KVRSharedManager::startManger()->Uid().value_or(QString());
}

QString system()
{
    return QString::fromLatin1(kSystem);
}

// The archives keep a reply's list as the service sent it; it is parsed for that on the
// background queue, not here.
void archive(const char *name, const ReplyListText &list)
{
    CacheArchive::writeListInBackground(QString::fromLatin1(name), list);
}

} // namespace

HomeFeed::HomeFeed(QObject *parent)
    : QObject(parent)
{}

HomeFeed::~HomeFeed() = default;

void HomeFeed::restore()
{
    KVRSharedManager::startManger()->setUid(AppSettings::text(SettingsKey::uid));
    // Each archive is read on its own; a missing one leaves that part untouched and sends no
    // signal for it.
    if (const auto words = CacheArchive::readArray(QString::fromLatin1(HomeScreenModel::kHotWordsArchive))) {
        m_hotWords = homeWordsOf(*words);
        emit hotWordsChanged();
    }
    if (const auto ads = CacheArchive::readArray(QString::fromLatin1(HomeScreenModel::kAdsArchive))) {
        m_ads = homeAdsOf(*ads);
        emit adsChanged();
    }
    if (const auto sections = CacheArchive::readArray(QString::fromLatin1(HomeScreenModel::kSectionsArchive))) {
        m_sections = homeSectionsOf(*sections);
        emit sectionsChanged();
    }
}

void HomeFeed::refresh()
{
    // Each refresh gets a new chain number; every reply handler compares its captured number and
    // drops replies from earlier refreshes.
    const quint64 chain = ++m_chain;
    KVRSharedManager::startManger()->setUid(AppSettings::text(SettingsKey::uid));
    // Other screens' requests that need the id wait for this answer (a failure lets them go).
    m_uidTicket = KVRSharedManager::startManger()->askingForUid();
    KVRNetInterface::startInterface()->getUserWithDevice(
        TextUtilities::DeviceIdentifier().value_or(QString()), system(),
        shell::guardedReply<QJsonObject>(
            this,
            [this, chain](const QJsonObject &reply) {
                // A stale answer leaves the ticket alone, since the newer chain holds its own.
                if (chain != m_chain)
                    return;
                const QJsonObject data = ReplyValue::objectAt(reply, "Data");
                KVRSharedManager::startManger()->setUid(ReplyValue::textAt(data, "Uid"));
                m_uidTicket.reset();
                // The five requests need only the id; the settings reach the disk right after
                // they went out, so that the network does not wait for the disk.
                platform::Scheduler::shared().runOnMain([data] { AppSettings::storeStartupSettings(data); });
                // The countdown is set before the five requests go out, so every counted reply
                // finds it in place.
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
                m_uidTicket.reset();
                emit failed(message);
                // On failure the sections request is never sent, so refreshEnded is emitted here
                // instead.
                emit refreshEnded();
            }));
}

template <class Reply>
RecordsCompletion<Reply> HomeFeed::homeAnswer(quint64 chain, const char *method,
                                              std::function<void(const Reply &)> done, bool reportFailure)
{
    auto handle
        = shell::guardedReply<Reply>(this, std::move(done), [this](const QString &message) { emit failed(message); });
    return [this, self = QPointer<HomeFeed>(this), chain, method, handle,
            reportFailure](bool success, const Reply &reply, const OptionalText &message) {
        // A destroyed feed or a superseded chain drops the reply without counting it.
        if (!self || chain != m_chain)
            return;
        // With reportFailure false, a failed reply is neither handled nor reported, but it still
        // counts toward the total.
        if (success || reportFailure)
            handle(success, reply, message);
        // The handler or its signals may delete the feed, so it is checked again before any
        // further use.
        if (!self)
            return;
        emit replyHandled(QString::fromLatin1(method));
        // The >0 check keeps extra replies from going negative; with five requests, the fifth
        // counted reply emits allRepliesHandled once.
        if (m_awaited > 0 && --m_awaited == 0)
            emit allRepliesHandled();
    };
}

void HomeFeed::requestAds(quint64 chain)
{
    KVRNetInterface::startInterface()->getHomeAdWithUid(
        uid(), system(), homeAnswer<HomeAdsReply>(chain, "getHomeAd", [this](const HomeAdsReply &reply) {
            archive(HomeScreenModel::kAdsArchive, reply.list);
            // Only a non-empty answer marks the ads as answered, which adTap() passes to the
            // model.
            m_adsAnswered = !reply.records.isEmpty();
            if (reply.records.isEmpty())
                return; // what is shown stays
            m_ads = homeAdsOf(reply.records);
            emit adsChanged();
        }));
}

void HomeFeed::requestSections(quint64 chain)
{
    auto done = [this](const HomeSectionsReply &reply) {
        archive(HomeScreenModel::kSectionsArchive, reply.list);
        // Unlike the ads, the sections are replaced even by an empty answer.
        m_sections = homeSectionsOf(reply.records);
        emit sectionsChanged();
    };
    // The spinner stops with the sections' answer, whatever it is, before it is shown.
    HomeSectionsCompletion answer = homeAnswer<HomeSectionsReply>(chain, "getHomeType", done);
    KVRNetInterface::startInterface()->getHomeTypeWithUid(
        uid(), system(),
        HomeSectionsCompletion([this, self = QPointer<HomeFeed>(this), chain,
                                answer](bool success, const HomeSectionsReply &reply, const OptionalText &message) {
            if (!self || chain != m_chain)
                return;
            // refreshEnded comes before the answer is handled, whether it succeeded or failed.
            emit refreshEnded();
            answer(success, reply, message);
        }));
}

void HomeFeed::requestHotWords(quint64 chain)
{
    KVRNetInterface::startInterface()->getHotSearchWithUid(
        uid(), system(), homeAnswer<WordsReply>(chain, "getHotSearch", [this](const WordsReply &reply) {
            m_hotWords = reply.records;
            emit hotWordsChanged();
            archive(HomeScreenModel::kHotWordsArchive, reply.list);
        }));
}

void HomeFeed::requestNotice(quint64 chain)
{
    // The notice is cleared when requested, without a noticeChanged signal for the clearing.
    m_notice = HomeNotice();
    KVRNetInterface::startInterface()->getNoticeWithUid(
        uid(), system(), homeAnswer<NoticeReply>(chain, "getNotice", [this](const NoticeReply &reply) {
            m_notice = HomeNotice::fromRecord(reply.records);
            emit noticeChanged();
        }));
}

void HomeFeed::requestPromotions(quint64 chain)
{
    KVRNetInterface::startInterface()->getSpreadWithUid(uid(), system(),
                                                        homeAnswer<LinkItemsReply>(
                                                            chain, "getAdList",
                                                            [this](const LinkItemsReply &reply) {
                                                                m_promotions = homePromotionsOf(reply.records);
                                                                emit promotionsChanged();
                                                            },
                                                            false));
}

HomeScreenModel::Action HomeFeed::adTap(int index) const
{
    // An out-of-range index gives a default action.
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
    // Tile and promotion taps pass the whole list to the model, which does its own range checks.
    return HomeScreenModel::tileTap(m_sections, row, tag);
}

HomeScreenModel::Action HomeFeed::promotionTap(int index) const
{
    return HomeScreenModel::promotionTap(m_promotions, index);
}
