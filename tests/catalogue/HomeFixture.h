/*
 * Gives each home-screen test a temporary home directory, a virtual clock, and a local catalogue
 * service whose address is exported through the environment. It also builds an application whose
 * launch puts a tab bar with the home screen on the first tab. A recording router stands in for
 * navigation, so tests can read what the screen tried to open. The disclaimer's web view becomes a
 * plain widget that logs its address and how many home replies had been handled when it was made.
 * launch and pullDown wait for the five home replies, and waitFor and settle drive both the event
 * loop and the virtual clock.
 */
#pragma once

#include "catalogue/DisclaimerView.h"
#include "catalogue/HomeRouter.h"
#include "catalogue/RecommendViewController.h"
#include "server/CatalogueServer.h"
#include "service/KVRSharedManager.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Everything the home screen asked its router to open, in order.
struct RouterLog
{
    QStringList opened; // "title:<movieId>", "topic:<title>/<id>", "url:<address>", ...
    int quits = 0;
};

// Appends one entry per call to a shared log; sharing it lets the fixture keep reading entries
// after the screen takes ownership of the router.
class RecordingRouter : public HomeRouter
{
public:
    explicit RecordingRouter(std::shared_ptr<RouterLog> log)
        : m_log(std::move(log))
    {}
    void openTitle(platform::ViewController *, std::shared_ptr<KVRVideoInfoModel> model) override
    {
        // A model with no movie id is logged as title:? rather than failing.
        m_log->opened << QStringLiteral("title:") + model->movieId().value_or(QStringLiteral("?"));
    }
    void openTopic(platform::ViewController *, const QString &title, const QString &id) override
    {
        m_log->opened << QStringLiteral("topic:%1/%2").arg(title, id);
    }
    void openMoreAndMore(platform::ViewController *, const QString &title, const QString &id) override
    {
        m_log->opened << QStringLiteral("more:%1/%2").arg(title, id);
    }
    void openClassDetails(platform::ViewController *, const QString &title, const QString &id) override
    {
        m_log->opened << QStringLiteral("class:%1/%2").arg(title, id);
    }
    void openSearch(platform::ViewController *, const QString &text) override
    {
        m_log->opened << QStringLiteral("search:") + text;
    }
    void openURL(const QString &address) override { m_log->opened << QStringLiteral("url:") + address; }
    void showCategoriesTab(platform::ViewController *opener) override
    {
        m_log->opened << QStringLiteral("categories");
        // The base implementation still runs after logging, so the tab change it makes still takes
        // place.
        HomeRouter::showCategoriesTab(opener);
    }
    // Counts quit requests instead of quitting, so the test process keeps running and can check
    // them.
    void quitApplication() override { ++m_log->quits; }

private:
    std::shared_ptr<RouterLog> m_log;
};

