#pragma once

#include "catalogue/HomeRecords.h"
#include "catalogue/HomeScreenModel.h"

#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The home's session: the start-up chain (the user id and the start-up settings, then the five
// home requests: ads, sections, hot words, notice and promotions), the records of their
// answers, and the archives that show the last home at once on the next start. Each change is
// announced with a signal; the home screen binds them to its widgets.
//
// Every chain (a start or a pull-down) supersedes the one before: an answer of an earlier chain
// that comes late changes nothing and is not counted.
class HomeFeed : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHomeRequests = 5;

    explicit HomeFeed(QObject *parent = nullptr);
    ~HomeFeed() override;

    // The last start's user id (from the settings) and the archived ads, sections and hot
    // words, shown before any reply. Announces what it read.
    void restore();
    // Runs the start-up chain.
    void refresh();

    // The sections, in their order (archive or last successful reply).
    const QList<HomeSection> &sections() const { return m_sections; }
    // The ads the carousel shows: the archive's until a reply brings some; an empty reply
    // keeps them (but then they open nothing, see adsAnswered()).
    const QList<HomeAd> &ads() const { return m_ads; }
    // Whether the last ad reply of this start brought ads: before that, ads open nothing.
    bool adsAnswered() const { return m_adsAnswered; }
    // The promotion items of the last successful reply (none before).
    const QList<HomePromotion> &promotions() const { return m_promotions; }
    // The hot words; absent until the archive or a reply filled them.
    const std::optional<QStringList> &hotWords() const { return m_hotWords; }
    // The notice of the last successful reply; empty while a chain asks for it again.
    const HomeNotice &notice() const { return m_notice; }
    // Home replies of the latest chain not yet handled.
    int awaitedReplies() const { return m_awaited; }

    // What the taps open.
    HomeScreenModel::Action adTap(int index) const;
    HomeScreenModel::Action moreTap(int row) const;
    HomeScreenModel::Action tileTap(int row, int tag) const;
    HomeScreenModel::Action promotionTap(int index) const;

signals:
    // getUid was answered and the five requests went out; `checkDisclaimer` is the reply's
    // switch (IOSDownLoad not "0").
    void chainStarted(bool checkDisclaimer);
    void adsChanged();
    void sectionsChanged();
    void hotWordsChanged();
    void noticeChanged();
    void promotionsChanged();
    // The pull-down's work is over: getUid failed or the sections were answered.
    void refreshEnded();
    // A request failed, with the service's message (the promotions fail silently).
    void failed(const QString &message);
    // A reply of the five home requests has been handled (its method name), and then, once,
    // all five of the chain.
    void replyHandled(const QString &method);
    void allRepliesHandled();

private:
    // A completion for one of the five requests of chain `chain`: it runs while this feed lives
    // and the chain is the latest, and counts the reply as handled after it.
    template <class Reply>
    RecordsCompletion<Reply> homeAnswer(quint64 chain, const char *method, std::function<void(const Reply &)> done,
                                        bool reportFailure = true);
    void requestAds(quint64 chain);
    void requestSections(quint64 chain);
    void requestHotWords(quint64 chain);
    void requestNotice(quint64 chain);
    void requestPromotions(quint64 chain);

    QList<HomeSection> m_sections;
    QList<HomeAd> m_ads;
    bool m_adsAnswered = false;
    QList<HomePromotion> m_promotions;
    std::optional<QStringList> m_hotWords;
    HomeNotice m_notice;
    int m_awaited = 0;
    quint64 m_chain = 0;
    // Held while the newest chain's getUid is in flight: other screens' requests wait for it.
    std::unique_ptr<KVRSharedManager::UidTicket> m_uidTicket;
};
