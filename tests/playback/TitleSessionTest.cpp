// The title page's session through its signals, against the local service: the related-titles
// and detail requests answered, failed, late and out of order, and what it hands to the player
// while the page is covered.

#include "playback/TitlePlaybackSession.h"
#include "tests/support/TestSupport.h"

#include "server/CatalogueServer.h"
#include "service/KVRNetInterface.h"
#include "service/KVRVideoInfoModel.h"
#include "service/TextUtilities.h"

#include "platform/ui/Scheduler.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using corvanta::server::Fault;
using corvanta::server::FaultKind;
using testsupport::waitUntil;

namespace {

std::shared_ptr<KVRVideoInfoModel> series45()
{
    auto model = std::make_shared<KVRVideoInfoModel>();
    QJsonObject dict {{"Id", "1001"}, {"Name", "长河往事"}, {"ThirdType", "0"}, {"Picture", "/upload/poster/p01.jpg"}};
    dict.insert("VideoType",
                QJsonDocument::fromJson(R"({"Id":"201","Name":"古装","Parent":{"Id":"2","Name":"电视剧"}})").object());
    model->setDataVideo(dict);
    return model;
}

// Every answer of the shared client has been delivered.
bool clientIdle()
{
    return KVRNetInterface::startInterface()->findChildren<QNetworkReply *>().isEmpty();
}

// The shared client's answers still under way, for a failure's message.
std::string repliesAlive()
{
    QStringList alive;
    for (const QNetworkReply *reply : KVRNetInterface::startInterface()->findChildren<QNetworkReply *>())
        alive << reply->url().toString() + (reply->isFinished() ? QStringLiteral(" (finished)") : QString());
    return alive.isEmpty() ? std::string("none") : alive.join(QStringLiteral(", ")).toStdString();
}

// The session's signals in order, by name ("play" and "local" with what they hand over).
struct Signals
{
    QStringList events;
    explicit Signals(TitlePlaybackSession *s)
    {
        using S = TitlePlaybackSession;
        auto on = [&](auto signal, const QString &name) {
            QObject::connect(s, signal, s, [this, name] { events << name; });
        };
        on(&S::titleChanged, "title");
        on(&S::relatedChanged, "related");
        on(&S::detailLoaded, "detail");
        on(&S::loadingEnded, "loaded");
        on(&S::episodeChanged, "episode");
        on(&S::noSource, "noSource");
        QObject::connect(s, &S::pageChanged, s, [this](int page) { events << QStringLiteral("page %1").arg(page); });
        QObject::connect(s, &S::playAddress, s, [this](const QString &a) { events << "play " + a; });
        QObject::connect(s, &S::playLocalCopy, s, [this](const QString &f) { events << "local " + f; });
        QObject::connect(s, &S::failed, s, [this](const QString &m) { events << "failed " + m; });
    }
    QStringList plays() const { return events.filter(QRegularExpression("^(play|local) ")); }
};

class TitleSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning());
        session.setTitle(series45());
    }
    int requestsOf(const std::string &method)
    {
        int n = 0;
        for (const auto &request : service.server().requests())
            n += request.fields.count("Method") && request.fields.at("Method") == method;
        return n;
    }
    QString firstAddress() const
    {
        return TextUtilities::judgeNSStringUrl(session.currentAddress().value_or(QString())).value_or(QString());
    }

    testsupport::TempHome home;
    testsupport::LoopbackService service;
    platform::VirtualClock clock;
    TitlePlaybackSession session;
    Signals seen {&session};
};

} // namespace

