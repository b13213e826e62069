/*
 * Tests RateGate at two levels. decide is checked as a pure table over the share value, the stored
 * CommentUrl and the stored isEvaluation. openTitle is driven through a real Application with a
 * navigation stack, a virtual clock and an open-URL handler that records addresses. The fixture's
 * slots delegate forwards activation changes to the registered back-to-app target, and that return
 * to the app is what finishes the rate-first road. Each test runs with CORVANTA_HOME pointed at
 * its own temporary directory, and TearDown restores the previous value.
 */
#include "catalogue/RateGate.h"
#include "catalogue/RateApplicationController.h"
#include "playback/PlayViewController.h"
#include "shell/ApplicationSlots.h"
#include "shell/KVRBaseViewController.h"

#include "server/CatalogueServer.h"
#include "service/AppSettings.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Outcome = RateGate::Outcome;

// Maps outcomes to strings so EXPECT_STREQ prints readable names on a mismatch. The switch has no
// default, so "?" covers any value outside the three cases.
const char *name(Outcome outcome)
{
    switch (outcome) {
    case Outcome::OpenTitle:
        return "OpenTitle";
    case Outcome::RateFirst:
        return "RateFirst";
    case Outcome::Nothing:
        return "Nothing";
    }
    return "?";
}

} // namespace

// Share × stored CommentUrl × stored isEvaluation.
TEST(RateGateDecision, OutcomesAsATable)
{
    const OptionalText absent;
    // Absent and present-but-empty are kept apart, beside a set address.
    const OptionalText commentUrls[] = {absent, QString(), QStringLiteral("http://127.0.0.1/store")};
    // "x" probes a stored value that is neither "0" nor "1".
    const OptionalText evaluations[] = {absent, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("x")};
    struct Row
    {
        OptionalText share;
        // One outcome per CommentUrl (absent, "", set), each for isEvaluation absent, "0", "1", "x".
        Outcome expected[3][4];
    };
    // Single-letter aliases keep the 3×4 grids readable.
    constexpr Outcome O = Outcome::OpenTitle, R = Outcome::RateFirst, N = Outcome::Nothing;
    // Only a share of exactly "1" with a set CommentUrl and isEvaluation absent or "0" gives
    // RateFirst; isEvaluation "1" or "x" opens at once. Absent, empty and "0" always open, while "
    // 1" and "true" give Nothing, so the value is neither trimmed nor read as a boolean.
    const Row rows[] = {
        {absent, {{O, O, O, O}, {O, O, O, O}, {O, O, O, O}}},
        {QString(), {{O, O, O, O}, {O, O, O, O}, {O, O, O, O}}},
        {QStringLiteral("0"), {{O, O, O, O}, {O, O, O, O}, {O, O, O, O}}},
        {QStringLiteral("1"), {{O, O, O, O}, {O, O, O, O}, {R, R, O, O}}},
        {QStringLiteral("2"), {{N, N, N, N}, {N, N, N, N}, {N, N, N, N}}},
        {QStringLiteral(" 1"), {{N, N, N, N}, {N, N, N, N}, {N, N, N, N}}},
        {QStringLiteral("true"), {{N, N, N, N}, {N, N, N, N}, {N, N, N, N}}},
    };
    for (const Row &row : rows) {
        for (int c = 0; c < 3; ++c) {
            for (int e = 0; e < 4; ++e) {
                // Labels every failure with its three inputs.
                SCOPED_TRACE(QStringLiteral("Share %1, CommentUrl %2, isEvaluation %3")
                                 .arg(row.share.value_or("(absent)"), commentUrls[c].value_or("(absent)"),
                                      evaluations[e].value_or("(absent)"))
                                 .toStdString());
                EXPECT_STREQ(name(RateGate::decide(row.share, commentUrls[c], evaluations[e])),
                             name(row.expected[c][e]));
            }
        }
    }
}

