/*
 * Each test gets its own clock, application and delegate, built in SetUp and released in TearDown,
 * so none of them carries over between tests; calling launch() is left to the test.
 */
#pragma once

#include "app/AppDelegate.h"
#include "tests/support/TestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/Scheduler.h"
#include "service/KVRSharedManager.h"

#include <memory>

// A fresh container, the virtual clock and a platform application with our application
// object as its delegate (launched on demand).
class ShellFixture : public testsupport::FreshContainer
{
protected:
    void SetUp() override
    {
        testsupport::FreshContainer::SetUp();
        clock = std::make_unique<platform::VirtualClock>();
        // argc and argv are static so they stay valid for the application's whole life, not just
        // for SetUp.
        static int argc = 1;
        static char name[] = "test_shell";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<platform::Application>(argc, argv);
        delegate = std::make_unique<AppDelegate>();
        app->setDelegate(delegate.get());
        // The shared manager is reached through a static accessor, so its network status is reset
        // to unknown for each test.
        KVRSharedManager::startManger()->setNetworkStatus(NetworkUnknown);
    }
    void TearDown() override
    {
        // The application is destroyed before the delegate it was given, so it does not outlive
        // the object it points at.
        app.reset();
        delegate.reset();
        clock.reset();
        testsupport::FreshContainer::TearDown();
    }

    void launch()
    {
        app->launch();
        // advance(0) runs what launching scheduled, without moving the clock.
        clock->advance(0);
    }

    std::unique_ptr<platform::VirtualClock> clock;
    std::unique_ptr<platform::Application> app;
    std::unique_ptr<AppDelegate> delegate;
};