// The chain as each answer comes: the detail is asked for only after the related titles; a
// failure ends the loading quietly (no message); an answer reaching a closed session does nothing.
TEST_F(TitleSessionTest, RelatedThenDetailAnsweredFailedOrLate)
{
    struct Case
    {
        const char *name;
        const char *faultyMethod; // nullptr: every request answered
        FaultKind fault;
        bool closeBeforeAnswers;
        QStringList expected; // the signals, "play" without its address
        int detailRequests;
    };
    const Case cases[] = {
        {"answered", nullptr, FaultKind::None, false, {"related", "loaded", "detail", "page 0", "episode", "play"}, 1},
        {"related failed", "guessLike", FaultKind::ErrorPage500, false, {"loaded"}, 0},
        {"related undecodable", "guessLike", FaultKind::Undecodable, false, {"loaded"}, 0},
        {"detail failed", "getVideoDetail", FaultKind::ErrorPage500, false, {"related", "loaded"}, 1},
        {"related late, session closed", "guessLike", FaultKind::Held, true, {}, 0},
        {"detail late, session closed", "getVideoDetail", FaultKind::Held, true, {"related"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.server().reset();
        TitlePlaybackSession fresh;
        fresh.setTitle(series45());
        Signals events(&fresh);
        if (c.faultyMethod)
            service.server().setFault(c.faultyMethod, Fault {c.fault});
        fresh.open();
        if (c.closeBeforeAnswers) {
            ASSERT_TRUE(waitUntil([&] { return requestsOf(c.faultyMethod) == 1; }));
            fresh.close();
            service.server().releaseHeld();
        }
        ASSERT_TRUE(waitUntil([&] {
            return clientIdle() && (c.closeBeforeAnswers || events.events.contains("loaded"));
        })) << "signals: "
            << events.events.join(' ').toStdString() << "; replies under way: " << repliesAlive();
        QStringList names = events.events;
        for (QString &name : names)
            name = name.section(' ', 0, 0) == "play" ? QStringLiteral("play") : name;
        EXPECT_EQ(names, c.expected);
        EXPECT_EQ(requestsOf("getVideoDetail"), c.detailRequests);
        const bool played = c.expected.contains("play");
        EXPECT_EQ(fresh.episodes().size(), played ? 45 : 0);
        if (played) {
            EXPECT_EQ(fresh.historyRecord(), "1");
            EXPECT_EQ(
                events.plays(),
                QStringList {
                    "play "
                    + TextUtilities::judgeNSStringUrl(fresh.currentAddress().value_or(QString())).value_or(QString())});
        }
    }
}

// Out of order: the old title's detail comes after the related title picked meanwhile has
// loaded and started; it changes nothing.
TEST_F(TitleSessionTest, ALateDetailForAnOlderTitleChangesNothing)
{
    service.server().setFault("getVideoDetail", Fault {FaultKind::Held});
    session.open();
    ASSERT_TRUE(waitUntil([&] { return requestsOf("getVideoDetail") == 1 && !session.relatedTitles().empty(); }));
    service.server().clearFaults();

    // Another title than the one open.
    const auto &related = session.relatedTitles();
    const auto other = std::find_if(related.begin(), related.end(),
                                    [](const auto &title) { return title->movieId() != QStringLiteral("1001"); });
    ASSERT_NE(other, related.end());
    const QString picked = (*other)->movieId().value_or(QString());
    ASSERT_TRUE(session.pickRelated(int(other - related.begin())));
    ASSERT_TRUE(waitUntil([&] { return !seen.plays().isEmpty(); }));
    EXPECT_EQ(seen.events.mid(seen.events.indexOf("title")).first(3), (QStringList {"title", "related", "loaded"}));
    const auto episodes = session.episodes();
    const auto url = session.currentAddress();
    const QStringList before = seen.events;

    service.server().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return requestsOf("getVideoDetail") == 2 && clientIdle(); }));
    EXPECT_EQ(seen.events, before);
    EXPECT_EQ(session.title()->movieId(), picked);
    EXPECT_EQ(session.episodes(), episodes);
    EXPECT_EQ(session.currentAddress(), url);
    EXPECT_FALSE(session.pickRelated(99)); // an item that is not there
}

// Covered by another screen, the session hands nothing to the player: a start made meanwhile
// waits, and what was handed over is handed over again (once) when the page shows again.
TEST_F(TitleSessionTest, CoveredHandsNothingOverUntilShownAgain)
{
    service.server().setFault("getVideoDetail", Fault {FaultKind::Held});
    session.open();
    ASSERT_TRUE(waitUntil([&] { return requestsOf("getVideoDetail") == 1; }));
    session.setCovered(true);
    service.server().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return seen.events.contains("detail") && clientIdle(); }));
    EXPECT_TRUE(seen.plays().isEmpty());

    session.setCovered(false);
    ASSERT_EQ(seen.plays().size(), 1);
    EXPECT_EQ(seen.plays().first(), "play " + firstAddress());
    session.setCovered(false); // no change, nothing again
    EXPECT_EQ(seen.plays().size(), 1);

    // Covered while playing: the same source again once shown, nothing while covered.
    session.setCovered(true);
    session.playerFailed(); // the walk moves on to the second source, which waits
    EXPECT_EQ(seen.plays().size(), 1);
    const QString second = "play " + firstAddress();
    session.setCovered(false);
    ASSERT_EQ(seen.plays().size(), 2);
    EXPECT_EQ(seen.plays().last(), second);
    EXPECT_EQ(session.sourceIndex(), 1);

    // A closed session hands nothing over any more.
    session.setCovered(true);
    session.close();
    session.setCovered(false);
    EXPECT_EQ(seen.plays().size(), 2);
}