namespace {

// The application object's part that the gate relies on: the return slot, told when the
// application becomes active again.
class SlotsDelegate : public platform::ApplicationDelegate, public ApplicationSlots
{
public:
    // With no target registered this does nothing, which is why leaving and returning before the
    // store button is tapped opens nothing.
    void didBecomeActive(platform::Application *) override
    {
        if (KVRBackToApplicationsDelegate *target = KBackAppDelegate())
            target->backApplication();
    }
    void willResignActive(platform::Application *) override
    {
        if (KVRBackToApplicationsDelegate *target = KBackAppDelegate())
            target->OutApplication();
    }
};

class RateGateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        previousHome = qgetenv("CORVANTA_HOME");
        qputenv("CORVANTA_HOME", home.path().toUtf8());
        clock = std::make_unique<platform::VirtualClock>();
        // Static so the argument storage outlives each Application built from it.
        static int argc = 1;
        static char appName[] = "test_catalogue";
        static char *argv[] = {appName, nullptr};
        app = std::make_unique<platform::Application>(argc, argv);
        app->setDelegate(&delegate);
        // Records every address and reports it as opened, so the store link can be checked without
        // leaving the process.
        app->setOpenURLHandler([this](const QUrl &url) {
            opened << url;
            return true;
        });
        app->launch();
        list = new KVRBaseViewController;
        list->setTitle(QStringLiteral("列表"));
        stack = new platform::NavigationController(list);
        app->keyWindow()->setRootViewController(stack);
        // Advancing by zero runs what is already due, so the stack is settled before the test body
        // starts.
        platform::testing::advance(0);
    }
    void TearDown() override
    {
        // The application is destroyed before the clock, and then the environment variable is
        // restored.
        app.reset();
        clock.reset();
        qputenv("CORVANTA_HOME", previousHome);
    }

    std::shared_ptr<KVRVideoInfoModel> title(const OptionalText &share)
    {
        // Id 1001 is what the tests later read back through movieId.
        QJsonObject dict {{"Id", "1001"}, {"Name", "长河"}, {"ThirdType", "0"}};
        // Share is inserted only when given, so an absent share stays distinct from an empty one.
        if (share)
            dict.insert("Share", *share);
        return KVRVideoInfoModel::initWithDict(dict);
    }
    Outcome open(const OptionalText &share)
    {
        const Outcome outcome = RateGate::openTitle(list, title(share));
        // Waits out the push transition plus a 50 ms margin, so any pushed controller is on top
        // when the outcome is checked.
        platform::testing::advance(platform::NavigationController::TransitionMs + 50);
        return outcome;
    }

    QTemporaryDir home;
    QByteArray previousHome;
    std::unique_ptr<platform::VirtualClock> clock;
    SlotsDelegate delegate;
    std::unique_ptr<platform::Application> app;
    // The origin of every openTitle call and the root of the stack.
    KVRBaseViewController *list = nullptr;
    platform::NavigationController *stack = nullptr;
    QList<QUrl> opened;
};

} // namespace

TEST_F(RateGateTest, OpensTheTitlePageAtOnceOrNothing)
{
    EXPECT_EQ(open(QStringLiteral("0")), Outcome::OpenTitle);
    auto *page = qobject_cast<PlayViewController *>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Model()->movieId(), QStringLiteral("1001"));
    // A title opened directly carries no evaluation flag.
    EXPECT_FALSE(page->isEvaluation());
    stack->popToRootViewController(false);
    platform::testing::advance(0);

    // Share "1" without a store page: at once, and the flag is not written.
    EXPECT_EQ(open(QStringLiteral("1")), Outcome::OpenTitle);
    EXPECT_NE(qobject_cast<PlayViewController *>(stack->topViewController()), nullptr);
    // With no CommentUrl stored, share "1" takes the OpenTitle column and leaves isEvaluation
    // unwritten.
    EXPECT_FALSE(AppSettings::text(SettingsKey::isEvaluation).has_value());
    stack->popToRootViewController(false);
    platform::testing::advance(0);

    // Any other share value: the tap does nothing.
    AppSettings::setText(SettingsKey::CommentUrl, QStringLiteral("http://127.0.0.1/store"));
    // Even with CommentUrl set, these values give Nothing and the stack keeps only its root.
    for (const QString &share : {QStringLiteral("2"), QStringLiteral(" 1"), QStringLiteral("true")}) {
        EXPECT_EQ(open(share), Outcome::Nothing);
        EXPECT_EQ(stack->viewControllers().size(), 1);
    }
    EXPECT_FALSE(AppSettings::text(SettingsKey::isEvaluation).has_value());
}

