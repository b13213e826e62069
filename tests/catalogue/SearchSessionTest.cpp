#include "tests/catalogue/ScreenFixture.h"

#include "catalogue/SearchSession.h"

#include <QDeadlineTimer>

using corvanta::server::Fault;
using corvanta::server::FaultKind;

namespace {

class SearchSessionTest : public ScreenFixture
{
protected:
    // Lets answers still on their way arrive (for checks that they changed nothing).
    static void settle()
    {
        QDeadlineTimer deadline(300);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }

    QString field; // what the search field holds
    SearchSession session {[this] { return field; }};
};

} // namespace

// Suggestions: only the answer for the text the field holds when it arrives is taken. A late
// answer for older text, a failed answer and text already asked for change nothing.
TEST_F(SearchSessionTest, SuggestionsFollowTheFieldsText)
{
    int changes = 0;
    QObject::connect(&session, &SearchSession::suggestionsChanged, [&] { ++changes; });

    // "长" is held back while "长河" is typed and answered.
    server.setFault("suggestSearch", Fault {FaultKind::Held});
    field = QStringLiteral("长");
    session.typed();
    ASSERT_TRUE(waitUntil([&] { return received("suggestSearch").size() == 1; }));
    server.clearFaults();
    field = QStringLiteral("长河");
    session.typed();
    ASSERT_TRUE(waitUntil([&] { return !session.suggestions().isEmpty(); }));
    const QStringList shown = session.suggestions();
    for (const QString &word : shown)
        EXPECT_TRUE(word.startsWith(QStringLiteral("长河"))) << word.toStdString();
    EXPECT_EQ(changes, 3); // two asks, one answer taken
    server.releaseHeld();
    settle();
    EXPECT_EQ(session.suggestions(), shown);
    EXPECT_EQ(changes, 3);

    // The same text again asks nothing; emptied and typed again, it is asked anew.
    session.typed();
    field.clear();
    session.typed();
    field = QStringLiteral("长河");
    session.typed();
    ASSERT_TRUE(waitUntil([&] { return received("suggestSearch").size() >= 3; }));
    settle();
    EXPECT_EQ(received("suggestSearch").size(), 3u);

    // A failed answer leaves the list empty and shows nothing.
    int failures = 0;
    QObject::connect(&session, &SearchSession::failed, [&] { ++failures; });
    server.setFault("suggestSearch", Fault {FaultKind::IsPostFalse});
    field = QStringLiteral("星");
    session.typed();
    ASSERT_TRUE(waitUntil([&] { return received("suggestSearch").size() == 4; }));
    settle();
    EXPECT_TRUE(session.suggestions().isEmpty());
    EXPECT_EQ(failures, 0);
}

// Results: the field's word and the type in each request; a new search drops the answer of the
// search before it, however late it comes.
TEST_F(SearchSessionTest, ANewSearchDropsTheAnswersOfTheOneBefore)
{
    TitleListFeed *results = session.results();
    QStringList notices;
    QObject::connect(results, &TitleListFeed::answered, [&] { notices << "answered"; });
    QObject::connect(results, &TitleListFeed::replaced, [&] { notices << "replaced"; });

    server.setFault("search", Fault {FaultKind::Held});
    field = QStringLiteral("星");
    results->loadNewData();
    ASSERT_TRUE(waitUntil([&] { return received("search").size() == 1; }));
    server.clearFaults();

    field = QStringLiteral("长河");
    session.newSearch(1);
    EXPECT_EQ(notices, QStringList {"replaced"}); // emptied at once
    results->loadNewData();
    ASSERT_TRUE(waitUntil([&] { return notices.contains("answered"); }));
    const auto sent = received("search");
    EXPECT_EQ(sent[1].at("Key"), "长河");
    EXPECT_EQ(sent[1].at("Type"), "1");
    const size_t found = results->items().size();

    server.releaseHeld();
    settle();
    EXPECT_EQ(notices, QStringList({"replaced", "replaced", "answered"}));
    EXPECT_EQ(results->items().size(), found);
}

// The search page's start: hot words and guesses answered or failed; the pull-down ends with
// the guesses either way.
TEST_F(SearchSessionTest, StartPageAnsweredOrFailed)
{
    struct Case
    {
        const char *failing;
        bool words, guesses;
        int failures;
    };
    const Case cases[] = {
        {nullptr, true, true, 0},
        {"getHotSearch", false, true, 1},
        {"guessLike", true, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing ? c.failing : "answered");
        server.clearFaults();
        if (c.failing)
            server.setFault(c.failing, Fault {FaultKind::IsPostFalse});
        SearchSession page([] { return QString(); });
        int ended = 0, failures = 0;
        QObject::connect(&page, &SearchSession::startPageEnded, [&] { ++ended; });
        QObject::connect(&page, &SearchSession::failed, [&] { ++failures; });
        page.loadStartPage();
        ASSERT_TRUE(waitUntil([&] { return ended == 1; }));
        settle();
        EXPECT_EQ(!page.hotWords().isEmpty(), c.words);
        EXPECT_EQ(!page.guesses().empty(), c.guesses);
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(ended, 1);
    }
}
