#pragma once

// Screens of the catalogue on the offscreen platform: a fresh container, the virtual clock, a
// navigation stack in the key window and the local catalogue service on a free port.

#include "server/CatalogueServer.h"

#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        previousHome = qgetenv("CORVANTA_HOME");
        qputenv("CORVANTA_HOME", home.path().toUtf8());
        ASSERT_GT(server.start(0), 0);
        qputenv("CORVANTA_SERVICE", QByteArray::fromStdString(server.baseUrl()));
        clock = std::make_unique<platform::VirtualClock>();
        static int argc = 1;
        static char appName[] = "test_catalogue";
        static char *argv[] = {appName, nullptr};
        app = std::make_unique<platform::Application>(argc, argv);
        app->launch();
    }
    void TearDown() override
    {
        app.reset();
        platform::testing::flush();
        clock.reset();
        server.stop();
        qunsetenv("CORVANTA_SERVICE");
        qputenv("CORVANTA_HOME", previousHome);
    }
    // Shows `root` as the first screen of a navigation stack in the window.
    platform::NavigationController *show(platform::ViewController *root)
    {
        stack = new platform::NavigationController(root);
        app->keyWindow()->setRootViewController(stack);
        platform::testing::advance(0);
        return stack;
    }
    // The text of the pop-up shown now with the mode, or nothing.
    static std::optional<QString> popup(platform::ProgressDisplay::Mode mode)
    {
        platform::ProgressDisplay *shown = platform::ProgressDisplay::currentMessage();
        if (!shown || shown->mode() != mode)
            return std::nullopt;
        return shown->text();
    }
    static std::optional<QString> errorPopup() { return popup(platform::ProgressDisplay::Mode::Error); }
    // Runs the event loop (network I/O) until the condition holds, at most 10 s.
    static bool waitUntil(const std::function<bool()> &condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        }
        platform::testing::advance(0);
        return true;
    }
    // The requests of one method the service received, oldest first.
    std::vector<std::map<std::string, std::string>> received(const std::string &method) const
    {
        std::vector<std::map<std::string, std::string>> out;
        for (const auto &request : server.requests()) {
            auto it = request.fields.find("Method");
            if (it != request.fields.end() && it->second == method)
                out.push_back(request.fields);
        }
        return out;
    }
    // Waits until the service has answered `count` requests of the method and the answers arrived.
    bool waitForAnswers(const std::string &method, size_t count, const std::function<bool()> &arrived)
    {
        return waitUntil([&] { return received(method).size() >= count && arrived(); });
    }

    QTemporaryDir home;
    QByteArray previousHome;
    corvanta::server::CatalogueServer server;
    std::unique_ptr<platform::VirtualClock> clock;
    std::unique_ptr<platform::Application> app;
    platform::NavigationController *stack = nullptr;
};