// A fresh container, the virtual clock, the local service and an application whose window
// holds a two-tab shell with the home screen on the first tab. The disclaimer's page view is
// a plain widget that records the address it was given.
class HomeFixture : public ::testing::Test, public platform::ApplicationDelegate
{
protected:
    // The home variable is set before anything reads it, and the service must start before its
    // base URL can be exported.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // The previous values are kept so TearDown can restore them for later tests in the same
        // process.
        m_previousHome = qgetenv("CORVANTA_HOME");
        m_previousService = qgetenv("CORVANTA_SERVICE");
        qputenv("CORVANTA_HOME", m_home.path().toUtf8());
        clock = std::make_unique<platform::VirtualClock>();
        ASSERT_GT(service.start(), 0) << service.lastError();
        qputenv("CORVANTA_SERVICE", QByteArray::fromStdString(service.baseUrl()));
        // The shared manager outlives each test, so its network status and uid are reset here to
        // stop one test's state leaking into the next.
        KVRSharedManager::startManger()->setNetworkStatus(NetworkUnknown);
        KVRSharedManager::startManger()->setUid(std::nullopt);
        DisclaimerView::setWebViewFactory([this](QWidget *parent, const QUrl &url) {
            pageAddresses << url;
            // handled.size() is taken when the page view is made, so a test can tell whether the
            // disclaimer page came before or after the home replies.
            handledBeforePage << handled.size();
            return new QWidget(parent);
        });
        // Static so that argc and argv outlive SetUp, as the application object does.
        static int argc = 1;
        static char name[] = "test_catalogue";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<platform::Application>(argc, argv);
        app->setDelegate(this);
        // Every external URL open reports success without leaving the test.
        app->setOpenURLHandler([](const QUrl &) { return true; });
    }

    void TearDown() override
    {
        // The application and its screens go before the service; the web view factory is cleared
        // and queued work flushed before the clock is dropped, and the environment is restored
        // last.
        app.reset();
        service.stop();
        DisclaimerView::setWebViewFactory({});
        platform::testing::flush();
        clock.reset();
        qputenv("CORVANTA_HOME", m_previousHome);
        qputenv("CORVANTA_SERVICE", m_previousService);
    }

    // Called by the application during launch; tabs and home are QPointers, so they read as null
    // once the window destroys them.
    bool didFinishLaunchingWithOptions(platform::Application *application, const platform::LaunchOptions &) override
    {
        tabs = new platform::TabBarController;
        home = new RecommendViewController;
        home->setRouter(std::make_unique<RecordingRouter>(log));
        // Every home reply the screen reports is appended to handled, which launch and pullDown
        // count.
        QObject::connect(home, &RecommendViewController::homeReplyHandled,
                         [this](const QString &method) { handled << method; });
        tabs->setViewControllers({new platform::NavigationController(home), new platform::ViewController});
        application->keyWindow()->setRootViewController(tabs);
        return true;
    }

    // Launches and waits until the start-up chain has ended (getUid failed or the five replies
    // were handled).
    void launch(bool expectFullChain = true)
    {
        app->launch();
        // advance(0) runs the work already due on the virtual clock, so the start-up chain that
        // launch schedules gets going.
        clock->advance(0);
        ASSERT_NE(home.data(), nullptr);
        // When getUid is made to fail, the five replies never come, so only the end of the refresh
        // is awaited.
        if (expectFullChain)
            ASSERT_TRUE(waitFor([&] { return handled.size() >= 5; })) << handled.join(',').toStdString();
        else
            ASSERT_TRUE(waitFor([&] { return !home->refreshHeader()->isRefreshing(); }));
    }

    // A pull-down of the list, waiting as launch() does.
    void pullDown()
    {
        // Cleared first so the wait counts this pull-down's five replies and not the launch's.
        handled.clear();
        home->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(waitFor([&] { return handled.size() >= 5; })) << handled.join(',').toStdString();
    }

    // Runs the event loop (network replies) and the virtual clock's due work until pred holds.
    bool waitFor(const std::function<bool()> &pred, int boundMs = 10000)
    {
        QDeadlineTimer deadline(boundMs);
        // pred is checked before pumping, so a condition that already holds returns at once; each
        // pass waits at most 20 ms for events, then runs the clock work due at the current virtual
        // time.
        while (!pred()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
            clock->advance(0);
        }
        return true;
    }

    // Lets the requests that went out settle (for checks that something did not happen).
    void settle(int ms = 300)
    {
        QDeadlineTimer deadline(ms);
        // Unlike waitFor it never exits early, so a notice that should not come has the whole span
        // to appear.
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
            clock->advance(0);
        }
    }

    // Joins the temporary home with Library/Caches, where the archive files are written.
    QString cachesPath(const QString &name) const { return m_home.path() + QStringLiteral("/Library/Caches/") + name; }

    QStringList methodsReceived() const
    {
        QStringList methods;
        // Lists the Method field of each request the service recorded, in recorded order.
        for (const auto &request : service.requests())
            methods << QString::fromStdString(request.fields.at("Method"));
        return methods;
    }

    std::unique_ptr<platform::VirtualClock> clock;
    corvanta::server::CatalogueServer service;
    std::unique_ptr<platform::Application> app;
    QPointer<platform::TabBarController> tabs;
    // A QPointer, so checks after the window destroys the screen see null rather than a dangling
    // pointer.
    QPointer<RecommendViewController> home;
    // Created with the fixture, so the router made at launch and the test read the same log.
    std::shared_ptr<RouterLog> log = std::make_shared<RouterLog>();
    QStringList handled;
    QList<QUrl> pageAddresses;
    QList<qsizetype> handledBeforePage; // home replies handled when each page view was made

private:
    QTemporaryDir m_home;
    QByteArray m_previousHome;
    QByteArray m_previousService;
};
