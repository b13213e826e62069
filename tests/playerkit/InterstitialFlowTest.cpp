// The interstitial's steps as both player screens run them, on the virtual clock: asked for at
// the request, shown 0.3 s later, the back button held from the request until the ad ends or 3 s
// after it shows.

#include "playerkit/InterstitialFlow.h"

#include "platform/ui/Scheduler.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

class InterstitialFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        steps.clear();
        InterstitialFlow::Steps ad;
        ad.ask = [this] { record(QStringLiteral("ask")); };
        ad.show = [this] { record(QStringLiteral("show")); };
        ad.setBackTouchable = [this](bool touchable) {
            back = touchable;
            record(touchable ? QStringLiteral("back free") : QStringLiteral("back held"));
        };
        flow = std::make_unique<InterstitialFlow>(std::move(ad));
        back = true;
    }
    void record(const QString &step) { steps << QStringLiteral("%1 %2").arg(now()).arg(step); }
    static qint64 now() { return platform::Scheduler::shared().now(); }
    void advanceTo(qint64 at) { clock.advance(at - now()); }

    platform::VirtualClock clock;
    std::unique_ptr<InterstitialFlow> flow;
    QStringList steps; // "<ms since the start> <step>"
    bool back = true;
};

} // namespace

// Back is untouchable from the request until the ad expires or is dismissed, or until 3.3 s have
// passed, whichever comes first; the ad shows 0.3 s after the request. The end of an ad that
// came later leaves back free.
TEST_F(InterstitialFlowTest, BackIsHeldUntilTheAdEndsOrThreeSecondsAfterItShows)
{
    struct Case
    {
        const char *what;
        qint64 adEndsAt; // -1: not before 3.3 s
        QStringList expected;
    };
    const Case cases[] = {
        {"3.3 s pass", -1, {"0 back held", "0 ask", "300 show", "3300 back free", "5000 back free"}},
        {"dismissed at 1 s", 1000, {"0 back held", "0 ask", "300 show", "1000 back free", "3300 back free"}},
        {"expired at 2 s", 2000, {"0 back held", "0 ask", "300 show", "2000 back free", "3300 back free"}},
        {"ended before it showed", 100, {"0 back held", "0 ask", "100 back free", "300 show", "3300 back free"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const qint64 start = now();
        flow->request();
        EXPECT_FALSE(back);
        EXPECT_FALSE(flow->backTouchable());
        if (c.adEndsAt >= 0) {
            advanceTo(start + c.adEndsAt);
            flow->adEnded();
            EXPECT_TRUE(flow->backTouchable());
        }
        advanceTo(start + Interstitial::kBackLockMs - 1);
        EXPECT_EQ(back, c.adEndsAt >= 0);
        advanceTo(start + 5000);
        if (c.adEndsAt < 0)
            flow->adEnded();
        EXPECT_TRUE(back);
        QStringList relative;
        for (const QString &step : steps) {
            const qsizetype space = step.indexOf(' ');
            relative << QStringLiteral("%1%2").arg(step.left(space).toLongLong() - start).arg(step.mid(space));
        }
        EXPECT_EQ(relative, c.expected);
    }
}

// A new request starts its own window: the earlier one shows nothing and frees nothing. A
// cancelled or destroyed flow takes no further step.
TEST_F(InterstitialFlowTest, ANewRequestCancellationOrTheFlowsEndDropTheEarlierSteps)
{
    const qint64 start = now();
    flow->request();
    advanceTo(start + 200);
    flow->request();
    advanceTo(start + 499);
    EXPECT_EQ(steps.filter(QStringLiteral("show")).size(), 0);
    advanceTo(start + 500);
    EXPECT_EQ(steps.filter(QStringLiteral("show")).size(), 1);
    advanceTo(start + 3300);
    EXPECT_FALSE(back); // the first window's end frees nothing
    EXPECT_FALSE(flow->backTouchable());
    advanceTo(start + 3500);
    EXPECT_TRUE(back);

    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
        steps.clear();
        flow->request();
        if (destroy)
            flow.reset();
        else
            flow->cancel();
        clock.advance(Interstitial::kBackLockMs);
        EXPECT_EQ(steps.size(), 2); // held and asked, nothing after
    }
}
