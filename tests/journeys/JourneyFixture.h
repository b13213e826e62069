#pragma once

// The whole application in this process as its users meet it: the application object with its
// three tabs in the window, the local catalogue service on loopback, the real player with
// whatever sound device the machine has (none on a build machine), offscreen. Time is the
// virtual clock, moved along with real time while the test waits for something, so that the
// player (which plays in real time) and the screens' timers keep their usual pace; a test may
// also move it ahead at once.

#include "app/AppDelegate.h"
#include "app/MainTabBarController.h"
#include "catalogue/DisclaimerView.h"
#include "playback/HistoryWriter.h"
#include "tests/support/TestSupport.h"

#include "components/ads/Ads.h"
#include "components/reachability/Reachability.h"
#include "platform/foundation/Container.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"
#include "server/CatalogueServer.h"
#include "service/AppSettings.h"
#include "service/KVRSharedManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

class JourneyFixture : public testsupport::FreshContainer
{
protected:
    void SetUp() override
    {
        testsupport::FreshContainer::SetUp();
        ASSERT_TRUE(service.isRunning());
        clock = std::make_unique<platform::VirtualClock>();
        components::Reachability::setSourceFactory([this] {
            auto source = std::make_unique<components::ManualReachabilitySource>(components::ReachableViaWiFi);
            network = source.get();
            return source;
        });
        // The service's pages (disclaimer, settings pages) in a plain view that records its address.
        DisclaimerView::setWebViewFactory([this](QWidget *parent, const QUrl &url) {
            pages << url;
            return new QWidget(parent);
        });
        KVRSharedManager::startManger()->setNetworkStatus(NetworkUnknown);
        KVRSharedManager::startManger()->setUid(std::nullopt);
    }
    void TearDown() override
    {
        quit();
        DisclaimerView::setWebViewFactory({});
        components::Reachability::setSourceFactory({});
        clock.reset();
        testsupport::FreshContainer::TearDown();
    }

    // Starts the application as its program does with these command-line arguments.
    void start(const QStringList &arguments = {})
    {
        static int argc = 1;
        static char name[] = "test_journeys";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<platform::Application>(argc, argv);
        app->setOpenURLHandler([this](const QUrl &url) {
            opened << url;
            return true;
        });
        delegate = std::make_unique<AppDelegate>();
        delegate->setOpenOnLaunch(AppDelegate::screenToOpen(QStringList {QStringLiteral("corvanta")} + arguments));
        app->setDelegate(delegate.get());
        app->launch();
        clock->advance(0);
        ASSERT_NE(delegate->main(), nullptr);
    }
    // Ends the application: what it writes in the background is written first.
    void quit()
    {
        if (!app)
            return;
        HistoryWriter::shared().waitUntilIdle();
        run([] { return false; }, 50);
        components::AdInterstitial::sharedInterstitial(components::adApplicationKey())->cancel();
        app.reset();
        delegate.reset();
        platform::testing::flush();
    }

    // Runs the event loop (replies, the player, other processes) with the virtual clock
    // following real time until the condition holds; true when it held within the bound.
    bool run(const std::function<bool()> &condition, int boundMs = 30000)
    {
        QElapsedTimer real;
        real.start();
        qint64 moved = 0;
        while (!condition()) {
            if (real.elapsed() >= boundMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const qint64 now = real.elapsed();
            clock->advance(now - moved);
            moved = now;
        }
        clock->advance(0);
        return true;
    }
    // Taps a view as a finger does and lets the screen settle (a push or pop animation).
    void tap(QWidget *view)
    {
        ASSERT_NE(view, nullptr);
        platform::testing::tap(view);
        clock->advance(platform::NavigationController::TransitionMs + 50);
    }
    // Taps the visible view showing `text`.
    void tapText(const QString &text)
    {
        QWidget *target = platform::testing::findViewWithText(app->keyWindow(), text);
        ASSERT_NE(target, nullptr) << text.toStdString();
        tap(target);
    }

    MainTabBarController *tabs() const { return delegate->main(); }
    platform::NavigationController *stack(int tab) const
    {
        return qobject_cast<platform::NavigationController *>(tabs()->viewControllers().value(tab));
    }
    template <typename Screen> Screen *top(int tab) const
    {
        platform::NavigationController *s = stack(tab);
        return s ? qobject_cast<Screen *>(s->topViewController()) : nullptr;
    }
    QString caches(const QString &name) const { return platform::Container::cachesDirectory() + '/' + name; }
    int requestsOf(const std::string &method) const
    {
        int n = 0;
        for (const auto &request : const_cast<testsupport::LoopbackService &>(service).server().requests())
            n += request.fields.count("Method") && request.fields.at("Method") == method;
        return n;
    }

    // The user id each request of that method to that endpoint carried, in order.
    QStringList uidsSent(const std::string &endpoint, const std::string &method) const
    {
        QStringList uids;
        for (const auto &request : const_cast<testsupport::LoopbackService &>(service).server().requests()) {
            if (request.endpoint == endpoint && request.fields.count("Method") && request.fields.at("Method") == method)
                uids << QString::fromStdString(request.fields.count("Uid") ? request.fields.at("Uid") : std::string());
        }
        return uids;
    }

    testsupport::LoopbackService service;
    std::unique_ptr<platform::VirtualClock> clock;
    components::ManualReachabilitySource *network = nullptr;
    std::unique_ptr<platform::Application> app;
    std::unique_ptr<AppDelegate> delegate;
    QList<QUrl> pages;
    QList<QUrl> opened;
};
