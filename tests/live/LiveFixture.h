/*
 * Sets up each live-screen test against a local catalogue service and a fresh home directory, and
 * takes it all down again afterwards. SetUp copies the bundled catalogue with two more class-2
 * channels into a temporary data directory, starts the service, puts its address and the home path
 * in environment variables, installs the virtual clock when asked, and only then creates and
 * launches the application. Tests call show to put a screen in a navigation stack and waitUntil to
 * pump events until the screen has reacted. They then use popup and received to inspect the
 * message on screen and the request methods the service saw.
 */
#pragma once

// The live screens on the offscreen platform: a fresh container, the virtual clock, the local
// service with two extra channels in class 2 (23 names an RTMP stream, 24 is off the air, so
// that class has four channels and class 1 three), and a navigation stack in the key window.

#include "server/CatalogueServer.h"

#include "platform/overlays/ProgressDisplay.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class LiveFixture : public ::testing::Test
{
protected:
    // Whether the test runs on the virtual clock (the real-player tests run on real time).
    virtual bool virtualTime() const { return true; }

    void SetUp() override
    {
        // Both temporary directories must exist before the catalogue or the application writes
        // anything into them.
        ASSERT_TRUE(home.isValid() && data.isValid());
        // The value main set is kept so that TearDown can put it back once this test's own home is
        // gone.
        previousHome = qgetenv("CORVANTA_HOME");
        qputenv("CORVANTA_HOME", home.path().toUtf8());
        // A failed write stops the test before a service is started on a missing catalogue.
        ASSERT_TRUE(writeCatalogue());
        corvanta::server::CatalogueServer::Options options;
        options.dataDir = data.path().toStdString();
        server = std::make_unique<corvanta::server::CatalogueServer>(options);
        // A result of zero or less fails the test and prints the service's last error.
        ASSERT_GT(server->start(0), 0) << server->lastError();
        // Set before the application is created and launched, like the home path.
        qputenv("CORVANTA_SERVICE", QByteArray::fromStdString(server->baseUrl()));
        if (virtualTime())
            clock = std::make_unique<platform::VirtualClock>();
        // Static so they stay valid for the whole life of the application object, not just for
        // this call.
        static int argc = 1;
        static char appName[] = "test_live";
        static char *argv[] = {appName, nullptr};
        app = std::make_unique<platform::Application>(argc, argv);
        app->launch();
    }
    void TearDown() override
    {
        // The application goes first and pending work is flushed before the clock is dropped and
        // the service stopped, so nothing still queued runs against a clock or service that is
        // already gone.
        app.reset();
        platform::testing::flush();
        clock.reset();
        server->stop();
        qunsetenv("CORVANTA_SERVICE");
        qputenv("CORVANTA_HOME", previousHome);
    }

    // Returns false if the bundled file can't be opened or the copy can't be written. A file that
    // doesn't parse gives empty objects, so the copy would then hold only the two added channels.
    bool writeCatalogue()
    {
        QFile bundled(QString::fromStdString(corvanta::server::bundledDataDir() + "/catalogue.json"));
        if (!bundled.open(QIODevice::ReadOnly))
            return false;
        QJsonObject root = QJsonDocument::fromJson(bundled.readAll()).object();
        QJsonObject live = root.value("live").toObject();
        QJsonObject channels = live.value("channels").toObject();
        QJsonArray second = channels.value("2").toArray();
        second.append(QJsonObject {
            {"Id", "23"}, {"Name", "远川卫视"}, {"Picture", "/nowhere.jpg"}, {"Stream", "rtmp://127.0.0.1/live/23"}});
        second.append(QJsonObject {{"Id", "24"}, {"Name", "停播频道"}, {"Stream", ""}});
        // QJsonObject and QJsonArray values are copies, so each changed level has to be inserted
        // back into its parent, down to the root.
        channels.insert("2", second);
        live.insert("channels", channels);
        root.insert("live", live);
        QFile written(data.filePath("catalogue.json"));
        return written.open(QIODevice::WriteOnly) && written.write(QJsonDocument(root).toJson()) > 0;
    }

    // Shows `root` as the first screen of a navigation stack in the window.
    platform::NavigationController *show(platform::ViewController *root)
    {
        stack = new platform::NavigationController(root);
        app->keyWindow()->setRootViewController(stack);
        // Advancing by zero runs whatever is due at the current time, so the new screen has done
        // its first work before show returns.
        platform::testing::advance(0);
        return stack;
    }
    static std::optional<QString> popup(platform::ProgressDisplay::Mode mode)
    {
        platform::ProgressDisplay *shown = platform::ProgressDisplay::currentMessage();
        // No message at all, or a message in another mode, both count as none.
        if (!shown || shown->mode() != mode)
            return std::nullopt;
        return shown->text();
    }
    // Runs the event loop (network I/O) until the condition holds, at most 10 s.
    bool waitUntil(const std::function<bool()> &condition, int limitMs = 10000)
    {
        // The limit is measured in real time, even when the test runs on the virtual clock.
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > limitMs)
                return false;
            // Each turn waits at most 20 ms for events, so the loop neither spins nor stalls past
            // the limit.
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
            // On the virtual clock, work due at the current virtual time is run after each batch
            // of events.
            if (clock)
                platform::testing::advance(0);
        }
        // One more zero advance once the condition holds lets follow-up work due now finish before
        // the test checks the screen.
        platform::testing::advance(0);
        return true;
    }
    size_t received(const std::string &method) const
    {
        size_t count = 0;
        for (const auto &request : server->requests()) {
            const auto it = request.fields.find("Method");
            // Requests without a Method field are skipped; the comparison adds one for each match.
            count += it != request.fields.end() && it->second == method;
        }
        return count;
    }
    QString base() const { return QString::fromStdString(server->baseUrl()); }

    QTemporaryDir home;
    QTemporaryDir data;
    QByteArray previousHome;
    std::unique_ptr<corvanta::server::CatalogueServer> server;
    std::unique_ptr<platform::VirtualClock> clock;
    std::unique_ptr<platform::Application> app;
    // Null until show has been called.
    platform::NavigationController *stack = nullptr;
};
