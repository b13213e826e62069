#include "tests/catalogue/HomeFixture.h"

#include "catalogue/HomeFeed.h"
#include "service/AppSettings.h"

#include <QThreadPool>

using corvanta::server::Fault;
using corvanta::server::FaultKind;

namespace {

// Every notice of a feed, in order ("sections", "failed:<message>", "handled:<method>", ...).
struct FeedLog
{
    explicit FeedLog(HomeFeed &feed)
    {
        auto note = [this](const QString &what) { return [this, what] { notices << what; }; };
        QObject::connect(&feed, &HomeFeed::adsChanged, note("ads"));
        QObject::connect(&feed, &HomeFeed::sectionsChanged, note("sections"));
        QObject::connect(&feed, &HomeFeed::hotWordsChanged, note("words"));
        QObject::connect(&feed, &HomeFeed::noticeChanged, note("notice"));
        QObject::connect(&feed, &HomeFeed::promotionsChanged, note("promotions"));
        QObject::connect(&feed, &HomeFeed::refreshEnded, note("ended"));
        QObject::connect(&feed, &HomeFeed::allRepliesHandled, note("all"));
        QObject::connect(&feed, &HomeFeed::chainStarted,
                         [this](bool check) { notices << QStringLiteral("started:%1").arg(check); });
        QObject::connect(&feed, &HomeFeed::failed, [this](const QString &m) { notices << "failed:" + m; });
        QObject::connect(&feed, &HomeFeed::replyHandled, [this](const QString &m) { notices << "handled:" + m; });
    }
    int count(const QString &what) const { return int(notices.count(what)); }
    QStringList notices;
};

const QString kBusy = QStringLiteral("服务繁忙，请稍后再试");

} // namespace

// The feed's records and notices for a chain whose requests are answered or fail: each change
// is announced once, a failure keeps what was there and says why (the promotions say nothing),
// and every chain ends with the five replies handled.
TEST_F(HomeFixture, FeedAnnouncesEachAnswer)
{
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    struct Case
    {
        const char *failing; // the method answered with a failure, or none
        QStringList changes; // the change notices expected
        bool failureShown;
    };
    const Case cases[] = {
        {nullptr, {"ads", "sections", "words", "notice", "promotions"}, false},
        {"getHomeAd", {"sections", "words", "notice", "promotions"}, true},
        {"getHomeType", {"ads", "words", "notice", "promotions"}, true},
        {"getHotSearch", {"ads", "sections", "notice", "promotions"}, true},
        {"getNotice", {"ads", "sections", "words", "promotions"}, true},
        {"getAdList", {"ads", "sections", "words", "notice"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing ? c.failing : "all answered");
        service.clearFaults();
        if (c.failing)
            service.setFault(c.failing, Fault {FaultKind::IsPostFalse});
        HomeFeed feed;
        FeedLog log(feed);
        feed.refresh();
        ASSERT_TRUE(waitFor([&] { return log.count("all") == 1; })) << log.notices.join(',').toStdString();
        settle(50);

        EXPECT_EQ(log.notices.filter("handled:").size(), HomeFeed::kHomeRequests);
        EXPECT_EQ(log.count("started:1"), 1);
        EXPECT_EQ(log.count("ended"), 1);
        EXPECT_EQ(log.count("failed:" + kBusy), c.failureShown ? 1 : 0);
        for (const char *change : {"ads", "sections", "words", "notice", "promotions"})
            EXPECT_EQ(log.count(change), c.changes.contains(change) ? 1 : 0) << change;
        EXPECT_EQ(feed.sections().isEmpty(), QString(c.failing) == "getHomeType");
        EXPECT_EQ(feed.adsAnswered(), QString(c.failing) != "getHomeAd");
        EXPECT_EQ(feed.hotWords().has_value(), QString(c.failing) != "getHotSearch");
        EXPECT_EQ(feed.notice().text().isEmpty(), QString(c.failing) == "getNotice");
        EXPECT_EQ(feed.promotions().isEmpty(), QString(c.failing) == "getAdList");
        EXPECT_EQ(feed.awaitedReplies(), 0);
    }

    // getUid failing ends the chain there.
    service.clearFaults();
    service.clearRequests();
    service.setFault("getUid", Fault {FaultKind::IsPostFalse});
    HomeFeed feed;
    FeedLog log(feed);
    feed.refresh();
    ASSERT_TRUE(waitFor([&] { return log.count("ended") == 1; }));
    settle(50);
    EXPECT_EQ(log.notices, QStringList({"failed:" + kBusy, "ended"}));
    EXPECT_EQ(methodsReceived(), QStringList {"getUid"});
}

// A chain superseded by a pull-down: its answers that come late, whether for getUid (which
// would send the five requests again) or for a home request, change nothing and are not
// counted.
TEST_F(HomeFixture, FeedDropsTheAnswersOfAnEarlierChain)
{
    for (const char *held : {"getUid", "getHomeType"}) {
        SCOPED_TRACE(held);
        service.clearFaults();
        service.clearRequests();
        service.setFault(held, Fault {FaultKind::Held});
        HomeFeed feed;
        FeedLog log(feed);
        feed.refresh();
        ASSERT_TRUE(waitFor([&] { return methodsReceived().contains(held); }));
        service.clearFaults();

        feed.refresh(); // the pull-down
        ASSERT_TRUE(waitFor([&] { return log.count("all") == 1; })) << log.notices.join(',').toStdString();
        const QStringList before = log.notices;
        const QList<HomeSection> sections = feed.sections();
        ASSERT_FALSE(sections.isEmpty());
        const qsizetype requests = service.requests().size();

        service.releaseHeld();
        settle();
        EXPECT_EQ(log.notices, before);
        EXPECT_EQ(feed.sections(), sections);
        EXPECT_EQ(service.requests().size(), requests); // no second round of home requests
        EXPECT_EQ(feed.awaitedReplies(), 0);
    }
}

// The archives of the last answers are what the next start restores, record for record; ads
// restored from an archive open nothing until this start's reply.
TEST_F(HomeFixture, FeedRestoresTheArchivedHome)
{
    HomeFeed first;
    FeedLog log(first);
    first.refresh();
    ASSERT_TRUE(waitFor([&] { return log.count("all") == 1; }));
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)); // the archive writes
    EXPECT_EQ(first.adTap(0).kind, HomeScreenModel::Action::OpenTitle);

    HomeFeed next;
    FeedLog restored(next);
    next.restore();
    EXPECT_EQ(restored.notices, QStringList({"words", "ads", "sections"}));
    EXPECT_EQ(next.sections(), first.sections());
    EXPECT_EQ(next.ads(), first.ads());
    EXPECT_EQ(next.hotWords(), first.hotWords());
    EXPECT_FALSE(next.adsAnswered());
    EXPECT_EQ(next.adTap(0).kind, HomeScreenModel::Action::Nothing);
    EXPECT_TRUE(next.promotions().isEmpty());
}