// The whole road through the store page, with the local service's store page as
// "CommentUrl": the rate screen comes first, its button opens the store page, and the
// return to the application records the visit and opens the title page on top.
TEST_F(RateGateTest, StorePageFirstThenTheTitlePageOnReturn)
{
    corvanta::server::CatalogueServer service;
    // start returns the port it listens on, and a non-positive value fails the test.
    const int port = service.start();
    ASSERT_GT(port, 0);
    const QString store = QStringLiteral("http://127.0.0.1:%1/TundraStage/store/app.html").arg(port);
    AppSettings::setText(SettingsKey::CommentUrl, store);

    EXPECT_EQ(open(QStringLiteral("1")), Outcome::RateFirst);
    // The rate-first road writes "0" before any store visit.
    EXPECT_EQ(AppSettings::text(SettingsKey::isEvaluation), QStringLiteral("0"));
    auto *rate = qobject_cast<RateApplicationController *>(stack->topViewController());
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->title(), QStringLiteral("评价"));
    // The origin is carried on, and the title page later reports it at 679.
    EXPECT_EQ(rate->classController(), list);
    EXPECT_EQ(rate->model()->movieId(), QStringLiteral("1001"));

    // Leaving and coming back without the button opens nothing.
    app->resignActive();
    // No back-to-app target is registered yet, so this round trip leaves the rate screen on top
    // and the flag at "0".
    app->becomeActive();
    platform::testing::advance(platform::NavigationController::TransitionMs + 50);
    EXPECT_EQ(stack->topViewController(), rate);
    EXPECT_EQ(AppSettings::text(SettingsKey::isEvaluation), QStringLiteral("0"));

    platform::testing::tap(rate->storeButton());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(), store);
    // Tapping the store button both opens the address and registers the rate screen as the target.
    EXPECT_EQ(delegate.KBackAppDelegate(), static_cast<KVRBackToApplicationsDelegate *>(rate));
    // The address is the service's store page.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(opened.first())));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A local event loop blocks until the reply finishes, so the status code can be read
    // synchronously.
    loop.exec();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

    app->resignActive();
    // This time becomeActive reaches the rate screen. The flag becomes "1" and a title page with
    // evaluation on is pushed, sharing the rate screen's model and origin, and the rate screen
    // stops being the target.
    app->becomeActive();
    platform::testing::advance(platform::NavigationController::TransitionMs + 50);
    EXPECT_EQ(AppSettings::text(SettingsKey::isEvaluation), QStringLiteral("1"));
    auto *page = qobject_cast<PlayViewController *>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isEvaluation());
    EXPECT_EQ(page->classController(), list);
    EXPECT_EQ(page->Model(), rate->model());
    EXPECT_NE(delegate.KBackAppDelegate(), static_cast<KVRBackToApplicationsDelegate *>(rate));
    stack->popToRootViewController(false);
    platform::testing::advance(0);

    // From now on titles shared as "1" open at once.
    EXPECT_EQ(open(QStringLiteral("1")), Outcome::OpenTitle);
    EXPECT_NE(qobject_cast<PlayViewController *>(stack->topViewController()), nullptr);
}
