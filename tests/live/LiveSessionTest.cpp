// The live player's session through its signals, against the local service: the channel
// detail answered, failed, undecodable, refused, without a playable address, and late; of two
// requests only the later one's answer applies, whichever comes first; a pick while a request
// is out.

#include "tests/live/LiveFixture.h"

#include "live/LiveDecisions.h"
#include "live/LivePlaySession.h"

#include "service/KVRNetInterface.h"

#include <QNetworkReply>
#include <QPointer>

namespace {

using corvanta::server::Fault;
using corvanta::server::FaultKind;

// The session's signals in order: "channel", "title <title>", "play <address>", "failed <message>".
struct Signals
{
    QStringList events;
    explicit Signals(LivePlaySession *s)
    {
        using S = LivePlaySession;
        QObject::connect(s, &S::channelChanged, s, [this] { events << QStringLiteral("channel"); });
        QObject::connect(s, &S::titleChanged, s, [this](const QString &t) { events << "title " + t; });
        QObject::connect(s, &S::playAddress, s, [this](const QString &a) { events << "play " + a; });
        QObject::connect(s, &S::failed, s, [this](const QString &m) { events << "failed " + m; });
    }
    // The events by their first word.
    QStringList kinds() const
    {
        QStringList out;
        for (const QString &event : events)
            out << event.section(' ', 0, 0);
        return out;
    }
};

class LiveSession : public LiveFixture
{
protected:
    static Live::Entry channel(const char *id) { return LiveChannelModel::initWithDict({{"Id", id}}); }
    bool answered(const LivePlaySession &session)
    {
        return waitUntil([&] { return session.awaitedAnswers() == 0; });
    }
    bool clientIdle()
    {
        return waitUntil([] { return KVRNetInterface::startInterface()->findChildren<QNetworkReply *>().isEmpty(); });
    }
    QString address(const char *id) const
    {
        return base() + QStringLiteral("/TundraStage/live/%1/index.m3u8").arg(QString::fromUtf8(id));
    }
};

TEST_F(LiveSession, TheDetailAnsweredFailedUndecodableOrLate)
{
    const QString cannotPlay = "failed " + Live::kCannotPlay;
    struct Case
    {
        const char *name;
        const char *id;
        FaultKind fault;
        bool goneBeforeTheAnswer;
        QStringList expected; // the events by their first word
    };
    const Case cases[] = {
        {"answered", "11", FaultKind::None, false, {"title", "play"}},
        {"an error page", "11", FaultKind::ErrorPage500, false, {"failed"}},
        {"undecodable", "11", FaultKind::Undecodable, false, {"failed"}},
        {"refused", "11", FaultKind::IsPostFalse, false, {"failed"}},
        {"a channel the service does not know", "99", FaultKind::None, false, {"failed"}},
        {"off the air: no address", "24", FaultKind::None, false, {"title", "failed"}},
        {"an address that is not played", "23", FaultKind::None, false, {"title", "failed"}},
        {"late: the session has gone", "11", FaultKind::Held, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->clearFaults();
        if (c.fault != FaultKind::None)
            server->setFault("getZhiBoDetail", Fault {c.fault});
        auto *session = new LivePlaySession;
        QPointer<LivePlaySession> alive(session);
        session->setChannel(*channel(c.id));
        Signals seen(session);
        const size_t before = received("getZhiBoDetail");
        session->requestDetail();
        if (c.goneBeforeTheAnswer) {
            ASSERT_TRUE(waitUntil([&] { return received("getZhiBoDetail") == before + 1; }));
            delete session;
            server->releaseHeld();
            ASSERT_TRUE(clientIdle());
        } else {
            ASSERT_TRUE(answered(*session));
        }
        EXPECT_EQ(seen.kinds(), c.expected) << seen.events.join(" | ").toStdString();
        EXPECT_EQ(received("getZhiBoDetail"), before + 1);
        const auto sent = server->requests().back().fields;
        EXPECT_EQ(sent.at("Id"), c.id);
        EXPECT_EQ(sent.at("System"), "1");
        if (c.expected.contains("failed")) {
            EXPECT_EQ(seen.events.last(), cannotPlay);
        }
        if (c.expected.contains("title")) {
            // The title is the programme the service names, and the guide comes with it.
            EXPECT_EQ(seen.events.first(), "title " + session->detail().NowProgram().value_or(QString()));
            EXPECT_EQ(session->title(), session->detail().NowProgram());
            EXPECT_FALSE(session->detail().ZhiboProgram().isEmpty());
        }
        if (c.expected.contains("play")) {
            EXPECT_EQ(seen.events.last(), "play " + address(c.id));
        }
        delete alive.data();
    }
}

// Two requests, the first held: the second's answer applies when it comes, and the first's,
// answered later, changes nothing (a success after a failure included). A pick changes the
// channel at once, while the earlier request is still out.
TEST_F(LiveSession, OnlyTheLatestRequestsAnswerApplies)
{
    struct Case
    {
        const char *name;
        FaultKind secondFault;
        QStringList expected; // after the second pick
    };
    const Case cases[] = {
        {"the later one answered", FaultKind::None, {"channel", "title", "play"}},
        {"the later one failed", FaultKind::IsPostFalse, {"channel", "failed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->clearFaults();
        LivePlaySession session;
        session.setChannels({channel("11"), channel("12"), channel("13")});
        Signals seen(&session);

        server->setFault("getZhiBoDetail", Fault {FaultKind::Held});
        const size_t before = received("getZhiBoDetail");
        ASSERT_TRUE(session.pick(1));
        EXPECT_EQ(session.channel().Id(), "12");
        session.requestDetail();
        ASSERT_TRUE(waitUntil([&] { return received("getZhiBoDetail") == before + 1; }));
        server->clearFaults();
        if (c.secondFault != FaultKind::None)
            server->setFault("getZhiBoDetail", Fault {c.secondFault});
        seen.events.clear();
        ASSERT_TRUE(session.pick(2));
        EXPECT_EQ(session.channel().Id(), "13");
        session.requestDetail();
        ASSERT_TRUE(waitUntil([&] { return session.awaitedAnswers() == 1; }));
        EXPECT_EQ(seen.kinds(), c.expected) << seen.events.join(" | ").toStdString();
        if (c.expected.contains("play")) {
            EXPECT_EQ(seen.events.last(), "play " + address("13"));
        }
        const QStringList events = seen.events;
        const QString title = session.title();
        const OptionalText nowProgram = session.detail().NowProgram();

        server->releaseHeld();
        ASSERT_TRUE(answered(session));
        EXPECT_EQ(seen.events, events);
        EXPECT_EQ(session.channel().Id(), "13");
        EXPECT_EQ(session.title(), title);
        EXPECT_EQ(session.detail().NowProgram(), nowProgram);
    }

    // Rows outside the list pick nothing.
    LivePlaySession session;
    session.setChannels({channel("11")});
    session.setChannel(*channel("11"));
    Signals seen(&session);
    for (const int row : {-1, 1})
        EXPECT_FALSE(session.pick(row));
    EXPECT_TRUE(seen.events.isEmpty());
    EXPECT_EQ(session.channel().Id(), "11");
}

} // namespace
